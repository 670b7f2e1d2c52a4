#include "core/access/accessibility_bus.h"

#include "core/access/accessible_event_flow.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace velun {

namespace {

// The connection Qt's bridge opens to the accessibility bus, and where it puts the objects.
QDBusConnection bridgeConnection()
{
    return QDBusConnection(QStringLiteral("a11y"));
}

const QString kObjects = QStringLiteral("/org/a11y/atspi/accessible");

QString pathOf(QAccessibleInterface* iface)
{
    return kObjects + QLatin1Char('/') + QString::number(QAccessible::uniqueId(iface));
}

// An object as the bus names it: the program's name on the bus and the object's path.
QDBusArgument reference(const QDBusConnection& bus, const QString& path)
{
    QDBusArgument object;
    object.beginStructure();
    object << bus.baseService() << QDBusObjectPath(path);
    object.endStructure();
    return object;
}

// The application's root, the sender Qt's bridge names in its events.
QDBusArgument rootReference(const QDBusConnection& bus)
{
    return reference(bus, kObjects + QStringLiteral("/root"));
}

// The requests that change something, and whether their answer is "done or not".
struct Change {
    const char* interface;
    const char* member;
    bool answersDone;
};

const Change kChanges[] = {
    { "org.a11y.atspi.Action", "DoAction", true },
    { "org.a11y.atspi.Component", "GrabFocus", true },
    { "org.a11y.atspi.EditableText", "SetTextContents", true },
    { "org.a11y.atspi.EditableText", "InsertText", true },
    { "org.a11y.atspi.EditableText", "DeleteText", true },
    { "org.a11y.atspi.EditableText", "CutText", true },
    { "org.a11y.atspi.EditableText", "PasteText", true },
    { "org.a11y.atspi.Value", "SetCurrentValue", false },
    { "org.a11y.atspi.Selection", "SelectChild", true },
    { "org.a11y.atspi.Selection", "DeselectSelectedChild", true },
    { "org.a11y.atspi.Selection", "DeselectChild", true },
    { "org.a11y.atspi.Selection", "SelectAll", true },
    { "org.a11y.atspi.Selection", "ClearSelection", true },
    { "org.a11y.atspi.Table", "AddRowSelection", true },
    { "org.a11y.atspi.Table", "AddColumnSelection", true },
    { "org.a11y.atspi.Table", "RemoveRowSelection", true },
    { "org.a11y.atspi.Table", "RemoveColumnSelection", true },
    // A property set (the value of a slider or spin box) changes it.
    { "org.freedesktop.DBus.Properties", "Set", false },
};

const Change* changeOf(const QDBusMessage& message)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return nullptr;
    for (const Change& c : kChanges) {
        if (message.interface() == QLatin1String(c.interface) && message.member() == QLatin1String(c.member))
            return &c;
    }
    return nullptr;
}

QAccessibleInterface* interfaceAt(const QString& path)
{
    if (!path.startsWith(kObjects + QLatin1Char('/')))
        return nullptr;
    bool ok = false;
    const QAccessible::Id id = path.mid(kObjects.size() + 1).toUInt(&ok);
    return ok ? QAccessible::accessibleInterface(id) : nullptr;
}

// Whether `ancestor` is `window` or lies below it, its parents and transient parents followed.
bool isUnder(const QWindow* window, const QWindow* ancestor)
{
    for (const QWindow* w = window; w; w = w->parent(QWindow::IncludeTransients)) {
        if (w == ancestor)
            return true;
    }
    return false;
}

void installGuard()
{
    QDBusConnection bus = bridgeConnection();
    if (!bus.isConnected())
        return;
    auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(kObjects));
    if (!bridge || qobject_cast<ModalActionGuard*>(bridge))
        return;
    // The guard lives as long as the bridge it stands for.
    auto* guard = new ModalActionGuard(bridge, bridge);
    bus.unregisterObject(kObjects, QDBusConnection::UnregisterNode);
    if (!bus.registerVirtualObject(kObjects, guard, QDBusConnection::SubPath)) {
        bus.registerVirtualObject(kObjects, bridge, QDBusConnection::SubPath);
        delete guard;
    }
}

