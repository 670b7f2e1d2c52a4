#pragma once

#include <QDateTime>

namespace velun {

// The period of the birthday overview; both ends inclusive, local midnights.
struct BirthdayDateRange {
    QDateTime from;
    QDateTime to;

    bool operator==(const BirthdayDateRange&) const = default;
};

} // namespace velun
