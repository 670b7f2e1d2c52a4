#pragma once

#include "presentation/offices/add_holder_screen.h"

class QPlainTextEdit;

namespace velun {

// "Streikleiter hinzufügen": a member from the search and an optional note.
class AddStrikeLeaderScreen : public AddHolderScreen {
    Q_OBJECT
public:
    explicit AddStrikeLeaderScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QPlainTextEdit* notesField() const { return notes_; }

private:
    void write(const QString& memberId) override;

    QPlainTextEdit* notes_;
};

} // namespace velun
