#include "core/widgets/floating_action_button.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace velun {

FloatingActionButton::FloatingActionButton(const QIcon& icon, const QString& label, QWidget* parent)
    : QPushButton(icon, label, parent)
{
    setProperty("variant", QStringLiteral("fab"));
    setIconSize(QSize(24, 24));
    setMinimumHeight(56);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    if (parent)
        parent->installEventFilter(this);
    place();
    raise();
}

bool FloatingActionButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        place();
        raise();
    }
    if (watched == parentWidget()
        && (event->type() == QEvent::Show || event->type() == QEvent::ChildAdded || event->type() == QEvent::LayoutRequest))
        queueLastInTabOrder();
    return QPushButton::eventFilter(watched, event);
}

void FloatingActionButton::queueLastInTabOrder()
{
    if (reorderQueued_)
        return;
    reorderQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        reorderQueued_ = false;
        keepLastInTabOrder();
    });
}

void FloatingActionButton::keepLastInTabOrder()
{
    QWidget* screen = parentWidget();
    if (!screen)
        return;
    // It stands above the content's end, so the keyboard reaches it after everything else.
    QWidget* last = nullptr;
    for (QWidget* w = screen->nextInFocusChain(); w && w != screen; w = w->nextInFocusChain()) {
        if (w != this && screen->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            last = w;
    }
    if (last && last->nextInFocusChain() != this)
        QWidget::setTabOrder(last, this);
}

void FloatingActionButton::showEvent(QShowEvent* event)
{
    QPushButton::showEvent(event);
    queueLastInTabOrder();
}

void FloatingActionButton::place()
{
    if (!parentWidget())
        return;
    const QSize size = sizeHint().expandedTo(QSize(56, 56)) + QSize(24, 0);
    resize(size);
    move(parentWidget()->width() - size.width() - 16, parentWidget()->height() - size.height() - 16);
}

} // namespace velun
