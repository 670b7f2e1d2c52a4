/*
 * Runs AppDatabase against real SQLite files and checks both its job queue and what it does with
 * the file it finds. Callers issue jobs that run one after another on a worker thread and answer
 * through futures; await takes the value and errorOf the message of a failure. The file is opened
 * in the course of the first jobs, so a lock, damage or another program's tables come out as the
 * error of a job, not of the constructor. Many tests prepare or inspect the file through
 * RawSqlite, beside the program's own connection.
 */
#include "data/database/app_database.h"
#include "data/database/connection.h"
#include "data/database/sqlite_exception.h"
#include "data/database/settings_access.h"
#include "data/database/tables/import_records_table.h"
#include "database_test_helpers.h"
#include "schema_upgrade_fixtures.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>
#include <thread>

using namespace velun;
using velun::test::await;
using velun::test::errorOf;
using velun::test::RawSqlite;

namespace {

// Asks for a fresh folder on each call, so a test that opens the same store twice keeps the
// returned path instead of calling this again.
QString dbPath(const QString& name)
{
    return test::freshDir(name) + QStringLiteral("/harnwick_manager.sqlite");
}

// Counts in a job of its own, so the result includes whatever was issued to the same database
// before the call.
qint64 settingsRowCount(AppDatabase& db)
{
    return await(db.run([](Connection& c) {
        return c.query(QStringLiteral("SELECT count(*) AS n FROM settings")).value(0, u"n").toLongLong();
    }));
}

} // namespace

TEST(AppDatabaseTest, DefaultFileLivesInTheDocumentsFolder)
{
    AppDatabase db;
    EXPECT_EQ(db.path(), test::documentsDir() + QStringLiteral("/harnwick_manager.sqlite"));
    // Waiting for a job makes sure the opening is over before the file is looked for.
    await(db.getSettings());
    EXPECT_TRUE(QFileInfo::exists(db.path()));
}

TEST(AppDatabaseTest, JobsRunOneAtATimeInOrderOnTheWorker)
{
    AppDatabase db(dbPath(QStringLiteral("order")));
    QList<QFuture<int>> futures;
    // Shared ownership keeps the list alive for as long as any job still holds it.
    auto log = std::make_shared<QList<int>>();
    for (int i = 0; i < 50; ++i)
        futures << db.run([i, log](Connection&) {
            log->append(i); // only the worker touches the list
            return i;
        });
    // Every job is awaited before the list is read, so the test thread does not touch it while the
    // worker is still appending.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(await(futures[i]), i);
    QList<int> expected;
    for (int i = 0; i < 50; ++i)
        expected << i;
    EXPECT_EQ(*log, expected);
}

TEST(AppDatabaseTest, TransactionCommitsOrRollsBackAsOneJob)
{
    AppDatabase db(dbPath(QStringLiteral("transaction")));
    SettingsCompanion name;
    name.ogName = QStringLiteral("OG Nord");
    await(db.updateSettings(name));

    // The exception leaves the transaction body, which undoes the update, and then arrives in the
    // future, where errorOf reads its text.
    const QString error = errorOf(db.transaction([](Connection& c) {
        SettingsCompanion changed;
        changed.ogName = QStringLiteral("geändert");
        SettingsAccess::updateSettings(c, changed);
        throw AppException(QStringLiteral("Abbruch"));
    }));
    EXPECT_EQ(error, u"Abbruch");
    EXPECT_EQ(await(db.getSettings()).ogName, QStringLiteral("OG Nord"));

    // A statement issued while a transaction runs waits until it has ended.
    auto tx = db.transaction([](Connection& c) {
        SettingsCompanion changed;
        changed.ogName = QStringLiteral("OG Süd");
        SettingsAccess::updateSettings(c, changed);
        // Leaves time to issue the next job while the transaction is still open. If jobs could
        // interleave, that one would report an open transaction or the old name.
        QThread::msleep(30);
        return c.inTransaction();
    });
    auto outside = db.run(
        [](Connection& c) { return std::make_pair(c.inTransaction(), SettingsAccess::getSettings(c).ogName); });
    EXPECT_TRUE(await(tx));
    const auto seen = await(outside);
    EXPECT_FALSE(seen.first);
    EXPECT_EQ(seen.second, QStringLiteral("OG Süd"));
}

