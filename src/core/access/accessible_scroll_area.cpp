/*
 * Answers child queries for a scroll area from a list of its parts that is built anew on each
 * call, so count, index and position lookups follow what is shown at that moment. An index
 * therefore holds only until a bar or the corner shows or hides. The factory chooses this
 * interface by class name, once the install function has registered it.
 */
#include "core/access/accessible_scroll_area.h"

#include "core/access/accessible_interfaces.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollBar>

namespace velun {

namespace {

class ScrollAreaAccessible : public QAccessibleWidget {
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea* area) : QAccessibleWidget(area, QAccessible::Client) { }

    QAbstractScrollArea* area() const { return static_cast<QAbstractScrollArea*>(widget()); }

    // The parts in the toolkit's order; the bars and the corner only while shown.
    QWidgetList parts() const
    {
        QWidgetList out;
        // False once the widget is deleted; the list then stays empty and childCount gives 0.
        if (!isValid())
            return out;
        if (QWidget* viewport = area()->viewport())
            out << viewport;
        for (QScrollBar* bar : { area()->horizontalScrollBar(), area()->verticalScrollBar() }) {
            // A bar that sits in a container of its own is listed as that container, so
            // indexOfChild gives -1 for the bar itself.
            if (bar && bar->isVisible() && bar->parentWidget() && bar->parentWidget() != area())
                out << bar->parentWidget();
            else if (bar && bar->isVisible())
                out << bar;
        }
        if (QWidget* corner = area()->cornerWidget(); corner && corner->isVisible())
            out << corner;
        return out;
    }

    int childCount() const override { return int(parts().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QWidgetList p = parts();
        // With a viewport and one shown bar the size is 2, so index 2 gives null.
        return index >= 0 && index < p.size() ? QAccessible::queryAccessibleInterface(p.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The cast below needs a widget, so other objects are turned away first.
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(parts().indexOf(static_cast<QWidget*>(child->object())));
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!isValid() || !area()->isVisible())
            return nullptr;
        for (QWidget* part : parts()) {
            // The point is in screen coordinates, so each part's rectangle is mapped there too.
            if (QRect(part->mapToGlobal(QPoint(0, 0)), part->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(part);
        }
        return nullptr;
    }
};

QAccessibleInterface* scrollAreaFactory(const QString& className, QObject* object)
{
    // Only where the toolkit would give its general scroll-area interface: item views, text
    // edits and the like keep their own, which the toolkit finds under their own class name.
    if (className != u"QScrollArea" && className != u"QAbstractScrollArea")
        return nullptr;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(object))
        return new ScrollAreaAccessible(area);
    return nullptr;
}

} // namespace

void installAccessibleScrollAreas()
{
    installAccessibleFactory(scrollAreaFactory);
}

} // namespace velun
