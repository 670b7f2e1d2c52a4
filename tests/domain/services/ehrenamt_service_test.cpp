/*
 * Checks the monthly records of volunteer days: creating a month on first use, changing it,
 * recording today's entry, and the two hints about markers and an unfinished previous month. A
 * month's days are kept as JSON text in its row, which the service decodes before it changes or
 * counts them. Rules that work on plain lists are tested without a database. The other tests use a
 * Store, whose settable clock decides which day and month count as today.
 */
#include "core/errors/app_exception.h"
#include "data/database/app_database.h"
#include "domain/services/ehrenamt_service.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace velun;
using velun::test::await;
using Cat = EhrenamtCategory;

namespace {

// The service reads now through a lambda at the time of each call, so assigning to it between
// calls lets time pass. The lambda holds this, which ties the service to this very object.
struct Store {
    explicit Store(const QString& name)
        : db(std::make_shared<AppDatabase>(test::freshDir(name) + QStringLiteral("/m.sqlite")))
        , service(db, [this] { return now; })
    {
    }
    ~Store() { db->close(); }

    // Passing nullopt clears the stored position: after "Vorsitzender" it leads to a new month
    // without an office.
    void setPosition(const std::optional<QString>& position)
    {
        SettingsCompanion s;
        s.ogPosition = position;
        await(db->updateSettings(s));
    }
    // Writes the day list and the finished flag by SQL, past the service, so that a test can also
    // store text the service refuses to handle. The row is read again because the one from
    // getOrCreateForMonth predates the change.
    EhrenamtDocumentData add(int year, int month, const QString& days = "[]", bool completed = false)
    {
        const auto row = await(service.getOrCreateForMonth(year, month));
        await(db->run([&](Connection& c) {
            c.execute(QStringLiteral("UPDATE ehrenamt_documents SET days_json = ?, completed = ? WHERE id = ?"),
                {days, completed ? 1 : 0, row.id});
        }));
        return *await(service.getDocumentById(row.id));
    }
    int rowCount()
    {
        return await(db->run([](Connection& c) {
            return c.query(QStringLiteral("SELECT COUNT(*) FROM ehrenamt_documents")).rows.at(0).at(0).toInt();
        }));
    }

    // With this date March 2025 is the current month and February the previous one.
    QDateTime now { QDate(2025, 3, 14), QTime(10, 0) };
    std::shared_ptr<AppDatabase> db;
    EhrenamtService service;
};

} // namespace

TEST(EhrenamtService, PreviousMonthRule)
{
    struct Row {
        int year, month;
        bool completed;
    };
    struct Case {
        const char* what;
        QDate today;
        QList<Row> rows;
        bool warning;
    };
    const QDate march(2025, 3, 14);
    const QDate january(2025, 1, 2);
    // The rule compares year and month together. Without a month before the current one there is
    // nothing to warn about; otherwise last month must exist and be finished. Older unfinished
    // months don't matter: with February finished, November 2024 may stay open. In January the
    // previous month is December of the year before, so June 2024 alone gives a warning even
    // though it is finished.
    const Case cases[] = {
        {"no rows", march, {}, false},
        {"only the current month", march, {{2025, 3, false}}, false},
        {"only a future month", march, {{2025, 5, false}}, false},
        {"two months back, none for last month", march, {{2025, 1, true}}, true},
        {"last month finished, older ones not", march, {{2025, 2, true}, {2024, 11, false}}, false},
        {"last month unfinished", march, {{2025, 2, false}}, true},
        {"December before January, unfinished", january, {{2024, 12, false}}, true},
        {"December before January, finished", january, {{2024, 12, true}, {2024, 10, false}}, false},
        {"January of the same year is no previous month of January", january, {{2025, 1, false}}, false},
        {"a month of last year in January", january, {{2024, 6, true}}, true},
    };
    for (const Case& c : cases) {
        QList<EhrenamtDocumentData> rows;
        for (const Row& r : c.rows) {
            EhrenamtDocumentData d;
            d.year = r.year;
            d.month = r.month;
            d.completed = r.completed;
            rows.append(d);
        }
        EXPECT_EQ(EhrenamtService::previousMonthIncomplete(rows, c.today), c.warning) << c.what;
    }
}

