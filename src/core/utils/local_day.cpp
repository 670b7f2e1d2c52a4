/*
 * Finds a day's first moment by trying plain midnight, then Qt's startOfDay when that midnight is
 * invalid. Both overloads share the template and differ in the two callables they pass, local time
 * or a given zone.
 */
#include "core/utils/local_day.h"

namespace velun {

namespace {

template <typename Midnight, typename FirstMoment>
QDateTime firstMomentFrom(QDate day, Midnight midnight, FirstMoment firstMoment)
{
    if (!day.isValid())
        return {};
    QDateTime dt = midnight(day);
    if (dt.isValid())
        return dt;
    // No zone skips more than a day; the bound only guards the loop.
    for (int i = 0; i < 3 && day.isValid(); ++i, day = day.addDays(1)) {
        // An invalid result means this day has no moment at all, so the next day is asked.
        dt = firstMoment(day);
        if (dt.isValid())
            return dt;
    }
    return {};
}

} // namespace

QDateTime startOfLocalDay(const QDate& day)
{
    return firstMomentFrom(
        day, [](const QDate& d) { return QDateTime(d, QTime(0, 0)); }, [](const QDate& d) { return d.startOfDay(); });
}

QDateTime startOfLocalDay(const QDate& day, const QTimeZone& zone)
{
    return firstMomentFrom(
        day, [&zone](const QDate& d) { return QDateTime(d, QTime(0, 0), zone); },
        [&zone](const QDate& d) { return d.startOfDay(zone); });
}

} // namespace velun
