#pragma once

class QLayout;
class QWidget;

namespace velun {

// Takes a widget out of a refreshed screen: out of its layout, hidden first so that assistive
// tools hear it is gone, then deleted from the event loop, never under a signal it may be
// sending. Prefer updating a widget in place; this is for what really goes.
void retireWidget(QWidget* widget);

// Empties `layout` (and the layouts inside it) that way.
void retireLayoutItems(QLayout* layout);

} // namespace velun
