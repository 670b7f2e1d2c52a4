#pragma once

namespace velun {

// Scroll areas as assistive tools see them: the viewport, the scroll bars that are shown and
// the corner widget, as the toolkit offers them, but a child asked for by a position that is
// no longer there (a screen reader's count from before a scroll bar hid) is answered with
// none. The toolkit's own interface reads past its list then and crashes the program.
// Installed once, for the whole program; later calls do nothing.
void installAccessibleScrollAreas();

} // namespace velun
