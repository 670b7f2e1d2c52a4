/*
 * Checks the counts for the active mode, the latest import records with the record that gives the
 * data date, and the deletion of one mode's data. Each test opens a Store on a fresh database file
 * and inserts its rows through the connection. The providers are read only after the inserts,
 * since nothing here invalidates them except the switch of the mode. The first test also fixes the
 * clock, which is shared state and has to be released at its end.
 */
#include "core/utils/clock.h"
#include "data/database/app_database.h"
#include "data/database/tables/auditors_table.h"
#include "data/database/tables/board_members_table.h"
#include "data/database/tables/import_records_table.h"
#include "data/database/tables/movements_table.h"
#include "data/database/tables/strike_leaders_table.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/home_count_providers.h"
#include "domain/services/data_management_service.h"

#include "qstring_printer.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace velun;

namespace {

// Owns a container whose database provider opens the file at path. Disposing the container in the
// destructor triggers the close registered with onDispose.
struct Store {
    QString path;
    ProviderContainer container;

    explicit Store(const QString& name)
        : path(test::freshDir(name) + "/harnwick_manager.sqlite")
    {
        // The override captures a copy of the path, so the lambda does not depend on this Store
        // object.
        const QString p = path;
        container.overrideWith(databaseProvider, [p](Ref& ref) {
            auto db = std::make_shared<AppDatabase>(p);
            ref.onDispose([db] { db->close(); });
            return db;
        });
    }
    ~Store() { container.dispose(); }
    std::shared_ptr<AppDatabase> db() { return container.read(databaseProvider); }
    // The first read gets the evaluation going, then events are processed until loading ends. A
    // timeout is recorded as a failed expectation but does not stop the function, so value() is
    // still called afterwards.
    template <class T> T value(const FutureProvider<T>& p)
    {
        container.read(p);
        EXPECT_TRUE(test::processEventsUntil([&] { return !container.read(p).isLoading(); }));
        return container.read(p).value();
    }
};

void member(Connection& c, const QString& id, const QString& mode, const QString& first, const QString& last,
    std::optional<QDateTime> confirmed = {}, bool active = true, bool exiting = false)
{
    MembersCompanion m;
    m.memberId = id;
    m.firstName = first;
    m.lastName = last;
    m.dataMode = mode;
    m.isActive = active;
    m.isInExitProcess = exiting;
    m.mteSince = confirmed;
    m.importedAt = QDateTime::currentDateTime();
    c.insert<MembersTable>(m);
}

// Every movement uses member "1", because the counts are about rows: two exits of the same member
// in "lf" are expected to give 2.
void movement(Connection& c, const QString& mode, const QString& type, std::optional<QDateTime> entry)
{
    MovementsCompanion m;
    m.memberId = QStringLiteral("1");
    m.firstName = QStringLiteral("A");
    m.lastName = QStringLiteral("B");
    m.movementType = type;
    m.entryDate = entry;
    m.dataMode = mode;
    c.insert<MovementsTable>(m);
}

void importRecord(Connection& c, const QString& mode, const QString& type, const QDateTime& date,
    const QString& status = QStringLiteral("success"))
{
    ImportRecordsCompanion r;
    r.importType = type;
    r.fileName = QStringLiteral("f.csv");
    r.ogName = QStringLiteral("OG Nord/Süd");
    r.importDate = date;
    r.recordCount = 1;
    r.status = status;
    r.dataMode = mode;
    c.insert<ImportRecordsTable>(r);
}

} // namespace

