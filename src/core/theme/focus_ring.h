#pragma once

namespace velun {

// Keyboard focus made visible on every control: one ring follows the focused widget across
// the application. Text fields keep their own focused border and item views their current
// row, so the ring leaves them out. Installing twice does nothing.
void installFocusRing();

} // namespace velun
