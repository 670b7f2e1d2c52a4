#pragma once

class QLayout;
class QWidget;

namespace velun {

// Takes a widget out of a refreshed screen: out of its layout, hidden first so that assistive
// tools hear it is gone, then deleted from the event loop, never under a signal it may be
// sending. Prefer updating a widget in place; this is for what really goes.
void retireWidget(QWidget* widget);

// Puts `fresh` in the place of `old` in `layout` and retires `old`; false (and nothing changed)
// when `old` is not in `layout`.
bool replaceAndRetire(QLayout* layout, QWidget* old, QWidget* fresh);

// Empties `layout` (and the layouts inside it) that way.
void retireLayoutItems(QLayout* layout);

} // namespace velun
