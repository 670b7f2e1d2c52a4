// The changes screen over a log of 20,000 members (the worst case: an import that touched every
// member), and the movements screen over 5,000 exits. Times opening, each sort, the type chips,
// scrolling to the end and acknowledging one member and all of them.

#include "bench_store.h"
#include "bench_window.h"
#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/time_zone_lookup.h"
#include "core/widgets/navigator.h"
#include "data/database/app_database.h"
#include "data/database/tables/member_changes_table.h"
#include "data/database/tables/members_table.h"
#include "data/database/tables/movements_table.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/changes_providers.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/member_providers.h"
#include "presentation/member/member_changes_screen.h"
#include "presentation/member/movements_screen.h"
#include "presentation/member/widgets/member_change_card.h"
#include "presentation/member/widgets/movement_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

using namespace velun;

namespace {

// Fills a temporary store with generated changes, exits and members, then drives the two real
// screens over it and prints how long each step takes. main first measures the store read, the
// grouping and the sorts without a screen, so that these can be set against the screen's own
// times. The steps on the changes screen build on each other: sorting, chips, scrolling and
// acknowledging all act on the same screen, and acknowledging everything comes last because it
// empties the list. The movements screen is opened after that.
constexpr int memberCount = 20000;

// One member can have several log rows: a third have one "new" row, a third one "removed" row, and
// a third two "modified" rows. For 20,000 members that makes 6667 + 6667 + 2 * 6666 = 26,666 rows.
QList<MemberChangesCompanion> changeRows()
{
    const char* const fields[] = { "street", "city", "emailPrivate", "mobilePrivate", "company1" };
    QList<MemberChangesCompanion> rows;
    for (int i = 0; i < memberCount; ++i) {
        auto row = [&](const char* type) {
            MemberChangesCompanion c;
            c.memberId = QString::number(1000000 + i);
            // The name formulas match those of the members stored in main, so a change and its
            // member carry the same name. Names repeat, so sorting by name also meets equal first
            // or last names.
            c.firstName = QStringLiteral("Vorname%1").arg(i % 997);
            c.lastName = QStringLiteral("Nachname%1").arg((i * 7) % 4999);
            c.dataMode = QStringLiteral("og");
            c.changeType = QString::fromUtf8(type);
            // The type is chosen by i % 3 too, so date and type go together: "new" falls in
            // January, "removed" in February and "modified" in March.
            c.importDate = QDateTime(QDate(2026, 1 + i % 3, 1), QTime(0, 0));
            return c;
        };
        if (i % 3 == 0) {
            rows << row("new");
        } else if (i % 3 == 1) {
            rows << row("removed");
        } else {
            // The two rows name neighbouring fields and wrap at the end of the array, so they
            // always differ: i = 2 gives emailPrivate and mobilePrivate, i = 14 gives company1 and
            // street.
            for (int f = 0; f < 2; ++f) {
                MemberChangesCompanion c = row("modified");
                c.field = QString::fromUtf8(fields[(i + f) % 5]);
                c.oldValue = QStringLiteral("alter Wert %1").arg(i);
                c.newValue = QStringLiteral("neuer Wert %1").arg(i);
                rows << c;
            }
        }
    }
    return rows;
}

// The ids run from 0 to 4999 and so never meet those of the stored members, which start at
// 1000000.
QList<MovementsCompanion> exitRows()
{
    QList<MovementsCompanion> rows;
    for (int i = 0; i < 5000; ++i) {
        MovementsCompanion m;
        m.memberId = QString::number(i);
        m.firstName = QStringLiteral("Vorname%1").arg(i);
        m.lastName = QStringLiteral("Nachname");
        m.movementType = QStringLiteral("exit");
        m.dataMode = QStringLiteral("og");
        // Days stop at 28, so the date is valid in every month.
        m.exitDate = QDateTime(QDate(2025, 1 + i % 12, 1 + i % 28), QTime(0, 0));
        // Reason and phone number follow different remainders, so the list holds exits with both,
        // with one and with neither (i = 0).
        if (i % 2)
            m.exitReason = QStringLiteral("Umzug in eine andere Stadt, Nummer %1").arg(i);
        if (i % 3)
            m.mobilePrivate = QStringLiteral("0170 %1").arg(i);
        m.company1 = QStringLiteral("Werk AG");
        rows << m;
    }
    return rows;
}

// Keeps the user-interface thread handling events until done() holds, since results from the
// database worker reach the screens through it. There is no time limit, so done must be a state
// that is certain to come. The last pass delivers what is still queued; with a condition that is
// true at once, it is the only pass.
template <class Done> void waitFor(Done done)
{
    while (!done())
        QApplication::processEvents(QEventLoop::AllEvents, 2);
    QApplication::processEvents();
}

template <class F> double timed(F f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// Named so that a profiler can collect the open alone
// (valgrind --tool=callgrind --toggle-collect='*openChanges*' --toggle-collect='*unacknowledgedChanges*').
Q_NEVER_INLINE MemberChangesScreen* openChanges(ProviderContainer& container, Navigator* nav)
{
    auto* screen = new MemberChangesScreen(container);
    nav->push(screen);
    // The screen reads its rows after it is pushed, so the open lasts until it leaves the loading
    // state.
    waitFor([&] { return screen->stateName() != u"loading"; });
    // repaint() paints before it returns, whereas update() would only queue the painting and leave
    // it out of the measured time.
    screen->listView()->viewport()->repaint();
    return screen;
}

} // namespace

int main(int argc, char** argv)
{
    pinLocalTimeZoneLookup(); // as the application's entry does
    QApplication app(argc, argv);
    AppTheme::apply(AppTheme::lightTheme());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("harnwick_manager.sqlite"));
    {
        AppDatabase db(path);
        const auto changes = changeRows();
        const auto exits = exitRows();
        QList<MembersCompanion> members;
        for (int i = 0; i < memberCount; ++i) {
            MembersCompanion m;
            m.memberId = QString::number(1000000 + i);
            m.firstName = QStringLiteral("Vorname%1").arg(i % 997);
            m.lastName = QStringLiteral("Nachname%1").arg((i * 7) % 4999);
            m.importedAt = QDateTime::currentDateTime();
            members << m;
        }
        // A single transaction holds all three tables, which saves a commit per row. The lists are
        // captured by value, so the work does not depend on this scope's variables, and the wait
        // makes sure everything is stored before close().
        db.transaction([changes, exits, members](Connection& c) {
              c.batchInsert<MemberChangesTable>(changes);
              c.batchInsert<MovementsTable>(exits);
              c.batchInsert<MembersTable>(members);
          }).waitForFinished();
        db.close();
    }
    ProviderContainer container;
    bench::openStoreAt(container, path);
    // The member list is loaded before, as the home screen has loaded it in the application.
    (void)container.read(allMembersProvider);
    // The first read only starts the load; events must run until the value arrives. Doing this
    // here keeps the member load out of the time for opening the screen.
    waitFor([&] { return container.read(allMembersProvider).hasValue(); });
    std::printf("members loaded: %lld\n", qlonglong(container.read(allMembersProvider).value().size()));

