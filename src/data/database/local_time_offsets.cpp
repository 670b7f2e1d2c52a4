/*
 * Turns the zone's transition list into spans of local time, each with one constant UTC offset,
 * and answers local-to-epoch conversions from them. The constructor builds the spans, then checks
 * them against Qt through the same lookup that callers use, and empties them on the first
 * mismatch. After that the table is only read, and an empty result tells the caller to ask Qt.
 */
#include "data/database/local_time_offsets.h"

#include <QTimeZone>
#include <algorithm>

namespace velun {

namespace {

constexpr qint64 dayMSecs = 24LL * 60 * 60 * 1000;
constexpr qint64 julianDayOf1970 = 2440588;

// Reads the wall clock as if it were UTC: 1970-01-02 01:00 gives 86,400,000 + 3,600,000 =
// 90,000,000.
qint64 localMSecsOf(const QDateTime& dt)
{
    return (dt.date().toJulianDay() - julianDayOf1970) * dayMSecs + dt.time().msecsSinceStartOfDay();
}

} // namespace

const LocalTimeOffsets& LocalTimeOffsets::instance()
{
    static const LocalTimeOffsets offsets;
    return offsets;
}

LocalTimeOffsets::LocalTimeOffsets()
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid())
        return;
    const QDateTime from(QDate(1900, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime to(QDate(2100, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QTimeZone::OffsetDataList transitions = zone.transitions(from, to);

    QList<Span> spans;
    if (transitions.isEmpty()) {
        const int offset = zone.offsetFromUtc(from);
        // Without transitions but with different offsets at the two ends, no single span would
        // hold, so the table stays empty.
        if (offset != zone.offsetFromUtc(to))
            return;
        spans << Span { from.toMSecsSinceEpoch() + offset * 1000LL, to.toMSecsSinceEpoch() + offset * 1000LL, offset };
    }
    for (qsizetype i = 0; i + 1 < transitions.size(); ++i) {
        const int offset = transitions[i].offsetFromUtc;
        // A day is cut off at both ends, so the hours that a change skips or repeats fall in no
        // span; an interval of two days or less yields none.
        const qint64 start = transitions[i].atUtc.toMSecsSinceEpoch() + offset * 1000LL + dayMSecs;
        const qint64 end = transitions[i + 1].atUtc.toMSecsSinceEpoch() + offset * 1000LL - dayMSecs;
        if (start < end)
            spans << Span { start, end, offset };
    }
    spans_ = spans;

    // The table must agree with Qt's own conversion; where it does not (an unusual zone
    // set-up), it stays unused.
    for (QDate d(1905, 1, 3); d.year() < 2095; d = d.addDays(23)) {
        for (const QTime t : { QTime(0, 0), QTime(13, 37, 5, 250) }) {
            const QDateTime local(d, t);
            const std::optional<qint64> fast = toMSecsSinceEpoch(local);
            if (fast && *fast != local.toMSecsSinceEpoch()) {
                spans_.clear();
                return;
            }
        }
    }
}

std::optional<int> LocalTimeOffsets::offsetAtLocal(qint64 localMSecs) const
{
    // Finds the first span that starts later; the one before it is the only candidate, as spans
    // are sorted and do not overlap.
    auto it = std::upper_bound(
        spans_.cbegin(), spans_.cend(), localMSecs, [](qint64 v, const Span& s) { return v < s.localStart; });
    if (it == spans_.cbegin())
        return std::nullopt;
    --it;
    if (localMSecs >= it->localEnd)
        return std::nullopt;
    return it->offsetSecs;
}

std::optional<qint64> LocalTimeOffsets::toMSecsSinceEpoch(const QDateTime& local) const
{
    if (spans_.isEmpty() || local.timeSpec() != Qt::LocalTime || !local.isValid())
        return std::nullopt;
    const qint64 localMSecs = localMSecsOf(local);
    const std::optional<int> offset = offsetAtLocal(localMSecs);
    if (!offset)
        return std::nullopt;
    return localMSecs - *offset * 1000LL;
}

} // namespace velun
