/*
 * Tests the event's type before casting, since the casts to QMouseEvent and QKeyEvent are valid
 * only for matching types; other events never ask to toggle.
 */
#include "core/widgets/header_activation.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace velun {

bool isHeaderActivation(const QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        return static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    return false;
}

} // namespace velun
