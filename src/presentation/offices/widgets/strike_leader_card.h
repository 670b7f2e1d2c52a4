#pragma once

#include "domain/models/strike_leader_with_details.h"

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
    struct Options {
        bool editMode = false;
        bool first = false;
        bool last = false;
        std::function<void()> moveUp;
        std::function<void()> moveDown;
        QWidget* screen = nullptr;
    };
    StrikeLeaderCard(ProviderContainer& container, StrikeLeaderWithDetails entry, State* state, Options options,
        QWidget* parent = nullptr);

    const StrikeLeaderWithDetails& entry() const { return entry_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }
    QToolButton* editButton() const { return edit_; }
    QToolButton* removeButton() const { return remove_; }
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
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    QToolButton* edit_ = nullptr;
    QToolButton* remove_ = nullptr;
    QPushButton* header_;
    QWidget* section_;
    QPlainTextEdit* note_;
    QPushButton* saveNotes_ = nullptr;
};

} // namespace velun
