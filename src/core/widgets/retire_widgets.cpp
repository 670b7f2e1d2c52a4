/*
 * Removes widgets in an order that is safe for running signal handlers: the layout lets go first,
 * then the widget is hidden, and its deletion waits for the event loop.
 */
#include "core/widgets/retire_widgets.h"

#include <QLayout>
#include <QWidget>

namespace velun {

void retireWidget(QWidget* widget)
{
    if (!widget)
        return;
    if (QWidget* parent = widget->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(widget);
    widget->hide();
    widget->deleteLater();
}

bool replaceAndRetire(QLayout* layout, QWidget* old, QWidget* fresh)
{
    if (!layout)
        return false;
    // The layout hands back the item that held `old`; it is ours to delete.
    QLayoutItem* item = layout->replaceWidget(old, fresh);
    // No item means `old` was not found, so `fresh` was not inserted and still belongs to the
    // caller to place or delete.
    if (!item)
        return false;
    delete item;
    retireWidget(old);
    return true;
}

void retireLayoutItems(QLayout* layout)
{
    if (!layout)
        return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            retireLayoutItems(inner);
        }
        // Deleting a widget's item leaves the widget alone. For an inner layout the item is the
        // layout itself, so it has to be emptied first, or its widgets would stay on the screen.
        delete item;
    }
}

} // namespace velun
