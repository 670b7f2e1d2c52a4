// The phone list over 20,000 members: filtering, sorting and the summary for a series of
// screen states (the work of one change on the page), what a rebuild works out once, and the
// reads of the store cells; then the real screen over the same store, timed as a person uses
// it: opening, the filter area, a search typed key by key, filters ticked, sorting, a delegate
// chosen, the assign mode.

#include "bench_store.h"
#include "bench_window.h"
#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/time_zone_lookup.h"
#include "core/widgets/navigator.h"
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/services/delegate_service.h"
#include "domain/services/phone_list_filter.h"
#include "domain/services/phone_list_service.h"
#include "presentation/phone_list/phone_list_screen.h"
#include "presentation/phone_list/widgets/delegate_chip.h"
#include "presentation/phone_list/widgets/filter_checkbox.h"
#include "presentation/phone_list/widgets/phone_member_list_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velun;

namespace {

// Writes a fixed set of members to a temporary store, adds delegates, documents and calls, and
// reads the entries and calls back to feed a PhoneListFilter. The filter gets its flags, name
// ranks, statuses and search texts before the filter cases are timed. The store is then closed and
// opened again under a ProviderContainer, and a PhoneListScreen on it is driven by clicks and key
// events. Later measurements use what earlier ones left behind, so their order matters.
constexpr int memberCount = 20000;

// makeMembers picks from this list with i % 16 and from the next with (i / 16) % 13, so those
// numbers must follow any change of length.
const char* const lastNames[] = { "Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker",
    "Schulz", "Hoffmann", "Özdemir", "Radozo", "Dozad", "Zavize", "adler", "Ärger" };
const char* const firstNames[] = { "Anna", "Bernd", "Carla", "Dieter", "Emma", "Frank", "Gül", "Hans", "Ida", "Jörg",
    "Zedu", "Vada", "Johanna" };

// Every field follows from i by remainders, so each run gets the same mix of filled and empty
// fields. For i = 10 that is Anna Özdemir10 with the mobile entry "0171 10 / 030 1", the phone
// "030 10" and the date 1 November 2024.
QList<MemberData> makeMembers()
{
    QList<MemberData> out;
    out.reserve(memberCount);
    for (int i = 0; i < memberCount; ++i) {
        MemberData m {};
        m.id = i + 1;
        m.memberId = QString::number(100000 + i);
        m.lastName = QString::fromUtf8(lastNames[i % 16]) + (i % 3 ? QString::number(i % 97) : QString());
        m.firstName = QString::fromUtf8(firstNames[(i / 16) % 13]);
        m.dataMode = QStringLiteral("og");
        m.company1 = QStringLiteral("Betrieb ") + QString::number(i % 40);
        m.ogName = QStringLiteral("OG ") + QString::number(i % 12);
        m.activity = QStringLiteral("Beruf ") + QString::number(i % 23);
        // Multiples of 4 get no mobile number. The second number needs i % 10 == 0 as well, so it
        // comes at 10, 30 and 50 but not at 20 or 40.
        if (i % 4)
            m.mobilePrivate = QStringLiteral("0171 ") + QString::number(i) + (i % 10 == 0 ? QStringLiteral(" / 030 1") : QString());
        if (i % 5 == 0)
            m.phonePrivate = QStringLiteral("030 ") + QString::number(i);
        if (i % 6)
            m.emailPrivate = QStringLiteral("m") + QString::number(i) + QStringLiteral("@example.org");
        // Multiples of 3 get no date. That rules out 2020 and 2023, which would need i % 6 to be 0
        // or 3; i = 5 gives 1 June 2025.
        if (i % 3)
            m.mteSince = QDateTime(QDate(2020 + i % 6, 1 + i % 12, 1), QTime(0, 0));
        out.append(m);
    }
    // Compares code units, not by language rules: "adler" lands after the capitals, and names with
    // Ä or Ö after that. From here on a position in the list says nothing about the member's id.
    std::sort(out.begin(), out.end(), [](const MemberData& a, const MemberData& b) { return a.lastName < b.lastName; });
    return out;
}

// The member as the store keeps it, for the screen, which reads its members from there.
MembersCompanion stored(const MemberData& m)
{
    MembersCompanion c;
    c.memberId = m.memberId;
    c.lastName = m.lastName;
    c.firstName = m.firstName;
    c.dataMode = m.dataMode;
    // makeMembers fills these three for every member, so they are dereferenced without a test. The
    // fields below can be empty and need their guards.
    c.company1 = *m.company1;
    c.ogName = *m.ogName;
    c.activity = *m.activity;
    if (m.mobilePrivate)
        c.mobilePrivate = *m.mobilePrivate;
    if (m.phonePrivate)
        c.phonePrivate = *m.phonePrivate;
    if (m.emailPrivate)
        c.emailPrivate = *m.emailPrivate;
    if (m.mteSince)
        c.mteSince = *m.mteSince;
    c.importedAt = QDateTime::currentDateTime();
    return c;
}

// A key typed into the widget as the keyboard delivers it.
void type(QWidget* w, Qt::Key key, const QString& text = {})
{
    // sendEvent returns once the widget has handled the event, so neither focus nor the event
    // queue plays a part. A letter goes in through the text, with Qt::Key_unknown as its key;
    // Backspace works through the key alone.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// Returns the middle time, which a single slow run hardly shifts: index 7 of 15 sorted times,
// index 2 of 5. At least one run is required. What the work assigns to captured variables stays
// from the last run, and main relies on that.
double medianMs(const std::function<void()>& work, int runs = 15)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    pinLocalTimeZoneLookup(); // as the application's entry does
    QApplication app(argc, argv);
    AppTheme::apply(AppTheme::lightTheme());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("harnwick_manager.sqlite"));
    const QList<MemberData> members = makeMembers();
    {
        QList<MembersCompanion> rows;
        for (const MemberData& m : members)
            rows << stored(m);
        bench::writeMembers(path, rows);
    }
    auto db = std::make_shared<AppDatabase>(path);
    PhoneListService phone(db);
    DelegateService delegates(db);

