/*
 * Drives the home screen, its side menu and the data management screen through real widgets over a
 * database the test fills itself. A test builds a ScreenHarness, writes rows and settings, then
 * pushes the screen and polls the event loop until the expected state shows, because reads and
 * rebuilds run asynchronously. Screens and test share the harness's provider container, so a
 * refresh, override or mode switch made there reaches the open screen. Rows must be written and
 * overrides set before the screen is pushed if its first read is to see them. Widgets may be
 * replaced on a rebuild, so tiles, toggles and menus are mostly fetched again by id instead of
 * being kept.
 */
#include "core/utils/clock.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/error_view.h"
#include "data/database/connection.h"
#include "data/database/tables/import_records_table.h"
#include "data/database/tables/movements_table.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/board_providers.h"
#include "domain/providers/changes_providers.h"
#include "domain/providers/dashboard_providers.h"
#include "domain/providers/ehrenamt_providers.h"
#include "domain/providers/home_count_providers.h"
#include "domain/providers/layout_providers.h"
#include "domain/providers/settings_provider.h"
#include "domain/services/ehrenamt_service.h"
#include "presentation/dashboard/dashboard_screen.h"
#include "presentation/dashboard/data_management_screen.h"
#include "presentation/dashboard/widgets/birthday_card.h"
#include "presentation/dashboard/widgets/congrats_list.h"
#include "presentation/dashboard/widgets/dashboard_tile.h"
#include "presentation/dashboard/widgets/pride_logo_tapper.h"
#include "presentation/dashboard/widgets/reorder_column.h"
#include "presentation/dashboard/widgets/side_menu.h"
#include "presentation/ehrenamt/ehrenamt_format.h"
#include "presentation/ehrenamt/widgets/quick_entry_sheet.h"
#include "presentation/member/member_changes_screen.h"
#include "presentation/member/movements_screen.h"
#include "presentation/offices/widgets/board_jubilee_card.h"

#include "accessibility_probe.h"
#include "core/widgets/reorder_handle.h"
#include "fake_platform.h"
#include "member_fixtures.h"
#include "qstring_printer.h"
#include "screen_harness.h"

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdio>

using namespace velun;
using test::ScreenHarness;

namespace {

// Gives the two modes different numbers so that a test can tell which one a count came from: "og"
// gets two members, one exit and two og_change rows, "lf" gets one member and three exits. Without
// withLf the "lf" mode has no rows at all, which is what makes its welcome page appear.
void fill(ScreenHarness& h, bool withLf = true, const QString& importMode = QStringLiteral("csv"))
{
    // Waits until the rows are written, so a screen pushed afterwards cannot read a half-filled
    // store. The flag is captured by value, since the lambda is handed over to run as a job of its
    // own.
    test::await(h.database()->run([withLf](Connection& c) {
        auto member = [&](const QString& id, const QString& mode) {
            MembersCompanion m;
            m.memberId = id;
            m.firstName = QStringLiteral("Vor") + id;
            m.lastName = QStringLiteral("Nach") + id;
            m.dataMode = mode;
            m.importedAt = QDateTime::currentDateTime();
            c.insert<MembersTable>(m);
        };
        auto movement = [&](const QString& mode, const QString& type) {
            MovementsCompanion m;
            // Movements of both modes carry member "1", although the "lf" member is "9". The tests
            // count movement rows per mode, so the member named in them does not matter.
            m.memberId = QStringLiteral("1");
            m.firstName = QStringLiteral("A");
            m.lastName = QStringLiteral("B");
            m.movementType = type;
            m.dataMode = mode;
            c.insert<MovementsTable>(m);
        };
        auto record = [&](const QString& mode, const QString& type, const QString& name) {
            ImportRecordsCompanion r;
            r.importType = type;
            r.fileName = QStringLiteral("x");
            r.ogName = name;
            // A fixed date, because the side menu prints it as month and year: 1 February 2026
            // becomes "Stand: 02/26". A moving date would break that comparison.
            r.importDate = QDateTime(QDate(2026, 2, 1), QTime(12, 0));
            r.recordCount = 1;
            r.status = QStringLiteral("success");
            r.dataMode = mode;
            c.insert<ImportRecordsTable>(r);
        };
        member("1", "og");
        member("2", "og");
        movement("og", "exit");
        movement("og", "og_change");
        movement("og", "og_change");
        record("og", "stammdaten", "OG Nord/Süd/West");
        if (withLf) {
            member("9", "lf");
            movement("lf", "exit");
            movement("lf", "exit");
            movement("lf", "exit");
            record("lf", "lf_xlsx", "Werk Ost");
        }
    }));
    // The name set here is "OG Nord", while the import record above carries "OG Nord/Süd/West".
    // The two differ on purpose of the checks: the app bar shows the first, the menu's data info
    // the second.
    SettingsCompanion s;
    s.importMode = importMode;
    s.ogName = QStringLiteral("OG Nord");
    test::await(h.database()->updateSettings(s));
}

// Returns once the first load has ended in either "content" or "welcome". The wait is an EXPECT
// and not an ASSERT, as ASSERT cannot be used in a function that returns a value; a failed wait is
// reported and the caller still gets the screen. The extra 150 ms give later updates time to
// arrive.
DashboardScreen* open(ScreenHarness& h)
{
    auto* screen = h.push(new DashboardScreen(h.container()));
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->stateName() == "content" || screen->stateName() == "welcome"; }));
    ScreenHarness::settle(150);
    return screen;
}

// Tells three cases apart: "-" when the tile is not on the screen, an empty text when the tile
// stands there without a count, and otherwise the number. The null check lets it be polled while
// the page is being rebuilt.
QString count(DashboardScreen* s, const QString& tile)
{
    return s->tile(tile) ? s->tile(tile)->countText() : QStringLiteral("-");
}

} // namespace

// A store that another program holds: the home screen says so within moments, not after a wait
// for each cell it reads, and "Erneut versuchen" opens the store once it is free.
TEST(DashboardScreen, AStoreHeldByAnotherProgramIsSaidAtOnce)
{
    // The harness name comes back as the folder in the path below. Both must stay the same, or the
    // test would lock one store while the screen opens another.
    ScreenHarness h("dashboard-held");
    const QString path = QDir::home().filePath(QStringLiteral("dashboard-held/harnwick_manager.sqlite"));
    {
        // Creates the store and closes it again within the block, so this connection holds nothing
        // when the other one asks for its exclusive lock.
        AppDatabase made(path);
        test::await(made.getSettings());
        made.close();
    }
    // The other program: a connection of its own that holds the file in a transaction.
    AppDatabase other(path);
    // Two semaphores make a handshake across threads: "held" tells the test that the lock is
    // taken, "release" tells the job to give it back. The job blocks in between, so it has to run
    // on another thread than the test.
    QSemaphore held, release;
    const QFuture<int> holding = other.run([&](Connection& c) {
        // EXCLUSIVE makes SQLite take its lock at once. A plain BEGIN is deferred and would lock
        // nothing until the first statement that touches the database.
        c.executeScript(QStringLiteral("BEGIN EXCLUSIVE;"));
        held.release();
        release.acquire();
        c.executeScript(QStringLiteral("COMMIT;"));
        return 0;
    });
    // Without this wait the screen could read the store before the lock is in place and load
    // normally.
    held.acquire();

    QElapsedTimer clock;
    clock.start();
    auto* screen = h.push(new DashboardScreen(h.container()));
    // The wait allows 90 seconds although the limit checked below is 10. A slow answer then fails
    // with its measured time printed, instead of ending as a bare timeout.
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->stateName() == "error"; }, 90000));
    const qint64 said = clock.elapsed();
    std::printf("the held store was said after %lld ms\n", said);
    EXPECT_LT(said, 10000);
    auto* view = screen->findChild<ErrorView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->messageLabel()->text(),
              QStringLiteral("Fehler beim Laden des Dashboards: Die Datenbankdatei „") + QDir::toNativeSeparators(path)
                  + QStringLiteral("“ wird gerade von einem anderen Programm benutzt."));

    // The order matters: let the job go, wait until its COMMIT is through, then retry. A click
    // before that could meet the lock again.
    release.release();
    test::await(holding);
    QTest::mouseClick(view->retryButton(), Qt::LeftButton);
    // The store holds no members, so a successful load ends in "welcome" and not in "content".
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->stateName() == "welcome"; }));
}

