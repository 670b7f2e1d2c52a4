/*
 * Holds a button at the corner of its parent and at the end of the Tab order by filtering the
 * events of the parent and its content. Resizing and showing move the button at once, while layout
 * requests and new children only queue a reorder. The queue is a single zero-delay timer, so a
 * burst of events ends in one walk along the focus chain.
 */
#include "core/widgets/floating_action_button.h"

#include <QChildEvent>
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
    if (parent) {
        parent->installEventFilter(this);
        // Content that exists already sends no further ChildAdded of its own, so it is watched
        // from here; the button leaves itself out.
        for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w != this)
                watchSubtree(w);
        }
    }
    place();
    raise();
}

bool FloatingActionButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        place();
        raise();
    }
    if (watched == parentWidget() && (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest))
        queueLastInTabOrder();
    if (event->type() == QEvent::ChildAdded) {
        // Content that arrives later (a list filled once its data is read) may sit deep below
        // the screen: every level is watched, so the button goes last again.
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child != this && child->isWidgetType())
            watchSubtree(static_cast<QWidget*>(child));
        queueLastInTabOrder();
    }
    return QPushButton::eventFilter(watched, event);
}

// The search is recursive, so a widget that arrives with children already inside is watched at
// each level.
void FloatingActionButton::watchSubtree(QWidget* root)
{
    root->removeEventFilter(this);
    root->installEventFilter(this);
    for (QWidget* w : root->findChildren<QWidget*>())
        w->installEventFilter(this);
}

void FloatingActionButton::queueLastInTabOrder()
{
    if (reorderQueued_)
        return;
    reorderQueued_ = true;
    // A ChildAdded event can come while the child is still being constructed, before its focus
    // policy is set; waiting for the event loop lets it finish. The flag is cleared first, so
    // later changes can queue again.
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
    // The focus chain is a ring through the whole window, hence the stop at screen and the
    // ancestor test. With the chain screen, A, button, B, last ends as B, and the button is moved
    // behind it.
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
    // A hint of 120 x 40 grows to 120 x 56 and then to 144 x 56; in a parent of 800 x 600 the
    // button lands at (640, 528), 16 pixels from both edges.
    const QSize size = sizeHint().expandedTo(QSize(56, 56)) + QSize(24, 0);
    resize(size);
    move(parentWidget()->width() - size.width() - 16, parentWidget()->height() - size.height() - 16);
}

} // namespace velun
