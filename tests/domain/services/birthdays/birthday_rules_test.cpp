/*
 * Checks the rules for birthdays, youth ages and membership jubilees on two levels. The static
 * functions take the members and the date as arguments, so their inputs stand next to the expected
 * ids. The service objects read members from a store file, take the current time from the fixed
 * clock and the jubilee years from the stored settings. The last test joins both levels: it runs
 * the static rule over the active members and expects the service to return the same, order
 * included. Member dates are local midnights unless a test sets a time, so day boundaries and
 * clock changes matter throughout.
 */
#include "birthday_test_data.h"

#include "domain/services/birthday_service.h"
#include "domain/services/jubilee_service.h"
#include "domain/services/youth_service.h"

#include <gtest/gtest.h>

using namespace velun;
using test::at;
using test::member;

namespace {

// The other fields keep their defaults, so the month is the one condition a test adds.
JubileeQuery inMonth(int month)
{
    JubileeQuery q;
    q.month = month;
    return q;
}

// With standardOnly set, the custom year and the show-all threshold from the settings play no part
// in the answer.
JubileeQuery withMode(const QString& mode, bool standardOnly = false)
{
    JubileeQuery q;
    q.dataMode = mode;
    q.standardOnly = standardOnly;
    return q;
}

} // namespace

// Without a stored value the mode decides: 30 for "og", 25 for "lf", and 30 for an unknown mode. A
// given value is clamped to the range 14 to 30, so 10 becomes 14, 40 becomes 30 and 18 stays.
TEST(YouthService, LimitsAndAges)
{
    EXPECT_EQ(YouthService::resolveMaxAge(std::nullopt, "og"), 30);
    EXPECT_EQ(YouthService::resolveMaxAge(std::nullopt, "lf"), 25);
    EXPECT_EQ(YouthService::resolveMaxAge(10, "og"), 14);
    EXPECT_EQ(YouthService::resolveMaxAge(40, "lf"), 30);
    EXPECT_EQ(YouthService::resolveMaxAge(18, "og"), 18);
    EXPECT_EQ(YouthService::defaultMaxAge("anything"), 30);

    struct Case { QDate born, on; int age; };
    // Age is the number of completed years, which needs month and day compared together. For a
    // birth on 15 June 2000, 20 May 2026 gives 26 - 1 = 25, because May comes before June;
    // comparing just the days, 20 against 15, would wrongly give 26.
    const Case cases[] = {
        { { 2000, 6, 15 }, { 2026, 6, 14 }, 25 },
        { { 2000, 6, 15 }, { 2026, 6, 15 }, 26 },
        { { 2000, 6, 15 }, { 2026, 5, 20 }, 25 }, // earlier month, later day
        { { 2000, 2, 29 }, { 2025, 2, 28 }, 24 },
        { { 2000, 2, 29 }, { 2025, 3, 1 }, 25 }, // common year: completes on 1 March
        { { 2000, 2, 29 }, { 2028, 2, 29 }, 28 },
        { { 2000, 12, 31 }, { 2001, 1, 1 }, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(YouthService::ageAt(c.born, c.on), c.age) << c.born.toString().toStdString() << " " << c.on.toString().toStdString();
}

TEST(BirthdayRules, TodayWithFilterAndLeapDay)
{
    // Member 4 has no birth date, member 5 is one day off the tested 14 March, and member 6 is
    // born in 2049, which is still the future in the cases for 2025, 2026 and 2028.
    const QList<MemberData> members { member("1", QDate(1990, 3, 14)), member("2", QDate(2010, 3, 14)),
        member("3", QDate(2000, 2, 29)), member("4", std::nullopt), member("5", QDate(1990, 3, 15)),
        member("6", QDate(2049, 3, 14)) };
    struct Case { QDateTime now; const char* filter; std::optional<int> limit; QStringList expected; };
    const Case cases[] = {
        { at(2026, 3, 14, 10), "alle", std::nullopt, { "1", "2" } },
        { at(2026, 3, 14, 10), "jugend", 30, { "2" } }, // 36 years are not youth, 16 are
        { at(2026, 3, 14, 10), "Jugend", 30, { "1", "2" } }, // keys are exact: no restriction
        { at(2025, 2, 28, 10), "alle", std::nullopt, {} },
        { at(2025, 3, 1, 10), "alle", std::nullopt, { "3" } }, // a common year's leap-day birthday
        { at(2049, 3, 14, 10), "alle", std::nullopt, { "1", "2" } }, // the day of birth is no birthday
        { at(2050, 3, 14, 10), "alle", std::nullopt, { "1", "2", "6" } },
        { at(2028, 2, 29, 10), "alle", std::nullopt, { "3" } },
    };
    for (const Case& c : cases) {
        // Pins the clock to the instant that is also passed as an argument, so the two cannot
        // disagree within a case.
        test::FixedClock clock(c.now);
        EXPECT_EQ(test::ids(BirthdayService::todayBirthdays(members, c.now, "og", c.filter, c.limit)), c.expected)
            << c.now.toString(Qt::ISODate).toStdString() << " " << c.filter;
    }
}

TEST(BirthdayRules, UpcomingAreTomorrowToTheEighthDayInCalendarDays)
{
    struct Case { QDateTime now; QDate born; bool listed; };
    // The distance runs from now to the midnight that starts the birthday, in whole calendar days,
    // and 0 to 7 are listed. On 30 December at 10:00, 7 January is 7 days and 14 hours away and
    // counts as 7, while 8 January counts as 8. On 25 October at 00:30, 2 November is 192.5 hours
    // away because of the extra hour; divided by 24 that would be 8 days, but by the calendar it
    // is still 7, so it is listed.
    const Case cases[] = {
        { at(2026, 12, 30, 10), { 1980, 12, 30 }, false }, // today's has moved to next year
        { at(2026, 12, 30, 10), { 1980, 12, 31 }, true }, // 0 whole days
        { at(2026, 12, 30, 10), { 1980, 1, 1 }, true }, // across the year's end
        { at(2026, 12, 30, 10), { 1980, 1, 7 }, true }, // 7 whole days
        { at(2026, 12, 30, 10), { 1980, 1, 8 }, false }, // 8 whole days
        { at(2026, 3, 14, 10), { 1980, 3, 22 }, true },
        { at(2026, 3, 14, 0), { 1980, 3, 14 }, true }, // at midnight today counts
        { at(2026, 3, 14, 0), { 1980, 3, 21 }, true },
        { at(2026, 3, 14, 0), { 1980, 3, 22 }, false },
        // Spring forward on 29 March 2026: a day of 23 hours inside the week.
        { at(2026, 3, 28, 0, 30), { 1980, 4, 5 }, true },
        { at(2026, 3, 28, 0, 30), { 1980, 4, 6 }, false },
        // Fall back on 25 October 2026: a day of 25 hours; the eighth day ahead still counts.
        { at(2026, 10, 25, 0, 30), { 1980, 11, 2 }, true },
        { at(2026, 10, 25, 0, 30), { 1980, 11, 3 }, false },
        { at(2026, 10, 24, 23, 30), { 1980, 11, 1 }, true },
        // 29 February in a common year falls on 1 March.
        { at(2027, 2, 25, 10), { 2000, 2, 29 }, true },
        { at(2027, 3, 1, 10), { 2000, 2, 29 }, false },
        { at(2028, 2, 25, 10), { 2000, 2, 29 }, true },
    };
    for (const Case& c : cases) {
        // A list of one member turns the expected flag into a size of 1 or 0.
        const QList<MemberData> one { member("1", c.born) };
        EXPECT_EQ(BirthdayService::upcomingBirthdays(one, c.now).size(), c.listed ? 1 : 0)
            << c.now.toString(Qt::ISODate).toStdString() << " born " << c.born.toString(Qt::ISODate).toStdString();
    }

    // Soonest first, whatever the store order; no group filter; no date, no entry.
    const QList<MemberData> members { member("late", QDate(1990, 1, 6)), member("none", std::nullopt),
        member("soon", QDate(2015, 12, 31)), member("mid", QDate(1950, 1, 2)), member("unborn", QDate(2026, 12, 31)),
        member("later", QDate(2027, 1, 3)) };
    // From 30 December the birthdays fall on 31 December, 2 January and 6 January. "unborn" and
    // "later" have their day of birth inside the window, and that is not a birthday. "soon" turns
    // 11 and "mid" 77, so both ends of the age range pass.
    EXPECT_EQ(test::ids(BirthdayService::upcomingBirthdays(members, at(2026, 12, 30, 10))),
        (QStringList { "soon", "mid", "late" }));
}

// A member appears under one date at most, even if the range holds several anniversaries. Both
// ends of the range are included, as the single day 29 February 2028 shows.
TEST(BirthdayRules, RangeListsEachMemberOnceAtTheFirstAnniversary)
{
    const QList<MemberData> members { member("jan", QDate(1980, 1, 5)), member("dec", QDate(1980, 12, 10)),
        member("leap", QDate(2000, 2, 29)), member("none", std::nullopt), member("dec2", QDate(1999, 12, 10)),
        member("unborn", QDate(2027, 1, 20)) };
    // Writes each date with its members as one string, so a comparison covers the dates, their
    // ascending order and the order of members who share a day.
    auto byDate = [&](QDate from, QDate to) {
        QStringList out;
        const BirthdaysByDate found = BirthdayService::birthdaysInRange(members, from, to, "og", "alle", std::nullopt);
        for (auto it = found.begin(); it != found.end(); ++it)
            out << it.key().toString(Qt::ISODate) + "=" + test::ids(it.value()).join(',');
        return out;
    };
    // The range crosses the year's end, so December is matched in 2026 and January in 2027.
    // "unborn" is born on 20 January 2027, inside the range, but has no anniversary before 2028.
    EXPECT_EQ(byDate({ 2026, 12, 1 }, { 2027, 1, 31 }), (QStringList { "2026-12-10=dec,dec2", "2027-01-05=jan" }));
    // February 2027 has 28 days, so the leap-day member is absent here and appears on 1 March in
    // the next check.
    EXPECT_EQ(byDate({ 2027, 2, 1 }, { 2027, 2, 28 }), QStringList {});
    EXPECT_EQ(byDate({ 2027, 3, 1 }, { 2027, 3, 31 }), QStringList { "2027-03-01=leap" });
    EXPECT_EQ(byDate({ 2028, 2, 29 }, { 2028, 2, 29 }), QStringList { "2028-02-29=leap" });
    // Several years: each member once, at the first anniversary.
    EXPECT_EQ(byDate({ 2026, 1, 1 }, { 2028, 12, 31 }),
        (QStringList { "2026-01-05=jan", "2026-03-01=leap", "2026-12-10=dec,dec2", "2028-01-20=unborn" }));
    // A range whose end lies before its start gives an empty result, not an error.
    EXPECT_EQ(byDate({ 2026, 12, 11 }, { 2026, 12, 10 }), QStringList {});
}

TEST(JubileeRules, StandardCustomAndShowAllYears)
{
    // Each id is the entry year, so an expected string such as "2001:25" shows the sum 2026 - 2001
    // = 25 directly. The member "none" has a birth date but no entry date and is never listed.
    QList<MemberData> members;
    for (int entryYear : { 2001, 2006, 1966, 1956, 1963, 1996, 1990, 2026, 2027, 1976, 1986 })
        members << member(QString::number(entryYear), std::nullopt, QDate(entryYear, 6, 1));
    members << member("none", QDate(1970, 1, 1), std::nullopt);
    // The result is sorted as text, which puts it in order of entry year; the order the rule
    // itself returns is checked in the next test.
    auto years = [&](std::optional<int> custom, std::optional<int> showAll) {
        QStringList out;
        for (const JubileeMember& j : JubileeService::jubilees(members, 2026, {}, custom, showAll))
            out << j.member.memberId + ":" + QString::number(j.years);
        out.sort();
        return out;
    };
    // Entry years 2006, 1996, 1990 and 1963 give 20, 30, 36 and 63 years. None of these is a
    // standard jubilee, so they stay out until a custom year or a threshold lets them in.
    EXPECT_EQ(years(std::nullopt, std::nullopt), (QStringList { "1956:70", "1966:60", "1976:50", "1986:40", "2001:25" }));
    EXPECT_EQ(years(20, std::nullopt),
        (QStringList { "1956:70", "1966:60", "1976:50", "1986:40", "2001:25", "2006:20" }));
    // The threshold adds to the standard jubilees and does not replace them: 30, 36 and 63 join
    // the list, 25 stays although it is below 30, and 20 remains out.
    EXPECT_EQ(years(std::nullopt, 30),
        (QStringList { "1956:70", "1963:63", "1966:60", "1976:50", "1986:40", "1990:36", "1996:30", "2001:25" }));
    // Years of 0 or less never count.
    EXPECT_EQ(years(0, 0).size(), 9);
    // Eleven members have an entry date. For 2026 the entry years 2026 and 2027 give 0 and -1,
    // which leaves the nine expected above even though custom year and threshold are both 0.
    EXPECT_FALSE(years(0, 0).contains("2026:0"));

    for (int n = 1; n <= 100; ++n) {
        // From 60 on every fifth year is standard, but 55 is not, nor are 30, 35 and 45.
        const bool standard = n == 25 || n == 40 || n == 50 || (n >= 60 && n % 5 == 0);
        EXPECT_EQ(JubileeService::isStandardJubilee(n), standard) << n;
    }
}

// The list is ordered by the date of the anniversary, not by input order or by the number of
// years. The month condition looks at the month of entry.
TEST(JubileeRules, MonthDateAndOrder)
{
    const QList<MemberData> members { member("oct", std::nullopt, QDate(2001, 10, 3)),
        member("mar", std::nullopt, QDate(1986, 3, 20)), member("mar2", std::nullopt, QDate(2001, 3, 2)),
        member("leap", std::nullopt, QDate(2000, 2, 29)) };
    QStringList all;
    for (const JubileeMember& j : JubileeService::jubilees(members, 2026, {}, std::nullopt, std::nullopt))
        all << j.member.memberId + "@" + j.date.date().toString(Qt::ISODate);
    // "leap" is missing because 2026 - 2000 = 26 is no standard jubilee. "mar2" with 25 years
    // comes before "mar" with 40, since 2 March is earlier than 20 March.
    EXPECT_EQ(all, (QStringList { "mar2@2026-03-02", "mar@2026-03-20", "oct@2026-10-03" }));

    QStringList march;
    for (const JubileeMember& j : JubileeService::jubilees(members, 2026, inMonth(3), std::nullopt, std::nullopt))
        march << j.member.memberId;
    EXPECT_EQ(march, (QStringList { "mar2", "mar" }));

    // Joined 29 February 2000: in 2025 the anniversary is 1 March, but the entry month counts.
    const auto feb = JubileeService::jubilees(members, 2025, inMonth(2), std::nullopt, std::nullopt);
    // ASSERT ends the test on a wrong size, so the element accesses below cannot run on an empty
    // list.
    ASSERT_EQ(feb.size(), 1);
    EXPECT_EQ(feb[0].member.memberId, "leap");
    EXPECT_EQ(feb[0].years, 25);
    EXPECT_EQ(feb[0].date, at(2025, 3, 1));
    // The anniversary on 1 March does not bring "leap" into March. The two members who joined in
    // March reach 39 and 24 years in 2025, so nothing is left.
    EXPECT_TRUE(JubileeService::jubilees(members, 2025, inMonth(3), std::nullopt, std::nullopt).isEmpty());
}

// Stored jubilee years beyond int's range match no membership year; cut to 32 bits they
// would read as 20 and as "every year from the lowest int on".
TEST(JubileeService, StoredYearsBeyondIntRangeNeverWrap)
{
    // In 2026 "silver" has 25 years and is listed in every case as a standard jubilee, while
    // "twenty" has 20 and shows whether the stored number took effect.
    auto db = test::storeWith("jubilee-range",
        { member("silver", QDate(1990, 3, 14), QDate(2001, 3, 1)), member("twenty", QDate(1990, 3, 15), QDate(2006, 3, 9)) });
    JubileeService jubilees(db);
    struct Case {
        std::optional<qint64> customYear, showAllFromYear;
        QStringList listed;
    };
    // Cut to 32 bits, 2^32 + 20 would become 20 and 2^31 the lowest int, and both would wrongly
    // list "twenty". A threshold of -(2^40) really is below 20, so there "twenty" belongs in the
    // list.
    const Case cases[] = {
        { 20, std::nullopt, { "silver", "twenty" } },
        { (qint64(1) << 32) + 20, std::nullopt, { "silver" } },
        { std::nullopt, qint64(1) << 31, { "silver" } },
        { std::nullopt, -(qint64(1) << 40), { "silver", "twenty" } },
    };
    for (const Case& c : cases) {
        SettingsCompanion stored;
        stored.jubileeCustomYear = c.customYear;
        stored.jubileeShowAllFromYear = c.showAllFromYear;
        test::await(db->updateSettings(stored));
        QStringList got;
        for (const JubileeMember& j : test::await(jubilees.getJubilees(2026)))
            got << j.member.memberId;
        EXPECT_EQ(got, c.listed) << c.customYear.value_or(0) << " " << c.showAllFromYear.value_or(0);
    }
    db->close();
}

TEST(BirthdayService, ReadsTheActiveMembersOfOneModeFromTheStore)
{
    QList<MemberData> rows { member("og", QDate(1990, 3, 14), QDate(2001, 3, 1)),
        member("lf", QDate(1990, 3, 14), QDate(2001, 3, 1), "lf"),
        member("gone", QDate(1990, 3, 14), QDate(2001, 3, 1)),
        member("leaving", QDate(1990, 3, 14), QDate(2001, 3, 1)),
        member("custom", QDate(1990, 3, 15), QDate(2006, 3, 9)) };
    // The flags are set by position before the rows are written: index 2 is "gone" and index 3 is
    // "leaving". Both share their dates with "og", so they would show up in the results if the
    // read ignored the flags.
    rows[2].isActive = false;
    rows[3].isInExitProcess = true;
    auto db = test::storeWith("birthday-store", rows);
    // The calls for today, the coming days and the current month take no time argument, so their
    // answers depend on this clock.
    test::FixedClock clock(at(2026, 3, 14, 10));

    BirthdayService birthdays(db);
    EXPECT_EQ(test::ids(test::await(birthdays.getTodayBirthdays("og"))), QStringList { "og" });
    EXPECT_EQ(test::ids(test::await(birthdays.getTodayBirthdays("lf"))), QStringList { "lf" });
    // At 10:00 the midnight of 14 March has passed, so the next birthday of "og" is in 2027 and
    // only the one on 15 March is near.
    EXPECT_EQ(test::ids(test::await(birthdays.getUpcomingBirthdays("og"))), QStringList { "custom" });
    const BirthdaysByDate march
        = test::await(birthdays.getBirthdaysInRange(at(2026, 3, 1), at(2026, 3, 31), "og", "alle", std::nullopt));
    EXPECT_EQ(march.keys(), (QList<QDate> { QDate(2026, 3, 14), QDate(2026, 3, 15) }));

    JubileeService jubilees(db);
    auto names = [](const QList<JubileeMember>& list) {
        QStringList out;
        for (const JubileeMember& j : list)
            out << j.member.memberId;
        return out;
    };
    // "custom" also joined in March, but 20 years count only once the custom year is stored below.
    EXPECT_EQ(names(test::await(jubilees.getCurrentMonthJubilees("og", "alle", std::nullopt))), QStringList { "og" });
    SettingsCompanion custom;
    custom.jubileeCustomYear = 20;
    test::await(db->updateSettings(custom));
    EXPECT_EQ(names(test::await(jubilees.getJubilees(2026))), (QStringList { "og", "custom" }));
    // The stored custom year 20 still exists here, but standardOnly leaves it out, so "custom"
    // disappears again.
    EXPECT_EQ(names(test::await(jubilees.getJubilees(2026, withMode("og", true)))), QStringList { "og" });
    EXPECT_EQ(names(test::await(jubilees.getJubilees(2026, withMode("lf")))), QStringList { "lf" });
    db->close();
}

// The store reads only the members whose dates can matter; the answers must equal those of
// the rule over every active member, order included.
TEST(BirthdayService, NarrowedReadsAnswerAsTheRuleOverEveryMember)
{
    QList<MemberData> rows {
        member("1", QDate(2000, 2, 29), QDate(2001, 1, 1)),
        member("2", QDate(1999, 2, 28), QDate(2001, 12, 31)),
        member("3", QDate(1999, 3, 1), QDate(1986, 6, 15)),
        member("4", QDate(1980, 12, 31), QDate(1976, 2, 29)),
        member("5", QDate(1981, 1, 1), QDate(1966, 1, 1)),
        member("6", std::nullopt, std::nullopt),
        member("7", QDate(1970, 6, 15), QDate(1960, 7, 1)),
        member("8", QDate(1970, 6, 15), QDate(1925, 3, 3)),
        member("9", QDate(1990, 2, 28), QDate(2023, 5, 5)),
        member("10", QDate(1988, 2, 29), QDate(2016, 2, 29)),
        member("11", QDate(1990, 3, 2), QDate(2030, 1, 1)),
        member("12", QDate(1970, 6, 15), QDate(2002, 1, 1)),
        member("13", QDate(1970, 6, 15), QDate(2000, 12, 31)),
        member("14", QDate(2000, 2, 29), QDate(2001, 1, 1), "lf"),
        member("15", QDate(2000, 2, 29), QDate(2001, 1, 1)),
        member("16", QDate(2000, 2, 29), QDate(2001, 1, 1)),
    };
    // Positions count from zero, so these are members "15" and "16". They carry the same dates as
    // member "1" and differ from it only in the flag.
    rows[14].isActive = false;
    rows[15].isInExitProcess = true;
    // The last and first second of a year, not only midnights.
    rows[12].entryDate = QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59));
    // Member "5" is born one second after midnight. A read that compared stored times with the
    // midnight of a day instead of covering the whole day would lose this row.
    rows[4].birthDate = QDateTime(QDate(1981, 1, 1), QTime(0, 0, 1));
    auto db = test::storeWith("birthday-narrowed", rows);
    test::FixedClock clock(at(2026, 3, 14, 10));
    // Reads the active members of a mode without narrowing by date; the static rules applied to
    // this list give the expected values.
    const auto everyone = [&db](const QString& mode) {
        return test::await(db->run([mode](Connection& c) { return BirthdayService::activeMembers(c, mode); }));
    };

    BirthdayService birthdays(db);
    // Covers the end of February in common and leap years, single days, a turn of the year, a full
    // year, a span of over a year in which some anniversaries come twice, and a reversed range.
    const QList<std::pair<QDate, QDate>> periods {
        { QDate(2027, 2, 27), QDate(2027, 3, 2) }, { QDate(2028, 2, 29), QDate(2028, 2, 29) },
        { QDate(2027, 3, 1), QDate(2027, 3, 1) }, { QDate(2026, 12, 30), QDate(2027, 1, 2) },
        { QDate(2026, 1, 1), QDate(2026, 12, 31) }, { QDate(2026, 1, 1), QDate(2027, 2, 3) },
        { QDate(2026, 6, 15), QDate(2026, 6, 15) }, { QDate(2026, 7, 1), QDate(2026, 7, 31) },
        { QDate(2026, 5, 2), QDate(2026, 5, 1) },
    };
    for (const QString& mode : { QStringLiteral("og"), QStringLiteral("lf") }) {
        for (const auto& [from, to] : periods) {
            const BirthdaysByDate got = test::await(
                birthdays.getBirthdaysInRange(from.startOfDay(), to.startOfDay(), mode, "alle", std::nullopt));
            EXPECT_EQ(got, BirthdayService::birthdaysInRange(everyone(mode), from, to, mode, "alle", std::nullopt))
                << qPrintable(mode) << " " << qPrintable(from.toString(Qt::ISODate)) << " "
                << qPrintable(to.toString(Qt::ISODate));
        }
    }

    JubileeService jubilees(db);
    struct Stored {
        std::optional<qint64> customYear;
        std::optional<qint64> showAllFromYear;
    };
    // The pairs mix values that match members with values that match none or everybody. In 2026 a
    // custom year of 3 finds the entry of 2023, 501 is beyond the longest membership, and -5 as a
    // threshold lies below every valid count.
    const QList<Stored> stored { {}, { 20, std::nullopt }, { 3, std::nullopt }, { 1, 10 }, { std::nullopt, 0 },
        { -5, -5 }, { 501, std::nullopt }, { std::nullopt, 61 } };
    for (const Stored& s : stored) {
        SettingsCompanion settings;
        // Both fields are assigned in each round, empty ones too: the expectation for 501 without
        // a threshold holds only if the -5 of the round before is gone.
        settings.jubileeCustomYear = s.customYear;
        settings.jubileeShowAllFromYear = s.showAllFromYear;
        test::await(db->updateSettings(settings));
        // These years put the entries around the turn of 2001 to the test: 31 December 2000
        // reaches 25 years in 2025, 1 January 2001 in 2026 and 1 January 2002 in 2027. The entry
        // of 2030 first counts in 2031, with 1 year.
        for (int year = 2024; year <= 2031; ++year) {
            for (const bool standardOnly : { false, true }) {
                const JubileeQuery query = withMode("og", standardOnly);
                // The static rule gets the custom year and the threshold as arguments, so the
                // expected side must drop them itself for standardOnly. The stored values are
                // small enough to fit an int.
                const std::optional<int> custom = standardOnly ? std::nullopt : std::optional<int>(s.customYear);
                const std::optional<int> showAll
                    = standardOnly ? std::nullopt : std::optional<int>(s.showAllFromYear);
                EXPECT_EQ(test::await(jubilees.getJubilees(year, query)),
                    JubileeService::jubilees(everyone("og"), year, query, custom, showAll))
                    << year << " " << s.customYear.value_or(0) << " " << s.showAllFromYear.value_or(0);
            }
        }
    }
    db->close();
}