// A window that became active before the bridge reached the bus (a busy desktop answers the
// bridge late) was never told active: the screen reader would not know which window has the
// keyboard and say nothing until the user left the window and came back. Told again once the
// bridge is up; a reader that heard it already takes no note of it.
void tellActiveWindow()
{
    QWidget* window = QApplication::activeWindow();
    if (!window || !window->isVisible())
        return;
    QAccessible::State active;
    active.active = true;
    QAccessibleStateChangeEvent event(window, active);
    QAccessible::updateAccessibility(&event);
}

// Qt's bridge turns accessibility on when it has reached the bus, and puts its objects there
// and learns who listens right after.
class BridgeWatch : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (!active || !QCoreApplication::instance())
            return;
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            installGuard();
            tellActiveWindow();
        });
    }
};

} // namespace

void announceExpanded(QObject* heading, bool expanded)
{
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(heading, changed);
    QAccessible::updateAccessibility(&event);
    // The bridge's connection is there only while a screen reader may listen.
    QDBusConnection bus = bridgeConnection();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(heading);
    if (!bus.isConnected() || !iface)
        return;
    // A screen reader keeps the states it has read and changes only those it is told of: the state
    // that ends goes first, so "collapsed" is gone when "expanded" comes, and back.
    const QString path = pathOf(iface);
    const QString opened = QStringLiteral("expanded");
    const QString closed = QStringLiteral("collapsed");
    const std::pair<QString, bool> changes[] = { { expanded ? closed : opened, false }, { expanded ? opened : closed, true } };
    for (const auto& [state, on] : changes) {
        // As Qt's bridge sends its own state changes: kind, new state, 0, the object, and the
        // application's root as sender.
        QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"),
                                                         QStringLiteral("StateChanged"));
        signal << state << int(on) << 0 << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(path))))
               << QVariant::fromValue(rootReference(bus));
        bus.send(signal);
    }
}

void announceActiveDescendant(QObject* owner, QAccessibleInterface* item)
{
    QDBusConnection bus = bridgeConnection();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(owner);
    if (!bus.isConnected() || !iface || !item || !item->isValid())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(pathOf(iface), QStringLiteral("org.a11y.atspi.Event.Object"),
                                                     QStringLiteral("ActiveDescendantChanged"));
    signal << QString() << 0 << 0 << QVariant::fromValue(QDBusVariant(QVariant::fromValue(reference(bus, pathOf(item)))))
           << QVariant::fromValue(rootReference(bus));
    bus.send(signal);
}

void guardActionsBehindDialogs()
{
    static BridgeWatch* watch = nullptr;
    if (!watch) {
        watch = new BridgeWatch;
        QAccessible::installActivationObserver(watch);
    }
    installGuard();
}

bool isBehindModalDialog(const QWindow* window)
{
    if (!window)
        return false;
    while (const QWindow* parent = window->parent())
        window = parent;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (const QWindow* modal : windows) {
        if (modal == window || !modal->isVisible() || modal->modality() == Qt::NonModal || isUnder(window, modal))
            continue;
        if (modal->modality() == Qt::ApplicationModal || isUnder(modal, window))
            return true;
    }
    return false;
}

bool isBehindModalDialog(QAccessibleInterface* iface)
{
    for (int depth = 0; iface && iface->isValid() && depth < 64; ++depth, iface = iface->parent()) {
        if (auto* widget = qobject_cast<QWidget*>(iface->object()))
            return isBehindModalDialog(widget->window()->windowHandle());
        if (QWindow* window = iface->window())
            return isBehindModalDialog(window);
    }
    return false;
}

ModalActionGuard::ModalActionGuard(QDBusVirtualObject* bridge, QObject* parent)
    : QDBusVirtualObject(parent), bridge_(bridge)
{
}

QString ModalActionGuard::introspect(const QString& path) const
{
    return bridge_ ? bridge_->introspect(path) : QString();
}

bool ModalActionGuard::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    noteListenerRequest();
    if (const Change* change = changeOf(message); change && isBehindModalDialog(interfaceAt(message.path()))) {
        if (message.isReplyRequired())
            connection.send(change->answersDone ? message.createReply(false) : message.createReply());
        return true;
    }
    return bridge_ && bridge_->handleMessage(message, connection);
}

} // namespace velun
