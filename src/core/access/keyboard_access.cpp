#include "core/access/keyboard_access.h"

#include "core/access/accessibility_bus.h"
#include "core/widgets/application_filter.h"
#include "core/access/focus_return.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace velun {

namespace {

// The policy an area was made with; it is what the area returns to when it holds nothing to focus.
constexpr const char* kOwnPolicy = "velunOwnFocusPolicy";

bool takesTabFocus(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled();
}

bool holdsFocusTaker(const QScrollArea* area)
{
    QWidget* content = area->widget();
    if (!content)
        return false;
    if (takesTabFocus(content) && content->isVisibleTo(area))
        return true;
    const QList<QWidget*> inside = content->findChildren<QWidget*>();
    return std::any_of(inside.cbegin(), inside.cend(), [area](const QWidget* w) {
        return takesTabFocus(w) && !w->isWindow() && w->isVisibleTo(area);
    });
}

void updateScrollTabStop(QScrollArea* area)
{
    QVariant own = area->property(kOwnPolicy);
    if (!own.isValid()) {
        own = int(area->focusPolicy());
        area->setProperty(kOwnPolicy, own);
    }
    const auto policy = holdsFocusTaker(area) ? Qt::NoFocus : Qt::FocusPolicy(own.toInt());
    if (area->focusPolicy() != policy)
        area->setFocusPolicy(policy);
}

QWidget* firstFocusTaker(QScrollArea* area)
{
    for (QWidget* w = area->nextInFocusChain(); w && w != area; w = w->nextInFocusChain()) {
        if (area->isAncestorOf(w) && takesTabFocus(w) && w->isVisible())
            return w;
    }
    return nullptr;
}

bool isPressKey(const QKeyEvent* key)
{
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

// Whether Return on `button` is left to the toolkit: a dialog's push button presses itself, and
// a check box or radio button hands Return on to the dialog's default button.
bool keepsOwnReturn(const QAbstractButton* button)
{
    if (const auto* push = qobject_cast<const QPushButton*>(button))
        return push->autoDefault() || push->isDefault();
    return qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button);
}

// The interface of the row a screen reader should hear as the focus of `view`: its current row
// (or the button of that row the keyboard stands on, for lists that say so themselves).
QAccessibleInterface* currentRowOf(QAbstractItemView* view)
{
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    if (!list)
        return nullptr;
    if (QAccessibleInterface* focused = list->focusChild(); focused && focused != list)
        return focused;
    const QModelIndex current = view->currentIndex();
    QAccessibleTableInterface* table = list->tableInterface();
    return table && current.isValid() ? table->cellAt(current.row(), current.column()) : nullptr;
}

// A list takes the focus on a row, the first when it has no current one, and a screen reader
// hears that row once it has heard the list: Qt tells the row while the focus arrives and the
// list after it, and a reader drops the row for the list, so its first Down spoke the second
// row. Also when the focus comes back to the list (a sheet opened from the row closes). Not in
// popups (a drop-down's list takes its row from the box).
void giveCurrentRow(QAbstractItemView* view, Qt::FocusReason reason)
{
    if (reason == Qt::MouseFocusReason || view->window()->windowType() == Qt::Popup)
        return;
    QMetaObject::invokeMethod(
        view,
        [view = QPointer<QAbstractItemView>(view)] {
            QAbstractItemModel* model = view ? view->model() : nullptr;
            if (!model || !view->hasFocus() || !view->selectionModel())
                return;
            if (!view->currentIndex().isValid()) {
                // Qt's item view tells the new current row itself, the list having the focus.
                const QModelIndex first = model->index(0, 0, view->rootIndex());
                if (first.isValid() && (model->flags(first) & Qt::ItemIsEnabled))
                    view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
                return;
            }
            if (!QAccessible::isActive())
                return;
            if (QAccessibleInterface* row = currentRowOf(view)) {
                QAccessibleEvent focus(row, QAccessible::Focus);
                QAccessible::updateAccessibility(&focus);
            }
        },
        Qt::QueuedConnection);
}

bool isDialogWindow(const QWidget* w)
{
    return w->isWindow() && (w->windowType() == Qt::Dialog || w->windowType() == Qt::Sheet);
}

// The window the keyboard goes back to when `closing` has closed: a modal dialog still open,
// else the window it stood over, else the program's main window; none while another dialog
// shows (one that opened as this one closed takes the keyboard itself).
QWidget* windowAfter(const QWidget* closing, QWidget* beneath)
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != closing && modal->isVisible())
        return modal;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != closing && top->isVisible() && isDialogWindow(top))
            return nullptr;
    }
    if (beneath && beneath->isVisible())
        return beneath;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != closing && top->isVisible() && top->windowType() == Qt::Window)
            return top;
    }
    return nullptr;
}

// A dialog that closed while the program had the keyboard, and the window it stood over.
struct Closed {
    QPointer<QWidget> dialog;
    QPointer<QWidget> beneath;
};

// Closed dialogs whose keyboard waits for a popup to close first.
QList<Closed>& waitingForPopups()
{
    static QList<Closed> waiting;
    return waiting;
}

