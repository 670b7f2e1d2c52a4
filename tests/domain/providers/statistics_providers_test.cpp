/*
 * Follows the statistics from import to chart data: imports write records and snapshots, and the
 * cells turn them into series for the chosen dimension, date range, buckets and mode. The "total"
 * series is drawn from the import records, the others from the snapshots, so the tests fill both
 * tables, partly through the real import service and partly by hand. Changing a choice or the mode
 * recomputes the cells, whereas new rows in the store need a refresh. The last test calls the
 * series rules directly with rows built in memory, without a store.
 */
#include "data/database/app_database.h"
#include "data/database/tables/import_records_table.h"
#include "data/database/tables/member_stat_snapshots_table.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/import_refresh.h"
#include "domain/providers/statistics_providers.h"
#include "domain/services/csv_import_service.h"
#include "domain/services/statistics_series.h"

#include "../services/csv_import_test_files.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace velun;
using namespace Qt::StringLiterals;

namespace {

struct Store {
    QString path;
    ProviderContainer container;

    explicit Store(const QString& name)
        : path(test::freshDir(name) + "/harnwick_manager.sqlite")
    {
        // The lambda takes a copy of the path, so it does not depend on the Store object.
        const QString p = path;
        container.overrideWith(databaseProvider, [p](Ref& ref) {
            auto db = std::make_shared<AppDatabase>(p);
            ref.onDispose([db] { db->close(); });
            return db;
        });
    }
    // Closes the database through the disposer above, also when a failed ASSERT leaves the test
    // early.
    ~Store() { container.dispose(); }
    std::shared_ptr<AppDatabase> db() { return container.read(databaseProvider); }
    template <class T> T value(const FutureProvider<T>& p)
    {
        container.read(p);
        // A load that never settles fails here, and one that ends in an error fails on the next
        // line with its message.
        EXPECT_TRUE(test::processEventsUntil([&] { return !container.read(p).isLoading(); }));
        EXPECT_FALSE(container.read(p).hasError()) << container.read(p).errorMessage().toStdString();
        return container.read(p).value();
    }

