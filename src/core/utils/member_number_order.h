#pragma once

#include <QString>

namespace velun {

// A total order for member numbers: numbers made of digits only come first, by value
// ("9" before "10"); every other number follows, by text ("9" before "A1" among texts).
// Equal values written differently ("007", "7") are ordered by text, so no two different
// numbers compare equal. Returns <0, 0 or >0.
int compareMemberNumbers(const QString& a, const QString& b);

} // namespace velun