void settleKeyboard(const Closed& closed)
{
    // While a popup is open the toolkit lets every change of the active window pass, also the
    // one the window manager makes as the dialog goes; the popup's closing tries again.
    if (QApplication::activePopupWidget()) {
        waitingForPopups().append(closed);
        return;
    }
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible() && active != closed.dialog)
        return;
    QWidget* target = windowAfter(closed.dialog, closed.beneath);
    if (!target)
        return;
    if (QWindow* handle = target->windowHandle(); handle && QGuiApplication::focusWindow() == handle) {
        // The window system already gave it the keyboard (while a popup was open, so the
        // toolkit did not take it up): asking again would change nothing there.
        QApplication::setActiveWindow(target);
    } else {
        // Without a window manager nobody else does it: the keyboard went to the desktop.
        target->activateWindow();
        target->raise();
    }
}

// A dialog that closes gives the keyboard back to the window beneath it (or to the dialog
// still open) once the events of its closing are through. Window managers mostly do that
// themselves, but not always, and without one nothing does: then no key reaches the program
// until the user clicks into it. Only when the program had the keyboard: a dialog that closes
// while the user works in another program leaves it there.
void giveKeyboardBack(QWidget* closing)
{
    if (!QGuiApplication::focusWindow())
        return;
    Closed closed{closing, closing->parentWidget() ? closing->parentWidget()->window() : nullptr};
    QTimer::singleShot(0, QCoreApplication::instance(), [closed] { settleKeyboard(closed); });
}

void popupClosed()
{
    if (waitingForPopups().isEmpty())
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        const QList<Closed> waiting = std::exchange(waitingForPopups(), {});
        for (const Closed& closed : waiting)
            settleKeyboard(closed);
    });
}

// The modal dialog that `window` stands behind, if any. Not while a popup is open (a dialog's
// completion list): the toolkit hands it the keys itself.
QWidget* dialogAbove(const QWidget* window)
{
    if (QApplication::activePopupWidget() || window->windowType() == Qt::Popup)
        return nullptr;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == window || !modal->isVisible() || !isBehindModalDialog(window->windowHandle()))
        return nullptr;
    return modal;
}

// A click beside a modal dialog (the second of the double click that opened it) makes the window
// beneath active, with or without a window manager: the dialog opened without the keyboard and
// every key went to the blocked window, where the toolkit drops it, and Escape left the screen
// beneath. The dialog takes the keyboard back once the change of the active window is through.
void keepKeyboardInDialog(QWidget* window)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [window = QPointer<QWidget>(window)] {
        if (!window || QApplication::activeWindow() != window)
            return;
        if (QWidget* dialog = dialogAbove(window)) {
            dialog->activateWindow();
            dialog->raise();
        }
    });
}

// A key that reaches a window behind a modal dialog before the dialog has the keyboard again is
// the dialog's: handed on to its focused control, and no shortcut of the window beneath acts.
bool handKeyToDialog(QObject* watched, QKeyEvent* key)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* dialog = widget ? dialogAbove(widget->window()) : nullptr;
    if (!dialog)
        return false;
    key->accept();
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QKeyEvent press(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
        key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(target, &press);
    keepKeyboardInDialog(widget->window());
    return true;
}

class KeyboardAccess : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::WindowActivate:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()
                && dialogAbove(static_cast<QWidget*>(watched)))
                keepKeyboardInDialog(static_cast<QWidget*>(watched));
            break;
        case QEvent::ShortcutOverride:
            // The toolkit drops the key itself behind a modal dialog, but matches shortcuts first.
            if (handKeyToDialog(watched, static_cast<QKeyEvent*>(event)))
                return true;
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                // The chain is walked now: each area of the window says whether it is a stop.
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
                if (target && watched == target) {
                    for (QScrollArea* area : target->window()->findChildren<QScrollArea*>())
                        updateScrollTabStop(area);
                }
                break;
            }
            auto* button = qobject_cast<QAbstractButton*>(watched);
            if (!button || !isPressKey(key) || !button->hasFocus() || keepsOwnReturn(button))
                break;
            if (!key->isAutoRepeat() && button->isEnabled())
                button->click();
            return true;
        }
        case QEvent::Hide:
            if (watched->isWidgetType()) {
                auto* widget = static_cast<QWidget*>(watched);
                if (isDialogWindow(widget))
                    giveKeyboardBack(widget);
                else if (widget->isWindow() && widget->windowType() == Qt::Popup)
                    popupClosed();
            }
            break;
        case QEvent::Polish:
        case QEvent::Show:
            if (auto* area = qobject_cast<QScrollArea*>(watched))
                updateScrollTabStop(area);
            break;
        case QEvent::FocusIn: {
            if (!watched->isWidgetType())
                break;
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (auto* view = qobject_cast<QAbstractItemView*>(widget))
                giveCurrentRow(view, reason);
            if (auto* area = qobject_cast<QScrollArea*>(widget)) {
                updateScrollTabStop(area);
                // It was a stop when the chain was walked; what it holds now takes the focus,
                // once this change of focus is over.
                if (area->focusPolicy() == Qt::NoFocus) {
                    QMetaObject::invokeMethod(
                        area,
                        [area = QPointer<QScrollArea>(area), reason] {
                            QWidget* first = area && area->hasFocus() ? firstFocusTaker(area) : nullptr;
                            if (first)
                                first->setFocus(reason);
                        },
                        Qt::QueuedConnection);
                }
                break;
            }
            // Tab from outside goes straight in: the view follows, as it does from inside.
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
                for (QWidget* p = widget->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
                    if (auto* area = qobject_cast<QScrollArea*>(p))
                        area->ensureWidgetVisible(widget);
                }
            }
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void installKeyboardAccess(QCoreApplication* app)
{
    installApplicationFilterOnce<KeyboardAccess>(app, "velunKeyboardAccess");
    installFocusReturn(app);
}

} // namespace velun
