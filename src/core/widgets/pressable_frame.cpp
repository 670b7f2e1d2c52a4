/*
 * Gives two kinds of widgets the behaviour of a button: PressableFrame through its own event
 * handlers, and any other widget through an event filter that makePressable() attaches. In both,
 * mouse, keyboard and assistive tools end in one `press()`, which checks that the widget is
 * enabled before anything happens. A single accessible factory serves both kinds, telling them
 * apart by class or by a dynamic property that holds the filter object. That property therefore
 * has to be set before the widget's accessible interface is first requested.
 */
#include "core/widgets/pressable_frame.h"

#include "core/theme/app_theme.h"
#include "core/access/accessibility_bus.h"
#include "core/access/accessible_interfaces.h"
#include "core/access/reading_order.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace velun {

namespace {

class PressableFrameAccessible : public ReadingOrderAccessible {
public:
    explicit PressableFrameAccessible(PressableFrame* frame) : ReadingOrderAccessible(frame, QAccessible::Button) { }

    PressableFrame* frame() const { return static_cast<PressableFrame*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // A name set explicitly wins; the label texts stand in only when the base class has none.
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            s = frame()->spokenText();
        return s;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // A frame that is not pressable is still an enabled widget to Qt, so the disabled state
        // has to be added by hand to match `press()`, which would do nothing.
        if (!frame()->isPressable())
            s.disabled = true;
        // Without a known state the frame is an ordinary button and none of the three flags is
        // set. With one, exactly one of `expanded` and `collapsed` is true.
        if (const std::optional<bool> open = frame()->expandedState()) {
            s.expandable = true;
            s.expanded = *open;
            s.collapsed = !*open;
        }
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (frame()->isPressable())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction())
            frame()->press();
        else
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action == pressAction())
            return { QStringLiteral("Space") };
        return QAccessibleWidget::keyBindingsForAction(action);
    }
};

constexpr const char* kPressTarget = "velunPressTarget";

bool isPressKey(const QKeyEvent* key)
{
    // Auto-repeat is left out so that holding the key down presses once and not over and over.
    return !key->isAutoRepeat()
        && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
}

// What makePressable() hangs on its widget.
class PressTarget : public QObject {
public:
    // The target becomes the QObject parent, so the filter is deleted with it and `target_` needs
    // no guard of its own.
    PressTarget(QWidget* target, std::function<void()> onPress) : QObject(target), target_(target), onPress_(std::move(onPress))
    {
        target->installEventFilter(this);
    }

    void press()
    {
        if (target_->isEnabled() && onPress_)
            onPress_();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != target_)
            return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* e = static_cast<QMouseEvent*>(event);
            // Releasing outside the widget does nothing, so a press can be called off by dragging
            // away before letting go.
            if (e->button() == Qt::LeftButton && target_->rect().contains(e->position().toPoint())) {
                press();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress && target_->hasFocus()
                   && isPressKey(static_cast<QKeyEvent*>(event))) {
            // Keys left over by a button inside arrive here too; only the card's own count.
            press();
            return true;
        }
        return false;
    }

private:
    QWidget* target_;
    std::function<void()> onPress_;
};

class PressTargetAccessible : public ReadingOrderAccessible {
public:
    explicit PressTargetAccessible(QWidget* w) : ReadingOrderAccessible(w, QAccessible::Button) { }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // The static cast holds because makePressable() stores nothing but a PressTarget under
        // this property. PressTarget has no Q_OBJECT, so qobject_cast is not available for it.
        if (auto* t = static_cast<PressTarget*>(widget()->property(kPressTarget).value<QObject*>()))
            t->press();
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action == pressAction())
            return { QStringLiteral("Space") };
        return QAccessibleWidget::keyBindingsForAction(action);
    }
};

QAccessibleInterface* pressableFactory(const QString&, QObject* object)
{
    // Frames are tested first, so one that also carries the press property still gets the frame's
    // interface with its expanded state. For other objects null means this factory has nothing to
    // offer.
    if (auto* frame = qobject_cast<PressableFrame*>(object))
        return new PressableFrameAccessible(frame);
    if (object && object->isWidgetType() && object->property(kPressTarget).isValid())
        return new PressTargetAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

PressableFrame::PressableFrame(QWidget* parent) : QFrame(parent)
{
    installAccessibleFactory(pressableFactory);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void PressableFrame::setPressable(bool on)
{
    pressable_ = on;
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PressableFrame::setExpandedState(bool expanded)
{
    if (expanded_ == expanded)
        return;
    // Only a change from a known state is announced. Unset to open is silent, since that is the
    // initial setup; open to closed is announced; closed to closed has already returned above.
    const bool changed = expanded_.has_value();
    expanded_ = expanded;
    if (changed)
        announceExpanded(this, expanded);
}

void PressableFrame::setFocusDrawnInside(bool on)
{
    // The theme's focus ring leaves widgets alone that say they draw their own focus.
    setProperty("velunDrawsOwnFocus", on);
    update();
}

void PressableFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!hasFocus() || !property("velunDrawsOwnFocus").toBool())
        return;
    QPainter p(this);
    p.setPen(QPen(AppTheme::current().primary, 2));
    p.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its line, so moving the line in by 1 keeps all of it
    // visible. In a frame 100 wide the left stroke covers 0 to 2 and the right one 98 to 100.
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void PressableFrame::press()
{
    if (pressable_ && isEnabled())
        Q_EMIT pressed();
}

QString PressableFrame::spokenText() const
{
    QStringList texts;
    for (const QLabel* label : findChildren<QLabel*>()) {
        // `isHidden` asks about the label itself, so labels stay in the name while only a parent
        // is hidden. Labels reading "Anna", "" and "12" give "Anna, 12".
        if (!label->isHidden() && !label->text().isEmpty())
            texts << label->text();
    }
    return texts.join(QStringLiteral(", "));
}

void PressableFrame::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        press();
}

void PressableFrame::keyPressEvent(QKeyEvent* event)
{
    if (isPressKey(event) && pressable_) {
        press();
        event->accept();
        return;
    }
    // When the frame is not pressable, Space and Enter also take this way and can travel on to the
    // parent.
    QFrame::keyPressEvent(event);
}

void makePressable(QWidget* target, const QString& name, std::function<void()> onPress)
{
    installAccessibleFactory(pressableFactory);
    auto* handler = new PressTarget(target, std::move(onPress));
    // Set before any interface of the widget is made, so the factory sees it.
    target->setProperty(kPressTarget, QVariant::fromValue<QObject*>(handler));
    target->setAccessibleName(name);
    target->setFocusPolicy(Qt::StrongFocus);
    target->setCursor(Qt::PointingHandCursor);
}

} // namespace velun
