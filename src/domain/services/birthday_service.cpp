#include "domain/services/birthday_service.h"

#include "core/utils/clock.h"
#include "core/utils/local_day.h"
#include "data/database/app_database.h"
#include "domain/services/member_category_service.h"

#include <algorithm>

namespace velun {

namespace {

// Days to read from the store: 1 March brings the leap-day birthdays of a common year along.
QList<QDate> withLeapDay(QList<QDate> days)
{
    if (std::any_of(days.cbegin(), days.cend(), [](const QDate& d) { return d.month() == 3 && d.day() == 1; }))
        days << QDate(2000, 2, 29);
    return days;
}

// A birthday is an anniversary: none in the year of birth or before it, so a birth date in
// the future is nobody's to congratulate.
bool hasBirthdayIn(const QDate& born, int year)
{
    return year > born.year();
}

} // namespace

BirthdayService::BirthdayService(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db))
{
}

QList<MemberData> BirthdayService::activeMembers(Connection& c, const QString& dataMode)
{
    return c.select<MembersTable>({ .where = QStringLiteral(
                                        "\"data_mode\" = ? AND \"is_active\" = 1 AND \"is_in_exit_process\" = 0"),
        .params = { dataMode } });
}

QList<MemberData> BirthdayService::activeMembersAround(Connection& c, const QString& dataMode, const QString& column,
    const QList<QDate>& days, bool monthsOnly)
{
    // Only the two date columns of fixed names get here; values go in as parameters.
    Q_ASSERT(column == u"birth_date" || column == u"entry_date");
    QStringList keys;
    for (const QDate& d : days) {
        const QString key = d.toString(monthsOnly ? QStringLiteral("MM") : QStringLiteral("MM-dd"));
        if (!keys.contains(key))
            keys << key;
    }
    QVariantList params { dataMode };
    QStringList marks;
    for (const QString& k : keys) {
        params << k;
        marks << QStringLiteral("?");
    }
    const QString format = monthsOnly ? QStringLiteral("'%m'") : QStringLiteral("'%m-%d'");
    return c.select<MembersTable>({ .where = QStringLiteral("\"data_mode\" = ? AND \"is_active\" = 1 AND "
                                                           "\"is_in_exit_process\" = 0 AND strftime(%1, \"%2\", "
                                                           "'unixepoch', 'localtime') IN (%3)")
                                                .arg(format, column, marks.join(u',')),
        .params = params });
}

QList<MemberData> BirthdayService::activeMembersEnteredIn(
    Connection& c, const QString& dataMode, const QList<YearSpan>& spans)
{
    // Bounds on the stored seconds, not on the store's idea of local time: two days of slack
    // on each side cover any offset, and the caller decides exactly.
    constexpr qint64 slack = 2 * 24 * 60 * 60;
    const auto secondsAt = [](int year) { return startOfLocalDay(QDate(year, 1, 1)).toSecsSinceEpoch(); };
    QVariantList params { dataMode };
    QStringList alternatives;
    for (const YearSpan& span : spans) {
        QStringList bounds { QStringLiteral("\"entry_date\" IS NOT NULL") };
        if (span.first) {
            bounds << QStringLiteral("\"entry_date\" >= ?");
            params << secondsAt(*span.first) - slack;
        }
        if (span.last) {
            bounds << QStringLiteral("\"entry_date\" < ?");
            params << secondsAt(*span.last + 1) + slack;
        }
        alternatives << QStringLiteral("(%1)").arg(bounds.join(QStringLiteral(" AND ")));
    }
    if (alternatives.isEmpty())
        return {};
    return c.select<MembersTable>({ .where = QStringLiteral("\"data_mode\" = ? AND \"is_active\" = 1 AND "
                                                           "\"is_in_exit_process\" = 0 AND (%1)")
                                                .arg(alternatives.join(QStringLiteral(" OR "))),
        .params = params,
        // The store may walk the entry-date index; the callers expect store order.
        .orderBy = QStringLiteral("\"id\"") });
}

QDate BirthdayService::birthdayInYear(const QDate& birthDate, int year)
{
    // A calendar day, whatever the zone's clock does on it; the day rolls over as the
    // calendar does.
    return QDate(year, birthDate.month(), 1).addDays(birthDate.day() - 1);
}

QDate BirthdayService::nextBirthday(const QDate& birthDate, const QDateTime& now)
{
    const QDate thisYear = birthdayInYear(birthDate, now.date().year());
    // This year's midnight lies before now once the day has begun.
    const bool passed = thisYear < now.date() || (thisYear == now.date() && now.time() > QTime(0, 0));
    return passed ? birthdayInYear(birthDate, now.date().year() + 1) : thisYear;
}

