#pragma once

#include "data/database/tables/custom_field_definitions_table.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace velun {

class ToggleSwitch;

// One custom field in the configuration list: type symbol, name (struck through while
// hidden), type · view · import column, a visibility switch, delete and a drag handle. Presses
// elsewhere on the tile reach the list below, which drags and opens it.
class CustomFieldTile : public QFrame {
    Q_OBJECT
public:
    CustomFieldTile(const CustomFieldDefinitionData& definition, QWidget* parent = nullptr);

    const CustomFieldDefinitionData& definition() const { return definition_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    ToggleSwitch* visibilitySwitch() const { return switch_; }
    QToolButton* deleteButton() const { return delete_; }

Q_SIGNALS:
    void visibilityChanged(bool on);
    void deleteRequested();

private:
    CustomFieldDefinitionData definition_;
    QLabel* title_;
    QLabel* subtitle_;
    ToggleSwitch* switch_;
    QToolButton* delete_;
};

} // namespace velun