TEST(EhrenamtService, MonthsAreCreatedOnceWithTheOfficeOfThatMoment)
{
    Store s("ehrenamt-create");
    s.setPosition(QStringLiteral("Kassierer"));
    const auto first = await(s.service.getOrCreateForMonth(2025, 3));
    EXPECT_EQ(first.artDesEhrenamts, QStringLiteral("Kassierer"));
    EXPECT_EQ(first.daysJson, "[]");
    EXPECT_FALSE(first.completed);
    EXPECT_EQ(first.signatureImage, std::nullopt);
    EXPECT_EQ(first.reisekostenDate, std::nullopt);

    // The office is copied into the row when the month is created, so a later change of the
    // setting must leave existing months alone.
    s.setPosition(QStringLiteral("Vorsitzender"));
    const auto second = await(s.service.getOrCreateForMonth(2025, 3));
    EXPECT_EQ(second, first);
    EXPECT_EQ(s.rowCount(), 1);
    EXPECT_TRUE(await(s.service.existsForMonth(2025, 3)));
    EXPECT_FALSE(await(s.service.existsForMonth(2025, 4)));

    s.setPosition(std::nullopt);
    EXPECT_EQ(await(s.service.getOrCreateForMonth(2024, 12)).artDesEhrenamts, std::nullopt);
    s.add(2024, 11);

    QList<QPair<qint64, qint64>> order;
    for (const auto& d : await(s.service.getAllDocuments()))
        order.append({d.year, d.month});
    // Newest month first, with the year compared before the month.
    EXPECT_EQ(order, (QList<QPair<qint64, qint64>> {{2025, 3}, {2024, 12}, {2024, 11}}));

    await(s.service.deleteDocument(first.id));
    EXPECT_EQ(await(s.service.getDocumentById(first.id)), std::nullopt);
    EXPECT_EQ(s.rowCount(), 2);
}

TEST(EhrenamtService, UpdateWritesOnlyWhatIsGiven)
{
    Store s("ehrenamt-update");
    const auto row = await(s.service.getOrCreateForMonth(2025, 3));
    const QDateTime travel(QDate(2025, 4, 2), QTime(0, 0));
    // Day 2 stands before day 1 on purpose: updateDocument stores the list as given, unlike
    // upsertDay, which sorts it.
    const QList<EhrenamtDay> days {{2, Cat::bisVier, "A", false}, {1, Cat::ueberVier, "B", false}};

    // The clock moves on after the row was created, so that the update time can be told apart from
    // the creation time, which has to stay.
    s.now = QDateTime(QDate(2025, 4, 3), QTime(8, 30));
    await(s.service.updateDocument(row.id, days, {travel, true, QStringLiteral("iVBOR"), false}));
    auto stored = *await(s.service.getDocumentById(row.id));
    EXPECT_EQ(EhrenamtDay::decodeList(stored.daysJson), days); // kept in the given order
    EXPECT_EQ(stored.reisekostenDate, travel);
    EXPECT_TRUE(stored.completed);
    EXPECT_EQ(stored.signatureImage, QStringLiteral("iVBOR"));
    EXPECT_EQ(stored.updatedAt, s.now);
    EXPECT_EQ(stored.createdAt, row.createdAt);

    // The day list is not optional: an empty one replaces the stored days with "[]". The values
    // left out keep what the row had.
    await(s.service.updateDocument(row.id, {}));
    stored = *await(s.service.getDocumentById(row.id));
    EXPECT_EQ(stored.daysJson, "[]");
    EXPECT_EQ(stored.reisekostenDate, travel);
    EXPECT_TRUE(stored.completed);
    EXPECT_EQ(stored.signatureImage, QStringLiteral("iVBOR"));

    // An explicit false is written, whereas a missing value would leave the month finished. The
    // last value asks for the signature to be cleared.
    await(s.service.updateDocument(row.id, {}, {std::nullopt, false, QStringLiteral("other"), true}));
    stored = *await(s.service.getDocumentById(row.id));
    EXPECT_EQ(stored.signatureImage, std::nullopt); // clearing wins over a given image
    EXPECT_FALSE(stored.completed);
}