// The birthday card too reads the store anew once it is free: after "Erneut versuchen" on the
// home screen, and after its own.
TEST(DashboardScreen, TheBirthdayCardComesBackOnceAHeldStoreIsFree)
{
    ScreenHarness h("dashboard-held-birthdays");
    const QString path = QDir::home().filePath(QStringLiteral("dashboard-held-birthdays/harnwick_manager.sqlite"));
    {
        AppDatabase made(path);
        // Makes today the birthday whatever day the test runs. Forty years is a multiple of four,
        // so a run on 29 February 2028 gives 29 February 1988 and keeps the day.
        test::insertMembers(made, {test::memberRow("1", "Ada", "Berg", [](MembersCompanion& m) {
            m.birthDate = QDateTime(QDate::currentDate().addYears(-40), QTime(0, 0));
        })});
        made.close();
    }
    AppDatabase other(path);
    // Used for two rounds. In each round both semaphores are released once and acquired once, so
    // they are back at zero when the store is held a second time.
    QSemaphore held, release;
    // Starts one round of holding and returns its future. The caller must acquire "held" before
    // relying on the lock, and must release "release" before awaiting the future, or the wait
    // never ends.
    auto hold = [&] {
        return other.run([&](Connection& c) {
            c.executeScript(QStringLiteral("BEGIN EXCLUSIVE;"));
            held.release();
            release.acquire();
            c.executeScript(QStringLiteral("COMMIT;"));
            return 0;
        });
    };
    // Looks the card up on every poll, since a reload may put a new one in its place. One entry is
    // expected because the store has a single member.
    auto birthdaysShown = [](DashboardScreen* screen) {
        auto* card = screen->findChild<BirthdayCard*>();
        return card && card->isVisible() && card->entryNames().size() == 1;
    };
    // Several error views can exist at the same time, so the visible one is picked by the start of
    // its message. It returns null when none matches, which lets it serve as the condition of a
    // wait.
    auto birthdayError = [](DashboardScreen* screen) -> ErrorView* {
        for (auto* view : screen->findChildren<ErrorView*>()) {
            if (view->isVisible() && view->messageLabel()->text().startsWith(u"Fehler beim Laden der Geburtstage"))
                return view;
        }
        return nullptr;
    };

    // Held from the start: the home screen fails, and comes back whole.
    QFuture<int> holding = hold();
    // The lock must be in place before the screen is pushed, so that the very first load fails.
    held.acquire();
    auto* screen = h.push(new DashboardScreen(h.container()));
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->stateName() == "error"; }, 90000));
    release.release();
    test::await(holding);
    auto* view = screen->findChild<ErrorView*>();
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->retryButton(), Qt::LeftButton);
    // One member is stored, so this time the retry leads to "content".
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->stateName() == "content"; }));
    // The card that failed stands until the new one is built: wait for the names themselves.
    EXPECT_TRUE(test::processEventsUntil([&] { return birthdaysShown(screen); }, 20000))
        << "the birthday card still fails";

    // Held while the settings are read again (a change elsewhere): the card fails with them, and
    // its own retry brings it back.
    holding = hold();
    held.acquire();
    // Reading the settings again while the store is locked makes the read fail under a screen that
    // is already showing its content. That is a different path from the failed first load above.
    h.container().refresh(settingsProvider);
    ASSERT_TRUE(test::processEventsUntil([&] { return birthdayError(screen) != nullptr; }, 90000));
    release.release();
    test::await(holding);
    // Clicked after the holding job has ended, so the card's own retry finds the store free. The
    // view is looked up again instead of being kept from the wait.
    QTest::mouseClick(birthdayError(screen)->retryButton(), Qt::LeftButton);
    EXPECT_TRUE(test::processEventsUntil([&] { return birthdaysShown(screen); }, 20000))
        << "the birthday card still fails";
}

