#pragma once

#include "data/database/tables/custom_field_definitions_table.h"

#include <QList>
#include <QWidget>

class QFrame;

namespace velun {

class CustomFieldTile;

// The custom fields of the configuration page, one tile each, in their order. A click on a
// tile opens it; dragging a tile (by its grip or anywhere outside its buttons) to another place
// asks to move it there; the keyboard moves it by its grip. Tiles are kept when the fields
// change and show the new ones, so assistive tools never meet a deleted tile.
class CustomFieldList : public QWidget {
    Q_OBJECT
public:
    explicit CustomFieldList(QWidget* parent = nullptr);

    void setDefinitions(const QList<CustomFieldDefinitionData>& definitions);
    int count() const { return int(shown_.size()); }
    CustomFieldTile* tile(int index) const;
    // The tile showing the field, or null.
    CustomFieldTile* tileFor(qint64 id) const;
    // The drop position (0..count) for a point on the list.
    int dropPositionAt(int y) const;

Q_SIGNALS:
    void editRequested(const CustomFieldDefinitionData& definition);
    void visibilityChanged(qint64 id, bool on);
    void deleteRequested(const CustomFieldDefinitionData& definition);
    // Move the field at `from` to the drop position `to` (0..count).
    void moveRequested(int from, int to);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int tileIndexAt(const QPoint& pos) const;
    void showDropMark(int position);
    void endDrag();

    QList<CustomFieldTile*> tiles_;
    QList<CustomFieldDefinitionData> shown_;
    QFrame* dropMark_;
    int pressed_ = -1;
    QPoint pressPos_;
    bool dragging_ = false;
};

} // namespace velun
