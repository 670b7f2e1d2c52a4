#pragma once

namespace velun {

// While TZ is unset, the C library looks at /etc/localtime again at every local-time
// conversion, and Qt converts through it: reading 20,000 members with their dates then
// costs seconds. Naming that same file in TZ makes the library read it once. Call at start,
// before other threads run; does nothing when TZ is set or there is no such file.
void pinLocalTimeZoneLookup();

} // namespace velun
