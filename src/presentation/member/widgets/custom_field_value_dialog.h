#pragma once

#include "data/database/tables/custom_field_definitions_table.h"

#include <QDialog>
#include <QStringList>

#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velun {

class ToggleSwitch;

// Edits one member's value of one custom field: a switch for yes/no fields, else a text
// field with the field's other known values offered as chips.
class CustomFieldValueDialog : public QDialog {
    Q_OBJECT
public:
    CustomFieldValueDialog(const CustomFieldDefinitionData& definition, const std::optional<QString>& stored,
        const QStringList& suggestions, QWidget* parent);

    // What "Speichern" stores: "true"/"false" for yes/no fields, else the trimmed text (none
    // when blank).
    std::optional<QString> value() const;

    QLineEdit* textField() const { return text_; }
    ToggleSwitch* valueSwitch() const { return switch_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The suggestions offered now, in order.
    QStringList shownSuggestions() const { return shown_; }
    // Puts a suggestion into the text field, the cursor at the end.
    void chooseSuggestion(const QString& text);

    static constexpr int maxSuggestions = 10;

Q_SIGNALS:
    void saveRequested();

private:
    void updateChips();

    QString type_;
    std::optional<QString> stored_;
    QStringList suggestions_;
    QStringList shown_;
    QString filter_;
    QLineEdit* text_ = nullptr;
    ToggleSwitch* switch_ = nullptr;
    QWidget* chipArea_ = nullptr;
    QGridLayout* chipGrid_ = nullptr;
    QPushButton* save_;
    QPushButton* cancel_;
};

// The yes test of stored custom values (display and editor alike).
bool customValueIsYes(const QString& value);

} // namespace velun
