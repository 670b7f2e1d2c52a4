/*
 * Checks the import notifier from the column check to the finished import: the states it
 * publishes, what it leaves in the settings and which cached providers it refreshes. Providers
 * registered with ImportRefresh count their evaluations, so a test can tell a refresh from a
 * cached value. They are settled before the import under test, because only then is there a cached
 * value to replace. The counters are shared by the whole process, so they are compared with a
 * number noted earlier and not with a fixed one.
 */
#include "core/errors/app_exception.h"
#include "data/database/app_database.h"
#include "data/database/tables/members_table.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/import_notifier.h"
#include "domain/providers/import_refresh.h"
#include "domain/providers/import_service_providers.h"
#include "domain/providers/settings_provider.h"
#include "domain/services/column_mapping_service.h"

#include "../services/csv_import_test_files.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace velun;
using velun::test::await;
using velun::test::person;

namespace {

// Stands in for the member list of the members feature, added to the import lists, and
// counts the stored members.
int memberReads = 0;
// The counter rises when the body is evaluated, not when the provider is read, so reading a cached
// value leaves it alone.
const FutureProvider<qint64> allMembersProvider { "allMembersProvider",
    [](Ref& ref) {
        ++memberReads;
        return ref.watch(databaseProvider)->run([](Connection& c) {
            return c.query(QStringLiteral("SELECT COUNT(*) FROM members")).rows.at(0).at(0).toLongLong();
        });
    } };
int movementReads = 0;
const FutureProvider<qint64> allMovementsProvider { "allMovementsProvider",
    [](Ref& ref) {
        ++movementReads;
        return ref.watch(databaseProvider)->run([](Connection& c) {
            return c.query(QStringLiteral("SELECT COUNT(*) FROM movements")).rows.at(0).at(0).toLongLong();
        });
    } };

// Holds a container over a fresh database file and registers the counting providers for the
// imports that have to refresh them.
struct Cells {
    explicit Cells(const QString& name)
    {
        using L = ImportRefresh::List;
        // A member import refreshes only the members and a movement import only the movements,
        // while both workbook imports refresh the two. The registry is reached through static
        // calls and not through the container, so each Cells in one process registers the same
        // providers again.
        for (L list : { L::MemberImport, L::OgWorkbookImport, L::LfWorkbookImport })
            ImportRefresh::add(list, allMembersProvider);
        for (L list : { L::MovementImport, L::OgWorkbookImport, L::LfWorkbookImport })
            ImportRefresh::add(list, allMovementsProvider);
        const QString path = test::freshDir(name) + "/harnwick_manager.sqlite";
        container.overrideWith(databaseProvider, [path](Ref& ref) {
            auto db = std::make_shared<AppDatabase>(path);
            ref.onDispose([db] { db->close(); });
            return db;
        });
    }
    ImportNotifier& notifier() { return container.notifier(importNotifierProvider); }
    std::shared_ptr<AppDatabase> db() { return container.read(databaseProvider); }
    // Waiting for the future alone is not enough when a refresh is under way, so this also
    // processes events until the provider has stopped loading.
    template <class T> T settled(const FutureProvider<T>& p)
    {
        test::await(container.future(p));
        test::processEventsUntil([&] { return !container.read(p).isLoading(); });
        return container.read(p).value();
    }
    // Reads one settings column by SQL, past the cache of settingsProvider. NULL becomes nullopt,
    // which keeps "never written" apart from an empty text. A column name cannot be a bound
    // parameter, so it is put into the statement as text and must be a literal from the tests. The
    // settings row has to exist, as the first row is taken unchecked.
    std::optional<QString> column(const char* name)
    {
        return await(db()->run([name](Connection& c) {
            const QVariant v
                = c.query(QStringLiteral("SELECT %1 FROM settings").arg(QLatin1String(name))).rows.at(0).at(0);
            return v.isNull() ? std::optional<QString>() : std::optional<QString>(v.toString());
        }));
    }

    ProviderContainer container;
};

QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

} // namespace