    QWidget window;
    Navigator* nav = bench::showNavigatorWindow(window, new QWidget);

    // The parts of a rebuild on their own: the store read (on the database worker) and the
    // grouping and sorting (on the user-interface thread).
    QList<MemberChangeData> rows;
    // "og" is the mode that changeRows gives each row, so the whole log is read. result() blocks,
    // so the figure includes the way to the worker and back.
    const double read = timed([&] { rows = container.read(databaseProvider)->unacknowledgedChanges("og").result(); });
    QList<MemberChangeGroup> groups;
    const double build = timed([&] { groups = buildChangeGroups(rows, {}); });
    std::printf("changes: store read %.1f ms (%lld rows), grouping %.1f ms\n", read, qlonglong(rows.size()), build);
    // The sorted result is dropped, as only the time counts. The sort menu steps further down add
    // event handling and painting to this.
    for (ChangesSort sort : { ChangesSort::name, ChangesSort::type, ChangesSort::date, ChangesSort::memberId }) {
        const double ms = timed([&] { (void)sortGroups(groups, sort); });
        std::printf("changes: sortGroups \"%s\": %.1f ms\n", qPrintable(changesSortLabel(sort)), ms);
    }

    MemberChangesScreen* screen = nullptr;
    const double open = timed([&] { screen = openChanges(container, nav); });
    std::printf("changes: open (read, group, sort, first paint): %.1f ms, %lld groups\n", open,
        qlonglong(screen->shownGroups().size()));

