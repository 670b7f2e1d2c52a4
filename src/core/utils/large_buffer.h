#pragma once

#include <cstddef>

namespace velun {

// Hints that a freshly reserved buffer, many megabytes large and about to be filled whole, be
// mapped at once and backed by large pages.
void adviseLargeBuffer(void* data, std::size_t bytes);

} // namespace velun
