#pragma once

#include "data/database/tables/delegates_table.h"

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace velun {

class AppBar;
class ConfirmDialog;
class DelegateEditorDialog;
class EmptyState;
class ProviderContainer;

// The delegates of the active data mode with the number of members assigned to each; adds,
// edits and deletes them. Shows the delegate cells and redraws when they change.
class DelegatesManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit DelegatesManagementScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // "1 Mitglied zugewiesen", "0 Mitglieder zugewiesen".
    static QString countText(int n);
    // The question of the delete confirmation.
    static QString deleteText(const QString& name, int n);

    AppBar* appBar() const { return bar_; }
    QPushButton* addButton() const { return add_; }
    // "loading", "error", "empty" or "list".
    QString stateName() const;
    QLabel* errorLabel() const { return error_; }
    // One row per delegate, in list order (object name "delegateRow", property "delegateId").
    QList<QWidget*> rows() const;

    // What the buttons open; the dialog deletes itself when closed.
    DelegateEditorDialog* openEditor(const std::optional<DelegateData>& delegate);
    ConfirmDialog* confirmDelete(const DelegateData& delegate, int count);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* makeRow(const DelegateData& d, int count, QWidget* parent);
    void save(DelegateEditorDialog* dialog);
    void remove(ConfirmDialog* dialog, qint64 id);
    void placeAddButton();

    ProviderContainer& container_;
    AppBar* bar_;
    QStackedWidget* body_;
    QWidget* loading_;
    QLabel* error_;
    EmptyState* empty_;
    QWidget* list_;
    QVBoxLayout* rowsLayout_;
    QPushButton* add_;
};

} // namespace velun
