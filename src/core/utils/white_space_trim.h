#pragma once

#include <QString>
#include <QStringView>

namespace velun {

// Whether `c` is cut off by trimWhiteSpace: Unicode White_Space (the no-break space
// included) and the byte-order mark U+FEFF.
constexpr bool isTrimmedAway(char16_t c)
{
    if (c == 0x20 || (c >= 0x09 && c <= 0x0D))
        return true;
    if (c < 0x85)
        return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028
           || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Cuts White_Space and U+FEFF off both ends; file values arrive with either.
QStringView trimWhiteSpace(QStringView s);
inline QString trimmedWhiteSpace(QStringView s) { return trimWhiteSpace(s).toString(); }

} // namespace velun