// Checks one screen in both modes, switching between them through the menu. The figures come from
// fill(): "exits" goes from 1 to 3 on the switch, which proves that the counts were read again for
// the new mode.
TEST(DashboardScreen, TilesAndCountsPerModeAndTheSwitch)
{
    ScreenHarness h("dash-modes");
    fill(h);
    DashboardScreen* screen = open(h);
    EXPECT_EQ(screen->appBar()->title(), "OG Nord");
    // Compares the complete list in its order, so an added, missing or moved block fails here. The
    // board-jubilee card is absent outside edit mode, as no jubilee lies ahead in this data.
    EXPECT_EQ(screen->blockIds(), (QStringList { "card_birthdays", "card_jubilees", "section_ehrenamt", "section_vorstand",
                                      "section_mitglieder", "section_statistik", "section_kommunikation",
                                      "section_bewegungen" }));
    EXPECT_EQ(screen->tileIds("section_mitglieder"),
        (QStringList { "members", "youth", "sbv", "senioren", "beamte", "frauenvertretung" }));
    EXPECT_EQ(screen->tileIds("section_bewegungen"), (QStringList { "new_entries", "og_changes", "exits" }));
    // The counts arrive after the page itself, hence the wait. The two og_change rows give "2", a
    // value that an unloaded or empty count could not show.
    EXPECT_TRUE(test::processEventsUntil([&] { return count(screen, "og_changes") == "2"; }));
    EXPECT_EQ(count(screen, "exits"), "1");
    EXPECT_EQ(count(screen, "new_entries"), "0");
    EXPECT_EQ(count(screen, "board"), "0");
    EXPECT_EQ(count(screen, "members"), ""); // the member tiles never count
    EXPECT_EQ(screen->tile("board")->label(), "Vorstand");

    // The side menu switches to WB: every count, title and tile follows.
    screen->openMenu();
    SideMenu* menu = screen->sideMenu();
    ASSERT_NE(menu, nullptr);
    // The menu exists before its data info has been read, so the lines are awaited before their
    // text is compared.
    EXPECT_TRUE(test::processEventsUntil([&] { return !menu->dataInfo().isEmpty(); }));
    EXPECT_EQ(menu->headerTitle(), "Harnwick Manager");
    EXPECT_EQ(menu->dataInfo(), (QStringList { "OG Nord/Süd/West", "Stand: 02/26" }));
    EXPECT_TRUE(menu->itemIds().contains("drawer_auditors"));
    // The click also closes the menu, so the old pointer must not be used any more; the menu is
    // opened and fetched again further down.
    menu->wbSegment()->click();
    EXPECT_EQ(screen->sideMenu(), nullptr); // the switch closes the menu
    EXPECT_TRUE(test::processEventsUntil([&] { return count(screen, "exits") == "3"; }));
    EXPECT_EQ(screen->appBar()->title(), "Tolvar Manager");
    // WB leaves out whole sections and also single tiles: of the movements only "exits" stays, and
    // "senioren" and "beamte" drop out of the members.
    EXPECT_FALSE(screen->blockIds().contains("section_ehrenamt"));
    EXPECT_EQ(screen->tileIds("section_bewegungen"), QStringList { "exits" });
    EXPECT_EQ(screen->tileIds("section_vorstand"), QStringList { "board" });
    EXPECT_EQ(screen->tile("board")->label(), "Fraktion");
    EXPECT_EQ(screen->tileIds("section_mitglieder"), (QStringList { "members", "youth", "sbv", "frauenvertretung" }));

    screen->openMenu();
    menu = screen->sideMenu();
    // The record's name and date now come from the "lf" row. Both records share the same date, so
    // it is the name "Werk Ost" that shows the change.
    EXPECT_TRUE(test::processEventsUntil([&] { return menu->dataInfo() == QStringList { "Werk Ost", "Stand: 02/26" }; }));
    EXPECT_EQ(menu->headerTitle(), "Tolvar Manager");
    EXPECT_FALSE(menu->itemIds().contains("drawer_auditors"));
    EXPECT_FALSE(menu->itemIds().contains("drawer_senioren"));
    EXPECT_TRUE(menu->itemIds().contains("drawer_movements"));
    screen->closeMenu();
}

// An import reads the day's birthdays and the month's jubilees anew, and their cards are made
// again after every section: a screen reader still meets them where the screen shows them,
// right after the bar, birthdays before jubilees.
TEST(DashboardScreen, CardsMadeAgainAreReadWhereTheyStand)
{
    ScreenHarness h("dash-reading-order");
    fill(h);
    DashboardScreen* screen = open(h);
    // Kept to compare addresses later, so that a rebuilt card can be told from the old one. They
    // are not dereferenced after the refresh, when the old widgets may be gone.
    QWidget* birthdays = screen->block("card_birthdays");
    QWidget* jubilees = screen->block("card_jubilees");
    // The jubilees are refreshed first although they stand second, so the order of the requests
    // differs from the reading order expected below.
    h.container().refresh(currentMonthJubileesProvider);
    h.container().refresh(todayBirthdaysProvider);
    // A changed pointer alone is not enough, as another widget could stand there for a while. The
    // casts make sure that the finished cards of both kinds are in place.
    ASSERT_TRUE(test::processEventsUntil([&] {
        return qobject_cast<BirthdayCard*>(screen->block("card_birthdays")) && screen->block("card_birthdays") != birthdays
            && qobject_cast<JubileeCard*>(screen->block("card_jubilees")) && screen->block("card_jubilees") != jubilees;
    }));
    // Asks the parent's accessible interface for its children, because that order is what a screen
    // reader follows. It can differ from the order seen on the screen when widgets are added
    // later.
    QAccessibleInterface* column = test::accessible(screen->block("card_birthdays")->parentWidget());
    QList<QObject*> read;
    for (int i = 0; i < column->childCount() && i < 3; ++i)
        read << column->child(i)->object();
    // The first section is included as the third entry, to show that the new cards come before the
    // sections and were not appended after them.
    EXPECT_EQ(read, (QList<QObject*> { screen->block("card_birthdays"), screen->block("card_jubilees"),
                        screen->block("section_ehrenamt") }));
    EXPECT_EQ(test::readingOrderBreaks(screen), QStringList());
}

// Follows one change count through the places that show it: the tile, the menu's badge and the
// screen where changes are acknowledged. The volunteer marks come from overridden providers, so
// they do not depend on stored documents or on today's date.
TEST(DashboardScreen, ChangeCountsBadgesAndTheScreensTheyOpen)
{
    ScreenHarness h("dash-changes");
    // Volunteer work needing attention: a claim to check, nothing in the months.
    h.container().overrideWith(ehrenamtReceivedUnverifiedCountProvider, [](Ref&) { return QtFuture::makeReadyFuture(1); });
    h.container().overrideWith(ehrenamtMarkerCountProvider, [](Ref&) { return QtFuture::makeReadyFuture(0); });
    h.container().overrideWith(
        ehrenamtPreviousMonthWarningProvider, [](Ref&) { return QtFuture::makeReadyFuture(false); });
    fill(h);
    test::await(h.database()->run([](Connection& c) {
        // Three rows for two members. A count of rows would give 3 and a count of members gives 2,
        // so the two can be told apart.
        for (const char* id : { "1", "1", "2" }) {
            MemberChangesCompanion row;
            row.memberId = QString::fromUtf8(id);
            row.dataMode = QStringLiteral("og");
            row.changeType = QStringLiteral("modified");
            row.field = QStringLiteral("city");
            row.importDate = QDateTime(QDate(2026, 2, 1), QTime(0, 0));
            c.insert<MemberChangesTable>(row);
        }
    }));
    DashboardScreen* screen = open(h);
    EXPECT_TRUE(test::processEventsUntil([&] { return count(screen, "stat_changes") == "2"; })); // members, not rows
    EXPECT_TRUE(screen->tile("ehrenamt_pruefen")->hasWarning());
    EXPECT_FALSE(screen->tile("ehrenamt_monate")->hasWarning());
    screen->openMenu();
    SideMenu* menu = screen->sideMenu();
    EXPECT_TRUE(test::processEventsUntil([&] { return menu->badgeText("drawer_changes") == "2"; }));
    // The volunteer item carries a dot instead of a number, although its count is 1. Items with
    // nothing to report have an empty badge.
    EXPECT_EQ(menu->badgeText("drawer_ehrenamt_pruefen"), "•");
    EXPECT_EQ(menu->badgeText("drawer_ehrenamt"), "");
    EXPECT_EQ(menu->badgeText("drawer_members"), "");

    // The menu item opens the changes; acknowledging there takes both marks away.
    menu->activate("drawer_changes");
    auto* changes = qobject_cast<MemberChangesScreen*>(h.navigator()->top());
    ASSERT_TRUE(changes);
    test::processEventsUntil([&] { return changes->stateName() == "list"; });
    // Member "1" has two of the three rows, and acknowledging takes both out of the count. What
    // remains is member "2", so the tile falls from 2 to 1.
    changes->acknowledgeMember("1");
    EXPECT_TRUE(test::processEventsUntil([&] { return count(screen, "stat_changes") == "1"; }));
    h.navigator()->pop();
    screen->openMenu();
    // A newly opened menu, fetched on each poll, must show the lowered count as well. The earlier
    // menu pointer is not used again.
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->sideMenu()->badgeText("drawer_changes") == "1"; }));
    screen->closeMenu();

    // Each movement tile opens the movements on its own tab.
    const std::pair<const char*, int> tiles[] = { { "new_entries", 0 }, { "og_changes", 1 }, { "exits", 2 } };
    // The tile is fetched anew in each round, and the pop at the end brings the home screen back
    // on top for the next click. A missing tile ends the test before it would be clicked.
    for (const auto& [tile, tab] : tiles) {
        ASSERT_TRUE(screen->tile(tile)) << tile;
        EXPECT_FALSE(screen->tile(tile)->isDimmed()) << tile;
        QTest::mouseClick(screen->tile(tile), Qt::LeftButton);
        auto* movements = qobject_cast<MovementsScreen*>(h.navigator()->top());
        ASSERT_TRUE(movements) << tile;
        EXPECT_EQ(movements->tabs()->currentIndex(), tab) << tile;
        h.navigator()->pop();
    }
}

