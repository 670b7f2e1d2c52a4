/*
 * An application-wide event filter remembers the last press it let through and stamps that press
 * on a dialog when the dialog is shown. The first press that then arrives in the dialog uses up
 * the stamp and is compared with it. If the two form a double click, the press is swallowed, and
 * so is what follows in that window until the buttons are up. Other events pass on unchanged.
 */
#include "core/theme/dialog_click_guard.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace velun {

namespace {

// Marks a dialog shown right after a press with that press's time and place.
const char* const kOpenedByPressAt = "velunOpenedByPressAt";
const char* const kOpenedByPressWhere = "velunOpenedByPressWhere";

bool isSecondClick(quint64 firstTime, const QPointF& firstAt, const QMouseEvent* second)
{
    const QStyleHints* hints = QGuiApplication::styleHints();
    const QPointF moved = second->globalPosition() - firstAt;
    // The order test comes before the subtraction because the times are unsigned: an earlier
    // second time would wrap to a huge difference. Distance is the larger of the two axes, so a
    // move of (3, -4) counts as 4.
    return second->timestamp() >= firstTime
        && second->timestamp() - firstTime <= quint64(hints->mouseDoubleClickInterval())
        && std::max(std::abs(moved.x()), std::abs(moved.y())) <= hints->mouseDoubleClickDistance();
}

} // namespace

void DialogClickGuard::install()
{
    static DialogClickGuard* guard = nullptr;
    // Without an application object nothing is set, so a later call can still install the guard.
    if (guard || !qApp)
        return;
    guard = new DialogClickGuard(qApp);
    qApp->installEventFilter(guard);
}

bool DialogClickGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Show:
        // Any earlier press counts here, however old; the time limit in isSecondClick() sorts out
        // the stale ones when the dialog gets its first press.
        if (pressed_ && widget->isWindow() && qobject_cast<QDialog*>(widget)) {
            widget->setProperty(kOpenedByPressAt, pressTime_);
            widget->setProperty(kOpenedByPressWhere, pressAt_);
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QWidget* window = widget->window();
        if (dropping_ && dropping_ == window && event->type() == QEvent::MouseButtonDblClick) {
            // The rest of the dropped click: the toolkit reports it once more as a double click.
            mouse->accept();
            return true;
        }
        // A new press ends a drop whose release did not arrive; otherwise a later release in that
        // window would be swallowed.
        if (event->type() == QEvent::MouseButtonPress)
            dropping_ = nullptr;
        const QVariant openedAt = window->property(kOpenedByPressAt);
        if (openedAt.isValid()) {
            // Only the first press after the dialog opened can be the second of that double click.
            window->setProperty(kOpenedByPressAt, QVariant());
            const QPointF where = window->property(kOpenedByPressWhere).toPointF();
            window->setProperty(kOpenedByPressWhere, QVariant());
            if (isSecondClick(openedAt.toULongLong(), where, mouse)) {
                dropping_ = window;
                mouse->accept();
                return true;
            }
        }
        // Reached only by presses that are let through, so a dropped one does not become the stamp
        // of the next dialog.
        if (event->type() == QEvent::MouseButtonPress) {
            pressed_ = true;
            pressTime_ = mouse->timestamp();
            pressAt_ = mouse->globalPosition();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (dropping_ && dropping_ == widget->window()) {
            // With several buttons held, the drop lasts until the last one is up.
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
                dropping_ = nullptr;
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace velun
