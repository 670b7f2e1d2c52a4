#include "core/utils/large_buffer.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>

namespace velun {

void adviseLargeBuffer(void* data, std::size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    // Touching a fresh buffer of many megabytes page by page costs a fault per 4 kB; where the
    // system offers large pages on request, the buffer takes them. Only a hint: failure is fine.
    constexpr std::uintptr_t huge = 2u << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(huge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#if defined(MADV_POPULATE_WRITE)
    // The buffer fills (nearly) whole right away: one call maps it, instead of a fault for
    // each page (or large page) as the rows reach it. Older kernels refuse; that is fine too.
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    madvise(reinterpret_cast<void*>(first), reinterpret_cast<std::uintptr_t>(data) + bytes - first, MADV_POPULATE_WRITE);
#endif
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace velun
