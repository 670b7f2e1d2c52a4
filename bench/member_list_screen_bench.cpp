// Builds the real member list screen offscreen over a store of 20,000 members and times what
// a person does with it: opening, typing a search key by key, sorting, filtering, scrolling.
// With "--shot DIR" it also saves pictures of the screen at 1280x800 and 900x600.

#include "bench_store.h"
#include "bench_window.h"
#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/time_zone_lookup.h"
#include "core/widgets/navigator.h"
#include "data/database/app_database.h"
#include "data/database/tables/members_table.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "presentation/member/member_list_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

using namespace velun;

namespace {

// Writes generated members to a temporary database, shows the list screen over it in a navigator
// window and replays a fixed series of user actions. Each timed action ends in waitList(), so a
// figure covers the change, any loading and the painting of the visible rows. The steps build on
// each other: the search is emptied before sorting, the filters are reset before scrolling, and
// the filter area is opened and closed by paired toggles. Pictures come last, so their resizing
// and extra screen cannot affect the figures.
const char* const lastNames[] = { "Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker",
    "Schulz", "Hoffmann", "Schäfer", "Koch", "Bauer", "Richter", "Klein", "Wolf", "Schröder", "Neumann", "Schwarz",
    "Zimmermann", "Braun", "Krüger", "Hofmann", "Hartmann", "Lange", "Schmitt", "Werner", "Krause", "Lehmann",
    "Köhler", "König", "Walter", "Huber", "Kaiser", "Fuchs", "Peters", "Möller", "Weiß", "Jung", "Hahn" };
const char* const firstNames[] = { "Anna", "Jörg", "Jürgen", "Marie", "Sophie", "Lukas", "Max", "Özlem", "Thomas",
    "Sabine", "Michael", "Stefan", "Andrea", "Petra", "Klaus", "Monika", "Uwe", "Birgit", "Frank", "Gülsen" };
const char* const companies[] = { "Deutsche Bahn AG", "DB Cargo AG", "DB Regio AG", "S-Bahn München GmbH",
    "Transdev GmbH", "Netinera", "DB InfraGO AG" };
const char* const activities[] = { "Lokführer", "Zugbegleiter", "Fahrdienstleiter", "Mechaniker", "Verwaltung" };

// Derives every field except the import time from i, so each run gets the same members. The
// factors 7 and 3 share no divisor with the 40 last and 20 first names, so each name gets used and
// neighbouring rows differ. The terms i / 13 and i / 17 shift the pairs: row 0 is Müller, Anna,
// while row 40 gives 283 % 40 = 3 and 122 % 20 = 2, Fischer, Jürgen.
MembersCompanion member(int i)
{
    MembersCompanion c;
    c.memberId = QString::number(1000000 + i);
    c.lastName = QString::fromUtf8(lastNames[(i * 7 + i / 13) % std::size(lastNames)]);
    c.firstName = QString::fromUtf8(firstNames[(i * 3 + i / 17) % std::size(firstNames)]);
    // Days stop at 28 so that the date is valid in every month. Row 54 gives 27 July 2004, in the
    // latest year used.
    c.birthDate = QDateTime(QDate(1950 + i % 55, 1 + i % 12, 1 + i % 28), QTime(0, 0));
    c.gender = i % 2 ? QStringLiteral("weiblich") : QStringLiteral("männlich");
    // Sets the field on 400 of the 20,000 rows and leaves it unset on the others.
    if (i % 50 == 0)
        c.sbv = QStringLiteral("1");
    c.emailPrivate = QStringLiteral("person%1@example.org").arg(i);
    // Every third row lacks a mobile number and every fourth a landline, so row 12 has neither.
    if (i % 3)
        c.mobilePrivate = QStringLiteral("0170 %1").arg(2000000 + i);
    if (i % 4)
        c.phonePrivate = QStringLiteral("030 %1").arg(1000000 + i);
    c.company1 = QString::fromUtf8(companies[i % std::size(companies)]);
    c.workLocation = QStringLiteral("Werk ") + QString::number(i % 40);
    c.activity = QString::fromUtf8(activities[(i / 3) % std::size(activities)]);
    c.contributionGroup = i % 9 ? QStringLiteral("Vollzahler") : QStringLiteral("Beamte");
    c.ogName = QStringLiteral("OG ") + QString::number(i % 12);
    c.importedAt = QDateTime::currentDateTime();
    return c;
}

// Must follow the action directly: it recognises unfinished work only by the state "loading", and
// any other state ends the wait.
void waitList(MemberListScreen& s)
{
    while (s.stateName() == u"loading")
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    // One more pass delivers what the finished load has posted, before the rows are painted.
    QApplication::processEvents();
    // Paints immediately, so the drawing falls inside the measured time instead of being left to a
    // later event.
    s.listView()->viewport()->repaint();
}

template <class F> double timed(F f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    pinLocalTimeZoneLookup(); // as the application's entry does
    QApplication app(argc, argv);
    AppTheme::apply(AppTheme::lightTheme());
    QString shotDir;
    // The last argument is never taken as the option, because a directory has to follow it.
    for (int i = 1; i + 1 < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == u"--shot")
            shotDir = QString::fromLocal8Bit(argv[i + 1]);
    }

