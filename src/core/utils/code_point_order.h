#pragma once

#include <QStringView>
#include <algorithm>

namespace velun {

// Compares texts by code point, which is how SQLite orders texts stored as UTF-8 (plain byte
// order, no locale rules). UTF-16 code units give the same order except that characters
// beyond U+FFFF (surrogate pairs) come before U+E000–U+FFFF there. Returns <0, 0 or >0.
inline int compareByCodePoint(QStringView a, QStringView b) noexcept
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 0xD800 && y >= 0xD800) {
            // Surrogates move above the rest of the basic plane.
            x = x >= 0xE000 ? char16_t(x - 0x800) : char16_t(x + 0x2000);
            y = y >= 0xE000 ? char16_t(y - 0x800) : char16_t(y + 0x2000);
        }
        return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace velun