TEST(AppDatabaseTest, NestedTransactionRollsBackOnlyItsOwnPart)
{
    AppDatabase db(dbPath(QStringLiteral("nested")));
    await(db.transaction([](Connection& c) {
        SettingsCompanion a;
        a.ogName = QStringLiteral("außen");
        SettingsAccess::updateSettings(c, a);
        try {
            // Runs inside the outer transaction on the same connection. The exception undoes the
            // inner part and is caught within the outer body, which therefore ends normally and
            // commits its own change.
            c.transaction([](Connection& c) {
                SettingsCompanion b;
                b.ogPosition = QStringLiteral("innen");
                SettingsAccess::updateSettings(c, b);
                throw AppException(QStringLiteral("innen fehlgeschlagen"));
            });
        } catch (const AppException&) {
        }
    }));
    const SettingsData s = await(db.getSettings());
    EXPECT_EQ(s.ogName, QStringLiteral("außen"));
    EXPECT_FALSE(s.ogPosition.has_value());
}

TEST(AppDatabaseTest, OverlappingFirstCallsCreateExactlyOneSettingsRow)
{
    AppDatabase db(dbPath(QStringLiteral("overlap")));
    // Removes the row made when the store was created, so that the calls below all start from an
    // empty table.
    await(db.run([](Connection& c) { c.execute(QStringLiteral("DELETE FROM settings")); }));

    QList<QFuture<SettingsData>> reads;
    QList<QFuture<void>> writes;
    // Reads and writes alternate without waiting, and each of them would have to create the row if
    // it were missing. Only the first may do so, and the others have to find that row.
    for (int i = 0; i < 10; ++i) {
        reads << db.getSettings();
        SettingsCompanion c;
        c.ogMobile = QString::number(i);
        writes << db.updateSettings(c);
    }
    const SettingsData first = await(reads.first());
    for (auto& r : reads)
        EXPECT_EQ(await(r).id, first.id);
    for (auto& w : writes)
        await(w);
    EXPECT_EQ(settingsRowCount(db), 1);
    EXPECT_GT(first.id, 1) << "AUTOINCREMENT never hands out the deleted key again";
    // The writes ran in the order they were issued, so the value of the last round, 9, remains.
    EXPECT_EQ(await(db.getSettings()).ogMobile, QStringLiteral("9"));
}

TEST(AppDatabaseTest, SettingsUseTheFirstRowOnly)
{
    AppDatabase db(dbPath(QStringLiteral("first_row")));
    await(db.run([](Connection& c) {
        // The higher id goes in first, so the test tells the lowest id, 3, from the row inserted
        // first, 5.
        c.executeScript(QStringLiteral("DELETE FROM settings;"
                                       "INSERT INTO settings (id, og_name) VALUES (5, 'fünf');"
                                       "INSERT INTO settings (id, og_name) VALUES (3, 'drei');"));
    }));
    EXPECT_EQ(await(db.getSettings()).id, 3);
    const qint64 changed = await(db.run([](Connection& c) {
        SettingsCompanion v;
        v.activeView = QStringLiteral("lf");
        return SettingsAccess::updateSettings(c, v);
    }));
    // With a row present, updateSettings returns the number of rows changed; the row with id 5 is
    // left alone.
    EXPECT_EQ(changed, 1);
    const auto rows
        = await(db.run([](Connection& c) { return c.select<SettingsTable>({ .orderBy = QStringLiteral("id") }); }));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].activeView, u"lf");
    EXPECT_EQ(rows[1].activeView, u"og");
    EXPECT_EQ(rows[1].ogName, QStringLiteral("fünf"));
}