    // Phone-list data for a third of the members, calls for 40 %, ten delegates.
    QList<qint64> delegateIds;
    // result() waits for each delegate, so delegateIds keeps the order of creation. The settle
    // loop below waits for ten chips and must follow any change of this count.
    for (int d = 0; d < 10; ++d)
        delegateIds << delegates.createDelegate(QStringLiteral("Delegierte %1").arg(d), "og", std::nullopt).result().id;
    // The lambda captures locals of main by reference and the reads below need its rows, hence the
    // wait at the end of the transaction.
    db->transaction([&](Connection& c) {
        for (int i = 0; i < memberCount; ++i) {
            // Here i is a position in the sorted list, so these shares do not line up with the
            // remainders in makeMembers.
            const QString id = members[i].memberId;
            if (i % 3 == 0)
                DelegateService::assignDelegate(c, id, delegateIds[i % 10], "og");
            if (i % 7 == 0)
                PhoneListService::setDocuments(c, id, "og", true);
            // Remainders 0 and 1 give 8,000 members one call each. Days stop at 28, so the date is
            // valid in every month: i = 6 gives 7 July 2025, 09:06, reached.
            if (i % 5 < 2) {
                PhoneCallRecordsCompanion r;
                r.memberId = id;
                r.dataMode = QStringLiteral("og");
                r.callDate = QDateTime(QDate(2025, 1 + i % 12, 1 + i % 28), QTime(9, i % 60));
                r.reached = i % 2 == 0;
                c.insert<PhoneCallRecordsTable>(r);
            }
        }
    }).waitForFinished();

    PhoneListEntries entries;
    PhoneCallRecordsByMember calls;
    const double entriesMs = medianMs([&] { entries = phone.getAllEntries("og").result(); }, 5);
    const double callsMs = medianMs([&] { calls = phone.getAllCallRecordsGrouped("og").result(); }, 5);
    const double countsMs = medianMs([&] { delegates.getDelegateMemberCounts("og").result(); }, 5);
    std::printf("store reads (%d members, %lld entries, %lld members with calls):\n", memberCount,
                qint64(entries.size()), qint64(calls.size()));
    std::printf("  getAllEntries            %8.2f ms\n", entriesMs);
    std::printf("  getAllCallRecordsGrouped %8.2f ms\n", callsMs);
    std::printf("  getDelegateMemberCounts  %8.2f ms\n", countsMs);

