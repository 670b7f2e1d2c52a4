#pragma once

#include <QDateTime>

namespace velun {

// The period the statistics show; both ends belong to it, compared as instants.
struct StatDateRange {
    QDateTime start;
    QDateTime end;

    bool contains(const QDateTime& d) const { return d >= start && d <= end; }
    bool operator==(const StatDateRange&) const = default;
};

} // namespace velun