TEST(AppDatabaseTest, UpdateSettingsOnAnEmptyTableInsertsWithDefaults)
{
    AppDatabase db(dbPath(QStringLiteral("update_empty")));
    const SettingsData original = await(db.getSettings());
    await(db.run([](Connection& c) { c.execute(QStringLiteral("DELETE FROM settings")); }));

    SettingsCompanion v;
    v.activeView = QStringLiteral("lf");
    // On an empty table the same call inserts a row and returns its id, not a count of changed
    // rows.
    const qint64 id = await(db.run([v](Connection& c) { return SettingsAccess::updateSettings(c, v); }));
    EXPECT_GT(id, original.id);
    const SettingsData s = await(db.getSettings());
    EXPECT_EQ(s.id, id);
    EXPECT_EQ(s.activeView, u"lf");
    // Columns that the companion leaves out get their defaults in the inserted row.
    EXPECT_EQ(s.outdatedDataThresholdDays, 365);
    EXPECT_EQ(s.defaultMessenger, u"whatsapp");

    // Without any present value: 0 on an existing row, a row of defaults on an empty table.
    EXPECT_EQ(await(db.run([](Connection& c) { return SettingsAccess::updateSettings(c, {}); })), 0);
    await(db.run([](Connection& c) { c.execute(QStringLiteral("DELETE FROM settings")); }));
    await(db.updateSettings({}));
    EXPECT_EQ(settingsRowCount(db), 1);
    EXPECT_EQ(await(db.getSettings()).activeView, u"og");
}

TEST(AppDatabaseTest, UpdateSettingsWritesOnlyPresentValues)
{
    AppDatabase db(dbPath(QStringLiteral("update_present")));
    await(db.run([](Connection& c) {
        // Sets the time stamp to a known old value, so any write to that column would show.
        c.execute(QStringLiteral("UPDATE settings SET og_name = 'OG Nord', og_mobile = '0170', updated_at = 1000"));
    }));
    SettingsCompanion v;
    v.ogName = std::nullopt; // a present NULL clears the column
    v.lfWahlbetrieb = QStringLiteral("Werk 1");
    await(db.updateSettings(v));
    SettingsData s = await(db.getSettings());
    EXPECT_FALSE(s.ogName.has_value());
    EXPECT_EQ(s.ogMobile, QStringLiteral("0170"));
    EXPECT_EQ(s.lfWahlbetrieb, QStringLiteral("Werk 1"));
    EXPECT_EQ(s.updatedAt.toSecsSinceEpoch(), 1000) << "no update touches updated_at";

    SettingsCompanion bad;
    // A present NULL is refused for a column that cannot hold one. The valid name beside it must
    // not be written either, so the refusal covers the whole update.
    bad.importMode = std::nullopt;
    bad.ogName = QStringLiteral("darf nicht geschrieben werden");
    const QString error = errorOf(db.updateSettings(bad));
    EXPECT_TRUE(error.contains(u"• importMode: This column is not nullable")) << error.toStdString();
    s = await(db.getSettings());
    EXPECT_FALSE(s.ogName.has_value());
    EXPECT_EQ(s.importMode, u"csv");
}

TEST(AppDatabaseTest, ClosingWaitsForIssuedJobsThenRefusesNewOnes)
{
    AppDatabase db(dbPath(QStringLiteral("close")));
    // The sleep keeps the worker busy, so close() is called while this job is still running or
    // waiting.
    auto slow = db.run([](Connection& c) {
        QThread::msleep(50);
        return SettingsAccess::getSettings(c).id;
    });
    db.close();
    // Checked without waiting: close() itself may return only after the issued job is done.
    EXPECT_TRUE(slow.isFinished());
    EXPECT_EQ(slow.result(), 1);
    EXPECT_EQ(errorOf(db.getSettings()), u"Die Datenbank ist geschlossen.");
}