    PhoneListFilter filter(members, entries, calls, QStringLiteral("og"));
    // As the screen does: the outdated-data flags once per member list.
    std::vector<char> outdated;
    const double flagsMs = medianMs([&] { outdated = PhoneListScreen::outdatedFlags(members, QDateTime::currentDateTime()); }, 5);
    // The filter is handed an address, so the vector has to stay alive and unchanged while the
    // filter is in use. The same goes for the ranks, statuses and search texts below.
    filter.setOutdatedFlags(&outdated);
    std::printf("outdated-data flags, once per member list: %.2f ms\n", flagsMs);
    // As the screen does at each rebuild: name order, statuses, search texts, filter options.
    PhoneListNameRanks ranks;
    std::vector<PhoneListStatus> statuses;
    std::vector<QString> searchTexts;
    // The results are handed to the filter only after this measurement, so all five runs work them
    // out without them. The option lists are fetched for their time alone.
    const double onceMs = medianMs([&] {
        ranks = filter.nameRanks();
        statuses = filter.statuses();
        searchTexts = filter.searchTexts();
        filter.areaOptions();
        filter.activityOptions();
    }, 5);
    filter.setNameRanks(&ranks);
    filter.setStatuses(&statuses);
    filter.setSearchTexts(&searchTexts);
    std::printf("name order, search texts, statuses and filter options, once per rebuild: %.2f ms\n", onceMs);
    struct Case {
        const char* name;
        std::function<void(PhoneListFilterState&)> set;
    };
    const QList<Case> cases {
        { "no filter, name asc", [](PhoneListFilterState&) {} },
        { "no filter, name desc", [](PhoneListFilterState& s) { s.sortOrder = PhoneListSortOrder::desc; } },
        { "no filter, status asc", [](PhoneListFilterState& s) { s.sortField = PhoneListSortField::status; } },
        { "no filter, status desc",
          [](PhoneListFilterState& s) {
              s.sortField = PhoneListSortField::status;
              s.sortOrder = PhoneListSortOrder::desc;
          } },
        { "search \"m\"", [](PhoneListFilterState& s) { s.search = QStringLiteral("m"); } },
        { "search \"mü\"", [](PhoneListFilterState& s) { s.search = QStringLiteral("mü"); } },
        { "search \"anna m\"", [](PhoneListFilterState& s) { s.search = QStringLiteral("anna m"); } },
        { "called + documents + outdated",
          [](PhoneListFilterState& s) {
              s.called = true;
              s.documents = false;
              s.outdated = true;
          } },
        { "areas + activities + missing",
          [](PhoneListFilterState& s) {
              s.areas = { QStringLiteral("Betrieb 1"), QStringLiteral("Betrieb 2"), QStringLiteral("Betrieb 3") };
              s.activities = { QStringLiteral("Beruf 4"), QStringLiteral("Beruf 5") };
              s.missing = { QStringLiteral("Handy"), QStringLiteral("E-Mail") };
          } },
        { "assign mode (unassigned only)", [](PhoneListFilterState& s) { s.assignMode = true; } },
        { "delegate filter + unassigned",
          [&](PhoneListFilterState& s) {
              s.delegateIds = { delegateIds[0], delegateIds[1] };
              s.unassigned = true;
          } },
    };
    std::printf("filter + sort + summary (median of 15):\n");
    double worst = 0;
    for (const Case& c : cases) {
        // A fresh state for each case, so no setting carries over from the case before.
        PhoneListFilterState state;
        c.set(state);
        int listed = 0;
        const double ms = medianMs([&] {
            const QList<int> positions = filter.listed(state);
            listed = filter.summarize(positions).listed;
        });
        worst = std::max(worst, ms);
        std::printf("  %-32s %6d listed %8.2f ms\n", c.name, listed, ms);
    }
    std::printf("slowest: %.2f ms (goal: under 50 ms)\n", worst);
    std::printf("parts of \"no filter, name asc\":\n");
    PhoneListFilterState plain;
    QList<int> all;
    // Also fills the positions that the sorts and the summary below start from, so it has to come
    // first.
    std::printf("  applyFilters %8.2f ms\n", medianMs([&] { all = filter.applyFilters(plain); }));
    std::printf("  sort by name %8.2f ms\n", medianMs([&] {
        // Sorting a copy keeps the positions as applyFilters gave them, so no run meets a list
        // that an earlier one has already sorted.
        QList<int> p = all;
        filter.sortMembers(p, PhoneListSortField::name, PhoneListSortOrder::asc);
    }));
    std::printf("  sort by status %6.2f ms\n", medianMs([&] {
        QList<int> p = all;
        filter.sortMembers(p, PhoneListSortField::status, PhoneListSortOrder::asc);
    }));
    std::printf("  summarize    %8.2f ms\n", medianMs([&] { filter.summarize(all); }));
    std::printf("  options      %8.2f ms\n", medianMs([&] {
        filter.areaOptions();
        filter.activityOptions();
    }));
    PhoneListFilterState old;
    old.outdated = true;
    std::printf("  outdated only %7.2f ms\n", medianMs([&] { filter.applyFilters(old); }));
    // The screen opens the same file next. The two services above share this database and must not
    // be used from here on.
    db->close();

