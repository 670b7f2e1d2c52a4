#include "core/access/accessible_containers.h"

#include "core/access/accessible_interfaces.h"
#include "core/access/reading_order.h"

#include <QFrame>

namespace velun {

namespace {

// Asked with each class name of a widget, the most derived first: only what Qt would read as a
// bare frame or page stack is taken here; labels, buttons, lists and the like keep their own.
QAccessibleInterface* containerFactory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("QFrame"))
        return new ReadingOrderAccessible(widget, QAccessible::Grouping);
    if (className == QLatin1String("QStackedWidget"))
        return new ReadingOrderAccessible(widget, QAccessible::Pane);
    return nullptr;
}

} // namespace

void installAccessibleContainers()
{
    installAccessibleFactory(containerFactory);
}

QFrame* captionedChoices(const QString& caption, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAccessibleName(caption);
    return panel;
}

} // namespace velun