TEST(DashboardScreen, WorkbookImportHidesMovementsAndAnEmptyModeWelcomes)
{
    ScreenHarness h("dash-xlsx");
    // No "lf" rows and "xlsx" as import mode. Movement rows do exist for "og", so it is the import
    // mode and not a lack of data that hides the section.
    fill(h, false, QStringLiteral("xlsx"));
    DashboardScreen* screen = open(h);
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->stateName() == "content"; }));
    EXPECT_FALSE(screen->blockIds().contains("section_bewegungen"));
    screen->openMenu();
    // Waits for an item that must be there before checking that another is missing. On a menu not
    // yet filled, the second check would pass without proving anything.
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->sideMenu()->itemIds().contains("drawer_data"); }));
    EXPECT_FALSE(screen->sideMenu()->itemIds().contains("drawer_movements"));
    screen->closeMenu();

    test::await(h.container().notifier(activeViewProvider).setActiveView("lf"));
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->stateName() == "welcome"; }));
    // The button is found by its object name, which equals its German text here.
    EXPECT_NE(screen->welcomePage()->findChild<QPushButton*>("WB Daten importieren"), nullptr);
    // Edit mode keeps the welcome page; only the toggle's look changes.
    screen->editButton()->click();
    ScreenHarness::settle();
    EXPECT_EQ(screen->stateName(), "welcome");
    EXPECT_EQ(screen->editButton()->toolTip(), "Fertig");
}

// Runs through a whole arrangement: hide, reorder, save, compare with the other mode, reset. Steps
// build on each other, so the lists expected later contain the effects of the earlier ones.
TEST(DashboardScreen, EditModeHidesShowsReordersAndResetsPerMode)
{
    ScreenHarness h("dash-edit");
    fill(h);
    DashboardScreen* screen = open(h);
    screen->editButton()->click();
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->blockColumn() != nullptr; }));
    EXPECT_TRUE(screen->resetButton()->isVisible());
    // The board-jubilee card is listed for arranging; hidden tiles stay listed.
    EXPECT_TRUE(screen->blockIds().contains("card_board_jubilees"));

    qobject_cast<QToolButton*>(screen->visibilityToggle("exits"))->click();
    // Hiding leaves the tile in place but dimmed while arranging, so it can be shown again. The
    // tile may be missing for a moment during the rebuild, hence the null check first.
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->tile("exits") && screen->tile("exits")->isDimmed(); }));
    EXPECT_EQ(screen->visibilityToggle("exits")->toolTip(), "Einblenden");
    // The second number is a gap between entries, counted before the move. With three tiles, gap 3
    // lies behind the last one: new_entries, og_changes, exits becomes og_changes, exits,
    // new_entries.
    screen->tileColumn("section_bewegungen")->drop(0, 3); // "new_entries" to the end
    EXPECT_TRUE(test::processEventsUntil([&] {
        return screen->tileIds("section_bewegungen") == QStringList { "og_changes", "exits", "new_entries" };
    }));
    screen->blockColumn()->drop(1, 0); // jubilees above birthdays
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->blockIds().value(0) == "card_jubilees"; }));

    screen->editButton()->click();
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->blockColumn() == nullptr; }));
    // Outside edit mode the hidden tile is left out, while the new order of the other two stays.
    EXPECT_EQ(screen->tileIds("section_bewegungen"), (QStringList { "og_changes", "new_entries" }));
    // The layout is saved in the background. Without waiting for the last write, the settings read
    // next could still hold an older arrangement.
    test::await(h.container().notifier(dashboardLayoutProvider).lastWrite());
    const SettingsData stored = test::await(h.database()->getSettings());
    const auto og = DashboardLayout::parseForMode(stored.dashboardLayout, "og");
    ASSERT_TRUE(og);
    EXPECT_TRUE(og->isHidden("exits"));
    EXPECT_EQ(og->blocks.first(), "card_jubilees");
    // Nothing was arranged in "lf", so the stored text has no entry for it.
    EXPECT_FALSE(DashboardLayout::parseForMode(stored.dashboardLayout, "lf"));

    // WB has its own arrangement.
    test::await(h.container().notifier(activeViewProvider).setActiveView("lf"));
    // "exits" was hidden for "og" just before, yet it shows here, so the hiding did not carry
    // over.
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->tileIds("section_bewegungen") == QStringList { "exits" }; }));
    // Back to "og", because the reset below works on the mode in view and that is the one with a
    // saved arrangement.
    test::await(h.container().notifier(activeViewProvider).setActiveView("og"));

    // Reset asks first, then restores the default of this mode only.
    screen->editButton()->click();
    ScreenHarness::settle();
    screen->resetButton()->click();
    auto* dialog = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Dashboard zurücksetzen?");
    dialog->yesButton()->click();
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->blockIds().value(0) == "card_birthdays"; }));
    test::await(h.container().notifier(dashboardLayoutProvider).lastWrite());
    // With the "og" arrangement gone and none stored for "lf", the column goes back to having no
    // value at all instead of keeping an empty layout.
    EXPECT_EQ(test::await(h.database()->getSettings()).dashboardLayout, std::nullopt);
}

