#pragma once

#include "data/database/tables/members_table.h"

#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace velun {

class AppDatabase;
class Connection;

using BirthdaysByDate = QMap<QDate, QList<MemberData>>;

// Whose birthday is today, in the coming days or in a period. Reads the active, not exiting
// members of one data mode and decides in memory; keeps no state between calls.
class BirthdayService {
public:
    explicit BirthdayService(std::shared_ptr<AppDatabase> db);

    // Members whose birthday is today, in store order: a 29 February birthday is on 1 March
    // in a common year, and a member not yet born has none.
    QFuture<QList<MemberData>> getTodayBirthdays(
        const QString& dataMode, const QString& filter = QStringLiteral("alle"), std::optional<int> youthMaxAge = {}) const;
    // Members whose next birthday is 0 to 7 whole days away, soonest first; no group filter.
    QFuture<QList<MemberData>> getUpcomingBirthdays(const QString& dataMode) const;
    // Each member at the first anniversary inside the period (both ends inclusive).
    QFuture<BirthdaysByDate> getBirthdaysInRange(const QDateTime& from, const QDateTime& to, const QString& dataMode,
        const QString& filter, std::optional<int> youthMaxAge) const;

    // The date-only rules, for callers that already hold the members.
    // The birthday in `year`; 29 February rolls over to 1 March in a common year.
    static QDate birthdayInYear(const QDate& birthDate, int year);
    // The next birthday seen at `now`: this year's, or next year's once this year's midnight
    // has passed.
    static QDate nextBirthday(const QDate& birthDate, const QDateTime& now);
    // Whole days from `now` to the midnight of `day`, counted in calendar days so that a day
    // with a clock change counts like any other.
    static qint64 wholeDaysUntil(const QDateTime& now, const QDate& day);

    static QList<MemberData> todayBirthdays(const QList<MemberData>& members, const QDateTime& now,
        const QString& dataMode, const QString& filter, std::optional<int> youthMaxAge);
    static QList<MemberData> upcomingBirthdays(const QList<MemberData>& members, const QDateTime& now);
    static BirthdaysByDate birthdaysInRange(const QList<MemberData>& members, const QDate& from, const QDate& to,
        const QString& dataMode, const QString& filter, std::optional<int> youthMaxAge);

    // The active, not exiting members of a mode, in store order.
    static QList<MemberData> activeMembers(Connection& c, const QString& dataMode);
    // The same, narrowed in the store to those whose date column (local time) falls on one of
    // `days` (QDate: only month and day count) or, with `monthsOnly`, in one of their months.
    // Callers pass a day more on each side and decide exactly in memory, so the store's idea
    // of local time never has the last word.
    static QList<MemberData> activeMembersAround(Connection& c, const QString& dataMode, const QString& column,
        const QList<QDate>& days, bool monthsOnly = false);
    // The active, not exiting members of a mode whose entry falls (give or take two days) in
    // one of the spans of entry years; an absent end is open. Callers decide exactly in memory.
    struct YearSpan {
        std::optional<int> first;
        std::optional<int> last;
    };
    static QList<MemberData> activeMembersEnteredIn(Connection& c, const QString& dataMode, const QList<YearSpan>& spans);

private:
    std::shared_ptr<AppDatabase> db_;
};

} // namespace velun
