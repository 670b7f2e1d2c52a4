/*
 * Checks the dashboard providers from the stored settings through to the lists they deliver. Each
 * test fills a store, puts it behind the database provider of its own container and reads the
 * results while the event loop runs. Changes made through a notifier are followed by a new read of
 * the dependent provider. Settings written straight to the store need a refresh of the settings
 * provider first.
 */
#include "birthday_test_data.h"

#include "domain/providers/active_view_provider.h"
#include "domain/providers/dashboard_providers.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/settings_provider.h"

#include <gtest/gtest.h>

using namespace velun;
using test::at;
using test::member;

namespace {

// Ties a store and a container together for one test. The container must be disposed of before the
// store is closed, because its providers hold and use the same store.
struct Cells {
    std::shared_ptr<AppDatabase> db;
    ProviderContainer container;

    Cells(const QString& name, const QList<MemberData>& members, const SettingsCompanion& stored = {})
        : db(test::storeWith(name, members))
    {
        test::await(db->updateSettings(stored));
        // The lambda keeps its own shared pointer, so the provider does not refer back to this
        // object.
        auto handle = db;
        container.overrideWith(databaseProvider, [handle](Ref&) { return handle; });
    }
    ~Cells()
    {
        container.dispose();
        db->close();
    }
    // The first read starts the computation, and events are processed until the provider has left
    // the loading state. An error is reported as a test failure with its message, not passed on
    // silently.
    template <class T> T value(const FutureProvider<T>& p)
    {
        container.read(p);
        EXPECT_TRUE(test::processEventsUntil([&] { return !container.read(p).isLoading(); }));
        const AsyncValue<T> v = container.read(p);
        if (v.hasError())
            ADD_FAILURE() << v.errorMessage().toStdString();
        return v.value();
    }
};

QStringList names(const QList<JubileeMember>& list)
{
    QStringList out;
    for (const JubileeMember& j : list)
        out << j.member.memberId + "@" + j.date.date().toString(Qt::ISODate);
    return out;
}

} // namespace

// The stored 12 for "og" is raised to the lower limit 14. After the switch to "lf" that number no
// longer applies, and with nothing stored for "lf" its default 25 is used until 18 is written.
TEST(DashboardCells, YouthLimitFollowsModeAndSettings)
{
    SettingsCompanion stored;
    stored.youthMaxAgeOg = 12;
    Cells cells("cells-youth", {}, stored);
    EXPECT_EQ(cells.value(youthMaxAgeProvider), 14);
    test::await(cells.container.notifier(activeViewProvider).loaded());
    test::await(cells.container.notifier(activeViewProvider).setActiveView("lf"));
    EXPECT_EQ(cells.value(youthMaxAgeProvider), 25);

    SettingsCompanion lf;
    lf.youthMaxAgeLf = 18;
    test::await(cells.db->updateSettings(lf));
    // The value was written past the providers, so the settings must be read again before the
    // limit can change.
    cells.container.refresh(settingsProvider);
    EXPECT_EQ(cells.value(youthMaxAgeProvider), 18);
}

// A hand-edited or restored store can hold any 64-bit number; it is clamped as it is.
TEST(DashboardCells, YouthLimitBeyondIntRangeIsClampedAsStored)
{
    struct Case {
        qint64 stored;
        int limit;
    };
    // Clamping has to happen on the 64-bit number. 4294967311 is 2^32 + 15 and would come out as
    // 15 if cut first, inside the range 14 to 30, so a later clamp could not notice it; the right
    // answer is the upper limit 30.
    const Case cases[] = {
        { 2147483648LL, 30 },  // wraps to a negative int
        { 4294967311LL, 30 },  // wraps to 15
        { -2147483649LL, 14 }, // wraps to a large positive int
        { -4294967278LL, 14 }, // wraps to 18
    };
    Cells cells("cells-youth-range", {});
    for (const Case& c : cases) {
        SettingsCompanion stored;
        stored.youthMaxAgeOg = c.stored;
        test::await(cells.db->updateSettings(stored));
        cells.container.refresh(settingsProvider);
        EXPECT_EQ(cells.value(youthMaxAgeProvider), c.limit) << c.stored;
    }
}

