#pragma once

#include "core/state/providers.h"
#include "data/database/tables/members_table.h"

#include <QColor>
#include <QDate>
#include <QDialog>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace velun {

class CongratsListView;

// The birthdays of the chosen period, by day, with the same actions as the card's rows. The
// title and the list follow the period and its cell; a tap on a person closes the dialog and
// opens the member's card.
class BirthdayOverviewDialog : public QDialog {
    Q_OBJECT
public:
    BirthdayOverviewDialog(ProviderContainer& container, const QColor& color, const QString& filterKey, bool isLf,
                           QWidget* parent);

    QString title() const;
    // "loading", "error", "empty" or "list".
    QString state() const { return state_; }
    QString message() const;
    CongratsListView* list() const { return list_; }
    QToolButton* tuneButton() const { return tune_; }
    QToolButton* closeButton() const { return close_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateTitle();
    void updateBody();
    void onAction(int source, const QString& key);
    void onPerson(int source);

    ProviderContainer& container_;
    QColor color_;
    QString filterKey_;
    bool isLf_;
    QWidget* screen_;
    QLabel* title_;
    QToolButton* tune_;
    QToolButton* close_;
    QStackedWidget* body_;
    QLabel* message_;
    CongratsListView* list_;
    QString state_;
    QList<MemberData> people_; // the list's people, by the entries' source index
};

} // namespace velun