TEST(AppDatabaseTest, NestedQueriesOfManyDistinctTextsLeaveTheOuterReadRunning)
{
    AppDatabase db(dbPath(QStringLiteral("nested_queries")));
    const int seen = await(db.run([](Connection& c) {
        c.executeScript(QStringLiteral("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1), (2), (3);"));
        int rows = 0;
        // Each of the 3 rows runs 300 queries of its own. The texts differ across rows too,
        // because i * 10 + rows ends in the row's number: row 2 asks for 2, 12, 22 and so on up to
        // 2992.
        c.queryEach(QStringLiteral("SELECT n FROM t ORDER BY n"), {}, [&](const QVariantList& row) {
            EXPECT_EQ(row.value(0).toInt(), ++rows);
            // More texts than the cache keeps: the outer statement must not be finalized.
            for (int i = 0; i < 300; ++i)
                EXPECT_EQ(c.query(QStringLiteral("SELECT %1 AS v").arg(i * 10 + rows)).value(0, u"v").toInt(),
                    i * 10 + rows);
        });
        return rows;
    }));
    EXPECT_EQ(seen, 3);
}

TEST(AppDatabaseTest, ALockHeldBrieflyByAnotherProgramIsWaitedFor)
{
    const QString path = dbPath(QStringLiteral("locked_briefly"));
    {
        // Creates the store and closes it again, so the other connection locks a finished file and
        // not one still being set up.
        AppDatabase first(path);
        await(first.getSettings());
    }
    RawSqlite other(path);
    // An exclusive transaction keeps other connections from reading as well as writing, so even
    // the opening has to wait.
    ASSERT_EQ(other.exec(QStringLiteral("BEGIN EXCLUSIVE; UPDATE settings SET og_name = 'anderes Programm';")), u"");
    std::thread release([&] {
        // One second is well below the 4.5 seconds that the next test shows the opening to wait at
        // least.
        QThread::msleep(1000);
        other.exec(QStringLiteral("COMMIT;"));
    });
    AppDatabase db(path);
    const QString error = errorOf(db.getSettings());
    // Joined before any check, since destroying a thread that was not joined ends the whole
    // program.
    release.join();
    EXPECT_EQ(error, u"");
    EXPECT_EQ(await(db.getSettings()).ogName, QStringLiteral("anderes Programm"));
}

TEST(AppDatabaseTest, ALockOutlastingTheWaitFailsTheWaitingJobsOnlyAndInGerman)
{
    const QString path = dbPath(QStringLiteral("locked_long"));
    {
        AppDatabase first(path);
        await(first.getSettings());
    }
    RawSqlite other(path);
    ASSERT_EQ(other.exec(QStringLiteral("BEGIN EXCLUSIVE;")), u"");
    AppDatabase db(path);
    QElapsedTimer waited;
    // All three are issued before the first result is awaited, so they are waiting together when
    // the lock outlasts the opening.
    waited.start();
    // Jobs that wait together for the opening fail together, after one wait.
    const QList<QFuture<SettingsData>> together { db.getSettings(), db.getSettings(), db.getSettings() };
    const QString said = QStringLiteral("Die Datenbankdatei „") + QDir::toNativeSeparators(path)
        + QStringLiteral("“ wird gerade von einem anderen Programm benutzt.");
    for (const auto& job : together)
        EXPECT_EQ(errorOf(job), said);
    // One shared wait fits between 4.5 and 8 seconds. Three waits in a row would take at least 3 *
    // 4.5 = 13.5 seconds and break the upper limit.
    EXPECT_GE(waited.elapsed(), 4500);
    EXPECT_LT(waited.elapsed(), 8000);
    // The tries right after look only briefly.
    waited.restart();
    const QString error = errorOf(db.getSettings());
    EXPECT_LT(waited.elapsed(), 2000);
    EXPECT_EQ(error, said);
    // Frees the file, and the same AppDatabase then opens it. The refusal for a lock is not kept,
    // unlike the ones for a foreign or damaged file.
    other.exec(QStringLiteral("COMMIT;"));
    EXPECT_EQ(await(db.getSettings()).id, 1) << "a locked file is no failed opening";
}

