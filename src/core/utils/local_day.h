#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

namespace velun {

// The moment a calendar day begins in local time (or in `zone`): its midnight where it has one.
// Where the clock jumps over midnight (Sao Paulo, 15.10.1995) that is the day's first moment,
// 01:00; a day the zone skipped altogether (Kiritimati, 31.12.1994) begins where the next one
// does. So every date keeps a moment; invalid only for an invalid day.
QDateTime startOfLocalDay(const QDate& day);
QDateTime startOfLocalDay(const QDate& day, const QTimeZone& zone);

} // namespace velun
