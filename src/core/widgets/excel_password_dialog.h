#pragma once

#include <QDialog>
#include <QFuture>

#include <optional>

class QAction;
class QLabel;
class QPushButton;

namespace velun {

class TextFormField;

// Asks for an optional workbook password. "Exportieren" (or Enter) answers the password
// without leading and trailing blanks; a password of blanks only is refused with a hint, so a
// workbook is never saved unprotected by mistake. "Ohne Passwort" answers the empty text.
class ExcelPasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExcelPasswordDialog(QWidget* parent);

    TextFormField* field() const { return field_; }
    QAction* eye() const { return eye_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* withoutButton() const { return without_; }
    QPushButton* exportButton() const { return export_; }
    std::optional<QString> answer() const { return answer_; }

private:
    void submit();
    void setShown(bool shown);

    TextFormField* field_;
    QAction* eye_;
    QPushButton* cancel_;
    QPushButton* without_;
    QPushButton* export_;
    std::optional<QString> answer_;
    bool shown_ = false;
};

// The password, the empty text for "Ohne Passwort", or nothing when cancelled.
QFuture<std::optional<QString>> showExcelPasswordDialog(QWidget* context);

} // namespace velun
