#pragma once

#include "core/widgets/reorder_handle.h"
#include "data/database/tables/custom_field_definitions_table.h"

#include <QFrame>
#include <QLabel>

class QToolButton;

namespace velun {

class ToggleSwitch;

// One custom field in the configuration list: type symbol, name (struck through while
// hidden), type · view · import column, a visibility switch, delete and a drag handle. The tile
// takes the focus and opens its field on Enter, Space or the accessible press; a click and a
// drag are the list's. A tile lives as long as its list and shows whichever field is given.
class CustomFieldTile : public QFrame {
    Q_OBJECT
public:
    explicit CustomFieldTile(QWidget* parent = nullptr);

    void setDefinition(const CustomFieldDefinitionData& definition, int index, int count);
    const CustomFieldDefinitionData& definition() const { return definition_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    ToggleSwitch* visibilitySwitch() const { return switch_; }
    QToolButton* deleteButton() const { return delete_; }
    ReorderHandle* handle() const { return handle_; }
    // What a screen reader reads for the tile: name, type · view · column, and "ausgeblendet".
    QString spokenText() const;

Q_SIGNALS:
    void editRequested();
    void visibilityChanged(bool on);
    void deleteRequested();
    void moveRequested(int step);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CustomFieldDefinitionData definition_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* subtitle_;
    ToggleSwitch* switch_;
    QToolButton* delete_;
    ReorderHandle* handle_;
};

} // namespace velun