    // Declared before the container and the window, so the directory is removed after both are
    // destroyed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("harnwick_manager.sqlite"));
    {
        // The inner scope frees the 20,000 rows before anything is measured.
        QList<MembersCompanion> rows;
        for (int i = 0; i < 20000; ++i)
            rows << member(i);
        bench::writeMembers(path, rows);
    }
    ProviderContainer container;
    bench::openStoreAt(container, path);

    QWidget window;
    auto* home = new QWidget;
    Navigator* nav = bench::showNavigatorWindow(window, home);

    MemberListScreen* screen = nullptr;
    // Covers construction, push and loading, but not the creation of the database. The pointer is
    // set inside the lambda because all later steps use this screen.
    const double open = timed([&] {
        screen = new MemberListScreen(container);
        nav->push(screen);
        waitList(*screen);
    });
    std::printf("open (store read, sort, first paint): %.1f ms, %lld members shown\n", open,
        qlonglong(screen->shownMembers().size()));

    double worst = 0;
    const QString typed = QStringLiteral("müller");
    // Searches "m", "mü" and so on up to "müller", each time waiting for the result before the
    // next key.
    for (int n = 1; n <= typed.size(); ++n) {
        const double ms = timed([&] {
            screen->setSearchText(typed.left(n));
            waitList(*screen);
        });
        worst = std::max(worst, ms);
        std::printf("keystroke \"%s\": %.2f ms (%lld shown)\n", qPrintable(typed.left(n)), ms,
            qlonglong(screen->shownMembers().size()));
    }
    // Goes from "mülle" down to the empty text, which also clears the search for the sort timings.
    // The worst value thus spans twelve changes, six in each direction.
    for (int n = typed.size() - 1; n >= 0; --n) {
        const double ms = timed([&] {
            screen->setSearchText(typed.left(n));
            waitList(*screen);
        });
        worst = std::max(worst, ms);
        std::printf("backspace to \"%s\": %.2f ms (%lld shown)\n", qPrintable(typed.left(n)), ms,
            qlonglong(screen->shownMembers().size()));
    }
    std::printf("worst keystroke: %.2f ms\n", worst);

