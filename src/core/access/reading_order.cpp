#include "core/access/reading_order.h"

#include "core/access/accessible_interfaces.h"

#include <QFocusFrame>
#include <QFormLayout>
#include <QGridLayout>
#include <QMenu>
#include <QSet>

#include <algorithm>

namespace velun {

namespace {

// The items of `layout` in the order the eye meets them.
QList<QLayoutItem*> itemsInOrder(QLayout* layout)
{
    struct Placed {
        int row;
        int column;
        QLayoutItem* item;
    };
    QList<Placed> placed;
    for (int i = 0; i < layout->count(); ++i) {
        int row = 0;
        int column = i;
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            form->getItemPosition(i, &row, &role);
            column = int(role);
        }
        placed.append({ row, column, layout->itemAt(i) });
    }
    std::stable_sort(placed.begin(), placed.end(),
        [](const Placed& a, const Placed& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
    QList<QLayoutItem*> items;
    for (const Placed& p : placed)
        items.append(p.item);
    if (auto* box = qobject_cast<QBoxLayout*>(layout);
        box && (box->direction() == QBoxLayout::BottomToTop || box->direction() == QBoxLayout::RightToLeft))
        std::reverse(items.begin(), items.end());
    return items;
}

void collectLaidOut(QLayout* layout, QWidgetList& out)
{
    for (QLayoutItem* item : itemsInOrder(layout)) {
        if (QWidget* w = item->widget())
            out.append(w);
        else if (QLayout* inner = item->layout())
            collectLaidOut(inner, out);
    }
}

// The children Qt hands to assistive tools: widgets, not windows, menus or the focus frame.
QWidgetList accessibleChildren(const QWidget* widget)
{
    QWidgetList out;
    for (QObject* o : widget->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || qobject_cast<QFocusFrame*>(w) || qobject_cast<QMenu*>(w)
            || w->objectName() == QLatin1String("qt_rubberband"))
            continue;
        out.append(w);
    }
    return out;
}

QAccessibleInterface* readingOrderFactory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    // Only where Qt would give its general interface, with the role it would give. Not for a
    // bare QWidget: every widget is asked for as one while it is destroyed, and an interface
    // made then would stay in Qt's cache for the next widget at that address.
    if (className == QLatin1String("QFrame"))
        return new ReadingOrderAccessible(static_cast<QWidget*>(object), QAccessible::Border);
    if (className == QLatin1String("QTabWidget"))
        return new ReadingOrderAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

QWidgetList readingOrder(const QWidget* widget, QWidgetList children)
{
    if (!widget)
        return children;
    QWidgetList placed;
    if (widget->layout()) {
        collectLaidOut(widget->layout(), placed);
        const QSet<QWidget*> present(children.cbegin(), children.cend());
        placed.removeIf([&](QWidget* w) { return !present.contains(w); });
    } else {
        // Placed by hand (a tab widget's bar above its pages): what shows, top to bottom, left
        // to right.
        for (QWidget* w : children) {
            if (!w->isHidden())
                placed.append(w);
        }
        std::stable_sort(placed.begin(), placed.end(), [](const QWidget* a, const QWidget* b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
    }
    // The placed children fill the places they held among the others, in their order.
    const QSet<QWidget*> isPlaced(placed.cbegin(), placed.cend());
    qsizetype next = 0;
    for (QWidget*& w : children) {
        if (isPlaced.contains(w))
            w = placed.at(next++);
    }
    return children;
}

QWidgetList ReadingOrderAccessible::orderedChildren() const
{
    if (!isValid())
        return {};
    return readingOrder(widget(), accessibleChildren(widget()));
}

int ReadingOrderAccessible::childCount() const
{
    return int(orderedChildren().size());
}

QAccessibleInterface* ReadingOrderAccessible::child(int index) const
{
    const QWidgetList children = orderedChildren();
    return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index)) : nullptr;
}

int ReadingOrderAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child || !child->object() || !child->object()->isWidgetType())
        return -1;
    return int(orderedChildren().indexOf(static_cast<QWidget*>(child->object())));
}

void installReadingOrder()
{
    installAccessibleFactory(readingOrderFactory);
}

} // namespace velun