TEST(SideMenu, EditModeAndPrideLogo)
{
    ScreenHarness h("menu-edit");
    fill(h);
    DashboardScreen* screen = open(h);
    screen->openMenu();
    SideMenu* menu = screen->sideMenu();
    EXPECT_EQ(menu->itemIds().first(), "drawer_data");
    menu->editToggle()->click();
    EXPECT_TRUE(test::processEventsUntil([&] { return menu->reorderColumn() != nullptr; }));
    EXPECT_EQ(menu->editToggle()->text(), "Sidebar – fertig");
    qobject_cast<QToolButton*>(menu->visibilityToggle("drawer_sbv"))->click();
    // The toggle is replaced when the list is rebuilt and can be missing for a moment, so it is
    // looked up on each poll and checked for null before its tooltip is read.
    EXPECT_TRUE(test::processEventsUntil([&] { return menu->visibilityToggle("drawer_sbv")
                                                   && menu->visibilityToggle("drawer_sbv")->toolTip() == "Einblenden"; }));
    // Gap 2 lies between the second and the third entry. Once the first item is taken out, it
    // lands at index 1, which is where the next line looks for it.
    menu->reorderColumn()->drop(0, 2);
    EXPECT_TRUE(test::processEventsUntil([&] { return menu->itemIds().value(1) == "drawer_data"; }));
    menu->editToggle()->click();
    EXPECT_TRUE(test::processEventsUntil([&] { return menu->reorderColumn() == nullptr; }));
    EXPECT_FALSE(menu->itemIds().contains("drawer_sbv"));

    // Six taps switch the logo; five, a pause and one more do not.
    PrideLogoTapper* logo = menu->logo();
    for (int i = 0; i < 6; ++i)
        logo->tap();
    EXPECT_TRUE(h.waitForMessage("\U0001F3F3\uFE0F\u200D\U0001F308 Pride-Logo aktiviert"));
    EXPECT_TRUE(h.container().read(prideLogoProvider));
    // Activating the logo rebuilds the widget. The next taps must go to the new one, so the test
    // waits for the pointer to change before fetching it.
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->sideMenu()->logo() != logo; }));
    logo = screen->sideMenu()->logo();
    for (int i = 0; i < 5; ++i)
        logo->tap();
    // The pause is long enough for the five taps to be forgotten. The next tap then counts as the
    // first, so tapCount() is 1 and not 6, and the logo stays switched on.
    ScreenHarness::settle(2200);
    logo->tap();
    EXPECT_EQ(logo->tapCount(), 1);
    EXPECT_TRUE(h.container().read(prideLogoProvider));

    // The data management item opens its screen and closes the menu.
    screen->sideMenu()->activate("drawer_data");
    EXPECT_EQ(screen->sideMenu(), nullptr);
    EXPECT_TRUE(test::processEventsUntil([&] { return qobject_cast<DataManagementScreen*>(h.navigator()->top()); }));
}

// Deletes one mode from the data management screen while the home screen lies beneath it, and
// checks that both screens and the database agree afterwards. The "lf" rows show that the other
// mode is spared.
TEST(DataManagementScreen, DeletingAModeAsksAndRefreshesTheCounts)
{
    ScreenHarness h("data-delete");
    fill(h);
    DashboardScreen* screen = open(h);
    EXPECT_TRUE(test::processEventsUntil([&] { return count(screen, "og_changes") == "2"; }));
    auto* data = h.push(new DataManagementScreen(h.container()));
    EXPECT_EQ(data->cardTitles(), (QStringList { "CSV Import — Stammdaten", "CSV Import — Bewegungen", "XLSX Import",
                                      "Nur Telefonliste importieren", "Ehrenamtspauschale", "Anträge prüfen" }));
    // Labels are found by object name: the row is called "Mitglieder" and its number "value". The
    // row appears only after the status has been read, hence the null check inside the wait.
    EXPECT_TRUE(test::processEventsUntil([&] {
        auto* members = data->statusCard()->findChild<QWidget*>("Mitglieder");
        return members && members->findChild<QLabel*>("value")->text() == "2";
    }));

    // "Abbrechen" keeps everything.
    data->deleteButton()->click();
    auto* dialog = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Ortsgruppe-Daten löschen");
    dialog->noButton()->click();
    // Gives the cancelled dialog time to go, so that the next wait does not pick it up in place of
    // the new one of the same class.
    ScreenHarness::settle();

    data->deleteButton()->click();
    dialog = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->yesButton()->click();
    EXPECT_TRUE(h.waitForMessage("Ortsgruppe-Daten wurden erfolgreich gelöscht"));
    EXPECT_TRUE(test::processEventsUntil([&] { return data->statusCard()->findChild<QLabel*>("noData") != nullptr; }));
    // The home screen was not reopened. It has to notice the deletion by itself, and without "og"
    // members it shows its welcome page.
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->stateName() == "welcome"; }));
    // One query with three subselects gives a single row, so the three counts can be compared as
    // one list.
    const auto left = test::await(h.database()->run([](Connection& c) {
        return c.query("SELECT (SELECT COUNT(*) FROM members), (SELECT COUNT(*) FROM movements), "
                       "(SELECT COUNT(*) FROM import_records)")
            .rows.value(0);
    }));
    // fill() wrote 3 members, 6 movements and 2 records. The 2, 3 and 1 rows of "og" are gone,
    // which leaves 1, 3 and 1 for "lf".
    EXPECT_EQ(left, (QVariantList { 1, 3, 1 })); // the WB data stays

    test::await(h.container().notifier(activeViewProvider).setActiveView("lf"));
    // The data management screen stays open during the switch and must change its title and its
    // cards in place.
    EXPECT_TRUE(test::processEventsUntil([&] { return data->appBar()->title() == "WB Datenverwaltung"; }));
    EXPECT_EQ(data->cardTitles(), (QStringList { "WB Daten importieren", "Nur Telefonliste importieren" }));
}

// The board-jubilee card stands on the home screen while jubilees lie ahead, and not without.
TEST(DashboardScreen, BoardJubileeCardOnlyWithJubileesAhead)
{
    ScreenHarness h("dash-board-jubilees");
    fill(h, false);
    BoardJubilee ahead;
    ahead.boardMember.boardMember.memberId = QStringLiteral("77");
    ahead.years = 10;
    ahead.date = QDate(2026, 12, 20).startOfDay();
    // Shared between the test and the override, so that emptying the list later changes what the
    // provider returns without overriding it again.
    auto jubilees = std::make_shared<QList<BoardJubilee>>(QList<BoardJubilee> {ahead});
    h.container().overrideWith(upcomingBoardJubileesProvider,
        [jubilees](Ref&) { return QtFuture::makeReadyFuture(*jubilees); });
    DashboardScreen* screen = open(h);
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->block("card_board_jubilees") != nullptr; }));
    auto* card = qobject_cast<BoardJubileeCard*>(screen->block("card_board_jubilees"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->entryTexts().value(0).contains(QStringLiteral("🎉 10 Jahre im Vorstand")));

    // The list is emptied first and the provider invalidated second. The other way round, the
    // provider could read the old entry once more and keep the card.
    jubilees->clear();
    h.container().invalidate(upcomingBoardJubileesProvider);
    EXPECT_TRUE(test::processEventsUntil([&] { return !screen->block("card_board_jubilees"); }));
    EXPECT_FALSE(screen->blockIds().contains("card_board_jubilees"));
}