TEST(DashboardCells, PeriodsStartWithTheCurrentMonthAndYear)
{
    // The clock is fixed before the container exists, since the periods start from the current
    // date. February 2028 has 29 days, which shows that the end of the month is computed and not
    // assumed.
    test::FixedClock clock(at(2028, 2, 14, 10));
    Cells cells("cells-periods", {});
    const BirthdayDateRange month = cells.container.read(birthdayDateRangeProvider);
    EXPECT_EQ(month.from, at(2028, 2, 1));
    EXPECT_EQ(month.to, at(2028, 2, 29));
    const JubileeDateRange year = cells.container.read(jubileeDateRangeProvider);
    EXPECT_EQ(year.from, at(2028, 1, 1));
    EXPECT_EQ(year.to, at(2028, 12, 31));
}

TEST(DashboardCells, ListsFollowFilterModeAndPeriod)
{
    // On 14 March 2026 "young" is 16, "old" 76 and "wb" 36. Their jubilees that year are 25, 40
    // and 25 years, and "wb" belongs to the other mode.
    MemberData young = member("young", QDate(2010, 3, 14), QDate(2001, 3, 15));
    MemberData old = member("old", QDate(1950, 3, 14), QDate(1986, 7, 1));
    MemberData wb = member("wb", QDate(1990, 3, 14), QDate(2001, 3, 20), "lf");
    SettingsCompanion stored;
    stored.birthdayFilter = QStringLiteral("jugend");
    stored.jubileeGroupFilter = QStringLiteral("beamte");
    Cells cells("cells-lists", { young, old, wb }, stored);
    test::FixedClock clock(at(2026, 3, 14, 10));

    // Waits until both notifiers have taken over the stored filters; a read before that could
    // still see their initial values.
    test::await(cells.container.notifier(birthdayFilterProvider).loaded());
    test::await(cells.container.notifier(jubileeGroupFilterProvider).loaded());
    EXPECT_EQ(cells.container.read(birthdayFilterProvider), "jugend");
    EXPECT_EQ(test::ids(cells.value(todayBirthdaysProvider)), QStringList { "young" });
    // "beamte" in "og" finds nobody without a civil-servant group.
    EXPECT_TRUE(cells.value(currentMonthJubileesProvider).isEmpty());

    cells.container.notifier(jubileeGroupFilterProvider).setFilter("alle");
    EXPECT_EQ(names(cells.value(currentMonthJubileesProvider)), QStringList { "young@2026-03-15" });

    // Jubilees of a period across two years: 2026 from July on, 2027 up to June.
    cells.container.notifier(jubileeDateRangeProvider).set({ at(2026, 7, 1), at(2027, 6, 30) });
    // The anniversary on the first day of the period counts. "young" has 15 March 2027 inside it,
    // but that makes 26 years, which is no standard jubilee.
    EXPECT_EQ(names(cells.value(yearlyJubileesProvider)), QStringList { "old@2026-07-01" });
    cells.container.notifier(jubileeDateRangeProvider).set({ at(2026, 1, 1), at(2027, 12, 31) });
    // The second year adds nothing, because 2027 gives 26 and 41 years.
    EXPECT_EQ(names(cells.value(yearlyJubileesProvider)), (QStringList { "young@2026-03-15", "old@2026-07-01" }));
    cells.container.notifier(jubileeDateRangeProvider).set({ at(2026, 8, 1), at(2026, 7, 1) });
    EXPECT_TRUE(cells.value(yearlyJubileesProvider).isEmpty());

    // No birthday period was set, so the current month applies, and the filter "jugend" still
    // keeps "old" out.
    const BirthdaysByDate march = cells.value(birthdaysInRangeProvider);
    EXPECT_EQ(march.keys(), QList<QDate> { QDate(2026, 3, 14) });
    EXPECT_EQ(test::ids(march.value(QDate(2026, 3, 14))), QStringList { "young" });

    // "beamte" in the WB mode restricts nothing; the birthday filter choice is stored.
    cells.container.notifier(jubileeGroupFilterProvider).setFilter("beamte");
    test::await(cells.container.notifier(activeViewProvider).setActiveView("lf"));
    EXPECT_EQ(names(cells.value(currentMonthJubileesProvider)), QStringList { "wb@2026-03-20" });
    test::await(cells.container.notifier(birthdayFilterProvider).setFilter("alle"));
    // "wb" is 36 and appears only because the filter is now "alle"; the limit for youth in "lf" is
    // 25 by default.
    EXPECT_EQ(test::ids(cells.value(todayBirthdaysProvider)), QStringList { "wb" });
    EXPECT_EQ(test::await(cells.db->getSettings()).birthdayFilter, "alle");
    EXPECT_EQ(test::await(cells.db->getSettings()).jubileeGroupFilter, "beamte");
}
