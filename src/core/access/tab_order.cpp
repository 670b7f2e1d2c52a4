#include "core/access/tab_order.h"

#include <QLayout>
#include <QScrollArea>
#include <QWidget>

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
}

void chainLayoutStops(QLayout* layout)
{
    QList<QWidget*> parts;
    collectParts(layout, parts);
    chainTabStops(parts);
}

} // namespace velun