TEST(AppDatabaseTest, ATransactionLeftOpenByAJobIsRolledBackAndReported)
{
    AppDatabase db(dbPath(QStringLiteral("left_open")));
    await(db.getSettings());
    const QString error = errorOf(db.run([](Connection& c) {
        // Starts the transaction by plain SQL and not through c.transaction, so nothing in the job
        // ends it.
        c.execute(QStringLiteral("BEGIN"));
        c.execute(QStringLiteral("UPDATE settings SET og_name = 'halb'"));
        // The job itself returns normally; the error in its future comes from the check made after
        // it.
        return 1;
    }));
    EXPECT_EQ(error,
        u"Ein Datenbankauftrag hat eine Transaktion offen gelassen; seine Änderungen wurden zurückgenommen.");
    // The connection has to be usable again: no transaction is open and the half-done name is
    // gone.
    const auto next = await(db.run([](Connection& c) {
        return std::make_pair(c.inTransaction(), SettingsAccess::getSettings(c).ogName);
    }));
    EXPECT_FALSE(next.first);
    EXPECT_FALSE(next.second.has_value());
}

TEST(AppDatabaseTest, TwoThreadsClosingAtOnceEndTheWorkerOnce)
{
    // Repeated because the outcome of a race depends on timing; each round gives the two threads
    // another chance to overlap.
    for (int round = 0; round < 20; ++round) {
        AppDatabase db(dbPath(QStringLiteral("close_twice")));
        // Keeps the worker busy for a moment, so both threads are likely to find it still running
        // when they close.
        auto slow = db.run([](Connection&) { QThread::msleep(20); });
        std::thread a([&] { db.close(); });
        std::thread b([&] { db.close(); });
        a.join();
        b.join();
        EXPECT_TRUE(slow.isFinished());
        EXPECT_EQ(errorOf(db.getSettings()), u"Die Datenbank ist geschlossen.");
    }
}

TEST(AppDatabaseTest, ImportsLeftInProgressByAnEndedRunAreMarkedAsAborted)
{
    const QString path = dbPath(QStringLiteral("stale_import"));
    {
        AppDatabase first(path);
        await(first.getSettings());
    }
    {
        // Writes the records from outside while no AppDatabase is open, as if a run had ended in
        // the middle of its import.
        RawSqlite raw(path);
        ASSERT_EQ(raw.exec(QStringLiteral(
                      "INSERT INTO import_records (import_type, file_name, import_date, record_count, status, data_mode)"
                      " VALUES ('stammdaten', 'a.csv', 0, 3, 'in_progress', 'og'),"
                      " ('stammdaten', 'b.csv', 0, 3, 'success', 'og');")),
            u"");
    }
    // The next opening turns the unfinished record into an error. The successful one beside it
    // shows that only records in progress are changed.
    AppDatabase db(path);
    const auto rows = await(db.run([](Connection& c) {
        return c.select<ImportRecordsTable>({ .orderBy = QStringLiteral("id") });
    }));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].status, u"error");
    EXPECT_EQ(rows[0].errorMessage, QStringLiteral("Import abgebrochen"));
    EXPECT_EQ(rows[1].status, u"success");
    EXPECT_FALSE(rows[1].errorMessage.has_value());
}

