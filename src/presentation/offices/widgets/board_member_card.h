#pragma once

#include "domain/models/board_member_with_details.h"

#include "presentation/offices/widgets/office_ui.h"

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
    struct Options : office_ui::CardPlace {
        bool lf = false;
    };
    BoardMemberCard(ProviderContainer& container, BoardMemberWithDetails entry, Options options,
        QWidget* parent = nullptr);

    const BoardMemberWithDetails& entry() const { return entry_; }
    QToolButton* upButton() const { return edits_.up; }
    QToolButton* downButton() const { return edits_.down; }
    QToolButton* editButton() const { return edits_.edit; }
    QToolButton* removeButton() const { return edits_.remove; }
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
    office_ui::EditButtons edits_;
    QToolButton* history_;
};

} // namespace velun
