#pragma once

#include <QList>

class QLayout;
class QWidget;

namespace velun {

// Puts the Tab stops of `parts` one after another, in the order given: each part's own stop
// and the stops inside it, in their present order. For parts made after what follows them on
// screen (a button added to a bar later, chips filled in when the data comes), which Qt puts
// at the end of the window's Tab order. Parts must be in one window.
void chainTabStops(const QList<QWidget*>& parts);

// The same for the widgets `layout` holds, in its order: nested layouts, and widgets that are
// no stop themselves but lay out others (also the content of a scroll area), are followed inside.
void chainLayoutStops(QLayout* layout);

} // namespace velun