TEST(ImportNotifier, ColumnChecksStoreTheHeadersAndLeaveTheState)
{
    Cells cells("notifier_checks");
    ImportNotifier& n = cells.notifier();
    const QByteArray file = "iD;Nachname;Straße;Extra\n1;A;B;C\n";
    const ColumnCheck check = await(n.checkStammdatenColumns(file));
    // No mapping has been saved in this database, so the check falls back to the default one and
    // returns it along with its result.
    EXPECT_EQ(check.second, ColumnMappingService::defaultStammdatenMapping());
    EXPECT_EQ(check.first.fileHeaders, (QStringList { "iD", "Nachname", "Straße", "Extra" }));
    // Only the headers found in the mapping are listed. "Extra" matches nothing, but it is still
    // among the stored headers below.
    EXPECT_EQ(check.first.matched,
        (FieldHeaderList { { "memberId", "iD" }, { "lastName", "Nachname" }, { "street", "Straße" } }));
    EXPECT_EQ(check.first.missing.first(), (QPair<QString, QString> { "firstName", "Vorname" }));
    EXPECT_EQ(cells.column("last_stammdaten_headers"), QStringLiteral(R"(["iD","Nachname","Straße","Extra"])"));
    EXPECT_FALSE(cells.column("last_bewegungen_headers"));

    // The movement check reads its own mapping and stores into its own column.
    ColumnMapping stored { { "memberId", "Nr" } };
    // A mapping with a single field shows that the check uses the saved one: "Nr" matches, "X"
    // does not, and nothing of the default mapping appears.
    await(cells.container.read(columnMappingServiceProvider)->saveBewegungenMapping(stored));
    const ColumnCheck movements = await(n.checkBewegungenColumns("Nr;X\n"));
    EXPECT_EQ(movements.second, stored);
    EXPECT_EQ(movements.first.matched, (FieldHeaderList { { "memberId", "Nr" } }));
    EXPECT_EQ(cells.column("last_bewegungen_headers"), QStringLiteral(R"(["Nr","X"])"));

    // A file without rows fails the check, not the state.
    QString error;
    try {
        await(n.checkStammdatenColumns(""));
    } catch (const ImportException& e) {
        error = e.message();
    }
    // Had nothing been thrown, error would still be empty and this comparison would fail.
    EXPECT_EQ(error, u"CSV-Datei ist leer");
    EXPECT_EQ(n.state(), ImportState::idle());
}

TEST(ImportNotifier, MasterDataImportPublishesWritesTheModeAndRefreshes)
{
    Cells cells("notifier_master");
    SettingsCompanion xlsx;
    // Starts from "xlsx", so that the "csv" expected after the import can only come from the
    // import itself.
    xlsx.importMode = QStringLiteral("xlsx");
    await(cells.db()->updateSettings(xlsx));
    // These reads fill the caches with the old values; the checks after the import need them to be
    // replaced.
    EXPECT_EQ(cells.settled(settingsProvider).importMode, u"xlsx");
    EXPECT_EQ(cells.settled(allMembersProvider), 0);
    const int readsBefore = memberReads;

    QList<ImportStatus> seen;
    QObject screen;
    cells.container.listen(
        importNotifierProvider, &screen, [&] { seen << cells.container.read(importNotifierProvider).status; });

    ImportNotifier& n = cells.notifier();
    QFuture<void> run
        = n.importStammdatenWithMapping(test::stammdaten({ person("1", "A", "B"), {}, person("2", "C", "D") }),
            "20240115_OG Nord_all.csv", day(2024, 1, 15), "OG Nord", ColumnMappingService::defaultStammdatenMapping());
    // The state has changed by the time the call returns, so it can be checked before the import
    // is awaited.
    EXPECT_EQ(n.state().status, ImportStatus::Importing);
    EXPECT_EQ(n.state().message, u"Importiere Stammdaten...");
    await(run);

    const ImportState done = n.state();
    EXPECT_EQ(done.status, ImportStatus::Success);
    EXPECT_EQ(done.message, u"Import erfolgreich!");
    EXPECT_EQ(done.ogName, u"OG Nord");
    // The empty entry between the two people is not counted.
    EXPECT_EQ(done.recordCount, 2);
    EXPECT_TRUE(done.sbvConflicts.isEmpty());
    // Listeners may be told later than the state changes, so the test waits for two notices. Only
    // the first and the last are compared, which leaves room for others in between.
    test::processEventsUntil([&] { return seen.size() >= 2; });
    EXPECT_EQ(seen.first(), ImportStatus::Importing);
    EXPECT_EQ(seen.last(), ImportStatus::Success);

    // The refreshed cells read the store anew.
    EXPECT_EQ(cells.settled(settingsProvider).importMode, u"csv");
    EXPECT_EQ(cells.settled(settingsProvider).ogName, u"OG Nord");
    EXPECT_EQ(cells.settled(allMembersProvider), 2);
    // The value alone shows the new rows; the counter confirms that the provider was evaluated
    // again.
    EXPECT_GT(memberReads, readsBefore);

    // Every screen reads the same notifier, which keeps its state until reset.
    EXPECT_EQ(&cells.container.notifier(importNotifierProvider), &n);
    EXPECT_EQ(cells.container.read(importNotifierProvider), done);
    n.reset();
    EXPECT_EQ(n.state(), ImportState::idle());
}

