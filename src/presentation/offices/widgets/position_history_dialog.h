#pragma once

#include "data/database/tables/position_history_table.h"
#include "domain/models/board_member_with_details.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QStackedWidget;
class QVBoxLayout;

namespace velun {

class ProviderContainer;

// "Ämter-Historie": the holder's current office and earlier board offices, newest first.
// Earlier offices can be added and deleted, a new office made current, and the current one
// deleted (the newest earlier one takes its place, or the term ends).
class PositionHistoryDialog : public QDialog {
    Q_OBJECT
public:
    PositionHistoryDialog(ProviderContainer& container, BoardMemberWithDetails entry, QWidget* parent);

    bool isLoading() const { return loading_; }
    const QList<PositionHistoryData>& history() const { return history_; }
    // The lines of the list as shown, current office first; empty in the empty state.
    QStringList lineTexts() const;
    QPushButton* addButton() const { return add_; }
    // The delete buttons: the current office's first (when shown), then one per history row.
    QList<QToolButton*> deleteButtons() const { return deletes_; }
    QWidget* emptyState() const { return empty_; }

    void load();
    void confirmDeleteCurrent();
    void confirmDeleteEntry(const PositionHistoryData& row);
    void openAddEntry();

private:
    void rebuild();
    void afterChange();

    ProviderContainer& container_;
    BoardMemberWithDetails entry_;
    bool loading_ = true;
    QList<PositionHistoryData> history_;
    QStackedWidget* pages_;
    QWidget* list_;
    QVBoxLayout* lines_;
    QWidget* empty_;
    QPushButton* add_;
    QPushButton* close_;
    QList<QToolButton*> deletes_;
    QScrollArea* scroll_;
    QStringList lineTexts_;
};

} // namespace velun