    // The screen over the same store.
    ProviderContainer container;
    bench::openStoreAt(container, path);
    QWidget window;
    Navigator* nav = bench::showNavigatorWindow(window, new QWidget);

    // Set inside the timed opening. The lambdas capture the variable by reference and so see the
    // screen once it exists; settle must not run before that.
    PhoneListScreen* screen = nullptr;
    // Done: every cell has come (the ten delegate chips show), the page is painted.
    const auto settle = [&] {
        // Loading gets on only while events are processed. There is no time limit: with fewer than
        // ten chips the loop would not end.
        while (screen->stateName() == u"loading" || screen->delegateChips().size() < 10)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
        // repaint() draws at once, where update() would only queue the paint, so the drawing falls
        // inside the measured time.
        screen->listView()->viewport()->repaint();
    };
    const auto timed = [&](const std::function<void()>& act) {
        QElapsedTimer t;
        t.start();
        act();
        settle();
        return t.nsecsElapsed() / 1e6;
    };
    const double open = timed([&] {
        screen = new PhoneListScreen(container);
        nav->push(screen);
    });
    std::printf("screen: open (store reads, list, first paint): %.1f ms, %d listed\n", open,
        int(screen->model()->rowCount()));

    double worstChange = 0;
    const auto change = [&](const char* name, const std::function<void()>& act) {
        const double ms = timed(act);
        worstChange = std::max(worstChange, ms);
        std::printf("screen: %-34s %8.2f ms, %5d listed\n", name, ms, int(screen->model()->rowCount()));
    };
    // From here the steps form one session. Each starts from the state the last one left, so
    // moving or dropping one changes what the later ones measure.
    change("filter area shown", [&] { screen->filterButton()->click(); });
    const QString typed = QStringLiteral("müller");
    for (int n = 1; n <= typed.size(); ++n) {
        change(qPrintable(QStringLiteral("keystroke \"%1\"").arg(typed.left(n))),
            [&] { type(screen->searchField(), Qt::Key_unknown, typed.mid(n - 1, 1)); });
    }
    // Counts from 5 down to 0, one press for each typed character, so the search is empty again
    // before the boxes are ticked.
    for (int n = typed.size() - 1; n >= 0; --n) {
        change(qPrintable(QStringLiteral("backspace to \"%1\"").arg(typed.left(n))),
            [&] { type(screen->searchField(), Qt::Key_Backspace); });
    }
    const auto tick = [&](const char* label) {
        change(qPrintable(QStringLiteral("tick \"%1\"").arg(QString::fromUtf8(label))),
            [&] { screen->filterCheckbox(QString::fromUtf8(label))->checkBox()->click(); });
    };
    tick("Erreicht");
    tick("Keine Unterlagen");
    tick("Veraltete Daten");
    // A click toggles the box, so this second one takes the tick off again.
    tick("Veraltete Daten");
    tick("Nicht zugewiesen");
    change("reset filters", [&] { screen->resetFiltersButton()->click(); });
    change("sort by status", [&] { screen->sortButton(PhoneListSortField::status)->click(); });
    change("sort by status, descending", [&] { screen->sortButton(PhoneListSortField::status)->click(); });
    change("sort by name", [&] { screen->sortButton(PhoneListSortField::name)->click(); });
    change("delegate chip chosen", [&] { screen->delegateChips().first()->click(); });
    change("chip \"Alle\"", [&] { screen->allChip()->click(); });
    // Found by its place: the assign mode has to stay the first action of the menu, and the same
    // action switches it off.
    change("assign mode on", [&] { screen->menu()->actions().first()->trigger(); });
    change("assign mode off", [&] { screen->menu()->actions().first()->trigger(); });
    change("filter area hidden", [&] { screen->filterButton()->click(); });
    std::printf("screen: slowest change: %.2f ms (goal: at most 32 ms)\n", worstChange);

    // The screen was built on the container, so the navigator goes before the container is
    // disposed of.
    delete nav;
    container.dispose();
    // Only the filter cases decide the exit status; the goal for screen changes is just printed.
    return worst < 50 ? 0 : 1;
}
