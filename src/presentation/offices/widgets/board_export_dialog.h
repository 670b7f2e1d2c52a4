#pragma once

#include "core/widgets/export_format_dialog.h"

#include <QDialog>
#include <QFuture>
#include <QString>

#include <array>
#include <optional>

class QRadioButton;
class QStackedWidget;

namespace velun {

class LabeledCheckbox;
class TextFormField;

// The dialog's result: every field is filled whatever the format; each writer takes its part.
struct BoardExportOptions {
    ExportFormat format = ExportFormat::excel;
    bool includePosition = true;
    bool includeSince = true;
    bool includeAddress = true;
    bool includePhone = true;
    bool includeEmail = true;
    bool includeHistory = false;
    QString ortsgruppe;
    QString bezirk;
    QString datum;
};

// Which board document to write: a workbook or a PDF list with the chosen columns, or (og
// only) the composition form with its three header values.
class BoardExportDialog : public QDialog {
    Q_OBJECT
public:
    enum Flag { Name, Position, Since, Address, Phone, Email, History, FlagCount };

    BoardExportDialog(const std::optional<QString>& ogName, bool allowFormblatt, QWidget* parent);

    QRadioButton* formatChoice(ExportFormat format) const;
    LabeledCheckbox* flag(Flag f) const { return flags_[f]; }
    TextFormField* ortsgruppeField() const { return ortsgruppe_; }
    TextFormField* bezirkField() const { return bezirk_; }
    TextFormField* datumField() const { return datum_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* cancelButton() const { return cancel_; }
    bool showsColumns() const;

    BoardExportOptions options() const;

private:
    void setFormat(ExportFormat format);

    ExportFormat format_ = ExportFormat::excel;
    QRadioButton* excel_;
    QRadioButton* pdf_;
    QRadioButton* formblatt_ = nullptr;
    QStackedWidget* content_;
    std::array<LabeledCheckbox*, FlagCount> flags_{};
    TextFormField* ortsgruppe_;
    TextFormField* bezirk_;
    TextFormField* datum_;
    QPushButton* export_;
    QPushButton* cancel_;
};

// The options, or nothing when the dialog was cancelled or dismissed.
QFuture<std::optional<BoardExportOptions>> showBoardExportDialog(QWidget* context, const std::optional<QString>& ogName,
                                                                 bool allowFormblatt);

} // namespace velun