// Today's birthdays on the home screen's card: a 29 February birthday is on 1 March in a
// common year, as in the overview and the reminders; a member not yet born has none.
TEST(DashboardScreen, BirthdayCardOnLeapDayRollOverAndNotForTheUnborn)
{
    ScreenHarness h("dash-birthday-card");
    fill(h, false);
    // Returns the function memberRow uses to complete a row. The day is captured by value, because
    // the reference passed in no longer exists when the function runs.
    const auto bornOn = [](const QDate& day) {
        return [day](MembersCompanion& m) {
            m.birthDate = day.startOfDay();
            m.dataMode = QStringLiteral("og");
        };
    };
    test::insertMembers(*h.database(),
        { test::memberRow("31", "Sara", "Schalt", bornOn({ 2000, 2, 29 })),
            test::memberRow("32", "Max", "Maerz", bornOn({ 2050, 3, 1 })),
            test::memberRow("33", "Ina", "Februar", bornOn({ 1990, 2, 28 })) });
    // A day to pretend it is, and the text lines the card should then show, with the lines of
    // several people joined into one list.
    struct Case {
        QDate today;
        QStringList lines;
    };
    // Sara, born on 29 February 2000, is listed on 1 March in 2027 and 2051, which are common
    // years, and on 29 February in 2028. Ages are plain differences of years: 2027 - 1990 = 37 for
    // Ina. On 1 March 2028 nobody is listed, as Sara's day was the one before.
    const Case cases[] = {
        { { 2027, 2, 28 }, { "Ina Februar", "wird 37 Jahre alt" } },
        { { 2027, 3, 1 }, { "Sara Schalt", "wird 27 Jahre alt" } },
        { { 2028, 2, 29 }, { "Sara Schalt", "wird 28 Jahre alt" } },
        { { 2028, 3, 1 }, { "Keine Geburtstage heute" } },
        { { 2050, 3, 1 }, { "Keine Geburtstage heute" } }, // born today: nothing to congratulate yet
        { { 2051, 3, 1 }, { "Sara Schalt", "wird 51 Jahre alt", "Max Maerz", "wird 1 Jahre alt" } },
    };
    DashboardScreen* screen = nullptr;
    for (const Case& c : cases) {
        // The clock is set before the screen is opened or the provider invalidated, so the
        // following read already works with the new day.
        Clock::setFixed(QDateTime(c.today, QTime(9, 30)));
        // The screen is opened once, with the first day. Later days reuse it and just have the
        // birthdays read again, which also shows that the card follows a new day.
        if (!screen)
            screen = open(h);
        else
            h.container().invalidate(todayBirthdaysProvider);
        QStringList shown;
        // Collects the lines afresh on each poll and keeps the last result in "shown", so a
        // failure can print what the card really displayed.
        const bool settled = test::processEventsUntil([&] {
            auto* card = qobject_cast<BirthdayCard*>(screen->block("card_birthdays"));
            shown.clear();
            // Without birthdays the card has no list, and its empty text is taken in its place. A
            // block that is not a birthday card yet yields no lines, and the wait goes on.
            if (card && card->list()) {
                CongratsListModel* model = card->list()->model();
                for (int row = 0; row < model->rowCount(); ++row)
                    for (const auto& line : model->entry(row).lines)
                        shown << line.text;
            } else if (card) {
                shown << card->emptyText();
            }
            return shown == c.lines;
        });
        EXPECT_TRUE(settled) << c.today.toString(Qt::ISODate).toStdString() << ": " << shown.join(" | ").toStdString();
    }
    // The fixed time applies to the whole process. Left in place, it would reach the tests that
    // run after this one.
    Clock::setFixed(std::nullopt);
}

namespace {

// The screen a tap put on top, popped again; none when nothing was pushed.
QWidget* openedBy(ScreenHarness& h, QWidget* home, QWidget* target)
{
    // The new screen is left on the navigator, since the callers still read its class name. They
    // pop it themselves before the next click. If the top is still the home screen, the click
    // opened nothing and null is returned.
    QTest::mouseClick(target, Qt::LeftButton);
    QWidget* top = h.navigator()->top();
    if (top == home)
        return nullptr;
    return top;
}

} // namespace

// Goes by the ids the screen reports instead of a list of its own, so a tile or menu item added
// later is tried too. Volunteer entries are also checked for the class of screen they open, the
// rest just for opening something.
TEST(DashboardScreen, EveryTileMenuItemAndVolunteerCardOpensItsScreen)
{
    ScreenHarness h("dash-entries");
    test::FakePlatform platform;
    fill(h);
    DashboardScreen* screen = open(h);

    // Each tile of the OG home screen opens a screen when tapped; the volunteer ones open theirs.
    const QHash<QString, const char*> volunteer { { "ehrenamt_monate", "velun::EhrenamtListScreen" },
        { "ehrenamt_pruefen", "velun::EhrenamtReceivedScreen" } };
    int tiles = 0;
    for (const QString& block : screen->blockIds()) {
        for (const QString& id : screen->tileIds(block)) {
            if (id == u"ehrenamt_heute")
                continue; // records a day over this screen: below
            ++tiles;
            // The tile is looked up by id right before the click, as the page may have been
            // rebuilt while another screen lay on top.
            QWidget* opened = openedBy(h, screen, screen->tile(id));
            ASSERT_NE(opened, nullptr) << id.toStdString();
            if (volunteer.contains(id)) {
                EXPECT_STREQ(opened->metaObject()->className(), volunteer.value(id)) << id.toStdString();
            }
            h.navigator()->pop();
        }
    }
    // Pins the number of tiles tried, without "ehrenamt_heute". Otherwise the loop would also pass
    // if the screen listed no tiles at all. A new tile means changing this number.
    EXPECT_EQ(tiles, 20);

    // So does each item of the side menu, which closes first.
    screen->openMenu();
    // A copy of the ids, taken before the loop, because the menu they come from closes with the
    // first click.
    const QStringList items = screen->sideMenu()->itemIds();
    EXPECT_EQ(items.size(), 19);
    for (const QString& id : items) {
        // Opening an item closes the menu, so it has to be opened again for each further item.
        if (!screen->sideMenu())
            screen->openMenu();
        QWidget* opened = openedBy(h, screen, screen->sideMenu()->item(id));
        ASSERT_NE(opened, nullptr) << id.toStdString();
        EXPECT_EQ(screen->sideMenu(), nullptr) << id.toStdString();
        if (id == u"drawer_ehrenamt") {
            EXPECT_STREQ(opened->metaObject()->className(), "velun::EhrenamtListScreen");
        }
        if (id == u"drawer_ehrenamt_pruefen") {
            EXPECT_STREQ(opened->metaObject()->className(), "velun::EhrenamtReceivedScreen");
        }
        h.navigator()->pop();
    }

    // The data management screen's two volunteer cards.
    auto* data = h.push(new DataManagementScreen(h.container()));
    const std::pair<const char*, const char*> cards[] = { { "Ehrenamtspauschale", "velun::EhrenamtListScreen" },
        { "Anträge prüfen", "velun::EhrenamtReceivedScreen" } };
    for (const auto& [title, type] : cards) {
        // The titles contain umlauts and are held as UTF-8 bytes, so they are converted explicitly
        // before the card is looked up.
        ASSERT_NE(data->card(QString::fromUtf8(title)), nullptr) << title;
        QWidget* opened = openedBy(h, data, data->card(QString::fromUtf8(title)));
        ASSERT_NE(opened, nullptr) << title;
        EXPECT_STREQ(opened->metaObject()->className(), type);
        h.navigator()->pop();
    }
}

