#pragma once

namespace velun {

// Containers as a screen reader should take them. Qt reads a frame (a card, a row, a bar) as a
// "frame", which a screen reader takes for a window of its own (its review keys then read only
// that part), and a stack of pages as a "layered pane", which it speaks before whatever takes
// the focus inside. Both become panels, passed over in silence unless they are named. Installed
// once, with the other interfaces; later calls do nothing.
void installAccessibleContainers();

} // namespace velun
