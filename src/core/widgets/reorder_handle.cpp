/*
 * Turns three kinds of input into one request to move an entry: arrow keys, assistive actions and,
 * through the static key test, keys that a list passes on. The handle does not move anything
 * itself. It emits the wanted step, and its own index stays as it is until the owner reports the
 * new position through `setPlace`. That index and count decide which moves are offered and which
 * requests are let through, so they must be updated for every entry whose position or list length
 * changed.
 */
#include "core/widgets/reorder_handle.h"

#include "core/theme/app_theme.h"
#include "core/access/accessible_interfaces.h"
#include "core/widgets/symbol_icon.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>

namespace velun {

namespace {

const QString& moveUpAction()
{
    static const QString name = QStringLiteral("Nach oben verschieben");
    return name;
}

const QString& moveDownAction()
{
    static const QString name = QStringLiteral("Nach unten verschieben");
    return name;
}

// A button, not a grip: the bridge hands a grip out with no role a screen reader reads.
class HandleAccessible : public QAccessibleWidget {
public:
    explicit HandleAccessible(ReorderHandle* handle) : QAccessibleWidget(handle, QAccessible::Button) { }
    ReorderHandle* handle() const { return static_cast<ReorderHandle*>(widget()); }

    QStringList actionNames() const override
    {
        QStringList names;
        // The list is built from the current place on each call: the first of several entries
        // offers only the move down, the last only the move up, and a lone entry neither.
        if (handle()->canMove(-1))
            names << moveUpAction();
        if (handle()->canMove(1))
            names << moveDownAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        // Anything other than the two move actions gives 0 and is left to the base class.
        const int step = action == moveUpAction() ? -1 : action == moveDownAction() ? 1 : 0;
        if (!step) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // Moved as by the keys: the focus goes along, and its new place is told with it.
        handle()->setFocus(Qt::OtherFocusReason);
        // Checks the place again, so an action that was offered earlier but is no longer possible
        // has no effect.
        handle()->requestMove(step);
    }
    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action == moveUpAction())
            return { QStringLiteral("Up") };
        if (action == moveDownAction())
            return { QStringLiteral("Down") };
        return {};
    }
};

QAccessibleInterface* handleFactory(const QString&, QObject* object)
{
    if (auto* handle = qobject_cast<ReorderHandle*>(object))
        return new HandleAccessible(handle);
    return nullptr;
}

} // namespace

ReorderHandle::ReorderHandle(QWidget* parent) : QLabel(parent)
{
    installAccessibleFactory(handleFactory);
    setPixmap(symbolIcon(Symbol::DragHandle, AppTheme::current().mutedText).pixmap(22, 22));
    setToolTip(QStringLiteral("Ziehen zum Sortieren"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setContentsMargins(4, 4, 4, 4);
    // The theme's ring, laid around a grip at the end of a row, is cut by the row.
    setProperty("velunDrawsOwnFocus", true);
    // Starts as the only entry of its list, so no move is possible until the owner sets the real
    // place.
    setPlace(0, 1);
}

void ReorderHandle::setPlace(int index, int count)
{
    index_ = index;
    count_ = count;
    // The index counts from 0 and the spoken place from 1: index 1 of 5 reads "Platz 2 von 5".
    const QString place
        = QStringLiteral("Platz %1 von %2, Pfeil nach oben oder unten verschiebt").arg(index + 1).arg(count);
    // Setting the description notifies assistive tools, so an unchanged place is not set again
    // when a list refreshes all its handles.
    if (accessibleDescription() != place)
        setAccessibleDescription(place);
}

bool ReorderHandle::canMove(int step) const
{
    const int to = index_ + step;
    // With 3 entries, index 0 may go to 1 but not to -1, and index 2 may go to 1 but not to 3. A
    // step of 0 is no move.
    return step != 0 && to >= 0 && to < count_;
}

void ReorderHandle::requestMove(int step)
{
    if (canMove(step))
        Q_EMIT moveRequested(step);
}

int ReorderHandle::moveStep(const QKeyEvent* key, bool plainArrows)
{
    // Arrow keys can carry the keypad modifier, which must not count as a modifier held by the
    // user.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // Alt has to be the only modifier. Alt+Up gives -1 in either mode, Up alone only with
    // `plainArrows`, and Shift+Up or Ctrl+Alt+Up gives 0.
    if (mods != Qt::AltModifier && !(plainArrows && mods == Qt::NoModifier))
        return 0;
    if (key->key() == Qt::Key_Up)
        return -1;
    if (key->key() == Qt::Key_Down)
        return 1;
    return 0;
}

void ReorderHandle::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppTheme::current().primary, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

void ReorderHandle::keyPressEvent(QKeyEvent* event)
{
    if (const int step = moveStep(event, true)) {
        requestMove(step);
        // Accepted even when the entry is already at the end of its list, so that the arrow does
        // not go on to a parent and scroll it.
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

} // namespace velun
