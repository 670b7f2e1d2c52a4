#include "presentation/ehrenamt/widgets/clickable_frame.h"

#include <QMouseEvent>

namespace velun {

ClickableFrame::ClickableFrame(std::function<void()> onClick, QWidget* parent)
    : QFrame(parent), onClick_(std::move(onClick))
{
    setCursor(Qt::PointingHandCursor);
}

void ClickableFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        onClick_();
    QFrame::mouseReleaseEvent(event);
}

} // namespace velun
