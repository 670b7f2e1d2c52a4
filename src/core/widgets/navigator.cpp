#include "core/widgets/navigator.h"

#include "core/access/accessible_interfaces.h"
#include "core/access/reading_order.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/application_filter.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPromise>
#include <QShortcut>
#include <QTimer>

namespace velun {

namespace {

constexpr const char* kLeftBehind = "velunScreenLeftBehind";

// A screen is a panel named by its title: a screen reader says it as the focus comes in, before
// the control that takes the focus, and with it every loose text of the screen. A screen left
// behind for a dialog has no name, so that the reader passes over it when the window is back.
class ScreenAccessible : public ReadingOrderAccessible {
public:
    explicit ScreenAccessible(QWidget* screen) : ReadingOrderAccessible(screen, QAccessible::Grouping) { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->property(kLeftBehind).toBool())
            return {};
        QString s = ReadingOrderAccessible::text(t);
        if (t == QAccessible::Name && s.isEmpty()) {
            if (const auto* bar = widget()->findChild<AppBar*>())
                s = bar->title();
        }
        return s;
    }
};

QAccessibleInterface* screenFactory(const QString&, QObject* object)
{
    auto* widget = object && object->isWidgetType() ? static_cast<QWidget*>(object) : nullptr;
    if (widget && qobject_cast<Navigator*>(widget->parentWidget()))
        return new ScreenAccessible(widget);
    return nullptr;
}

void leaveScreenBehind(QWidget* screen)
{
    if (!screen || screen->property(kLeftBehind).toBool())
        return;
    screen->setProperty(kLeftBehind, true);
    tellTextChanges(screen);
}

// A menu taking the keyboard leaves the screen below as a dialog does (the focus goes out for a
// popup); a screen reader coming back from it would read the whole screen again.
class PopupsLeaveScreens : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason
            && watched->isWidgetType()) {
            if (Navigator* navigator = Navigator::of(static_cast<QWidget*>(watched)))
                leaveScreenBehind(navigator->currentWidget());
        }
        return QObject::eventFilter(watched, event);
    }
};

constexpr const char* kPopupEscapes = "velunPopupEscapes";
bool popupTookEscape = false;

// Notes an Escape that closes a popup (a drop-down's list): Qt offers that key to the shortcuts of
// the window below as well, once the popup has gone.
class PopupEscapes : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget()
            && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel) && !popupTookEscape) {
            popupTookEscape = true;
            QTimer::singleShot(0, this, [] { popupTookEscape = false; });
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

struct Navigator::Entry {
    QWidget* screen = nullptr;
    QPromise<QVariant> result;
    // Where the keyboard was on the screen below, to go back there.
    QPointer<QWidget> focusBelow;
};

Navigator::Navigator(QWidget* home, QWidget* parent) : QStackedWidget(parent)
{
    installAccessibleFactory(screenFactory);
    addScreen(home);
    auto* back = new QShortcut(QKeySequence::Back, this);
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, [this] { pop(); });
    // Escape leaves a pushed screen like the back arrow; open dialogs and popups take it first.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    installApplicationFilterOnce<PopupEscapes>(QCoreApplication::instance(), kPopupEscapes);
    installApplicationFilterOnce<PopupsLeaveScreens>(QCoreApplication::instance(), "velunPopupsLeaveScreens");
    connect(escape, &QShortcut::activated, this, [this] {
        if (!popupTookEscape)
            pop();
    });
}

Navigator::~Navigator()
{
    // Whoever waits on a screen still open hears "left without a result".
    for (auto& e : entries_) {
        e->result.addResult(QVariant());
        e->result.finish();
    }
}

Navigator* Navigator::of(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* nav = qobject_cast<Navigator*>(const_cast<QWidget*>(w)))
            return nav;
    }
    return nullptr;
}

QFuture<QVariant> Navigator::push(QWidget* screen)
{
    auto entry = std::make_unique<Entry>();
    entry->screen = screen;
    entry->result.start();
    if (QWidget* below = currentWidget(); below && below->isAncestorOf(QApplication::focusWidget()))
        entry->focusBelow = QApplication::focusWidget();
    QFuture<QVariant> future = entry->result.future();
    entries_.push_back(std::move(entry));
    addScreen(screen);
    setCurrentWidget(screen);
    arriveAt(screen);
    // A screen that put the focus on its first field as it was shown keeps it there.
    if (!screen->isAncestorOf(QApplication::focusWidget()))
        screen->setFocus();
    Q_EMIT topChanged(screen);
    return future;
}

void Navigator::addScreen(QWidget* screen)
{
    addWidget(screen);
    // An interface asked for while the screen was being built, before it was placed here, is
    // a plain widget's: it goes, and the next one asked for is the screen's.
    if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(screen);
        known && !dynamic_cast<ScreenAccessible*>(known))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

bool Navigator::event(QEvent* event)
{
    // Every widget of a window hears that the window lost the keyboard.
    if (event->type() == QEvent::WindowDeactivate)
        leaveScreenBehind(currentWidget());
    return QStackedWidget::event(event);
}

void Navigator::arriveAt(QWidget* screen)
{
    if (!screen || !screen->property(kLeftBehind).toBool())
        return;
    screen->setProperty(kLeftBehind, false);
    tellTextChanges(screen);
}

void Navigator::pop(const QVariant& result)
{
    if (!canPop() || entries_.empty())
        return;
    auto entry = std::move(entries_.back());
    entries_.pop_back();
    QWidget* screen = entry->screen;
    removeWidget(screen);
    // Detached at once: messages and continuations aimed at it see that it is gone.
    screen->hide();
    screen->setParent(nullptr);
    screen->deleteLater();
    setCurrentIndex(count() - 1);
    arriveAt(currentWidget());
    // The keyboard goes back to what opened the screen, or at least onto the screen now shown.
    if (QWidget* below = entry->focusBelow; below && below->isVisible() && below->isEnabled())
        below->setFocus(Qt::OtherFocusReason);
    else if (!currentWidget()->isAncestorOf(QApplication::focusWidget()))
        currentWidget()->setFocus(Qt::OtherFocusReason);
    entry->result.addResult(result);
    entry->result.finish();
    Q_EMIT topChanged(currentWidget());
}

void Navigator::popScreen(QWidget* screen, const QVariant& result)
{
    const int index = indexOf(screen);
    if (index <= 0)
        return;
    while (count() > index + 1)
        pop();
    pop(result);
}

void Navigator::popToRoot()
{
    while (canPop())
        pop();
}

int Navigator::indexOfScreenHolding(const QWidget* w) const
{
    for (; w; w = w->parentWidget()) {
        if (w->parentWidget() == this)
            return indexOf(const_cast<QWidget*>(w));
    }
    return -1;
}

} // namespace velun
