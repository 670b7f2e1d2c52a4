#pragma once

#include <QDateTime>

namespace velun {

// The period of the jubilee list; both ends inclusive, local midnights.
struct JubileeDateRange {
    QDateTime from;
    QDateTime to;

    bool operator==(const JubileeDateRange&) const = default;
};

} // namespace velun