TEST(ImportNotifier, FailedImportRefreshesNothing)
{
    Cells cells("notifier_failed");
    ImportNotifier& n = cells.notifier();
    // A successful import comes first, so the failing one meets a stored member, a cached count,
    // and a record count and name left in the state.
    await(n.importStammdatenWithMapping(test::stammdaten({ person("1", "A", "B") }), "a.csv", day(2024, 1, 1), "OG",
        ColumnMappingService::defaultStammdatenMapping()));
    ASSERT_EQ(n.state().status, ImportStatus::Success);
    SettingsCompanion xlsx;
    xlsx.importMode = QStringLiteral("xlsx");
    // The successful import changed the mode, so it is set back to "xlsx"; a failing import that
    // wrote it would be noticed at the end.
    await(cells.db()->updateSettings(xlsx));
    EXPECT_EQ(cells.settled(allMembersProvider), 1);
    const int readsBefore = memberReads;

    // The header lacks two required columns. Unlike a failing column check, this does not throw:
    // the await returns and the error is in the state.
    await(n.importStammdatenWithMapping(
        "iD;Name\n", "b.csv", day(2024, 2, 1), "OG", ColumnMappingService::defaultStammdatenMapping()));
    EXPECT_EQ(n.state().status, ImportStatus::Error);
    EXPECT_EQ(n.state().message,
        u"Ungültige CSV-Kopfzeilen. Stellen Sie sicher, dass alle erforderlichen Felder vorhanden sind. Die erste "
        "Zeile der Datei lautet „iD;Name“; erwartet werden die Spalten „iD“, „Nachname“ und „Vorname“, getrennt "
        "durch Semikolon, Komma oder Tabulator.");
    // The one record and the name "OG" of the earlier success must not be carried over into the
    // error state.
    EXPECT_EQ(n.state().recordCount, 0);
    EXPECT_FALSE(n.state().ogName);
    // The condition never holds, so this processes events for the full 50 ms. An unwanted refresh
    // thus gets its chance to run before the counter is compared.
    test::processEventsUntil([] { return false; }, 50);
    EXPECT_EQ(memberReads, readsBefore);
    EXPECT_EQ(cells.column("import_mode"), u"xlsx");
}

TEST(ImportNotifier, AFailedImportModeWriteStillRefreshesTheCells)
{
    Cells cells("notifier_mode_write_fails");
    EXPECT_EQ(cells.settled(allMembersProvider), 0);
    await(cells.db()->run([](Connection& c) {
        // The trigger refuses each update of import_mode, so the members are stored and only the
        // write of the mode afterwards fails.
        c.executeScript(QStringLiteral("CREATE TRIGGER no_mode BEFORE UPDATE OF import_mode ON settings "
                                       "BEGIN SELECT RAISE(ABORT, 'mode refused'); END;"));
    }));
    ImportNotifier& n = cells.notifier();
    QString error;
    try {
        // Here the await does throw, although the state says Success: the import is finished, and
        // the exception concerns only the mode.
        await(n.importStammdatenWithMapping(test::stammdaten({ person("1", "A", "B") }), "a.csv", day(2024, 1, 1),
            "OG", ColumnMappingService::defaultStammdatenMapping()));
    } catch (const std::exception& e) {
        error = errorText(e);
    }
    EXPECT_EQ(error, u"Ein Wert verstößt gegen eine Regel der Datenbank.");
    EXPECT_EQ(n.state().status, ImportStatus::Success) << "the members are in";
    // The count 0 was cached before the import. Seeing 1 means the refresh ran despite the failed
    // write; if it were skipped, the old number would stay on display.
    EXPECT_EQ(cells.settled(allMembersProvider), 1);
}

TEST(ImportNotifier, MovementImportKeepsTheImportMode)
{
    Cells cells("notifier_movements");
    SettingsCompanion xlsx;
    xlsx.importMode = QStringLiteral("xlsx");
    await(cells.db()->updateSettings(xlsx));
    EXPECT_EQ(cells.settled(allMovementsProvider), 0);

    ImportNotifier& n = cells.notifier();
    QFuture<void> run
        = n.importBewegungenWithMapping(test::bewegungen({ person("1", "A", "B"), person("2", "C", "D") }), "b.csv",
            ColumnMappingService::defaultBewegungenMapping());
    EXPECT_EQ(n.state().message, u"Importiere Bewegungen...");
    await(run);
    EXPECT_EQ(n.state().status, ImportStatus::Success);
    EXPECT_EQ(n.state().recordCount, 2);
    EXPECT_FALSE(n.state().ogName);
    // Unlike the master data import, which sets "csv", a movement import leaves the mode as it
    // was.
    EXPECT_EQ(cells.column("import_mode"), u"xlsx");
    EXPECT_EQ(cells.settled(allMovementsProvider), 2);
}

