#pragma once

#include "domain/models/board_member_with_details.h"

#include <QFrame>
#include <functional>

class QLabel;
class QToolButton;

namespace velun {

class ProviderContainer;

// One holder of the board list: name, office, board-since date, the jubilee badge, the
// member's activity and contact buttons, and the way into the office history. In edit mode
// also moving, editing and ending the term.
class BoardMemberCard : public QFrame {
    Q_OBJECT
public:
    struct Options {
        bool lf = false;
        bool editMode = false;
        bool first = false;
        bool last = false;
        std::function<void()> moveUp;
        std::function<void()> moveDown;
        // The screen whose messages these are; they are dropped once it is gone.
        QWidget* screen = nullptr;
    };
    BoardMemberCard(ProviderContainer& container, BoardMemberWithDetails entry, Options options,
        QWidget* parent = nullptr);

    const BoardMemberWithDetails& entry() const { return entry_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }
    QToolButton* editButton() const { return edit_; }
    QToolButton* removeButton() const { return remove_; }
    QToolButton* historyButton() const { return history_; }
    // The badge ("🎉 10 Jahre im Vorstand"); hidden when there is no jubilee this year.
    QLabel* badge() const { return badge_; }

    void openEditDialog();
    void openHistoryDialog();
    void confirmRemoval();

private:
    void updateBadge();
    // The screen: dialogs outlive the card, which is rebuilt whenever the board reloads.
    QWidget* dialogParent();

    ProviderContainer& container_;
    BoardMemberWithDetails entry_;
    Options options_;
    QLabel* badge_;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    QToolButton* edit_ = nullptr;
    QToolButton* remove_ = nullptr;
    QToolButton* history_;
};

} // namespace velun
