/*
 * Sorts mouse input on the member cards into taps, long presses and drags, and offers the same
 * taps as numbered row actions for the keyboard and assistive tools. A left press stores the row
 * and starts a timer, and what happens next decides the outcome: moving too far cancels it, a
 * release makes it a tap, and the timer running out reports the label or starts a drag. Hits are
 * tested with partRect(), which asks the card delegate for its layout.
 */
#include "presentation/phone_list/widgets/phone_member_list_view.h"

#include "presentation/phone_list/widgets/phone_member_card_delegate.h"
#include "presentation/phone_list/widgets/phone_member_model.h"

#include <QMouseEvent>

namespace velun {

namespace {
constexpr int kTapSlop = 10; // a press that moves further is neither a tap nor a long press
}

PhoneMemberListView::PhoneMemberListView(QWidget* parent) : RowActionsView(parent)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
    setUniformItemSizes(false);
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setItemDelegate(new PhoneMemberCardDelegate(this));
    timer_.setSingleShot(true);
    timer_.setInterval(longPressMs);
    connect(&timer_, &QTimer::timeout, this, &PhoneMemberListView::longPress);
}

PhoneMemberModel* PhoneMemberListView::memberModel() const
{
    return qobject_cast<PhoneMemberModel*>(model());
}

// Works out the layout afresh on each call. A row out of range or a model of another type gives an
// empty rectangle, an unknown part name the whole card.
QRect PhoneMemberListView::partRect(int row, const QString& part) const
{
    PhoneMemberModel* m = memberModel();
    if (!m || row < 0 || row >= m->rowCount())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const auto l = PhoneMemberCardDelegate::layout(visualRect(m->index(row)), m->cardAt(row), option.font,
                                                   m->assignMode());
    if (part == QLatin1String("call"))
        return l.call;
    if (part == QLatin1String("label"))
        return l.label;
    if (part == QLatin1String("labelClose"))
        return l.labelClose;
    if (part == QLatin1String("leading"))
        return l.leading;
    return l.card;
}

QStringList PhoneMemberListView::parts(int row) const
{
    QStringList out;
    // The order here numbers the actions: with both parts shown, 0 is the call and 1 the close
    // icon; without a call button the close icon becomes 0.
    for (const QString& part : { QStringLiteral("call"), QStringLiteral("labelClose") }) {
        if (!partRect(row, part).isEmpty())
            out << part;
    }
    return out;
}

bool PhoneMemberListView::isRowPressable(int row) const
{
    return memberModel() && row >= 0 && row < memberModel()->rowCount();
}

int PhoneMemberListView::rowActionCount(int row) const
{
    return int(parts(row).size());
}

QString PhoneMemberListView::rowActionName(int row, int action) const
{
    const QString part = parts(row).value(action);
    if (part == QLatin1String("call"))
        return QStringLiteral("Anrufen");
    if (part == QLatin1String("labelClose"))
        return QStringLiteral("Zuweisung entfernen");
    return {};
}

QRect PhoneMemberListView::rowActionRect(int row, int action) const
{
    const QString part = parts(row).value(action);
    return part.isEmpty() ? QRect() : partRect(row, part);
}

void PhoneMemberListView::pressRow(int row, int action)
{
    if (!isRowPressable(row))
        return;
    // value() gives an empty string for an action out of range, so -1 lands in the last branch and
    // taps the card itself.
    const QString part = parts(row).value(action);
    if (part == QLatin1String("call"))
        Q_EMIT callTapped(row);
    else if (part == QLatin1String("labelClose"))
        Q_EMIT labelCloseTapped(row);
    else
        Q_EMIT cardTapped(row);
}

void PhoneMemberListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    pressRow_ = index.isValid() ? index.row() : -1;
    pressPos_ = event->position().toPoint();
    lastGlobal_ = event->globalPosition().toPoint();
    dragging_ = false;
    longPressed_ = false;
    if (pressRow_ >= 0)
        timer_.start();
    event->accept();
}

void PhoneMemberListView::longPress()
{
    if (pressRow_ < 0)
        return;
    longPressed_ = true;
    // The label is tested before dragEnabled_, so holding it works even when cards cannot be
    // dragged.
    if (partRect(pressRow_, QStringLiteral("label")).contains(pressPos_)) {
        Q_EMIT labelLongPressed(pressRow_);
        return;
    }
    if (!dragEnabled_)
        return;
    dragging_ = true;
    // Pressed at (30, 130) on a card whose corner is at (8, 100), the offset is (22, 30).
    const QPoint offset = pressPos_ - visualRect(model()->index(pressRow_, 0)).topLeft();
    Q_EMIT dragStarted(pressRow_, offset, lastGlobal_);
}

void PhoneMemberListView::mouseMoveEvent(QMouseEvent* event)
{
    lastGlobal_ = event->globalPosition().toPoint();
    if (dragging_) {
        Q_EMIT dragMoved(lastGlobal_);
        event->accept();
        return;
    }
    // Across and down add up: 6 + 4 px is still a tap, 6 + 5 is not. Once the timer has fired,
    // movement no longer cancels anything.
    if (timer_.isActive() && (event->position().toPoint() - pressPos_).manhattanLength() > kTapSlop) {
        timer_.stop();
        pressRow_ = -1;
    }
    event->accept();
}

void PhoneMemberListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    // Has to be read before stop(): a timer still running means the press was neither held long
    // enough nor moved away.
    const bool wasTap = timer_.isActive();
    timer_.stop();
    const int row = pressRow_;
    pressRow_ = -1;
    if (dragging_) {
        // Cleared before the signal, so isDragging() is already false in its slots.
        dragging_ = false;
        Q_EMIT dragDropped(event->globalPosition().toPoint());
        return;
    }
    if (!wasTap || row < 0 || longPressed_)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index.row() != row)
        return;
    const QPoint pos = event->position().toPoint();
    // The close icon's area grows by 4 px on each side, so 16 px become 24; where that reaches the
    // call button, the call wins.
    if (partRect(row, QStringLiteral("call")).contains(pos))
        Q_EMIT callTapped(row);
    else if (partRect(row, QStringLiteral("labelClose")).adjusted(-4, -4, 4, 4).contains(pos))
        Q_EMIT labelCloseTapped(row);
    else
        Q_EMIT cardTapped(row);
}

// Qt sends the second press of a quick pair here instead of to mousePressEvent(); without the
// forwarding no timer would run and the release would not count.
void PhoneMemberListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second quick tap is a tap of its own.
    mousePressEvent(event);
}

} // namespace velun
