#pragma once

#include <QDialog>
#include <QFuture>

#include <optional>

class QPushButton;

namespace velun {

enum class ExportFormat { pdf, excel, formblatt };

// The choice of an export's file kind: workbook, PDF list and, where offered, the honours
// application form. Each choice is a tile that closes the dialog with its value.
class ExportFormatDialog : public QDialog {
    Q_OBJECT
public:
    ExportFormatDialog(const QString& title, bool showFormblatt, QWidget* parent);

    QPushButton* tile(ExportFormat format) const;
    QPushButton* cancelButton() const { return cancel_; }
    std::optional<ExportFormat> choice() const { return choice_; }

private:
    QPushButton* excel_;
    QPushButton* pdf_;
    QPushButton* formblatt_ = nullptr;
    QPushButton* cancel_;
    std::optional<ExportFormat> choice_;
};

// The chosen format, or nothing when the dialog was cancelled or dismissed.
QFuture<std::optional<ExportFormat>> showExportFormatDialog(QWidget* context, const QString& title,
                                                           bool showFormblatt = false);

} // namespace velun