    for (QAction* a : screen->sortMenu()->actions()) {
        const double ms = timed([&] {
            a->trigger();
            // The condition holds at once, so this is one pass over the pending events before the
            // repaint.
            waitFor([&] { return true; });
            screen->listView()->viewport()->repaint();
        });
        std::printf("changes: sort \"%s\": %.1f ms\n", qPrintable(a->text()), ms);
    }
    // Nothing resets the chips afterwards, so scrolling and acknowledging work on the selection
    // that the three clicks leave behind.
    for (const char* type : { "modified", "new", "removed" }) {
        const double ms = timed([&] {
            screen->typeChip(QString::fromUtf8(type))->click();
            waitFor([&] { return true; });
            screen->listView()->viewport()->repaint();
        });
        std::printf("changes: chip \"%s\": %.1f ms, %lld groups\n", type, ms, qlonglong(screen->shownGroups().size()));
    }
    const double scroll = timed([&] {
        QScrollBar* bar = screen->listView()->verticalScrollBar();
        // Jumps to the end in one step, so the rows in between are not painted one screenful after
        // another.
        bar->setValue(bar->maximum());
        screen->listView()->viewport()->repaint();
    });
    std::printf("changes: scroll to the end: %.1f ms\n", scroll);
    // Id and count are taken before the write, because the list is rebuilt during the step. The
    // list must not be empty here.
    const QString first = screen->shownGroups().first().memberId;
    const qsizetype before = screen->shownGroups().size();
    const double one = timed([&] {
        screen->acknowledgeMember(first);
        // Ends when exactly one group has gone, which shows that the write, the re-read and the
        // rebuild have all reached the screen.
        waitFor([&] { return screen->shownGroups().size() == before - 1; });
    });
    std::printf("changes: acknowledge one (write, re-read, rebuild): %.1f ms\n", one);
    const double all = timed([&] {
        const QString mode = container.read(activeViewProvider);
        // This writes to the store directly instead of through the screen, so the provider is
        // refreshed by hand afterwards. The write has to finish first, or the re-read could still
        // find the old rows.
        container.read(databaseProvider)->acknowledgeAllChanges(mode).waitForFinished();
        container.refresh(memberChangesProvider);
        waitFor([&] { return screen->stateName() == u"empty"; });
    });
    std::printf("changes: acknowledge all (write, re-read, rebuild): %.1f ms\n", all);
    // The changes screen leaves the navigator before the next one is measured; screen is not used
    // after this.
    nav->pop();

    MovementsScreen* movements = nullptr;
    const double openExits = timed([&] {
        movements = new MovementsScreen(container, 2);
        nav->push(movements);
        // The movements screen keeps its state in the list it currently shows, so the wait and the
        // repaint go through currentList().
        waitFor([&] { return movements->currentList()->stateName() != u"loading"; });
        movements->currentList()->listView()->viewport()->repaint();
    });
    std::printf("movements: open on the exits (read, first paint): %.1f ms, %lld exits\n", openExits,
        qlonglong(movements->currentList()->movements().size()));
    const double scrollExits = timed([&] {
        QScrollBar* bar = movements->currentList()->listView()->verticalScrollBar();
        bar->setValue(bar->maximum());
        movements->currentList()->listView()->viewport()->repaint();
    });
    std::printf("movements: scroll to the end: %.1f ms\n", scrollExits);
    return 0;
}
