#pragma once

#include <QDBusVirtualObject>
#include <QPointer>

class QAccessibleInterface;
class QObject;
class QWidget;
class QWindow;

namespace velun {

// What Qt's bridge to the Linux accessibility bus (AT-SPI) leaves out, added on the bridge's own
// connection to that bus:
// - a part opened or closed: Qt tells assistive tools whether a heading's part is open, but
//   passes no change of it on, so a screen reader would not hear it;
// - the entry a focused control stands on, where the entry takes no focus itself;
// - a window behind a modal dialog takes no action: mouse and keyboard cannot reach it, but
//   Qt carries out whatever a screen reader asks of it there.
// Without the bridge (no accessibility bus) these do nothing.

// Tells assistive tools that the part `heading` opens is now open or closed, as Qt's own state
// change and, over the bus, as the change of the state "expanded".
void announceExpanded(QObject* heading, bool expanded);

// Tells assistive tools that `item` is now the entry the focused `owner` stands on, where the
// entry takes no focus of its own (the current entry of a closed drop-down): as the change of the
// owner's active descendant, which Qt's bridge does not pass on.
void announceActiveDescendant(QObject* owner, QAccessibleInterface* item);

// Puts the guard (below) in front of the bridge: now, if the bridge is on the bus, and whenever
// it comes there later. Called before the first window; calling it again does no harm.
void guardActionsBehindDialogs();

// Whether `window` lies behind a modal dialog, as Qt blocks mouse and keyboard there: behind an
// application-modal dialog that is not its own, or under a window-modal one above it.
bool isBehindModalDialog(const QWindow* window);
// The same for the window that holds what `iface` stands for.
bool isBehindModalDialog(QAccessibleInterface* iface);

// Stands in front of the bridge on the bus: what only reads passes to the bridge; what acts
// (an action, typing, setting a value, selecting, taking the focus) is refused with the
// answer "not done" when its object lies behind a modal dialog.
class ModalActionGuard : public QDBusVirtualObject {
    Q_OBJECT
public:
    explicit ModalActionGuard(QDBusVirtualObject* bridge, QObject* parent = nullptr);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QPointer<QDBusVirtualObject> bridge_;
};

} // namespace velun
