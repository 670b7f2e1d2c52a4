#pragma once

class QEvent;

namespace velun {

// Whether `event`, seen on a focusable heading that opens and closes a part, asks to toggle
// it: a left click released on it, or Space, Return or Enter while it has the focus.
bool isHeaderActivation(const QEvent* event);

} // namespace velun