    // A master-data import of `activities.size()` members with these activities.
    void import(const QDateTime& date, const QStringList& activities, const QString& mode = u"og"_s)
    {
        // Numbers start at 100 in each call, so a later import names the same people again: three
        // activities give members 100 to 102, four give 100 to 103.
        QList<test::Fields> rows;
        for (qsizetype i = 0; i < activities.size(); ++i)
            rows << test::person(QString::number(100 + i), u"V%1"_s.arg(i), u"N%1"_s.arg(i), { { u"activity"_s, activities[i] } });
        CsvImportService service(db());
        const ImportResult r = test::await(service.importStammdatenWithMapping(test::stammdaten(rows), u"a.csv"_s, mode,
            date, u"Nord"_s, ColumnMappingService::defaultStammdatenMapping()));
        // ASSERT leaves only this helper, not the calling test, which goes on and fails at its own
        // checks.
        ASSERT_TRUE(r.success) << r.errorMessage.value_or(QString()).toStdString();
    }
    // Uses the import call that takes no column mapping. Its members are numbered from 500, clear
    // of those made by import(), and share the activity "Alt", so their points form a bucket of
    // their own.
    void backfill(const QDateTime& date, int members)
    {
        QList<test::Fields> rows;
        for (int i = 0; i < members; ++i)
            rows << test::person(QString::number(500 + i), u"B"_s, u"F"_s, { { u"activity"_s, u"Alt"_s } });
        CsvImportService service(db());
        const ImportResult r
            = test::await(service.importStammdaten(test::stammdaten(rows), u"alt.csv"_s, u"og"_s, date, u"Nord"_s));
        ASSERT_TRUE(r.success) << r.errorMessage.value_or(QString()).toStdString();
    }
    // Inserts an import record past the service, which lets a test set up types and states that a
    // successful master-data import would not leave behind.
    void record(const QDateTime& date, const QString& type, const QString& status, int count)
    {
        test::await(db()->run([=](Connection& c) {
            ImportRecordsCompanion r;
            r.importType = type;
            r.fileName = u"x.csv"_s;
            r.importDate = date;
            r.recordCount = count;
            r.status = status;
            r.dataMode = u"og"_s;
            c.insert<ImportRecordsTable>(r);
        }));
    }
    // Inserts a single snapshot without an import record, so it can show up in a bucket's series
    // but not in the total.
    void snapshot(const QDateTime& date, const QString& dimension, const QString& bucket, int count)
    {
        test::await(db()->run([=](Connection& c) {
            MemberStatSnapshotsCompanion s;
            s.importDate = date;
            s.dataMode = u"og"_s;
            s.dimension = dimension;
            s.bucket = bucket;
            s.memberCount = count;
            c.insert<MemberStatSnapshotsTable>(s);
        }));
    }
};

// Midnight unless an hour is given; the range checks depend on this, since a range ends at
// midnight of its last day.
QDateTime day(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

// Reduces a series to pairs that can be compared with == against an expected list, order included.
QList<std::pair<QDateTime, qint64>> points(const StatSeries& s)
{
    QList<std::pair<QDateTime, qint64>> out;
    for (const auto& p : s.points)
        out.append({ p.date, p.count });
    return out;
}

QStringList labels(const QList<StatSeries>& series)
{
    QStringList out;
    for (const auto& s : series)
        out << s.label;
    return out;
}

// Builds a snapshot in memory with just the fields that the series rules are tested on.
MemberStatSnapshotData row(const QString& bucket, const QDateTime& date, qint64 count)
{
    MemberStatSnapshotData r;
    r.dimension = u"activity"_s;
    r.bucket = bucket;
    r.importDate = date;
    r.memberCount = count;
    return r;
}

} // namespace

// Imports, a back-fill and rows that must not count, through the real import and the cells.
TEST(StatisticsCells, SeriesOverImportsAndBackfill)
{
    Store s(u"stat_cells"_s);
    s.import(day(2024, 1, 15), { u"Pflege"_s, u"Pflege"_s, u"Technik"_s });
    s.import(day(2024, 3, 31), { u"Pflege"_s, u"Technik"_s, u"Technik"_s, u"Verwaltung"_s });
    // Imported after the two newer dates, so the series must be ordered by date and not by
    // insertion.
    s.backfill(day(2023, 6, 30), 2);
    s.backfill(day(2024, 3, 31), 5); // same date as an import: both points stay
    s.import(day(2024, 2, 1), { u"Lf"_s }, u"lf"_s);
    // Three records that must stay out of the total: another type, a failed import and an
    // unfinished one. Their counts of 99, 98 and 97 would stand out at once among the real ones.
    s.record(day(2024, 2, 10), u"bewegungen"_s, u"success"_s, 99);
    s.record(day(2024, 2, 11), u"stammdaten"_s, u"error"_s, 98);
    s.record(day(2024, 2, 12), u"stammdaten"_s, u"in_progress"_s, 97);
    // Ten hours after the import of the same day, to test the end of the range further down.
    s.snapshot(day(2024, 3, 31, 10), u"activity"_s, u"Pflege"_s, 7);

    QList<StatSeries> total = s.value(statSeriesProvider);
    ASSERT_EQ(labels(total), QStringList { u"Gesamt"_s });
    // The counts are the members per import: 2 back-filled, then 3, then 4 and 5 on the shared
    // date. The lf import with its single member is missing because the mode is og.
    const QList<std::pair<QDateTime, qint64>> expected { { day(2023, 6, 30), 2 }, { day(2024, 1, 15), 3 },
        { day(2024, 3, 31), 4 }, { day(2024, 3, 31), 5 } };
    EXPECT_EQ(points(total[0]), expected);
    // No dimension has been chosen yet, and the total has no buckets to offer.
    EXPECT_TRUE(s.value(statBucketsProvider).isEmpty());

    // Setting the dimension is enough; the bucket and series cells recompute without a refresh.
    s.container.notifier(statDimensionProvider).set(u"activity"_s);
    EXPECT_EQ(s.value(statBucketsProvider), (QStringList { u"Alt"_s, u"Pflege"_s, u"Technik"_s, u"Verwaltung"_s }));
    const QList<StatSeries> byActivity = s.value(statSeriesProvider);
    ASSERT_EQ(labels(byActivity), (QStringList { u"Alt"_s, u"Pflege"_s, u"Technik"_s, u"Verwaltung"_s }));
    // Index 1 is "Pflege", after "Alt". It has two of three members in January, one of four in
    // March, and the 7 from the snapshot added by hand.
    EXPECT_EQ(points(byActivity[1]),
        (QList<std::pair<QDateTime, qint64>> { { day(2024, 1, 15), 2 }, { day(2024, 3, 31), 1 }, { day(2024, 3, 31, 10), 7 } }));

    // Both ends belong to the range; the end is midnight of its day, so 10:00 is outside.
    s.container.notifier(statDateRangeProvider).set(StatDateRange { day(2024, 3, 1), day(2024, 3, 31) });
    // "Pflege" stays at index 1 because the back-fill of 31 March keeps "Alt" in the range. The 7
    // from 10:00 drops out.
    EXPECT_EQ(points(s.value(statSeriesProvider)[1]), (QList<std::pair<QDateTime, qint64>> { { day(2024, 3, 31), 1 } }));
    s.container.notifier(statDimensionProvider).set(u"total"_s);
    total = s.value(statSeriesProvider);
    EXPECT_EQ(points(total[0]), (QList<std::pair<QDateTime, qint64>> { { day(2024, 3, 31), 4 }, { day(2024, 3, 31), 5 } }));

    // A chosen bucket without points in the range gives no series.
    s.container.notifier(statDimensionProvider).set(u"activity"_s);
    s.container.notifier(statDateRangeProvider).set(StatDateRange { day(2024, 1, 1), day(2024, 1, 31) });
    s.container.notifier(statSelectedBucketsProvider).set({ u"Pflege"_s, u"Verwaltung"_s });
    // "Verwaltung" first occurs on 31 March, so of the two chosen buckets only "Pflege" has a
    // point in January.
    EXPECT_EQ(labels(s.value(statSeriesProvider)), QStringList { u"Pflege"_s });
}

// "company" exists only in og: in lf it falls back to "total" without losing the choice.
TEST(StatisticsCells, DimensionFallsBackInTheOtherMode)
{
    Store s(u"stat_modes"_s);
    s.snapshot(day(2024, 1, 1), u"company"_s, u"Werk A"_s, 3);
    s.container.notifier(statDimensionProvider).set(u"company"_s);
    // Shows that the choice works in og before the mode is switched.
    EXPECT_EQ(s.value(statBucketsProvider), QStringList { u"Werk A"_s });

    test::await(s.container.notifier(activeViewProvider).setActiveView(u"lf"_s));
    EXPECT_TRUE(s.value(statBucketsProvider).isEmpty());
    const QList<StatSeries> lf = s.value(statSeriesProvider);
    ASSERT_EQ(labels(lf), QStringList { u"Gesamt"_s });
    // The total series is there even without imports, just with no points, so callers may rely on
    // its entry.
    EXPECT_TRUE(lf[0].points.isEmpty());
    // The cell still holds the user's choice; the fallback is worked out when the statistics are
    // computed.
    EXPECT_EQ(s.container.read(statDimensionProvider), u"company"_s);

    test::await(s.container.notifier(activeViewProvider).setActiveView(u"og"_s));
    // The company series returns without setting the dimension again.
    EXPECT_EQ(labels(s.value(statSeriesProvider)), QStringList { u"Werk A"_s });

    // The flag is true for lf. A key the mode doesn't offer, known or not, becomes "total".
    EXPECT_EQ(effectiveStatDimension(u"ogName"_s, true), u"ogName"_s);
    EXPECT_EQ(effectiveStatDimension(u"ogName"_s, false), u"total"_s);
    EXPECT_EQ(effectiveStatDimension(u"unbekannt"_s, true), u"total"_s);
    QStringList og;
    for (const auto& [key, label] : statDimensionsFor(false))
        og << key + u'=' + label;
    // The joined text fixes the order of the dimensions along with their keys and labels.
    EXPECT_EQ(og.join(u','), u"total=Gesamt,activity=Berufsgruppe,company=Unternehmen,contributionGroup=Beitragsgruppe"_s);
}

// A member import refreshes the statistics cells with the other cells it names.
TEST(StatisticsCells, MemberImportRefreshesThem)
{
    Store s(u"stat_refresh"_s);
    // Loads the cell while the store is empty, so the point found at the end proves the refresh.
    EXPECT_TRUE(s.value(statSeriesProvider)[0].points.isEmpty());
    s.import(day(2024, 5, 1), { u"Pflege"_s });
    // The import was run by the service alone, which leaves the cached series as it is.
    ImportRefresh::refresh(s.container, ImportRefresh::List::MemberImport);
    EXPECT_EQ(s.value(statSeriesProvider)[0].points.size(), 1);
}

// Without a choice the six buckets with the largest latest count in the range are drawn,
// by name; the latest count is taken inside the range.
TEST(StatisticsSeriesRules, TopSixByLatestCountInRange)
{
    const QDateTime jan = day(2024, 1, 1), feb = day(2024, 2, 1), mar = day(2024, 3, 1);
    QList<MemberStatSnapshotData> rows;
    // Seven buckets, one more than are drawn, so that exactly one must be left out.
    const QList<std::pair<QString, int>> sizes { { u"G"_s, 50 }, { u"F"_s, 40 }, { u"E"_s, 30 }, { u"D"_s, 20 },
        { u"C"_s, 10 }, { u"B"_s, 5 }, { u"A"_s, 1 } };
    for (const auto& [bucket, n] : sizes)
        rows << row(bucket, jan, n);
    // "A" is the largest in March, outside the range below.
    rows << row(u"A"_s, mar, 500) << row(u"B"_s, feb, 4);

    const StatDateRange janFeb { jan, feb };
    // An empty set means no choice. Latest counts up to February are G 50, F 40, E 30, D 20, C 10,
    // B 4 and A 1, so "A" is dropped; its 500 from March must not count.
    EXPECT_EQ(labels(StatisticsSeries::bucketSeries(rows, {}, janFeb)),
        (QStringList { u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s }));
    // Over all dates "A" is in and the smallest latest count ("B", 4) is out.
    EXPECT_EQ(labels(StatisticsSeries::bucketSeries(rows, {}, std::nullopt)),
        (QStringList { u"A"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s }));
    // A choice may hold more than six, and lists by name too.
    const QSet<QString> seven { u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s };
    // All seven are returned, so the limit of six holds only when nothing is chosen.
    EXPECT_EQ(StatisticsSeries::bucketSeries(rows, seven, std::nullopt).size(), 7);

    // Points of one bucket come out by date whatever order the store returned them in.
    const auto b = StatisticsSeries::bucketSeries({ row(u"X"_s, mar, 3), row(u"X"_s, jan, 1) }, {}, std::nullopt);
    // The March row was passed first, yet January has to lead.
    EXPECT_EQ(points(b[0]), (QList<std::pair<QDateTime, qint64>> { { jan, 1 }, { mar, 3 } }));
    // Plain code-unit order: capitals before small letters and umlauts last.
    EXPECT_EQ(StatisticsSeries::buckets({ row(u"ärzte"_s, jan, 1), row(u"bau"_s, jan, 1), row(u"Zoll"_s, jan, 1), row(u"bau"_s, feb, 2) }),
        (QStringList { u"Zoll"_s, u"bau"_s, u"ärzte"_s }));
}
