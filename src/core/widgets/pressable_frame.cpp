#include "core/widgets/pressable_frame.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace velun {

namespace {

class PressableFrameAccessible : public QAccessibleWidget {
public:
    explicit PressableFrameAccessible(PressableFrame* frame) : QAccessibleWidget(frame, QAccessible::Button) { }

    PressableFrame* frame() const { return static_cast<PressableFrame*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            s = frame()->spokenText();
        return s;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (!frame()->isPressable())
            s.disabled = true;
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

QAccessibleInterface* pressableFactory(const QString&, QObject* object)
{
    if (auto* frame = qobject_cast<PressableFrame*>(object))
        return new PressableFrameAccessible(frame);
    return nullptr;
}

} // namespace

PressableFrame::PressableFrame(QWidget* parent) : QFrame(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(pressableFactory);
        return true;
    }();
    (void)installed;
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void PressableFrame::setPressable(bool on)
{
    pressable_ = on;
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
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
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat() && pressable_) {
            press();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QFrame::keyPressEvent(event);
}

} // namespace velun
