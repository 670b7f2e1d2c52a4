#include "domain/services/jubilee_service.h"

#include "core/utils/clock.h"
#include "core/utils/stored_int.h"
#include "data/database/app_database.h"
#include "data/database/settings_access.h"
#include "domain/services/birthday_service.h"
#include "domain/services/import/import_value_rules.h"
#include "domain/services/member_category_service.h"

#include <algorithm>

namespace velun {

JubileeService::JubileeService(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db))
{
}

bool JubileeService::isStandardJubilee(int years)
{
    return years == 25 || years == 40 || years == 50 || (years >= 60 && years % 5 == 0);
}

QList<JubileeMember> JubileeService::jubilees(const QList<MemberData>& members, int year, const JubileeQuery& query,
    std::optional<int> customYear, std::optional<int> showAllFromYear)
{
    QList<JubileeMember> out;
    const QDate today = Clock::today();
    for (const MemberData& m : members) {
        if (!m.entryDate)
            continue;
        const QDate entry = m.entryDate->date();
        const int n = year - entry.year();
        if (n < 1)
            continue;
        const bool counts
            = isStandardJubilee(n) || (customYear && *customYear == n) || (showAllFromYear && n >= *showAllFromYear);
        if (!counts || (query.month && entry.month() != *query.month))
            continue;
        if (!groupFilterMatches(m, query.filter, query.dataMode, query.youthMaxAge, today))
            continue;
        out << JubileeMember { m, n, ImportValueRules::localMidnight(year, entry.month(), entry.day()) };
    }
    std::stable_sort(
        out.begin(), out.end(), [](const JubileeMember& a, const JubileeMember& b) { return a.date < b.date; });
    return out;
}

namespace {

// The entry years that can have a jubilee in `year`, or nothing when a stored year lies so
// far out that reading every member is simpler than bounding them.
std::optional<QList<BirthdayService::YearSpan>> entryYearSpans(
    int year, std::optional<int> customYear, std::optional<int> showAllFromYear)
{
    // Years below 1 need no bound (no jubilee is under one year); only far ones do.
    const auto near = [](std::optional<int> v) { return !v || *v <= 500; };
    if (!near(customYear) || !near(showAllFromYear) || year < 1000 || year > 9999)
        return std::nullopt;
    // 25, 40, 50, and every year from 60 on (a superset of every fifth).
    QList<BirthdayService::YearSpan> spans { { year - 25, year - 25 }, { year - 40, year - 40 },
        { year - 50, year - 50 }, { std::nullopt, year - 60 } };
    if (customYear && *customYear >= 1)
        spans.append({ year - *customYear, year - *customYear });
    if (showAllFromYear)
        spans.append({ std::nullopt, year - std::max(1, *showAllFromYear) });
    return spans;
}

} // namespace

QFuture<QList<JubileeMember>> JubileeService::getJubilees(int year, const JubileeQuery& query) const
{
    return db_->run([=](Connection& c) {
        std::optional<int> customYear;
        std::optional<int> showAllFromYear;
        if (!query.standardOnly) {
            const SettingsData settings = SettingsAccess::getSettings(c);
            customYear = saturatedInt(settings.jubileeCustomYear);
            showAllFromYear = saturatedInt(settings.jubileeShowAllFromYear);
        }
        // With a month, the store hands out the entries of that month and its neighbours.
        QList<QDate> days;
        if (query.month) {
            // Every day of the month (of a leap year, so 29 February is there) and one on each side.
            const QDate first(2000, *query.month, 1);
            for (QDate d = first.addDays(-1); d <= first.addMonths(1); d = d.addDays(1))
                days << d;
        }
        QList<MemberData> members;
        if (query.month) {
            members = BirthdayService::activeMembersAround(c, query.dataMode, QStringLiteral("entry_date"), days);
        } else if (const auto spans = entryYearSpans(year, customYear, showAllFromYear)) {
            members = BirthdayService::activeMembersEnteredIn(c, query.dataMode, *spans);
        } else {
            members = BirthdayService::activeMembers(c, query.dataMode);
        }
        return jubilees(members, year, query, customYear, showAllFromYear);
    });
}

QFuture<QList<JubileeMember>> JubileeService::getCurrentMonthJubilees(
    const QString& dataMode, const QString& filter, std::optional<int> youthMaxAge) const
{
    const QDate today = Clock::today();
    JubileeQuery query;
    query.dataMode = dataMode;
    query.filter = filter;
    query.month = today.month();
    query.youthMaxAge = youthMaxAge;
    return getJubilees(today.year(), query);
}

} // namespace velun
