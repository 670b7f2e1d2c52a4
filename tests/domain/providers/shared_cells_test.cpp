/*
 * Covers the cells that the rest of the program builds on: the database handle, the settings row
 * and the active mode. The handle is created on first read and closed with the container; the
 * settings cell caches its row until it is refreshed; the mode starts as "og" and then takes the
 * stored value. Switching the mode changes the cell at once and writes to the store afterwards,
 * without touching the cached settings. The tests compare cell and store separately, because the
 * two may differ between a write and a refresh.
 */
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/settings_provider.h"

#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace velun;

namespace {

// A container whose database is a fresh file of its own.
struct Cells {
    QString path;
    ProviderContainer container;
    std::shared_ptr<AppDatabase>* seen = nullptr;

    explicit Cells(const QString& name, QString file = {})
    {
        // A given file is used as it is, without calling freshDir(), so a test can store a mode
        // first and then open the same file as a restarted application would.
        path = file.isEmpty() ? test::freshDir(name) + "/harnwick_manager.sqlite" : file;
        const QString p = path;
        container.overrideWith(databaseProvider, [p](Ref& ref) {
            auto db = std::make_shared<AppDatabase>(p);
            ref.onDispose([db] { db->close(); });
            return db;
        });
    }
    // Reading the cell creates the handle on first use; later calls return the same one.
    std::shared_ptr<AppDatabase> db() { return container.read(databaseProvider); }
    SettingsData settings()
    {
        // Throws if the load failed. The second wait makes sure that the cell itself has left the
        // loading state before value() is read.
        test::await(container.future(settingsProvider));
        test::processEventsUntil([&] { return !container.read(settingsProvider).isLoading(); });
        return container.read(settingsProvider).value();
    }
};

// Writes straight into a file, as another run of the application would have.
void storeSettings(const QString& path, const SettingsCompanion& values)
{
    AppDatabase db(path);
    test::await(db.updateSettings(values));
    // Closes the handle before the container under test opens the same file.
    db.close();
}

int summaries = 0;
// Stands in for a cell that depends on the settings: "-" until there is a value, then separator
// and mode, such as "auto/og".
const Provider<QString> summaryProvider{"summaryProvider", [](Ref& ref) {
    ++summaries;
    const auto s = ref.watch(settingsProvider);
    return s.hasValue() ? s.value().emailSeparator + "/" + s.value().activeView : QStringLiteral("-");
}};

// Counts how often the title is computed; being global, it is reset by the test that checks it.
int modeReads = 0;
const Provider<QString> modeTitleProvider{"modeTitleProvider", [](Ref& ref) {
    ++modeReads;
    return ref.watch(activeViewProvider) == "lf" ? QStringLiteral("WB Mitglieder") : QStringLiteral("Mitglieder");
}};

} // namespace

TEST(SharedCells, DatabaseIsMadeOnceAndClosedWithTheContainer)
{
    auto cells = std::make_unique<Cells>("db-once");
    auto db = cells->db();
    // Both reads must give the same shared pointer, or two handles would work on one file.
    EXPECT_EQ(cells->db(), db);
    EXPECT_FALSE(QFile::exists(cells->path)); // opening is lazy
    const SettingsData first = cells->settings();
    EXPECT_TRUE(QFile::exists(cells->path));
    EXPECT_EQ(first.activeView, "og");
    EXPECT_EQ(first.emailSeparator, "auto");
    EXPECT_EQ(first.outdatedDataThresholdDays, 365);
    cells->container.refresh(settingsProvider);
    EXPECT_EQ(cells->db(), db); // refreshing the settings does not rebuild the handle

    // The local shared pointer keeps the object alive past the disposal, so the next call meets a
    // closed database and not a dangling pointer.
    cells->container.dispose();
    EXPECT_THROW(db->getSettings().result(), std::exception);
}

TEST(SharedCells, SettingsCellKeepsItsValueUntilAWriterRefreshesIt)
{
    Cells cells("settings-refresh");
    summaries = 0;
    EXPECT_EQ(cells.container.read(summaryProvider), "-"); // loading
    cells.settings();
    QObject screen;
    QStringList heard;
    cells.container.listen(summaryProvider, &screen, [&] { heard << cells.container.read(summaryProvider); });
    // Lets notifications from the first load run out before the write, so they don't mix with
    // those of the refresh.
    QCoreApplication::processEvents();
    EXPECT_EQ(cells.container.read(summaryProvider), "auto/og");

    SettingsCompanion values;
    values.emailSeparator = QStringLiteral("semicolon");
    test::await(cells.db()->updateSettings(values));
    QCoreApplication::processEvents();
    EXPECT_EQ(cells.container.read(settingsProvider).value().emailSeparator, "auto"); // cached row
    EXPECT_EQ(cells.container.read(summaryProvider), "auto/og");

    heard.clear();
    cells.container.refresh(settingsProvider); // what the settings screen does after saving
    // Looks for the new text among the notifications instead of comparing the whole list, so
    // others may arrive before it.
    EXPECT_TRUE(test::processEventsUntil([&] { return heard.contains("semicolon/og"); }));
    EXPECT_EQ(cells.settings().emailSeparator, "semicolon");
}