TEST(AppDatabaseTest, AFileThatCannotBeOpenedIsNamed)
{
    // A folder where the file should be: SQLite cannot open it, whoever runs the test.
    const QString path = dbPath(QStringLiteral("cannot_open"));
    ASSERT_TRUE(QDir().mkpath(path));
    AppDatabase db(path);
    // The constructor does not report the failure; it arrives with the first job.
    const QString error = errorOf(db.getSettings());
    EXPECT_EQ(error, QStringLiteral("Die Datenbankdatei „%1“ kann nicht geöffnet werden.").arg(path));
}

TEST(AppDatabaseTest, AWriteToAReadOnlyFileIsRefusedInGermanAlone)
{
    const QString path = dbPath(QStringLiteral("read_only"));
    {
        AppDatabase db(path);
        await(db.getSettings());
    }
    // Opened read-only by the connection itself, so the refusal comes whoever runs the test.
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    Connection c(handle);
    // One write goes through a prepared statement with a bound value and the other through a
    // script of two statements, so both ways of running SQL must give the same message.
    const std::function<void()> writes[] = {
        [&] { c.execute(QStringLiteral("UPDATE settings SET og_name = ?"), { QStringLiteral("x") }); },
        [&] { c.executeScript(QStringLiteral("UPDATE settings SET og_name = 'x'; UPDATE settings SET og_name = 'y';")); },
    };
    for (const auto& write : writes) {
        try {
            write();
            ADD_FAILURE() << "a read-only file took a write";
        } catch (const SqliteException& e) {
            EXPECT_EQ(e.message(), u"Die Datenbankdatei ist schreibgeschützt.");
            // SQLite's extended codes keep the primary code in their lowest byte.
            // SQLITE_READONLY_DBMOVED, for example, is 1032, and 1032 & 0xff is 8, which is
            // SQLITE_READONLY.
            EXPECT_EQ(e.code() & 0xff, SQLITE_READONLY);
        }
    }
}

TEST(AppDatabaseTest, AnotherProgramsFileIsRefusedByNameAndLeftAsItWas)
{
    // Each file as another program left it at the store's place.
    struct Case { const char* name; const char* sql; int version; const char* named; };
    // Each case gives the SQL that builds the file, the number stored as its user_version and the
    // sentence the refusal must contain. Only the foreign tables are named: in the mixed case,
    // members and settings are left out and invoices remains.
    const Case cases[] = {
        {"notes", "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT); INSERT INTO notes (text) VALUES ('a');", 0,
            "Sie enthält Tabellen eines anderen Programms (notes)."},
        // A table of the same name as the program's, of another program's making.
        {"members", "CREATE TABLE members (id INTEGER PRIMARY KEY, name TEXT, team TEXT);"
                    "INSERT INTO members (name, team) VALUES ('Ada', 'Blau');", 0,
            "Sie enthält Tabellen eines anderen Programms (members)."},
        {"numbered", "CREATE TABLE notes (id INTEGER PRIMARY KEY); CREATE TABLE tags (id INTEGER PRIMARY KEY);", 7,
            "Sie enthält Tabellen eines anderen Programms (notes, tags)."},
        // The program's tables and one of another program's.
        {"mixed", "CREATE TABLE members (id INTEGER PRIMARY KEY); CREATE TABLE settings (id INTEGER PRIMARY KEY);"
                  "CREATE TABLE invoices (id INTEGER PRIMARY KEY);", 12,
            "Sie enthält Tabellen eines anderen Programms (invoices)."},
        {"no tables", "", 3, "Sie enthält keine Tabellen, aber die Versionsnummer eines anderen Programms (3)."},
    };
    for (const Case& c : cases) {
        const QString path = dbPath(QStringLiteral("foreign_") + QString::fromUtf8(c.name).replace(u' ', u'_'));
        {
            RawSqlite raw(path);
            // The version is set in every case, so even the one without tables writes a database
            // header and does not leave an empty file, which would be accepted as a new store.
            ASSERT_EQ(raw.exec(QString::fromUtf8(c.sql) + QStringLiteral("PRAGMA user_version = %1;").arg(c.version)),
                QString());
        }
        // Taken after the other connection has closed, so the bytes are complete and can be
        // compared once the refusal is over.
        const QByteArray before = test::fileBytes(path);
        ASSERT_FALSE(before.isEmpty()) << c.name;
        AppDatabase db(path);
        const QString error = errorOf(db.getSettings());
        EXPECT_EQ(error,
            QStringLiteral("Die Datei „%1“ gehört nicht zu Velun Manager. %2 Sie wird nicht geöffnet und bleibt "
                           "unverändert. Benennen Sie die Datei um oder verschieben Sie sie in einen anderen Ordner; "
                           "beim nächsten Start legt Velun Manager eine neue Datenbank an.")
                .arg(QDir::toNativeSeparators(path), QString::fromUtf8(c.named)))
            << c.name;
        EXPECT_EQ(errorOf(db.run([](Connection&) {})), error) << c.name << ": the refusal is kept for the run";
        // Ends the worker first, so the comparison also covers anything done to the file while
        // closing.
        db.close();
        EXPECT_EQ(test::fileBytes(path), before) << c.name;
        RawSqlite raw(path);
        EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), c.version) << c.name;
    }
}