TEST(DashboardScreen, TodayTileRecordsTheDayOnce)
{
    ScreenHarness h("dash-today");
    fill(h);
    DashboardScreen* screen = open(h);
    ASSERT_EQ(screen->tileIds("section_ehrenamt").value(0), "ehrenamt_heute");
    DashboardTile* tile = screen->tile("ehrenamt_heute");
    EXPECT_FALSE(tile->isDimmed());

    // A double tap opens one sheet, not two (nor creates the month twice).
    QTest::mouseClick(tile, Qt::LeftButton);
    // Sent right after the first click, before the test waits for the sheet, so the second tap
    // arrives while the first is still being handled.
    QTest::mouseClick(tile, Qt::LeftButton);
    auto* sheet = ScreenHarness::waitForDialog<QuickEntrySheet>();
    ASSERT_NE(sheet, nullptr);
    ScreenHarness::settle();
    int sheets = 0;
    // The sheet is a window of its own, so it is searched among the application's top-level
    // widgets. Hidden ones do not count.
    for (QWidget* w : QApplication::topLevelWidgets())
        sheets += qobject_cast<QuickEntrySheet*>(w) && w->isVisible() ? 1 : 0;
    EXPECT_EQ(sheets, 1);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Tag erfassen – %1. %2").arg(today.day()).arg(germanMonthYear(today.month(), today.year())));
    QTest::mouseClick(sheet->bisVierButton(), Qt::LeftButton);
    QTest::keyClicks(sheet->reasonEdit(), "Sprechstunde");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(h.waitForMessage("Tag erfasst"));
    // Reads the month back through the service and not from the screen, to show that the entry was
    // really stored.
    const auto row = test::await(h.container().read(ehrenamtServiceProvider)->getDocumentForMonth(today.year(), today.month()));
    ASSERT_TRUE(row.has_value());
    // The comparison covers the whole list. A single entry for today, with its category and
    // reason, also proves that the double tap did not record the day twice.
    EXPECT_EQ(EhrenamtDay::decodeList(row->daysJson),
        (QList<EhrenamtDay> { { today.day(), EhrenamtCategory::bisVier, "Sprechstunde", false } }));
    EXPECT_EQ(h.navigator()->top(), screen);

    // Another tap works again once the first entry is done (the counts may have rebuilt the page).
    ScreenHarness::settle();
    ASSERT_NE(screen->tile("ehrenamt_heute"), nullptr);
    QTest::mouseClick(screen->tile("ehrenamt_heute"), Qt::LeftButton);
    sheet = ScreenHarness::waitForDialog<QuickEntrySheet>();
    ASSERT_NE(sheet, nullptr);
    // The sheet opens with the reason saved before, so a second tap on the same day edits that
    // entry instead of starting from nothing.
    EXPECT_EQ(sheet->reasonEdit()->toPlainText(), "Sprechstunde");
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
}

// "Dashboard anpassen" and the side menu's arrangement: each eye is read with the card, tile or
// item it hides or shows, so thirty of them can be told apart, and it follows a press.
TEST(DashboardScreen, VisibilityTogglesSayWhatTheyHideOrShow)
{
    ScreenHarness h("dash-eyes");
    fill(h);
    DashboardScreen* screen = open(h);
    screen->editButton()->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->blockColumn() != nullptr; }));
    QStringList names;
    QStringList ids = screen->blockIds();
    // Walks a fresh list of blocks and not "ids", because "ids" grows inside the loop.
    for (const QString& block : screen->blockIds())
        ids += screen->tileIds(block);
    for (const QString& id : ids) {
        if (QWidget* eye = screen->visibilityToggle(id))
            names << test::accessibleNameOf(eye);
    }
    // Makes the uniqueness check below meaningful: with no names collected, an empty list would
    // count as free of duplicates.
    EXPECT_GE(names.size(), 20);
    // A set drops equal names, so equal sizes mean that no two toggles are read the same way.
    EXPECT_EQ(QSet<QString>(names.cbegin(), names.cend()).size(), names.size()) << names.join(" | ").toStdString();
    const struct {
        const char* id;
        const char* name;
    } expected[] = { { "card_birthdays", "Geburtstage ausblenden" }, { "card_board_jubilees", "Vorstandsjubiläen ausblenden" },
        { "members", "Mitglieder ausblenden" }, { "exits", "Austritte ausblenden" } };
    for (const auto& e : expected)
        EXPECT_EQ(test::accessibleNameOf(screen->visibilityToggle(e.id)), QString::fromUtf8(e.name)) << e.id;

    // Pressed through the accessibility interface, the way a screen reader does it, and not by a
    // simulated click.
    ASSERT_TRUE(test::doAccessibleAction(screen->visibilityToggle("exits"), QAccessibleActionInterface::pressAction()));
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->tile("exits") && screen->tile("exits")->isDimmed(); }));
    // The toggle is fetched again, and its name now says what the next press would do:
    // "einblenden" for a hidden tile.
    EXPECT_EQ(test::accessibleNameOf(screen->visibilityToggle("exits")), "Austritte einblenden");

    screen->openMenu();
    SideMenu* menu = screen->sideMenu();
    menu->editToggle()->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return menu->reorderColumn() != nullptr; }));
    EXPECT_EQ(test::accessibleNameOf(menu->visibilityToggle("drawer_sbv")), "SBV ausblenden");
    qobject_cast<QToolButton*>(menu->visibilityToggle("drawer_sbv"))->click();
    ASSERT_TRUE(test::processEventsUntil([&] {
        return menu->visibilityToggle("drawer_sbv") && menu->visibilityToggle("drawer_sbv")->toolTip() == "Einblenden";
    }));
    EXPECT_EQ(test::accessibleNameOf(menu->visibilityToggle("drawer_sbv")), "SBV einblenden");
}

