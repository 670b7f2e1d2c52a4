#pragma once

#include "domain/models/strike_leader_with_details.h"

#include "presentation/offices/widgets/office_ui.h"

#include <QFrame>
#include <functional>

class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace velun {

class ProviderContainer;

// One strike leader: name, activity and contact buttons, and the note to expand. In edit
// mode the note can be saved, and the card offers moving, editing and ending the term.
class StrikeLeaderCard : public QFrame {
    Q_OBJECT
public:
    // What the card keeps for its strike leader across rebuilds of the list.
    struct State {
        bool expanded = false;
        QString noteText;
    };
    using Options = office_ui::CardPlace;
    StrikeLeaderCard(ProviderContainer& container, StrikeLeaderWithDetails entry, State* state, Options options,
        QWidget* parent = nullptr);

    const StrikeLeaderWithDetails& entry() const { return entry_; }
    QToolButton* upButton() const { return edits_.up; }
    QToolButton* downButton() const { return edits_.down; }
    QToolButton* editButton() const { return edits_.edit; }
    QToolButton* removeButton() const { return edits_.remove; }
    QPushButton* notesHeader() const { return header_; }
    QPlainTextEdit* noteField() const { return note_; }
    QPushButton* saveNotesButton() const { return saveNotes_; }

    void saveNotes();
    void openEditDialog();
    void confirmRemoval();

private:
    void setExpanded(bool on);

    ProviderContainer& container_;
    StrikeLeaderWithDetails entry_;
    State* state_;
    Options options_;
    office_ui::EditButtons edits_;
    QPushButton* header_;
    QWidget* section_;
    QPlainTextEdit* note_;
    QPushButton* saveNotes_ = nullptr;
};

} // namespace velun