qint64 BirthdayService::wholeDaysUntil(const QDateTime& now, const QDate& day)
{
    const qint64 days = now.date().daysTo(day);
    // Any time after midnight leaves the last day incomplete.
    return now.time() > QTime(0, 0) ? days - 1 : days;
}

QList<MemberData> BirthdayService::todayBirthdays(const QList<MemberData>& members, const QDateTime& now,
    const QString& dataMode, const QString& filter, std::optional<int> youthMaxAge)
{
    const QDate today = now.date();
    QList<MemberData> out;
    for (const MemberData& m : members) {
        if (!m.birthDate)
            continue;
        const QDate born = m.birthDate->date();
        if (!hasBirthdayIn(born, today.year()) || birthdayInYear(born, today.year()) != today)
            continue;
        if (groupFilterMatches(m, filter, dataMode, youthMaxAge, today))
            out << m;
    }
    return out;
}

QList<MemberData> BirthdayService::upcomingBirthdays(const QList<MemberData>& members, const QDateTime& now)
{
    struct Upcoming {
        QDate day;
        const MemberData* member;
    };
    std::vector<Upcoming> kept;
    for (const MemberData& m : members) {
        if (!m.birthDate)
            continue;
        const QDate next = nextBirthday(m.birthDate->date(), now);
        if (!hasBirthdayIn(m.birthDate->date(), next.year()))
            continue;
        const qint64 days = wholeDaysUntil(now, next);
        if (days >= 0 && days <= 7)
            kept.push_back({ next, &m });
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Upcoming& a, const Upcoming& b) { return a.day < b.day; });
    QList<MemberData> out;
    out.reserve(qsizetype(kept.size()));
    for (const Upcoming& u : kept)
        out << *u.member;
    return out;
}

BirthdaysByDate BirthdayService::birthdaysInRange(const QList<MemberData>& members, const QDate& from,
    const QDate& to, const QString& dataMode, const QString& filter, std::optional<int> youthMaxAge)
{
    BirthdaysByDate out;
    const QDate today = Clock::today();
    if (from > to)
        return out;
    for (const MemberData& m : members) {
        if (!m.birthDate || !groupFilterMatches(m, filter, dataMode, youthMaxAge, today))
            continue;
        const QDate born = m.birthDate->date();
        for (int year = std::max(from.year(), born.year() + 1); year <= to.year(); ++year) {
            const QDate day = birthdayInYear(born, year);
            if (day >= from && day <= to) {
                out[day] << m;
                break;
            }
        }
    }
    return out;
}

QFuture<QList<MemberData>> BirthdayService::getTodayBirthdays(
    const QString& dataMode, const QString& filter, std::optional<int> youthMaxAge) const
{
    const QDateTime now = Clock::now();
    const QDate today = now.date();
    return db_->run([=](Connection& c) {
        const QList<MemberData> near = activeMembersAround(
            c, dataMode, QStringLiteral("birth_date"), withLeapDay({ today.addDays(-1), today, today.addDays(1) }));
        return todayBirthdays(near, now, dataMode, filter, youthMaxAge);
    });
}

QFuture<QList<MemberData>> BirthdayService::getUpcomingBirthdays(const QString& dataMode) const
{
    const QDateTime now = Clock::now();
    QList<QDate> days;
    // Tomorrow up to the eighth day ahead, a day more on each side.
    for (int i = -1; i <= 9; ++i)
        days << now.date().addDays(i);
    days = withLeapDay(days);
    return db_->run([=](Connection& c) {
        return upcomingBirthdays(activeMembersAround(c, dataMode, QStringLiteral("birth_date"), days), now);
    });
}

QFuture<BirthdaysByDate> BirthdayService::getBirthdaysInRange(const QDateTime& from, const QDateTime& to,
    const QString& dataMode, const QString& filter, std::optional<int> youthMaxAge) const
{
    const QDate first = from.toLocalTime().date();
    const QDate last = to.toLocalTime().date();
    // A period shorter than a year reads only the birthdays on its days, a day more on each
    // side.
    QList<QDate> days;
    if (first <= last && first.daysTo(last) < 365) {
        for (QDate d = first.addDays(-1); d <= last.addDays(1); d = d.addDays(1))
            days << d;
        days = withLeapDay(days);
    }
    return db_->run([=](Connection& c) {
        const QList<MemberData> members = days.isEmpty()
            ? activeMembers(c, dataMode)
            : activeMembersAround(c, dataMode, QStringLiteral("birth_date"), days);
        return birthdaysInRange(members, first, last, dataMode, filter, youthMaxAge);
    });
}

} // namespace velun
