/*
 * Shows the custom fields as a column of reusable tiles and reports what the user wants done with
 * them; it changes no data and not even its own order. setDefinitions() is the way in: it fills
 * the tiles, and signals carry the wishes out. Tile i shows shown_[i], and tiles_ may be longer
 * than shown_, with the surplus hidden. The target of moveRequested is a drop position from 0 to
 * the number of fields, counted with the moved field still in its old place.
 */
#include "presentation/member/widgets/custom_field_list.h"

#include "core/theme/app_theme.h"
#include "core/access/accessible_interfaces.h"
#include "core/widgets/switch_tile.h"
#include "presentation/member/widgets/custom_field_tile.h"

#include <QAbstractButton>
#include <QToolButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace velun {

namespace {

// Gives the list its role for screen readers. Returning null for other objects lets Qt ask the
// next factory.
QAccessibleInterface* listFactory(const QString&, QObject* object)
{
    if (auto* list = qobject_cast<CustomFieldList*>(object))
        return new QAccessibleWidget(list, QAccessible::List);
    return nullptr;
}

} // namespace

CustomFieldList::CustomFieldList(QWidget* parent) : QWidget(parent)
{
    installAccessibleFactory(listFactory);
    setAccessibleName(QStringLiteral("Eigene Felder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // The stretch stays last and keeps the tiles at the top.
    column->addStretch(1);
    // Not part of the layout: the mark floats over the tiles, and showing it shifts nothing.
    dropMark_ = new QFrame(this);
    dropMark_->setFixedHeight(3);
    dropMark_->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppTheme::current().primary.name()));
    dropMark_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dropMark_->hide();
}

CustomFieldTile* CustomFieldList::tile(int index) const
{
    // Checked against shown_, not tiles_, so a hidden surplus tile is never handed out.
    return index >= 0 && index < shown_.size() ? tiles_.at(index) : nullptr;
}

CustomFieldTile* CustomFieldList::tileFor(qint64 id) const
{
    for (int i = 0; i < shown_.size(); ++i) {
        if (shown_.at(i).id == id)
            return tiles_.at(i);
    }
    return nullptr;
}

void CustomFieldList::setDefinitions(const QList<CustomFieldDefinitionData>& definitions)
{
    // pressed_ is an index into the old list, so a drag under way cannot go on with the new one.
    endDrag();
    shown_ = definitions;
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Tiles are only added. Going from 5 fields to 3 keeps 5 tiles and hides the last two.
    while (tiles_.size() < shown_.size()) {
        auto* t = new CustomFieldTile(this);
        // Signals name the tile's place, read when they arrive: a tile shows other fields later.
        connect(t, &CustomFieldTile::editRequested, this, [this, t] {
            if (const int i = int(tiles_.indexOf(t)); i < shown_.size())
                Q_EMIT editRequested(shown_.at(i));
        });
        connect(t, &CustomFieldTile::visibilityChanged, this, [this, t](bool on) {
            if (const int i = int(tiles_.indexOf(t)); i < shown_.size())
                Q_EMIT visibilityChanged(shown_.at(i).id, on);
        });
        connect(t, &CustomFieldTile::deleteRequested, this, [this, t] {
            if (const int i = int(tiles_.indexOf(t)); i < shown_.size())
                Q_EMIT deleteRequested(shown_.at(i));
        });
        connect(t, &CustomFieldTile::moveRequested, this, [this, t](int step) {
            const int i = int(tiles_.indexOf(t));
            if (i >= shown_.size())
                return;
            // Down by one is the drop position below the next field.
            const int to = step > 0 ? i + step + 1 : i + step;
            // With 3 fields, moving index 1 down gives 3, the end, and moving it up gives 0. The
            // last one down (4) and the first one up (-1) are dropped here.
            if (to >= 0 && to <= shown_.size())
                Q_EMIT moveRequested(i, to);
        });
        // The tile is not yet in tiles_, so this index is right behind the last tile and before
        // the stretch.
        column->insertWidget(int(tiles_.size()), t);
        // Tab goes through the tiles in the order shown, each tile before its own controls.
        if (!tiles_.isEmpty())
            QWidget::setTabOrder(tiles_.last()->handle(), t);
        QWidget::setTabOrder(t, t->visibilitySwitch());
        QWidget::setTabOrder(t->visibilitySwitch(), t->deleteButton());
        QWidget::setTabOrder(t->deleteButton(), t->handle());
        tiles_.append(t);
    }
    for (int i = 0; i < tiles_.size(); ++i) {
        if (i < shown_.size())
            tiles_[i]->setDefinition(shown_[i], i, int(shown_.size()));
        tiles_[i]->setVisible(i < shown_.size());
    }
}

// Gives -1 in the gap between two tiles and below the last one.
int CustomFieldList::tileIndexAt(const QPoint& pos) const
{
    for (int i = 0; i < shown_.size(); ++i) {
        if (tiles_[i]->geometry().contains(pos))
            return i;
    }
    return -1;
}

// The position follows the last tile whose centre lies above y. With centres at 20, 62 and 104, y
// = 70 gives 2 and y = 10 gives 0.
int CustomFieldList::dropPositionAt(int y) const
{
    int position = 0;
    for (int i = 0; i < shown_.size(); ++i) {
        if (tiles_[i]->geometry().center().y() < y)
            position = i + 1;
    }
    return position;
}

void CustomFieldList::showDropMark(int position)
{
    int y = 0;
    // The mark sits in the gap above the tile; for the first tile the result would be negative and
    // is raised to 0 below.
    if (position < shown_.size())
        y = tiles_[position]->geometry().top() - 2;
    else if (!shown_.isEmpty())
        y = tiles_[shown_.size() - 1]->geometry().bottom() + 1;
    dropMark_->setGeometry(8, std::max(0, y), width() - 16, dropMark_->height());
    // Tiles are created after the mark and would otherwise cover it.
    dropMark_->raise();
    dropMark_->show();
}

void CustomFieldList::endDrag()
{
    // Override cursors form a stack, so exactly the one set when the drag began is taken off.
    // Without a drag this method only resets the state and can be called at any time.
    if (dragging_)
        QApplication::restoreOverrideCursor();
    dragging_ = false;
    pressed_ = -1;
    dropMark_->hide();
}

// Presses on a tile outside its buttons reach the list: they open the tile or drag it.
void CustomFieldList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = tileIndexAt(event->position().toPoint());
    pressPos_ = event->position().toPoint();
    dragging_ = false;
    event->accept();
}

void CustomFieldList::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed_ < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint pos = event->position().toPoint();
    // Small movements while pressing still count as a click.
    if (!dragging_ && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        QApplication::setOverrideCursor(Qt::ClosedHandCursor);
    }
    if (dragging_)
        showDropMark(dropPositionAt(pos.y()));
}

void CustomFieldList::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button during a drag cancels it.
    if (event->button() != Qt::LeftButton || pressed_ < 0) {
        endDrag();
        return;
    }
    // Read before endDrag(), which resets both.
    const int from = pressed_;
    const bool dragged = dragging_;
    const int to = dropPositionAt(event->position().toPoint().y());
    endDrag();
    if (!dragged) {
        // A click opens the field only if it ends on the tile where it began.
        if (tileIndexAt(event->position().toPoint()) == from)
            Q_EMIT editRequested(shown_.at(from));
        return;
    }
    // A drop right above or below itself leaves the field where it is.
    if (to != from && to != from + 1)
        Q_EMIT moveRequested(from, to);
}

} // namespace velun
