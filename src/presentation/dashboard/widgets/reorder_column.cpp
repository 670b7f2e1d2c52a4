/*
 * Stacks rows with a grip each and turns mouse drags, key presses and the grips' own move requests
 * into one signal. All these ways end in drop(), which checks the indices and emits moved(). The
 * rows themselves stay where they are: the receiver has to change its data and build the column
 * anew.
 */
#include "presentation/dashboard/widgets/reorder_column.h"

#include "core/widgets/reorder_handle.h"
#include "presentation/dashboard/widgets/dashboard_icons.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace velun {

namespace {
const QString rowMime = QStringLiteral("application/x-velun-reorder-row");
}

ReorderColumn::ReorderColumn(QWidget* parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
}

ReorderHandle* ReorderColumn::addRow(QWidget* content, QWidget* trailing, const QString& name)
{
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(content, 1);
    if (trailing) {
        line->addWidget(trailing);
        // A button takes the arrows for itself: Alt with them is looked at on the way.
        trailing->installEventFilter(this);
    }
    auto* grip = new ReorderHandle(row);
    grip->setPixmap(dashboardIcon(DashboardIcon::DragHandle, palette().color(QPalette::Mid)).pixmap(24, 24));
    grip->setToolTip(QStringLiteral("Ziehen zum Verschieben"));
    grip->setAccessibleName(name + QStringLiteral(" verschieben"));
    grip->installEventFilter(this);
    line->addWidget(grip);
    column_->addWidget(row);
    rows_ << row;
    handles_ << grip;
    connect(grip, &ReorderHandle::moveRequested, this, [this, grip](int step) { move(int(handles_.indexOf(grip)), step); });
    // Each new row changes the total, so the grips added earlier are told their place again as
    // well.
    for (int i = 0; i < handles_.size(); ++i)
        handles_[i]->setPlace(i, int(handles_.size()));
    return grip;
}

// With four rows, row 1 moved down becomes drop(1, 3) and moved up drop(1, 0). Row 0 moved up
// gives -1 and row 3 moved down gives 5, which drop() both refuses.
void ReorderColumn::move(int row, int step)
{
    // A place down is a drop below the row after it.
    drop(row, step < 0 ? row + step : row + step + 1);
}

int ReorderColumn::rowCount() const
{
    return int(rows_.size());
}

// Null for an index out of range.
ReorderHandle* ReorderColumn::handle(int row) const
{
    return handles_.value(row);
}

void ReorderColumn::drop(int oldIndex, int newIndex)
{
    if (oldIndex < 0 || oldIndex >= rowCount() || newIndex < 0 || newIndex > rowCount())
        return;
    // Dropping a row just above or below itself leaves the order as it is.
    if (newIndex == oldIndex || newIndex == oldIndex + 1)
        return;
    Q_EMIT moved(oldIndex, newIndex);
}

bool ReorderColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && !handles_.contains(watched)) {
        const int step = ReorderHandle::moveStep(static_cast<QKeyEvent*>(event), false);
        for (int i = 0; step && i < rows_.size(); ++i) {
            if (rows_[i]->isAncestorOf(static_cast<QWidget*>(watched))) {
                if (handles_[i]->canMove(step)) {
                    // The grip, which tells the row's new place, takes the focus along.
                    handles_[i]->setFocus(Qt::OtherFocusReason);
                    move(i, step);
                }
                // Taken even when the row is already at the end, so that the toggle does not act
                // on the key.
                return true;
            }
        }
    }
    // A toggle is not among the handles and gives -1, so only a grip can start a drag.
    const int index = int(handles_.indexOf(static_cast<QWidget*>(watched)));
    if (index >= 0 && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton) {
            auto* drag = new QDrag(this);
            auto* mime = new QMimeData;
            // Row 2 is sent as "2:" and this column's address, by which the drop side knows its
            // own rows.
            mime->setData(rowMime, QByteArray::number(index) + ':' + QByteArray::number(quintptr(this)));
            drag->setMimeData(mime);
            drag->setPixmap(rows_.at(index)->grab());
            drag->setHotSpot(press->position().toPoint());
            drag->exec(Qt::MoveAction);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A drag without this format has no second part, which matches no address, so it is not accepted.
void ReorderColumn::dragEnterEvent(QDragEnterEvent* event)
{
    const QByteArray data = event->mimeData()->data(rowMime);
    if (data.split(':').value(1) == QByteArray::number(quintptr(this)))
        event->acceptProposedAction();
}

// Move events follow only an accepted enter event, so the source is not looked at again.
void ReorderColumn::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void ReorderColumn::dropEvent(QDropEvent* event)
{
    const QList<QByteArray> parts = event->mimeData()->data(rowMime).split(':');
    if (parts.value(1) != QByteArray::number(quintptr(this)))
        return;
    event->acceptProposedAction();
    drop(parts.value(0).toInt(), positionAt(event->position().toPoint().y()));
}

// Counts the rows whose centre lies above `y`. With rows 44 high and gaps of 8, the centres are at
// 21 and 73, so 60 gives position 1, between the first two rows.
int ReorderColumn::positionAt(int y) const
{
    int position = 0;
    for (QWidget* row : rows_) {
        if (y > row->geometry().center().y())
            ++position;
    }
    return position;
}

} // namespace velun