    // This and the next step make the same call; the direction depends on the order already in
    // force. The labels hold only if the list opens sorted by name ascending.
    std::printf("sort name descending: %.2f ms\n", timed([&] {
        screen->tapSort(MemberSortField::name);
        waitList(*screen);
    }));
    std::printf("sort name ascending: %.2f ms\n", timed([&] {
        screen->tapSort(MemberSortField::name);
        waitList(*screen);
    }));
    // The call toggles and takes no target state, so each opening needs a matching second call, as
    // after the reset below.
    std::printf("open filter area: %.2f ms\n", timed([&] {
        screen->toggleFilterArea();
        waitList(*screen);
    }));
    const double youth = timed([&] {
        screen->setFieldFilter(QStringLiteral("Gruppe"), { QStringLiteral("Jugend") });
        waitList(*screen);
    });
    std::printf("filter group Jugend: %.2f ms (%lld shown)\n", youth, qlonglong(screen->shownMembers().size()));
    // No reset comes between, so this runs on top of the group filter, and the printed count is
    // not that of the company alone.
    const double company = timed([&] {
        screen->setFieldFilter(QStringLiteral("Unternehmen"), { QStringLiteral("DB Cargo AG") });
        waitList(*screen);
    });
    std::printf("filter company: %.2f ms (%lld shown)\n", company, qlonglong(screen->shownMembers().size()));
    std::printf("filter reset: %.2f ms\n", timed([&] {
        screen->resetFilters();
        waitList(*screen);
    }));
    screen->toggleFilterArea();
    waitList(*screen);

    QScrollBar* bar = screen->listView()->verticalScrollBar();
    double worstScroll = 0;
    for (int step = 0; step < 200; ++step) {
        worstScroll = std::max(worstScroll, timed([&] {
            // Multiplying before dividing spreads the jumps evenly and lands exactly on the
            // maximum at step 199; step / 199 alone would be 0 until the last step. With a maximum
            // of 1,000,000, step 100 goes to 502,512. The product fits an int as long as the
            // maximum stays below about 10.79 million.
            bar->setValue(bar->maximum() * step / 199);
            screen->listView()->viewport()->repaint();
        }));
    }
    std::printf("scroll, worst of 200 jumps across the list: %.2f ms\n", worstScroll);

    if (!shotDir.isEmpty()) {
        bar->setValue(0);
        for (QSize size : { QSize(1280, 800), QSize(900, 600) }) {
            window.resize(size);
            // Lets the new size reach the layout before the filter area opens.
            QApplication::processEvents();
            screen->toggleFilterArea();
            waitList(*screen);
            window.grab().save(QStringLiteral("%1/member_list_filters_%2x%3.png").arg(shotDir).arg(size.width()).arg(size.height()));
            // Closes the area again, so the second size also starts with it closed.
            screen->toggleFilterArea();
            waitList(*screen);
            window.grab().save(QStringLiteral("%1/member_list_%2x%3.png").arg(shotDir).arg(size.width()).arg(size.height()));
        }
        // The tallest filter area: every field chosen, the divers box and the reset shown.
        screen->toggleFilterArea();
        screen->setFieldFilter(QStringLiteral("Gruppe"), { QStringLiteral("Frauenvertretung") });
        screen->setFieldFilter(QStringLiteral("Unternehmen"), { QStringLiteral("DB Cargo AG"), QStringLiteral("Netinera"), QStringLiteral("Transdev GmbH") });
        waitList(*screen);
        // The window still has the second size from the loop above, which is why the name says
        // 900x600.
        window.grab().save(QStringLiteral("%1/member_list_filters_chosen_900x600.png").arg(shotDir));
        window.resize(1280, 800);
        QApplication::processEvents();
        waitList(*screen);
        window.grab().save(QStringLiteral("%1/member_list_filters_chosen_1280x800.png").arg(shotDir));
        // Returns the first screen to its unfiltered, closed state before another one is pushed
        // over it.
        screen->resetFilters();
        screen->toggleFilterArea();
        auto* sbv = new MemberListScreen(container, false, true);
        nav->push(sbv);
        waitList(*sbv);
        for (QSize size : { QSize(1280, 800), QSize(900, 600) }) {
            window.resize(size);
            QApplication::processEvents();
            // The maximum depends on the window height, so it is read again after each resize.
            sbv->listView()->verticalScrollBar()->setValue(sbv->listView()->verticalScrollBar()->maximum());
            waitList(*sbv);
            window.grab().save(QStringLiteral("%1/member_list_sbv_end_%2x%3.png").arg(shotDir).arg(size.width()).arg(size.height()));
        }
    }
    // The screens were built on the container, so their navigator is deleted before the container
    // is disposed of.
    delete nav;
    container.dispose();
    return 0;
}
