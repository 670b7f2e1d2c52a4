#pragma once

#include "data/database/tables/custom_field_definitions_table.h"

#include <QFrame>
#include <QLabel>

class QToolButton;

namespace velun {

class ToggleSwitch;

// The grip at a tile's end. The mouse drags the tile by it (the list does the dragging); the
// keyboard moves the field with Up and Down while the grip has the focus, and assistive tools
// with the actions "Nach oben verschieben" and "Nach unten verschieben".
class CustomFieldHandle : public QLabel {
    Q_OBJECT
public:
    explicit CustomFieldHandle(QWidget* parent = nullptr);

    // Where its field stands, so that only the moves that exist are offered.
    void setPlace(int index, int count);
    bool canMove(int step) const;
    void requestMove(int step);

Q_SIGNALS:
    void moveRequested(int step);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int index_ = 0;
    int count_ = 1;
};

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
    CustomFieldHandle* handle() const { return handle_; }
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
    CustomFieldHandle* handle_;
};

} // namespace velun
