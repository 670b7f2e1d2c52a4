#pragma once

#include "core/state/providers.h"
#include "data/database/tables/custom_field_definitions_table.h"

#include <QDialog>
#include <QPair>

#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velun {

// Adds a custom field (optionally filled from a member column at once) or edits one.
class CustomFieldDialog : public QDialog {
    Q_OBJECT
public:
    // `definition` none: a new field.
    CustomFieldDialog(ProviderContainer& container, std::optional<CustomFieldDefinitionData> definition,
        QWidget* messageContext, QWidget* parent);

    // The member columns a new field can be filled from: (key, label).
    static const QList<QPair<QString, QString>>& populateColumns();

    QLineEdit* nameField() const { return name_; }
    QLineEdit* importColumnField() const { return importColumn_; }
    QComboBox* populateBox() const { return populate_; }
    QLabel* populateNote() const { return populateNote_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString fieldType() const { return type_; }
    QString view() const { return view_; }
    void setFieldType(const QString& type);
    void setView(const QString& view);

    // "Hinzufügen" / "Speichern": writes, refreshes the definitions and closes.
    void confirm();
    // The id of the field "Hinzufügen" made; none before, and for an existing field.
    std::optional<qint64> createdId() const { return createdId_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* chip(QButtonGroup* group, const QString& label, const QString& value, const QIcon& icon);
    void updateChips();
    void updatePopulateNote();
    void finish();

    ProviderContainer& container_;
    std::optional<CustomFieldDefinitionData> definition_;
    std::optional<qint64> createdId_;
    QPointer<QWidget> messageContext_;
    QString type_;
    QString view_;
    bool busy_ = false;
    QLineEdit* name_;
    QLineEdit* importColumn_;
    QComboBox* populate_ = nullptr;
    QLabel* populateNote_ = nullptr;
    QButtonGroup* typeGroup_;
    QButtonGroup* viewGroup_;
    QPushButton* confirm_;
    QPushButton* cancel_;
};

} // namespace velun