TEST(HomeCounts, CountTheActiveModesRows)
{
    Store s("home-counts");
    // Mid-month time against which both limits are measured: 365 days back for outdated data and
    // the start of March for new entries.
    const QDateTime now(QDate(2026, 3, 14), QTime(10, 0));
    Clock::setFixed(now);
    test::await(s.db()->run([now](Connection& c) {
        member(c, "1", "og", "Anna", "Alt", now.addSecs(-365LL * 86400)); // exactly 365 days: not outdated
        // One second beyond 365 days is enough, so the limit is compared to the second and not by
        // calendar day.
        member(c, "2", "og", " ", "\t", now.addSecs(-365LL * 86400 - 1)); // blank names, but outdated
        member(c, "3", "og", "", "Berg", now.addDays(-400));
        member(c, "4", "og", "Cora", "", now.addDays(-400), false);
        member(c, "5", "og", "Dora", "Dach", now.addDays(-400), true, true);
        member(c, "6", "lf", "Emil", "Eck");
        movement(c, "og", "entry", QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        movement(c, "og", "entry", QDateTime(QDate(2026, 2, 28), QTime(23, 0)));
        movement(c, "og", "entry", QDateTime(QDate(2026, 5, 1), QTime(0, 0))); // later dates count too
        movement(c, "og", "entry", std::nullopt);
        movement(c, "og", "exit", std::nullopt);
        movement(c, "og", "og_change", std::nullopt);
        movement(c, "lf", "exit", std::nullopt);
        movement(c, "lf", "exit", std::nullopt);
        // No data mode is set here, yet the row is expected to count under "og" and not under
        // "lf".
        BoardMembersCompanion b;
        b.memberId = "1";
        b.position = "Vorsitz";
        b.startDate = now;
        c.insert<BoardMembersTable>(b);
        // Reuses the filled companion, so the second row differs from the first only in its end
        // date. An end date equal to the current time already ends the office.
        b.endDate = now;
        c.insert<BoardMembersTable>(b);
        AuditorsCompanion a;
        a.memberId = "1";
        a.electedDate = now;
        c.insert<AuditorsTable>(a);
        StrikeLeadersCompanion l;
        l.memberId = "1";
        c.insert<StrikeLeadersTable>(l);
        l.endDate = now;
        l.isActive = true; // an end date ends the office whatever the flag says
        c.insert<StrikeLeadersTable>(l);
    }));

    // Counts "1" and "3": one of the two names is enough. "2" has only blanks, "4" is inactive and
    // "5" is leaving.
    EXPECT_EQ(s.value(memberCountProvider), 2);
    // Counts "2" and "3". Blank names do not matter here, while inactive and leaving members are
    // left out again.
    EXPECT_EQ(s.value(outdatedDataCountProvider), 2);
    // 1 March at midnight is inside and 28 February at 23:00 is outside. 1 May counts as well and
    // the entry without a date does not, which gives 2.
    EXPECT_EQ(s.value(newEntriesCountProvider), 2);
    // Exits and changes of og count without an entry date; only new entries depend on it.
    EXPECT_EQ(s.value(exitsCountProvider), 1);
    EXPECT_EQ(s.value(ogChangeCountProvider), 1);
    EXPECT_EQ(s.value(boardMembersCountProvider), 1);
    EXPECT_EQ(s.value(auditorsCountProvider), 1);
    EXPECT_EQ(s.value(strikeLeadersCountProvider), 1);

    test::await(s.container.notifier(activeViewProvider).setActiveView("lf"));
    EXPECT_EQ(s.value(memberCountProvider), 1);
    EXPECT_EQ(s.value(exitsCountProvider), 2);
    EXPECT_EQ(s.value(boardMembersCountProvider), 0);
    EXPECT_EQ(s.value(auditorsCountProvider), 1); // no data mode
    // The fixed time would otherwise stay in force for the tests that run after this one in the
    // same process.
    Clock::setFixed(std::nullopt);
}

TEST(HomeCounts, LatestImportsAndTheDataDate)
{
    Store s("home-imports");
    const QDateTime base(QDate(2026, 1, 1), QTime(9, 0));
    test::await(s.db()->run([base](Connection& c) {
        importRecord(c, "og", "stammdaten", base);
        for (int i = 1; i <= 5; ++i)
            importRecord(c, "og", "bewegungen", base.addDays(i));
        importRecord(c, "og", "xlsx", base.addDays(10), "error");
        importRecord(c, "lf", "lf_xlsx", base.addDays(3));
    }));
    const QList<ImportRecordData> latest = s.value(latestImportRecordsProvider);
    // Seven og rows were stored. By date the first five are the xlsx run at day 10 and the
    // movements of days 5, 4, 3 and 2, so the master data import of day 0 falls outside the list.
    // That is why no data date is found below.
    ASSERT_EQ(latest.size(), 5);
    EXPECT_EQ(latest.first().importType, "xlsx"); // newest first, every status
    // Only movement imports and a failed run among the five: no data date.
    EXPECT_EQ(currentDataRecord(latest), nullptr);

    test::await(s.container.notifier(activeViewProvider).setActiveView("lf"));
    const QList<ImportRecordData> wb = s.value(latestImportRecordsProvider);
    // Stops the test on a null result, since the next line dereferences the pointer.
    ASSERT_NE(currentDataRecord(wb), nullptr);
    EXPECT_EQ(currentDataRecord(wb)->importType, "lf_xlsx");
}

TEST(DataManagement, DeletingAModeKeepsEverythingElse)
{
    Store s("delete-mode");
    const QDateTime now = QDateTime::currentDateTime();
    test::await(s.db()->run([now](Connection& c) {
        member(c, "1", "og", "Anna", "Alt");
        member(c, "2", "lf", "Berta", "Bach");
        movement(c, "og", "exit", std::nullopt);
        movement(c, "lf", "exit", std::nullopt);
        importRecord(c, "og", "stammdaten", now);
        importRecord(c, "lf", "lf_xlsx", now);
        BoardMembersCompanion b;
        b.memberId = "1";
        b.position = "Vorsitz";
        b.startDate = now;
        c.insert<BoardMembersTable>(b);
    }));
    // The temporary service lives until the end of the full expression, so it still exists while
    // await() waits for the deletion.
    test::await(DataManagementService(s.db()).deleteDataForMode("og"));
    // Reads the mode column straight from the tables. The modes of one table are joined with
    // commas, so a leftover row would show up as a second entry, as in "og,lf".
    const auto counts = test::await(s.db()->run([](Connection& c) {
        QStringList out;
        for (const char* sql : { "SELECT data_mode FROM members", "SELECT data_mode FROM movements",
                 "SELECT data_mode FROM import_records", "SELECT data_mode FROM board_members" }) {
            QStringList modes;
            for (const QVariantList& row : c.query(QString::fromLatin1(sql)).rows)
                modes << row.value(0).toString();
            out << modes.join(',');
        }
        return out;
    }));
    // The first three tables keep only their "lf" row. The board member of "og" survives, because
    // deleting a mode does not touch that table.
    EXPECT_EQ(counts, (QStringList { "lf", "lf", "lf", "og" }));
}