TEST(AppDatabaseTest, AnEmptyFileBecomesAStore)
{
    const QString path = dbPath(QStringLiteral("empty_file"));
    {
        // Opening for writing is enough to create a file of zero bytes. Without tables or a
        // version number it counts as new and not as another program's.
        QFile empty(path);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    AppDatabase db(path);
    EXPECT_EQ(errorOf(db.getSettings()), QString());
    EXPECT_EQ(settingsRowCount(db), 1);
    db.close();
    RawSqlite raw(path);
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), AppDatabase::schemaVersion);
    // Leaves out SQLite's internal tables, such as the sqlite_sequence it adds for AUTOINCREMENT,
    // so that only the 18 tables of the schema are counted.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                       "AND name NOT LIKE 'sqlite_%'"))
                  .toInt(),
        18);
}

// The program's own file, at the current version or an older one, with a table that a
// database browser added: it opens (an older one is upgraded) and the added table stays as it
// was. A file that lacks tables of its version stays refused (above).
TEST(AppDatabaseTest, TheProgramsOwnFileWithATableAddedByAnotherToolOpens)
{
    const int versions[] = { AppDatabase::schemaVersion, 30 };
    for (const int version : versions) {
        const QString path = dbPath(QStringLiteral("own_with_notes_%1").arg(version));
        // The current version is made by the program itself, while the older one comes from a
        // fixture that writes a file as of version 30.
        if (version == AppDatabase::schemaVersion) {
            AppDatabase made(path);
            await(made.getSettings());
        } else {
            test::writeFileAt(path, version);
        }
        {
            RawSqlite raw(path);
            // Added once the store is complete, so the file holds all the tables of its version
            // and one more.
            ASSERT_EQ(raw.exec(QStringLiteral("CREATE TABLE notizen (id INTEGER PRIMARY KEY, text TEXT);"
                                              "INSERT INTO notizen (text) VALUES ('Kassenprüfung am 3.5.');")),
                QString());
        }
        AppDatabase db(path);
        EXPECT_EQ(errorOf(db.getSettings()), QString()) << version;
        db.close();
        RawSqlite raw(path);
        EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), AppDatabase::schemaVersion) << version;
        // Joins ids and texts into one string, so a lost, doubled or altered row would show in a
        // single comparison.
        EXPECT_EQ(raw.value(QStringLiteral("SELECT group_concat(id || ':' || text) FROM notizen")).toString(),
            QStringLiteral("1:Kassenprüfung am 3.5.")) << version;
    }
}

