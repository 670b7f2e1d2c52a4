#include "core/access/accessible_event_flow.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>

namespace velun {

namespace {

// Nothing much told for this long: the events of a change are out, and a screen reader has
// them in hand before a notification comes.
constexpr qint64 kQuietMs = 400;
// Fewer events than this in the quiet time do not hold a notification back.
constexpr int kBurst = 8;
// A screen reader works through what it was told and asks about it; once it has asked nothing
// for this long, it has caught up (Orca working through a backlog was seen pausing 0.6 s).
constexpr qint64 kListenerQuietMs = 1000;
// A screen reader that asked nothing for this long is not working through anything.
constexpr qint64 kListenerGoneMs = 5000;
// Told this many events since the screen reader was last seen idle, it may be far behind (on a
// busy machine, seconds behind the keys typed): a notification waits until it has caught up.
// With fewer, it keeps up.
constexpr int kBacklog = 50;
// A notification waits no longer than this for its window and for quiet: the user may have
// gone to another program, or another tool keeps asking.
constexpr qint64 kLongestWaitMs = 8000;
// Only the screen reader still working through a backlog holds a notification back this long:
// told it before catching up, the reader drops it among the rest, and on a busy machine it was
// seen ten seconds behind keys typed fast. Not forever, as a tool may never stop asking.
constexpr qint64 kLongestBacklogWaitMs = 30000;

std::atomic<AccessibleEventFlowClock> clockSet { nullptr };

qint64 nowMs()
{
    if (const AccessibleEventFlowClock clock = clockSet.load())
        return clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<qint64> lastRequest { 0 };

void handle(QAccessibleEvent* event);

QAccessible::UpdateHandler earlier = nullptr;

// Set on a widget once it has shown (and a listener may have read it).
constexpr const char* kShown = "velunShownToListeners";

// Out to whoever listens: the handler installed before this one, else the platform's bridge,
// which Qt calls when no handler is installed.
void forward(QAccessibleEvent* event)
{
    if (earlier) {
        earlier(event);
        return;
    }
    // A table applied its model change before the handler was called; a second call would
    // apply it twice. The bridge passes that event over.
    if (event->type() == QAccessible::TableModelChanged) {
        QAccessibleInterface* iface = event->accessibleInterface();
        if (iface && iface->tableInterface())
            return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(handle);
}

QWidget* widgetOf(const QAccessibleEvent* event)
{
    QObject* object = event->object();
    return object && object->isWidgetType() ? static_cast<QWidget*>(object) : nullptr;
}

QAccessible::Role roleOf(QAccessibleEvent* event)
{
    QAccessibleInterface* iface = event->accessibleInterface();
    return iface && iface->isValid() ? iface->role() : QAccessible::NoRole;
}

// Roles that a screen reader presents as they show (a window, a menu, a tooltip): their showing
// goes out as it comes.
bool presentedWhenShown(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Window:
    case QAccessible::Dialog:
    case QAccessible::PopupMenu:
    case QAccessible::MenuBar:
    case QAccessible::AlertMessage:
    case QAccessible::StatusBar:
    case QAccessible::ToolTip:
    case QAccessible::Notification:
        return true;
    default:
        return false;
    }
}

// The flags of a state, to gather the changes of several events.
quint64 bits(const QAccessible::State& state)
{
    static_assert(sizeof(QAccessible::State) == sizeof(quint64));
    quint64 out = 0;
    std::memcpy(&out, &state, sizeof out);
    return out;
}

QAccessible::State fromBits(quint64 in)
{
    QAccessible::State state;
    std::memcpy(static_cast<void*>(&state), &in, sizeof in);
    return state;
}

class Flow : public QObject {
public:
    explicit Flow(QObject* parent) : QObject(parent)
    {
        gate_.setInterval(50);
        connect(&gate_, &QTimer::timeout, this, &Flow::openGate);
    }
    // Gone with the application object: a widget that outlives it sends its last events the
    // way they went before.
    ~Flow() override;

    void take(QAccessibleEvent* event);
    // Times taken by another clock mean nothing by the new one.
    void clockChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a widget not showing was told meanwhile, to tell when it shows.
    struct Held {
        bool name = false;
        bool description = false;
        QAccessible::State states;
    };
    struct Waiting {
        QPointer<QObject> object;
        qint64 since = 0;
    };

    void send(QAccessibleEvent* event);
    bool toldAlready(QAccessibleEvent* event);
    void hold(QWidget* widget, QAccessibleEvent* event);
    void catchUp(QWidget* widget);
    void showOrHide(QWidget* widget, QAccessible::Event type);
    void queueShows();
    void sendShows();
    // Why a notification is not told yet.
    enum class Hold { Nothing, Quiet, Backlog };

    void wait(QObject* notification);
    Hold holdBack(QObject* notification);
    void openGate();
    // Whether the focus event of `widget` waits (see handedTo_).
    bool holdFocus(QWidget* widget);
    void settleHeldFocus();

    std::deque<qint64> recent_; // when the events of the last quiet time went out
    QHash<QAccessible::Id, QString> toldNames_;
    QHash<QAccessible::Id, QString> toldDescriptions_;
    QHash<QObject*, Held> held_;
    QList<QPair<QPointer<QWidget>, QAccessible::Event>> shows_; // shown or hidden in this turn
    QList<QPointer<QWidget>> caughtUp_; // held widgets shown again in this turn
    bool showsQueued_ = false;
    int owed_ = 0; // events told since the screen reader was last seen idle
    QList<Waiting> waiting_;
    QTimer gate_;
    // A control that goes out of use while it works (a busy export button) hands the focus on, and
    // takes it back when it is done, often after a dialog of its own (the save dialog): the control
    // it handed the focus to is told only if the focus stays there.
    QPointer<QWidget> lastFocus_;
    QPointer<QWidget> handedFrom_;
    QPointer<QWidget> handedTo_;
    bool focusHeld_ = false; // its focus is withheld now (not while a dialog has the keyboard)
    qint64 heldSince_ = 0;
    int backFor_ = 0; // looks for which the control has been back in use
};

Flow* flow = nullptr;

Flow::~Flow()
{
    if (flow == this) {
        flow = nullptr;
        QAccessible::installUpdateHandler(earlier);
        earlier = nullptr;
    }
}

void handle(QAccessibleEvent* event)
{
    if (flow)
        flow->take(event);
    else
        forward(event);
}

void Flow::send(QAccessibleEvent* event)
{
    if (nowMs() - lastRequest.load() >= kListenerQuietMs)
        owed_ = 0;
    ++owed_;
    const qint64 now = nowMs();
    recent_.push_back(now);
    while (!recent_.empty() && recent_.front() < now - kQuietMs)
        recent_.pop_front();
    forward(event);
}

void Flow::take(QAccessibleEvent* event)
{
    const QAccessible::Event type = event->type();
    QWidget* widget = widgetOf(event);
    const bool whole = widget && event->child() < 0;
    switch (type) {
    case QAccessible::ObjectDestroyed:
        if (widget) {
            held_.remove(widget);
            // The children of what went already are gone with it.
            if (!widget->isWindow() && widget->parentWidget() && !widget->parentWidget()->isVisible())
                return;
        }
        send(event);
        return;
    case QAccessible::ObjectShow:
        if (whole && !widget->property(kShown).toBool())
            widget->setProperty(kShown, true);
        if (whole && roleOf(event) == QAccessible::Notification) {
            wait(widget);
            return;
        }
        [[fallthrough]];
    case QAccessible::ObjectHide:
        if (whole && !presentedWhenShown(roleOf(event))) {
            showOrHide(widget, type);
            return;
        }
        send(event);
        return;
    case QAccessible::Focus:
        if (whole && holdFocus(widget))
            return;
        send(event);
        return;
    case QAccessible::TableModelChanged:
    case QAccessible::ParentChanged:
        send(event);
        return;
    default:
        break;
    }
    if (widget && !widget->isVisible()
        && !((type == QAccessible::NameChanged || type == QAccessible::DescriptionChanged)
             && roleOf(event) == QAccessible::Notification)) {
        if (whole)
            hold(widget, event);
        return;
    }
    if (toldAlready(event))
        return;
    send(event);
}

bool Flow::toldAlready(QAccessibleEvent* event)
{
    const QAccessible::Event type = event->type();
    if (type != QAccessible::NameChanged && type != QAccessible::DescriptionChanged)
        return false;
    QAccessibleInterface* iface = event->accessibleInterface();
    if (!iface || !iface->isValid())
        return false;
    const bool name = type == QAccessible::NameChanged;
    QHash<QAccessible::Id, QString>& told = name ? toldNames_ : toldDescriptions_;
    const QString now = iface->text(name ? QAccessible::Name : QAccessible::Description);
    const QAccessible::Id id = QAccessible::uniqueId(iface);
    const auto it = told.constFind(id);
    if (it != told.constEnd() && *it == now)
        return true;
    told.insert(id, now);
    return false;
}

void Flow::hold(QWidget* widget, QAccessibleEvent* event)
{
    // Never shown, it was never read either: a listener reads it as it is when it shows.
    if (!widget->property(kShown).toBool())
        return;
    Held* held = nullptr;
    if (auto it = held_.find(widget); it != held_.end()) {
        held = &*it;
    } else {
        held = &held_[widget];
        widget->installEventFilter(this);
    }
    switch (event->type()) {
    case QAccessible::NameChanged:
        held->name = true;
        break;
    case QAccessible::DescriptionChanged:
        held->description = true;
        break;
    case QAccessible::StateChanged:
        held->states = fromBits(bits(held->states) | bits(static_cast<QAccessibleStateChangeEvent*>(event)->changedStates()));
        break;
    default:
        break;
    }
}

bool Flow::eventFilter(QObject* watched, QEvent* event)
{
    // Told at the end of the turn, once the widget and what shows with it are visible.
    if (event->type() == QEvent::Show && held_.contains(watched)) {
        watched->removeEventFilter(this);
        caughtUp_.append(static_cast<QWidget*>(watched));
        queueShows();
    }
    return QObject::eventFilter(watched, event);
}

void Flow::catchUp(QWidget* widget)
{
    const auto it = held_.find(widget);
    if (it == held_.end())
        return;
    const Held held = *it;
    held_.erase(it);
    if (held.name) {
        QAccessibleEvent renamed(widget, QAccessible::NameChanged);
        take(&renamed);
    }
    if (held.description) {
        QAccessibleEvent described(widget, QAccessible::DescriptionChanged);
        take(&described);
    }
    if (bits(held.states) != 0) {
        QAccessibleStateChangeEvent changed(widget, held.states);
        take(&changed);
    }
}

void Flow::showOrHide(QWidget* widget, QAccessible::Event type)
{
    for (qsizetype i = 0; i < shows_.size(); ++i) {
        if (shows_[i].first != widget)
            continue;
        // Shown and hidden again in one go: nothing a listener could have met. Hidden and shown
        // again: it shows anew (with what changed meanwhile), which the listener reads again.
        if (shows_[i].second == QAccessible::ObjectShow && type == QAccessible::ObjectHide)
            shows_.removeAt(i);
        else
            shows_[i].second = type;
        return;
    }
    shows_.append({ widget, type });
    queueShows();
}

void Flow::queueShows()
{
    if (!showsQueued_) {
        showsQueued_ = true;
        QTimer::singleShot(0, this, &Flow::sendShows);
    }
}

void Flow::sendShows()
{
    showsQueued_ = false;
    // What changed while hidden first: a listener reads a node as it shows.
    for (const QPointer<QWidget>& widget : std::exchange(caughtUp_, {})) {
        if (widget)
            catchUp(widget);
    }
    const auto shows = std::exchange(shows_, {});
    for (const auto& [widget, type] : shows) {
        if (!widget || widget->isVisible() != (type == QAccessible::ObjectShow))
            continue;
        // Gone with what holds it (a dialog closing, a page left): that one tells it.
        if (type == QAccessible::ObjectHide && widget->parentWidget() && !widget->parentWidget()->isVisible())
            continue;
        QAccessibleEvent event(widget, type);
        send(&event);
    }
}

void Flow::wait(QObject* notification)
{
    for (const Waiting& w : std::as_const(waiting_)) {
        if (w.object == notification)
            return;
    }
    waiting_.append({ notification, nowMs() });
    openGate();
    if (!waiting_.isEmpty() && !gate_.isActive())
        gate_.start();
}

// A notification goes out once its window has the keyboard back, little else is being told and
// the screen reader has caught up; at once where no screen reader asked anything lately.
Flow::Hold Flow::holdBack(QObject* notification)
{
    const qint64 sinceRequest = nowMs() - lastRequest.load();
    if (lastRequest.load() == 0 || sinceRequest >= kListenerGoneMs)
        return Hold::Nothing;
    auto* widget = qobject_cast<QWidget*>(notification);
    QWidget* window = widget ? widget->window() : nullptr;
    // The window itself, not a dialog over it (which isActiveWindow() counts as the window's).
    const QWidget* focus = QApplication::focusWidget();
    if (!window || QApplication::activeWindow() != window || !focus || focus->window() != window)
        return Hold::Quiet;
    const qint64 now = nowMs();
    while (!recent_.empty() && recent_.front() < now - kQuietMs)
        recent_.pop_front();
    if (int(recent_.size()) >= kBurst)
        return Hold::Quiet;
    if (sinceRequest >= kListenerQuietMs)
        owed_ = 0;
    return owed_ < kBacklog ? Hold::Nothing : Hold::Backlog;
}

// Out of use in place: disabled, or hidden while what holds it still shows (not a screen left).
bool outOfUse(const QWidget* w)
{
    return w->isVisible() ? !w->isEnabled() : w->parentWidget() && w->parentWidget()->isVisible();
}

bool Flow::holdFocus(QWidget* widget)
{
    const QPointer<QWidget> before = std::exchange(lastFocus_, widget);
    if (widget == handedTo_ && handedFrom_ && outOfUse(handedFrom_)) {
        // Still waiting there, also back from a dialog of the busy control's own.
        if (!focusHeld_) {
            focusHeld_ = true;
            backFor_ = 0;
            if (!gate_.isActive())
                gate_.start();
        }
        return true;
    }
    if (before && before != widget && before->window() == widget->window() && outOfUse(before)) {
        handedFrom_ = before;
        handedTo_ = widget;
        focusHeld_ = true;
        heldSince_ = nowMs();
        backFor_ = 0;
        if (!gate_.isActive())
            gate_.start();
        return true;
    }
    focusHeld_ = false;
    // Moved on in the window: the hand-over is past. A dialog over it leaves it waiting.
    if (handedTo_ && handedTo_->window() == widget->window())
        handedTo_ = nullptr;
    return false;
}

void Flow::settleHeldFocus()
{
    if (!focusHeld_)
        return;
    QWidget* to = handedTo_;
    if (!to || QApplication::focusWidget() != to) {
        // Moved on: nothing to tell of the place the keyboard only waited at.
        focusHeld_ = false;
        handedTo_ = nullptr;
        return;
    }
    QWidget* from = handedFrom_;
    // Given a look more to take the focus back, which it does once its change is over.
    if (!from || !outOfUse(from))
        ++backFor_;
    // Back in use without taking the focus back, gone, or out of use for long: the keyboard is
    // where it was handed, and the user hears where that is.
    if (backFor_ >= 2 || nowMs() - heldSince_ >= kLongestWaitMs) {
        focusHeld_ = false;
        handedTo_ = nullptr;
        QAccessibleEvent focus(to, QAccessible::Focus);
        send(&focus);
    }
}

void Flow::openGate()
{
    settleHeldFocus();
    // Shows and hides of this turn go first: the notification follows what came before it.
    if (showsQueued_)
        sendShows();
    while (!waiting_.isEmpty()) {
        const Waiting first = waiting_.first();
        if (first.object) {
            const Hold hold = holdBack(first.object);
            const qint64 waited = nowMs() - first.since;
            if ((hold == Hold::Quiet && waited < kLongestWaitMs) || (hold == Hold::Backlog && waited < kLongestBacklogWaitMs))
                break;
        }
        waiting_.removeFirst();
        if (!first.object)
            continue;
        QAccessibleEvent shown(first.object, QAccessible::ObjectShow);
        send(&shown);
    }
    if (waiting_.isEmpty() && !focusHeld_)
        gate_.stop();
}

} // namespace

void noteListenerRequest()
{
    lastRequest.store(nowMs());
}

void Flow::clockChanged()
{
    recent_.clear();
    owed_ = 0;
    const qint64 now = nowMs();
    for (Waiting& w : waiting_)
        w.since = now;
}

void setAccessibleEventFlowClock(AccessibleEventFlowClock clock)
{
    clockSet.store(clock);
    lastRequest.store(0);
    if (flow)
        flow->clockChanged();
}

void installAccessibleEventFlow()
{
    if (flow || !QCoreApplication::instance())
        return;
    flow = new Flow(QCoreApplication::instance());
    earlier = QAccessible::installUpdateHandler(handle);
}

} // namespace velun
