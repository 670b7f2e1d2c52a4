#include "core/utils/white_space_trim.h"

namespace velun {

QStringView trimWhiteSpace(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isTrimmedAway(s[begin].unicode()))
        ++begin;
    while (end > begin && isTrimmedAway(s[end - 1].unicode()))
        --end;
    return s.mid(begin, end - begin);
}

} // namespace velun
