#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace velun {

class MemberPicker;
class ProviderContainer;

// "Streikleiter hinzufügen": a member from the search and an optional note.
class AddStrikeLeaderScreen : public QWidget {
    Q_OBJECT
public:
    explicit AddStrikeLeaderScreen(ProviderContainer& container, QWidget* parent = nullptr);

    MemberPicker* picker() const { return picker_; }
    QWidget* form() const { return form_; }
    QPlainTextEdit* notesField() const { return notes_; }
    QPushButton* addButton() const { return add_; }

    void submit();

private:
    ProviderContainer& container_;
    MemberPicker* picker_;
    QWidget* form_;
    QPlainTextEdit* notes_;
    QPushButton* add_;
    bool busy_ = false;
};

} // namespace velun
