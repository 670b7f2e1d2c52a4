#pragma once

#include <QDialog>
#include <QFuture>

#include <optional>

class QLineEdit;
class QPushButton;

namespace velun {

// "Name fehlt": first and last name for the form, when the settings hold neither.
class NameDialog : public QDialog {
    Q_OBJECT
public:
    explicit NameDialog(QWidget* parent);

    QLineEdit* firstNameEdit() const { return first_; }
    QLineEdit* lastNameEdit() const { return last_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* applyButton() const { return apply_; }

    struct Names {
        QString first;
        QString last;
    };
    // Both entries trimmed after "Übernehmen"; none otherwise.
    static QFuture<std::optional<Names>> ask(QWidget* context);

private:
    QLineEdit* first_;
    QLineEdit* last_;
    QPushButton* cancel_;
    QPushButton* apply_;
};

} // namespace velun
