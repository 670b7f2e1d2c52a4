#pragma once

#include <QDialog>
#include <QFuture>

class QPushButton;

namespace velun {

// For a question whose yes deletes or removes something ("Löschen", "Entfernen"): the keyboard
// starts on the safe answer `no`, and Return presses it, so that nothing goes by accident.
// Other questions are left as they are.
void guardDestructiveAnswer(QPushButton* no, QPushButton* yes);

// A question with two answers: a text button that says no and a filled button that says
// yes. Closing it any other way (Escape, the window's close) counts as no.
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(const QString& title, const QString& text, const QString& noLabel, const QString& yesLabel,
                  QWidget* parent);

    QPushButton* noButton() const { return no_; }
    QPushButton* yesButton() const { return yes_; }

    // Opens the dialog over `context`; true only when the yes button was pressed.
    static QFuture<bool> ask(QWidget* context, const QString& title, const QString& text, const QString& noLabel,
                             const QString& yesLabel);

private:
    QPushButton* no_;
    QPushButton* yes_;
};

} // namespace velun