namespace {

int auditorReads = 0;
const FutureProvider<qint64> activeAuditorsProvider { "activeAuditorsProvider",
    [](Ref& ref) {
        ++auditorReads;
        return ref.watch(databaseProvider)->run([](Connection& c) {
            return c.query(QStringLiteral("SELECT COUNT(*) FROM auditors")).rows.at(0).at(0).toLongLong();
        });
    } };

} // namespace

TEST(ImportNotifier, WorkbookChecksAndImportsPerMode)
{
    Cells cells("notifier_workbooks");
    // Registered for the og workbook alone, so an lf import must leave this provider's counter
    // unchanged.
    ImportRefresh::add(ImportRefresh::List::OgWorkbookImport, activeAuditorsProvider);
    ImportNotifier& n = cells.notifier();
    const ColumnMapping lfMapping = ColumnMappingService::defaultListenfuehrerMapping();
    // The sample workbook is built from the same mapping it is checked with, so no column can be
    // missing.
    const QByteArray lfBook = ColumnMappingService::buildSampleXlsx(lfMapping);

    const ColumnCheck lfCheck = await(n.checkXlsxColumns(lfBook, "lf", std::nullopt));
    EXPECT_EQ(lfCheck.second, lfMapping);
    EXPECT_TRUE(lfCheck.first.missing.isEmpty());
    EXPECT_EQ(lfCheck.first.fileHeaders.first(), u"Adressen_ID");
    // value_or("") turns a column that was never written into a failed check instead of an access
    // to an empty optional.
    EXPECT_TRUE(cells.column("last_lf_headers").value_or("").startsWith(R"(["Adressen_ID","Nachname")"));
    EXPECT_FALSE(cells.column("last_xlsx_headers"));

    // An unreadable workbook fails the check with the reader's message.
    QString error;
    try {
        await(n.checkXlsxColumns("no workbook", "og", std::nullopt));
    } catch (const std::exception& e) {
        error = errorText(e);
    }
    // Only the beginning is compared, and the full text is printed if it differs.
    EXPECT_TRUE(error.startsWith("Die Datei kann nicht gelesen werden.")) << error.toStdString();
    EXPECT_FALSE(await(n.hasRoleSheets(lfBook, std::nullopt)));
    EXPECT_EQ(n.state(), ImportState::idle());

    // Caches the count before readsBefore is taken, so that this first evaluation is not mistaken
    // for a refresh.
    EXPECT_EQ(cells.settled(activeAuditorsProvider), 0);
    const int readsBefore = auditorReads;
    QFuture<void> lf = n.importXlsxWithMapping(
        lfBook, "wb.xlsx", "Werk Nord", day(2024, 3, 1), "lf", false, lfMapping, std::nullopt);
    EXPECT_EQ(n.state().message, u"Importiere Wahlbetrieb-Daten...");
    await(lf);
    EXPECT_EQ(n.state().status, ImportStatus::Success) << n.state().message.value_or("").toStdString();
    EXPECT_EQ(n.state().ogName, u"Werk Nord");
    EXPECT_EQ(n.state().recordCount, 2);
    EXPECT_EQ(cells.settled(activeAuditorsProvider), 0);
    EXPECT_EQ(auditorReads, readsBefore); // the WB mode has no auditors to refresh

    const ColumnMapping ogMapping = ColumnMappingService::defaultStammdatenMapping();
    QFuture<void> og = n.importXlsxWithMapping(ColumnMappingService::buildSampleXlsx(ogMapping), "og.xlsx", "OG Nord",
        day(2024, 3, 1), "og", false, ogMapping, std::nullopt);
    EXPECT_EQ(n.state().message, u"Importiere XLSX-Daten...");
    await(og);
    EXPECT_EQ(n.state().status, ImportStatus::Success) << n.state().message.value_or("").toStdString();
    EXPECT_EQ(cells.settled(activeAuditorsProvider), 0);
    // The number of auditors is 0 before and after, so the value cannot show a refresh. Only the
    // higher counter does.
    EXPECT_GT(auditorReads, readsBefore);
    EXPECT_EQ(cells.settled(settingsProvider).importMode, u"xlsx");
}