// A store damaged in its middle (a copy taken while an import wrote): the opening says so in
// German with the file's name before anything is written, so the abandoned import's record is
// not closed and the file stays byte for byte as it was.
TEST(AppDatabaseTest, ADamagedFileIsSaidByNameBeforeAnythingIsWritten)
{
    const QString path = dbPath(QStringLiteral("damaged"));
    {
        AppDatabase made(path);
        await(made.run([](Connection& c) {
            // Two thousand members spread the file over many pages, so its middle lies far from
            // the header that every opening reads.
            QList<MembersCompanion> rows;
            for (int i = 0; i < 2000; ++i) {
                MembersCompanion m;
                m.memberId = QString::number(100000 + i);
                m.lastName = QStringLiteral("Nachname %1").arg(i);
                m.firstName = QStringLiteral("Vorname");
                m.city = QStringLiteral("Musterstadt");
                m.importedAt = QDateTime::fromSecsSinceEpoch(0);
                rows << m;
            }
            c.batchInsert<MembersTable>(rows);
            // A record in progress is what an opening normally rewrites as aborted. Here it would
            // give the program something to write if the damage were noticed too late.
            c.executeScript(QStringLiteral(
                "INSERT INTO import_records (import_type, file_name, import_date, record_count, status, data_mode)"
                " VALUES ('stammdaten', 'a.csv', 0, 2000, 'in_progress', 'og');"));
        }));
    }
    // Returns the bytes of the file with the damage in it, which is the state the refusal must
    // preserve.
    const QByteArray damaged = test::damageMiddlePage(path);
    ASSERT_FALSE(damaged.isEmpty());

    AppDatabase db(path);
    const QString error = errorOf(db.getSettings());
    EXPECT_EQ(error,
        QStringLiteral("Die Datenbankdatei „%1“ ist beschädigt. Velun Manager öffnet sie nicht und schreibt nichts "
                       "hinein; sie bleibt unverändert. Ersetzen Sie sie durch eine unbeschädigte Kopie, etwa aus "
                       "einer Sicherung.")
            .arg(QDir::toNativeSeparators(path)));
    EXPECT_EQ(errorOf(db.run([](Connection&) {})), error) << "the refusal is kept for the run";
    db.close();
    // Compared inside EXPECT_TRUE, so a failure prints this short message and not the contents of
    // both files.
    EXPECT_TRUE(test::fileBytes(path) == damaged) << "the damaged file was written to";
}

// A store that a database browser left in WAL mode: the program's opening sets its own journal,
// so a copy of the file alone, taken while the program is open, holds the last write. While the
// browser still holds the file, the store opens all the same.
TEST(AppDatabaseTest, AStoreLeftInWalModeGetsTheProgramsJournalBack)
{
    const QString path = dbPath(QStringLiteral("wal"));
    {
        AppDatabase made(path);
        await(made.getSettings());
    }
    {
        RawSqlite browser(path);
        ASSERT_EQ(browser.value(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), u"wal");
        // The browser's connection is still open here, which keeps the journal from being switched
        // back; the opening must succeed regardless. This object is destroyed before the browser,
        // as it was declared later.
        AppDatabase whileHeld(path);
        EXPECT_EQ(errorOf(whileHeld.getSettings()), QString());
    }
    // No other connection holds the file any more, so this opening can change the journal mode.
    AppDatabase db(path);
    SettingsCompanion written;
    written.ogName = QStringLiteral("OG nach dem Import");
    await(db.updateSettings(written));
    const QString copy = dbPath(QStringLiteral("wal_copy"));
    // Copies the main file alone while the store is open. In WAL mode the last write could still
    // sit in the separate -wal file and would be absent from the copy.
    ASSERT_TRUE(QFile::copy(path, copy));
    RawSqlite copied(copy);
    // A file still marked for WAL would answer wal here; delete is the mode of the ordinary
    // rollback journal.
    EXPECT_EQ(copied.value(QStringLiteral("PRAGMA journal_mode")).toString(), u"delete");
    EXPECT_EQ(copied.value(QStringLiteral("SELECT og_name FROM settings")).toString(), written.ogName.value());
}
