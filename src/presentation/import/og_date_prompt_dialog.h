#pragma once

#include "presentation/import/og_date_prompt.h"

#include <QDialog>

class QPushButton;

namespace velun {

class DateFormField;
class TextFormField;

// The dialog behind promptOgAndDate: the group name (checked on "Übernehmen" only) and the
// data date with its picker.
class OgDatePromptDialog : public QDialog {
    Q_OBJECT
public:
    explicit OgDatePromptDialog(QWidget* parent);

    TextFormField* ogNameField() const { return ogName_; }
    DateFormField* dateField() const { return date_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* acceptButton() const { return accept_; }
    // Set when "Übernehmen" closed the dialog.
    std::optional<OgDatePromptResult> result() const { return result_; }

private:
    void submit();

    TextFormField* ogName_;
    DateFormField* date_;
    QPushButton* cancel_;
    QPushButton* accept_;
    std::optional<OgDatePromptResult> result_;
};

} // namespace velun