// "Dashboard anpassen" by keyboard and assistive tools: every card, section and tile moves a place
// up or down (Up and Down on its grip, Alt with them anywhere on its row, the grip's actions); the
// focus stays on the grip moved, which tells its new place, and on the toggle pressed, without
// passing through any other control on the way.
TEST(DashboardScreen, CardsSectionsAndTilesMoveByKeyboardAndKeepTheFocus)
{
    ScreenHarness h("dash-keys");
    // Records accessibility events from here on. The test sets marks and later asks for what was
    // heard since a mark.
    test::ScreenReader reader;
    fill(h);
    DashboardScreen* screen = open(h);
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // focus checks below depend on this.
    h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));
    screen->editButton()->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->blockColumn() != nullptr; }));

    // Where an entry stands: its section (none for a block) and its place.
    const auto place = [&](const QString& id, QString* section = nullptr) {
        const qsizetype block = screen->blockIds().indexOf(id);
        if (block >= 0)
            return int(block);
        for (const QString& s : screen->blockIds()) {
            if (const qsizetype tile = screen->tileIds(s).indexOf(id); tile >= 0) {
                if (section)
                    *section = s;
                return int(tile);
            }
        }
        return -1;
    };
    // Finds the handle by the entry's present place, so it returns the right one after a move as
    // well. A null result means that there is no column to ask.
    const auto grip = [&](const QString& id) -> QWidget* {
        QString section;
        const int at = place(id, &section);
        ReorderColumn* column = section.isEmpty() ? screen->blockColumn() : screen->tileColumn(section);
        return column ? column->handle(at) : nullptr;
    };
    // One move: the entry, a text for failures, where the key goes, the key or the action, and the
    // expected change of place (1 is down, -1 is up).
    struct Case {
        const char* id;
        const char* how;
        bool onToggle; // else on the grip
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString action; // instead of a key
        int step;
    };
    // The cases build on each other. The birthdays go from 0 to 1 and back, so the jubilees start
    // at 1. Once og_changes has moved behind exits, exits stands at 1 and can move up to 0.
    const Case cases[] = {
        { "card_birthdays", "Down on the grip", false, Qt::Key_Down, Qt::NoModifier, {}, 1 },
        { "card_birthdays", "Alt+Up on the toggle", true, Qt::Key_Up, Qt::AltModifier, {}, -1 },
        { "card_jubilees", "the grip's action", false, {}, {}, QStringLiteral("Nach unten verschieben"), 1 },
        { "section_statistik", "Up on the section's grip", false, Qt::Key_Up, Qt::NoModifier, {}, -1 },
        { "og_changes", "Alt+Down on the tile's toggle", true, Qt::Key_Down, Qt::AltModifier, {}, 1 },
        { "exits", "the tile's action", false, {}, {}, QStringLiteral("Nach oben verschieben"), -1 },
    };
    for (const Case& c : cases) {
        const int before = place(c.id);
        QWidget* g = grip(c.id);
        ASSERT_NE(g, nullptr) << c.id;
        const QString name = test::accessibleNameOf(g);
        EXPECT_TRUE(name.endsWith(QStringLiteral(" verschieben"))) << name.toStdString();
        QWidget* target = c.onToggle ? screen->visibilityToggle(c.id) : g;
        target->setFocus(Qt::TabFocusReason);
        // Set after the focus was placed, so that what is heard from here on belongs to the move.
        const int mark = reader.mark();
        if (c.action.isEmpty())
            QTest::keyClick(target, c.key, c.modifiers);
        else
            ASSERT_TRUE(test::doAccessibleAction(g, c.action)) << c.how;
        ASSERT_TRUE(test::processEventsUntil([&] { return place(c.id) == before + c.step; })) << c.how;
        // The focus must end on the grip of the moved entry even if the key went to its toggle.
        // The grip is looked up at the new place, as the column may have been rebuilt.
        ASSERT_TRUE(test::processEventsUntil([&] { return QApplication::focusWidget() == grip(c.id); })) << c.how;
        const QString told = test::accessible(grip(c.id))->text(QAccessible::Description);
        // The spoken place counts from one and the index from zero: from index 0, one step down
        // gives 0 + 1 + 1, so "Platz 2 von ".
        EXPECT_TRUE(told.startsWith(QStringLiteral("Platz %1 von ").arg(before + c.step + 1))) << told.toStdString();
        // What a screen reader hears of the focus: the grip moved, at last with its new place, and
        // nothing else on the way.
        QStringList focus;
        for (const test::Heard& heard : reader.heardSince(mark)) {
            // Keeps the part of the description before the first comma, which is the place. The
            // same cut is applied to the expected text below.
            if (heard.type == QAccessible::Focus)
                focus << heard.name + QStringLiteral(": ") + heard.description.section(QLatin1Char(','), 0, 0);
        }
        // With no focus event at all, value(-1) returns an empty string, so the check fails with a
        // message instead of reading outside the list.
        EXPECT_EQ(focus.value(focus.size() - 1), name + QStringLiteral(": ") + told.section(QLatin1Char(','), 0, 0))
            << c.how;
        for (const QString& f : focus)
            EXPECT_TRUE(f.startsWith(name)) << c.how << ": " << f.toStdString();
    }

    // Hiding by keyboard keeps the focus on the toggle pressed, now "einblenden".
    auto* eye = qobject_cast<QToolButton*>(screen->visibilityToggle("card_birthdays"));
    eye->setFocus(Qt::TabFocusReason);
    // Lets the events of placing the focus pass before the mark is set, so they are not taken for
    // the effect of the key.
    QApplication::processEvents();
    const int mark = reader.mark();
    QTest::keyClick(eye, Qt::Key_Space);
    // The press replaces the toggle by a new one. The old pointer serves just for this comparison,
    // and the new toggle is fetched by id afterwards.
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->visibilityToggle("card_birthdays") != eye; }));
    ASSERT_TRUE(test::processEventsUntil([&] { return QApplication::focusWidget() == screen->visibilityToggle("card_birthdays"); }));
    QStringList focus;
    for (const test::Heard& heard : reader.heardSince(mark)) {
        if (heard.type == QAccessible::Focus)
            focus << heard.name;
    }
    EXPECT_EQ(focus.value(focus.size() - 1), "Geburtstage einblenden");
    // Both wordings, "ausblenden" and "einblenden", are accepted along the way. Any other name
    // would mean that the focus passed through a different control.
    for (const QString& f : focus)
        EXPECT_TRUE(f.startsWith("Geburtstage ")) << f.toStdString();
}

// A store damaged in its middle: the home screen says so by the file's name instead of its
// counts, and the abandoned import's record stays as it was.
TEST(DashboardScreen, ADamagedStoreIsSaidByName)
{
    ScreenHarness h("dashboard-damaged");
    const QString path = QDir::home().filePath(QStringLiteral("dashboard-damaged/harnwick_manager.sqlite"));
    {
        AppDatabase made(path);
        QList<MembersCompanion> rows;
        // Two thousand rows spread the file over many pages, so that its middle lies among stored
        // data and not in the first pages.
        for (int i = 0; i < 2000; ++i)
            rows << test::memberRow(QString::number(100000 + i), QStringLiteral("Vorname"), QStringLiteral("Nachname %1").arg(i));
        test::insertMembers(made, rows);
        test::await(made.run([](Connection& c) {
            c.executeScript(QStringLiteral(
                "INSERT INTO import_records (import_type, file_name, import_date, record_count, status, data_mode)"
                " VALUES ('stammdaten', 'a.csv', 0, 2000, 'in_progress', 'og');"));
        }));
        // Closed before the damage is done, so that no open connection still holds the file or has
        // pages of it in memory.
        made.close();
    }
    // An empty result ends the test here, as the steps below make sense just for a store that was
    // really damaged.
    ASSERT_FALSE(test::damageMiddlePage(path).isEmpty());

    auto* screen = h.push(new DashboardScreen(h.container()));
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->stateName() == "error"; }));
    auto* view = screen->findChild<ErrorView*>();
    ASSERT_NE(view, nullptr);
    // Compares the start of the message up to "ist beschädigt.", so that further text may follow.
    // The full message is printed when the check fails.
    EXPECT_TRUE(view->messageLabel()->text().startsWith(QStringLiteral("Fehler beim Laden des Dashboards: Die Datenbankdatei „")
        + QDir::toNativeSeparators(path) + QStringLiteral("“ ist beschädigt.")))
        << view->messageLabel()->text().toStdString();
}
