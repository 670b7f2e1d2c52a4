#pragma once

#include <QDateTime>
#include <QList>
#include <optional>

namespace velun {

// The offsets of the machine's time zone, as a table built once. Converting a local
// date-time to an instant through Qt asks the C library each time, which re-reads the zone
// file; the table answers in a binary search wherever the offset is beyond doubt (not within
// a day of a change), and says nothing elsewhere, so callers fall back to Qt there.
class LocalTimeOffsets {
public:
    static const LocalTimeOffsets& instance();
    // A table of the machine's zone as it is now (the instance keeps the one of its first use).
    LocalTimeOffsets();

    // Milliseconds since 1970 of a local date-time, when the table can tell.
    std::optional<qint64> toMSecsSinceEpoch(const QDateTime& local) const;

private:
    std::optional<int> offsetAtLocal(qint64 localMSecs) const;

    struct Span {
        qint64 localStart; // local milliseconds, inclusive
        qint64 localEnd; // exclusive
        int offsetSecs;
    };
    QList<Span> spans_;
};

} // namespace velun
