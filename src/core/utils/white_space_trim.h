#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace velun {

// Characters with the Unicode White_Space property, plus the byte-order mark U+FEFF that
// files exported by other programs often carry at the start of a value. All of them lie in
// the Basic Multilingual Plane, so one UTF-16 code unit decides.
constexpr bool isTrimmable(char16_t c)
{
    if (c <= 0x20)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    if (c < 0x85)
        return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029
        || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// `text` without leading and trailing trimmable characters.
QStringView trimWhiteSpace(QStringView text);

// The trimmed value, or no value when it is absent or trims to the empty text; values
// compared this way treat "" and NULL alike.
std::optional<QString> trimmedOrNull(const std::optional<QString>& text);

} // namespace velun
