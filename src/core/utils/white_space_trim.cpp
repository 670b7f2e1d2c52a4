#include "core/utils/white_space_trim.h"

namespace velun {

QStringView trimWhiteSpace(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text[begin].unicode()))
        ++begin;
    while (end > begin && isTrimmable(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

std::optional<QString> trimmedOrNull(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QStringView trimmed = trimWhiteSpace(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    // Most stored values carry no blanks at their ends; keep sharing their data then.
    if (trimmed.size() == text->size())
        return text;
    return trimmed.toString();
}

} // namespace velun
