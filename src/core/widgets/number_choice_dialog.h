#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

namespace velun {

// A simple choice: one entry per phone number; choosing one closes the dialog.
class NumberChoiceDialog : public QDialog {
    Q_OBJECT
public:
    NumberChoiceDialog(const QString& title, const QStringList& numbers, QWidget* parent);
    // The chosen number; nothing when the dialog was dismissed.
    std::optional<QString> chosen() const { return chosen_; }

private:
    std::optional<QString> chosen_;
};

} // namespace velun
