#pragma once

#include "core/state/providers.h"
#include "domain/models/jubilee_member.h"

#include <QColor>
#include <QDialog>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace velun {

class CongratsListView;

// "Jubilare": the membership jubilees of the chosen period grouped by month, with the settings
// sheet and the export. A tap on a person closes the list and opens the member's card.
class JubileeListDialog : public QDialog {
    Q_OBJECT
public:
    JubileeListDialog(ProviderContainer& container, const QColor& color, QWidget* parent);

    QString rangeText() const;
    // "loading", "error", "empty" or "list".
    QString state() const { return state_; }
    QString message() const;
    CongratsListView* list() const { return list_; }
    QToolButton* settingsButton() const { return settings_; }
    QToolButton* exportButton() const { return export_; }
    QToolButton* closeButton() const { return close_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateRange();
    void updateBody();
    void onAction(int source, const QString& key);
    void onPerson(int source);

    ProviderContainer& container_;
    QColor color_;
    QWidget* screen_;
    QLabel* range_;
    QToolButton* settings_;
    QToolButton* export_;
    QToolButton* close_;
    QStackedWidget* body_;
    QLabel* message_;
    CongratsListView* list_;
    QString state_;
    QList<JubileeMember> people_;
};

} // namespace velun