TEST(EhrenamtService, UpsertReplacesEveryEntryOfTheDay)
{
    // Day 5 occurs twice, and the list is unsorted. Both old entries have to go, and the result is
    // sorted by day: 3, 5, 7.
    const QList<EhrenamtDay> days {{7, Cat::bisVier, "a", false}, {5, Cat::bisVier, "b", false},
        {3, std::nullopt, "c", true}, {5, std::nullopt, "d", true}};
    const EhrenamtDay fresh {5, Cat::ueberVier, "neu", false};
    const QList<EhrenamtDay> expected {{3, std::nullopt, "c", true}, fresh, {7, Cat::bisVier, "a", false}};
    EXPECT_EQ(EhrenamtService::upsertDay(days, fresh), expected);
    EXPECT_EQ(EhrenamtService::upsertDay({}, fresh), QList<EhrenamtDay> {fresh});
}

TEST(EhrenamtService, RecordTodayStoresUnderTheDateOfStoring)
{
    Store s("ehrenamt-today");
    // One minute before midnight, to show that the entry goes under the clock's date at the time
    // of the call. The reason is stored with its blanks.
    s.now = QDateTime(QDate(2025, 3, 14), QTime(23, 59));
    auto row = await(s.service.recordToday(Cat::bisVier, false, QStringLiteral(" Sitzung ")));
    EXPECT_EQ(row.year, 2025);
    EXPECT_EQ(row.month, 3);
    EXPECT_EQ(EhrenamtDay::decodeList(row.daysJson),
        (QList<EhrenamtDay> {{14, Cat::bisVier, QStringLiteral(" Sitzung "), false}}));

    // Replaces the day's entry; an empty day stays as an entry without content.
    row = await(s.service.recordToday(std::nullopt, false, ""));
    const auto days = EhrenamtDay::decodeList(row.daysJson);
    ASSERT_EQ(days.size(), 1);
    EXPECT_FALSE(days.first().hasContent());
    // The entry counts as a day in the list but adds nothing to the amount.
    EXPECT_EQ(EhrenamtTotals::fromDays(days).euro, 0);

    // Past midnight at the turn of the month: the next month, created on the way.
    s.now = QDateTime(QDate(2025, 4, 1), QTime(0, 1));
    row = await(s.service.recordToday(Cat::ueberVier, true, "x"));
    EXPECT_EQ(row.month, 4);
    EXPECT_EQ(EhrenamtDay::decodeList(row.daysJson), (QList<EhrenamtDay> {{1, Cat::ueberVier, "x", true}}));
    EXPECT_EQ(s.rowCount(), 2);
}

TEST(EhrenamtService, AnUnreadableDayListIsNeverOverwritten)
{
    Store s("ehrenamt-unreadable");
    // The first entry is readable, the second has its day as text. One bad entry makes the whole
    // list unreadable; saving just the readable part would lose the rest.
    const QString broken = QStringLiteral(R"([{"day":3,"category":"le4","reason":"Sitzung"},{"day":"4"}])");
    const auto row = s.add(2025, 3, broken);
    // The clock stands in March 2025, so recordToday meets this very row.
    EXPECT_THROW(await(s.service.recordToday(Cat::bisVier, false, "x")), AppException);
    // Even a complete new list is refused, since it would replace text that could not be read.
    EXPECT_THROW(await(s.service.updateDocument(row.id, {{1, Cat::bisVier, "y", false}})), AppException);
    EXPECT_EQ(await(s.service.getDocumentById(row.id))->daysJson, broken);
    // It counts as a month without days or markers.
    s.add(2025, 2, R"([{"day":1,"marker":"yes"}])");
    EXPECT_EQ(await(s.service.markerCount()), 0);
}

TEST(EhrenamtService, MarkerCountCountsMonths)
{
    Store s("ehrenamt-markers");
    EXPECT_EQ(await(s.service.markerCount()), 0);
    EXPECT_FALSE(await(s.service.previousMonthIncomplete()));
    // Two markers in March count once. January has an entry without a marker and December has one
    // marker, so the result is 2.
    s.add(2025, 3, R"([{"day":1,"marker":true},{"day":2,"marker":true}])");
    s.add(2025, 1, R"([{"day":1,"category":"le4","reason":"a","marker":false}])");
    s.add(2024, 12, R"([{"day":9,"marker":true}])");
    EXPECT_EQ(await(s.service.markerCount()), 2);
    EXPECT_TRUE(await(s.service.previousMonthIncomplete())); // February is missing
    // A finished February is enough to end the warning, although January and December are still
    // open.
    s.add(2025, 2, "[]", true);
    EXPECT_FALSE(await(s.service.previousMonthIncomplete()));
}