TEST(SharedCells, ActiveViewStartsAsOgAndTakesTheStoredMode)
{
    {
        Cells fresh("mode-fresh");
        // Read before the load has returned, so this is the starting value and not the stored one.
        EXPECT_EQ(fresh.container.read(activeViewProvider), "og");
        test::await(fresh.container.notifier(activeViewProvider).loaded());
        EXPECT_EQ(fresh.container.read(activeViewProvider), "og");
        EXPECT_EQ(fresh.settings().activeView, "og"); // the first reader made the row
    }

    const QString path = test::freshDir("mode-stored") + "/harnwick_manager.sqlite";
    SettingsCompanion lf;
    lf.activeView = QStringLiteral("lf");
    storeSettings(path, lf);
    Cells restarted("mode-stored", path);
    modeReads = 0;
    // The store already holds "lf", yet the first read cannot wait for it and shows the title for
    // "og".
    EXPECT_EQ(restarted.container.read(modeTitleProvider), "Mitglieder"); // first frame: og
    QObject screen;
    QStringList titles;
    restarted.container.listen(modeTitleProvider, &screen, [&] { titles << restarted.container.read(modeTitleProvider); });
    EXPECT_TRUE(test::processEventsUntil([&] { return !titles.isEmpty(); }));
    // Exactly one notification: the change from "og" to "lf" is heard, the starting value is not.
    EXPECT_EQ(titles, QStringList{"WB Mitglieder"});
    EXPECT_EQ(restarted.container.read(activeViewProvider), "lf");
    // One computation for the first read and one after the load; the reads inside the listener and
    // the repeated ones use the cached title.
    EXPECT_EQ(modeReads, 2);
}

TEST(SharedCells, SwitchingStoresTheModeWithoutRefreshingTheSettingsCell)
{
    Cells cells("mode-switch");
    auto& notifier = cells.container.notifier(activeViewProvider);
    // With the load finished, the switch below has nothing to compete with; the test after this
    // one covers the other order.
    test::await(notifier.loaded());
    EXPECT_EQ(cells.settings().activeView, "og");
    EXPECT_EQ(cells.container.read(modeTitleProvider), "Mitglieder");

    // The returned future stands for the write only, so it is kept and awaited after the cell has
    // been checked.
    auto write = notifier.setActiveView("lf");
    EXPECT_EQ(cells.container.read(activeViewProvider), "lf"); // at once, before the write
    EXPECT_EQ(cells.container.read(modeTitleProvider), "WB Mitglieder");
    test::await(write);
    QCoreApplication::processEvents();
    EXPECT_EQ(cells.container.read(settingsProvider).value().activeView, "og"); // not refreshed
    EXPECT_EQ(test::await(cells.db()->getSettings()).activeView, "lf");         // but stored
    // The refresh starts a new load, so the cell reports loading first and gives "lf" once
    // settings() has waited for it.
    EXPECT_EQ(cells.container.refresh(settingsProvider).isLoading(), true);
    EXPECT_EQ(cells.settings().activeView, "lf");

    test::await(notifier.setActiveView("og"));
    EXPECT_EQ(test::await(cells.db()->getSettings()).activeView, "og");
}

TEST(SharedCells, SwitchMadeBeforeTheLoadReturnedWins)
{
    const QString path = test::freshDir("mode-race") + "/harnwick_manager.sqlite";
    SettingsCompanion lf;
    lf.activeView = QStringLiteral("lf");
    storeSettings(path, lf);
    Cells cells("mode-race", path);
    auto& notifier = cells.container.notifier(activeViewProvider);
    // The file says "lf" and the user picks "og". If the late load were applied over the switch,
    // both checks below would find "lf".
    auto write = notifier.setActiveView("og"); // the load is still on its way
    test::await(notifier.loaded());
    test::await(write);
    EXPECT_EQ(cells.container.read(activeViewProvider), "og");
    EXPECT_EQ(test::await(cells.db()->getSettings()).activeView, "og");
}

TEST(SharedCells, UnopenableStoreLeavesOgAndReportsTheFailedWrite)
{
    // A plain file takes the place of the folder, so no database can be created underneath it.
    const QString blocker = test::freshDir("mode-broken") + "/file";
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Cells cells("mode-broken", blocker + "/harnwick_manager.sqlite"); // a folder that cannot exist
    auto& notifier = cells.container.notifier(activeViewProvider);
    // The failed load ends here without an exception and leaves the starting mode in place.
    test::await(notifier.loaded());
    EXPECT_EQ(cells.container.read(activeViewProvider), "og");

    // (A continuation attached to the cell's own future would replace the cell's.)
    EXPECT_THROW(test::await(cells.container.future(settingsProvider)), std::exception);
    EXPECT_TRUE(test::processEventsUntil([&] { return cells.container.read(settingsProvider).hasError(); }));

    // With no store to write to, the cell still changes; the failure is reported solely through
    // the returned future.
    auto write = notifier.setActiveView("lf");
    EXPECT_EQ(cells.container.read(activeViewProvider), "lf"); // the switch stays for the run
    EXPECT_THROW(test::await(write), std::exception);
}
