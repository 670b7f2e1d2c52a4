#pragma once

#include <QAccessibleWidget>
#include <QWidgetList>

namespace velun {

// What a screen reader walks through follows what the screen shows. Qt hands a widget's
// children to assistive tools in the order they were made, so a part made later (a card filled
// in when its data comes, a block rebuilt in its place) is read after everything else, though
// the layout shows it first. Here the children that the widget's layout holds come in the
// layout's order (a grid or a form row by row, left to right), each in a place that one of them
// held; children outside the layout (overlays, floating buttons) keep their places. A widget
// without a layout has its shown children read from top to bottom, left to right.
QWidgetList readingOrder(const QWidget* widget, QWidgetList children);

// A widget's interface whose children come in reading order; the base of containers'
// interfaces.
class ReadingOrderAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    // The children as Qt hands them out, put in reading order.
    QWidgetList orderedChildren() const;
};

// Frames and tab widgets (with page stacks, screens and pressable cards, whose interfaces build
// on ReadingOrderAccessible) are read in reading order.
// Installed once, with the other interfaces; later calls do nothing.
void installReadingOrder();

} // namespace velun
