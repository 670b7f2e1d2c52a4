/*
 * A frameless dialog that works out its own place and paints its own background. It is placed when
 * shown and again after each layout request while visible, so a change in its content's size moves
 * the top edge and leaves the bottom one where it is.
 */
#include "core/widgets/bottom_sheet.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace velun {

BottomSheet::BottomSheet(QWidget* parent, double maxHeightFactor)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), maxHeightFactor_(maxHeightFactor)
{
    setModal(true);
    // Lets what lies behind show through outside the curved corners that paintEvent leaves
    // unpainted.
    setAttribute(Qt::WA_TranslucentBackground);
}

bool BottomSheet::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // The layout has taken the new content into account by now.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        placeAtBottom();
    return handled;
}

void BottomSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    placeAtBottom();
}

void BottomSheet::placeAtBottom()
{
    QRect area;
    // A sheet without a parent falls back to the free area of its screen.
    if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr)
        area = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    else if (QScreen* s = screen())
        area = s->availableGeometry();
    if (area.isEmpty())
        return;
    const int maxHeight = int(area.height() * maxHeightFactor_);
    // In a window 800 high with a factor of 0.9 the limit is 720: content asking for 300 gets 300,
    // content asking for 900 gets 720.
    const int height = qMin(qMax(sizeHint().height(), minimumSizeHint().height()), maxHeight);
    setMaximumHeight(maxHeight);
    // QRect::bottom() is the last row inside the rectangle, hence the 1. For a window from 100
    // with height 800 it is 899, and a sheet of 300 starts at 600.
    setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
}

void BottomSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = 16;
    const QRectF rect = this->rect();
    QPainterPath path;
    // The outline runs clockwise from the bottom left; only the top corners are curved, the bottom
    // ones sit square on the window's edge.
    path.moveTo(rect.bottomLeft());
    path.lineTo(rect.left(), rect.top() + r);
    path.quadTo(rect.topLeft(), QPointF(rect.left() + r, rect.top()));
    path.lineTo(rect.right() - r, rect.top());
    path.quadTo(rect.topRight(), QPointF(rect.right(), rect.top() + r));
    path.lineTo(rect.bottomRight());
    path.closeSubpath();
    p.fillPath(path, palette().window());
}

QWidget* BottomSheet::makeGrabHandle(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 4);
    auto* handle = new QFrame(row);
    handle->setObjectName(QStringLiteral("grabHandle"));
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #BDBDBD; border-radius: 2px;"));
    layout->addStretch();
    layout->addWidget(handle);
    layout->addStretch();
    return row;
}

} // namespace velun
