#include "core/access/tab_order.h"

#include <QLayout>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace velun {

namespace {

bool isStop(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

// The stops of `part` and below it, in the window's present Tab order.
QList<QWidget*> stopsOf(QWidget* part)
{
    QList<QWidget*> stops;
    QWidget* window = part->window();
    QWidget* w = window;
    do {
        if ((w == part || part->isAncestorOf(w)) && isStop(w))
            stops << w;
        w = w->nextInFocusChain();
    } while (w && w != window);
    return stops;
}

int depth(const QWidget* w)
{
    int d = 0;
    for (; w; w = w->parentWidget())
        ++d;
    return d;
}

// A widget that hands its focus to a control inside it (a check box with its label) is a stop
// of its own where it stands in the chain: Tab reaching it goes on to the control, wherever
// that stands. The control alone moved ahead, Tab would come to it twice and go round between
// the two, never reaching what stands before the first. Setting the proxy again puts the widget
// right before it; the innermost first, so that each lands before the one inside it.
void keepCompoundsBeforeProxies(QWidget* part)
{
    QList<QWidget*> compounds;
    for (QWidget* w : part->findChildren<QWidget*>() << part) {
        QWidget* proxy = w->focusProxy();
        if (proxy && w->isAncestorOf(proxy) && !w->isWindow())
            compounds << w;
    }
    std::stable_sort(compounds.begin(), compounds.end(),
        [](const QWidget* a, const QWidget* b) { return depth(a) > depth(b); });
    for (QWidget* w : std::as_const(compounds)) {
        QWidget* proxy = w->focusProxy();
        w->setFocusProxy(nullptr);
        w->setFocusProxy(proxy);
    }
}

void collectParts(QLayout* layout, QList<QWidget*>& parts)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget()) {
            auto* area = qobject_cast<QScrollArea*>(w);
            QWidget* content = area ? area->widget() : nullptr;
            if (!isStop(w) && w->layout())
                collectParts(w->layout(), parts);
            else if (!isStop(w) && content && content->layout())
                collectParts(content->layout(), parts);
            else
                parts << w;
        } else if (QLayout* inner = item->layout()) {
            collectParts(inner, parts);
        }
    }
}

} // namespace

void chainTabStops(const QList<QWidget*>& parts)
{
    QList<QWidget*> stops;
    for (QWidget* part : parts) {
        if (part)
            stops << stopsOf(part);
    }
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
    for (QWidget* part : parts) {
        if (part)
            keepCompoundsBeforeProxies(part);
    }
}

void chainLayoutStops(QLayout* layout)
{
    QList<QWidget*> parts;
    collectParts(layout, parts);
    chainTabStops(parts);
}

} // namespace velun
