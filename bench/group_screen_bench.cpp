// Builds the group screens offscreen over a store of 20,000 members and times what a person
// does with them: opening, typing the member search key by key, choosing, showing the list,
// sorting, changing the youth age; then, for every group screen, opening, each keystroke of
// the member search and of the list search, and showing the list. With "--shot DIR" it also
// saves pictures of the screens.

#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/time_zone_lookup.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"
#include "data/database/app_database.h"
#include "data/database/tables/members_table.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "presentation/communication/familienrechtsschutz_screen.h"
#include "presentation/communication/group_email_screen.h"
#include "presentation/communication/jugend_screen.h"
#include "presentation/communication/member_category_screen.h"
#include "presentation/communication/outdated_data_screen.h"
#include "bench_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <functional>

using namespace velun;

namespace {

// The literals hold umlauts and are read with `fromUtf8`. Entries can be added to these tables
// freely, because `member` takes each length from `std::size`, but doing so changes which member
// gets which value.
const char* const lastNames[] = { "Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker",
    "Schulz", "Hoffmann", "Schäfer", "Koch", "Bauer", "Richter", "Klein", "Wolf", "Schröder", "Neumann", "Schwarz",
    "Zimmermann", "Braun", "Krüger", "Hofmann", "Hartmann", "Lange", "Schmitt", "Werner", "Krause", "Lehmann" };
const char* const firstNames[] = { "Anna", "Jörg", "Jürgen", "Marie", "Sophie", "Lukas", "Max", "Özlem", "Thomas",
    "Sabine", "Michael", "Stefan", "Andrea", "Petra", "Klaus", "Monika", "Uwe", "Birgit", "Frank", "Gülsen" };
const char* const companies[] = { "Deutsche Bahn AG", "DB Cargo AG", "DB Regio AG", "S-Bahn München GmbH",
    "Transdev GmbH", "Netinera", "DB InfraGO AG" };
const char* const activities[] = { "Lokführer", "Zugbegleiter", "Fahrdienstleiter", "Mechaniker", "Verwaltung" };
const char* const groups[] = { "Vollzahler", "Beamte", "Rentner", "Elternzeit", "Azubi", "Teilzeit" };

// Builds one row from its index. Names, places and contact data repeat from run to run; `mteSince`
// and `importedAt` are taken from the current time and therefore move with the day of the run.
MembersCompanion member(int i)
{
    MembersCompanion c;
    c.memberId = QString::number(1000000 + i);
    // The added quotient shifts the sequence so that names do not simply repeat in step. For i =
    // 13, (91 + 1) % 29 = 5 gives "Meyer", and below 39 % 20 = 19 gives "Gülsen".
    c.lastName = QString::fromUtf8(lastNames[(i * 7 + i / 13) % std::size(lastNames)]);
    c.firstName = QString::fromUtf8(firstNames[(i * 3 + i / 17) % std::size(firstNames)]);
    // Years run from 1950 to 2007, and days stop at 28 so that the date is valid in every month.
    // For i = 57 the result is 2 October 2007.
    c.birthDate = QDateTime(QDate(1950 + i % 58, 1 + i % 12, 1 + i % 28), QTime(0, 0));
    c.gender = i % 2 ? QStringLiteral("weiblich") : QStringLiteral("männlich");
    c.famRs = i % 3 ? QStringLiteral("ja") : QStringLiteral("nein");
    // Every fifth member has no date here; the others lie 1 to 899 days back.
    if (i % 5)
        c.mteSince = QDateTime::currentDateTime().addDays(-(i % 900));
    // The gaps overlap on purpose-free arithmetic: multiples of 4 lack both this address and the
    // private phone, multiples of 3 lack the mobile number, so multiples of 12 have none of the
    // three.
    if (i % 4)
        c.emailAih = QStringLiteral("person%1@example.org").arg(i);
    if (i % 3)
        c.mobilePrivate = QStringLiteral("0170 %1").arg(2000000 + i);
    if (i % 4)
        c.phonePrivate = QStringLiteral("030 %1").arg(1000000 + i);
    c.company1 = QString::fromUtf8(companies[i % std::size(companies)]);
    c.location1 = QStringLiteral("Werk ") + QString::number(i % 40);
    c.preferredLocation = QStringLiteral("Wahlbetrieb ") + QString::number(i % 25);
    // Dividing first gives three neighbours the same activity and, below, seven neighbours the
    // same contribution group. Member 21 gets "Fahrdienstleiter" (21 / 3 = 7, 7 % 5 = 2) and
    // "Elternzeit" (21 / 7 = 3).
    c.activity = QString::fromUtf8(activities[(i / 3) % std::size(activities)]);
    c.contributionGroup = QString::fromUtf8(groups[(i / 7) % std::size(groups)]);
    c.ogName = QStringLiteral("OG ") + QString::number(i % 12);
    c.importedAt = QDateTime::currentDateTime();
    return c;
}

// Settles a screen: the timed steps end with this call so that they include the work done through
// events and the painting. It has no time limit, so a screen that never reaches the "list" state
// keeps it looping.
void waitList(GroupScreen& s)
{
    while (s.stateName() != u"list")
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    // Events posted by the last state change are handled first, so that the forced paint below
    // shows their effect.
    QApplication::processEvents();
    s.listView()->viewport()->repaint();
}

// Gives wall time in milliseconds, with the fraction kept by dividing by 1e6 as a double.
template <class F> double timed(F f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// Both values are milliseconds. `worst` includes the first key, so it is never below `first`.
struct Typing {
    double first = 0;
    double worst = 0;
};

// Types `text` into a field key by key and deletes it again, timing each key until the screen
// has settled and painted.
Typing typeInto(GroupScreen& s, QLineEdit* field, const QString& text)
{
    Typing t;
    // Replaces the whole text for each step instead of sending key events, then waits until the
    // screen has settled.
    auto key = [&](const QString& now) {
        const double ms = timed([&] {
            field->setText(now);
            waitList(s);
        });
        // Zero stands for "no key timed yet", so later keys leave the value alone.
        if (t.first == 0)
            t.first = ms;
        t.worst = std::max(t.worst, ms);
    };
    for (int n = 1; n <= text.size(); ++n)
        key(text.left(n));
    // Goes down to length 0, so the field ends empty and the next measurement starts without this
    // search. "anna mü" makes 7 steps up and 7 down, 14 in all.
    for (int n = text.size() - 1; n >= 0; --n)
        key(text.left(n));
    return t;
}

// Named so that a profiler can collect the opens alone
// (valgrind --tool=callgrind --toggle-collect='*openScreen*' --dump-after='*openScreen*').
Q_NEVER_INLINE GroupScreen* openScreen(Navigator* nav, const std::function<GroupScreen*()>& make)
{
    // Construction, push and first paint all belong to the open. The screen stays on the
    // navigator, and the caller has to pop it.
    GroupScreen* s = make();
    nav->push(s);
    waitList(*s);
    return s;
}

// Opens a screen, types the member search in its panel, shows the list, types the list search.
void typingRound(Navigator* nav, const char* name, const std::function<GroupScreen*()>& make)
{
    GroupScreen* s = nullptr;
    const double open = timed([&] { s = openScreen(nav, make); });
    // Asks about visibility relative to the screen itself, which tells the layouts that start with
    // the panel from those that start with the list.
    const bool panelFirst = s->filterPanel()->isVisibleTo(s);
    if (!panelFirst) {
        s->toggle(); // the app-bar layout opens its panel on demand
        waitList(*s);
    }
    const Typing member = typeInto(*s, s->memberSearchField(), QStringLiteral("anna mü"));
    // The panel is open at this point in either layout, so one toggle leads to the list.
    const double show = timed([&] {
        s->toggle();
        waitList(*s);
    });
    const Typing list = typeInto(*s, s->listSearchField(), QStringLiteral("anna mü"));
    // The count is read after the list search has been typed and deleted again, so it is not
    // narrowed by that text.
    std::printf("%s: open %.1f ms (%lld listed); member search first key %.2f ms, worst %.2f ms; show list %.2f ms;"
                " list search first key %.2f ms, worst %.2f ms\n",
        name, open, qlonglong(s->filteredMembers().size()), member.first, member.worst, show, list.first, list.worst);
    nav->pop();
}

// One open of a screen until its list is painted, then back; named so that a profiler can
// collect this alone (valgrind --tool=callgrind --toggle-collect='*openAndClose*').
Q_NEVER_INLINE double openAndClose(Navigator* nav, const std::function<GroupScreen*()>& make)
{
    const double ms = timed([&] {
        GroupScreen* s = make();
        nav->push(s);
        waitList(*s);
    });
    // Leaving the screen is outside the clock, and the event turn after it clears what the pop has
    // queued before the next round is timed.
    nav->pop();
    QApplication::processEvents();
    return ms;
}

// Set once by `main` before the rounds; while it is empty, no screen is skipped.
QString onlyScreen; // "--only NAME" with "--open-only": that screen alone

// "--open-only N": each group screen opened N times over the loaded list; the median is printed.
void openRounds(Navigator* nav, const char* name, int rounds, const std::function<GroupScreen*()>& make)
{
    // The comparison is exact, so NAME has to be the printed label, for example "youth" or "civil
    // servants".
    if (!onlyScreen.isEmpty() && onlyScreen != QString::fromUtf8(name))
        return;
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i)
        times.push_back(openAndClose(nav, make));
    // Sorting puts the minimum first, the maximum last and the median in the middle. With an even
    // count the upper of the two middle values is taken: index 2 of 4 rounds. At least one round
    // is required, which `main` ensures by checking that N is above 0.
    std::sort(times.begin(), times.end());
    std::printf("%s: open median %.1f ms of %d (min %.1f, max %.1f)\n", name, times[times.size() / 2], rounds,
        times.front(), times.back());
}

} // namespace

// Writes the store, opens it and builds one window, then takes one of two paths: the repeated
// opens of "--open-only", which return early, or the full run of single measurements followed by a
// typing round for each screen.
int main(int argc, char** argv)
{
    pinLocalTimeZoneLookup(); // as the application's entry does
    QApplication app(argc, argv);
    AppTheme::apply(AppTheme::lightTheme());
    QString shotDir;
    int openOnly = 0;
    // An option without a value at the end is ignored. An "--open-only" value that is not a number
    // becomes 0, which selects the full run.
    for (int i = 1; i + 1 < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == u"--shot")
            shotDir = QString::fromLocal8Bit(argv[i + 1]);
        if (QString::fromLocal8Bit(argv[i]) == u"--open-only")
            openOnly = QString::fromLocal8Bit(argv[i + 1]).toInt();
        if (QString::fromLocal8Bit(argv[i]) == u"--only")
            onlyScreen = QString::fromLocal8Bit(argv[i + 1]);
    }

    // Must outlive the container that uses the file in it; being declared earlier, it is destroyed
    // later.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("harnwick_manager.sqlite"));
    {
        // The rows live in a block of their own, so their memory is released before the container
        // opens the file.
        QList<MembersCompanion> rows;
        for (int i = 0; i < 20000; ++i)
            rows << member(i);
        bench::writeMembers(path, rows);
    }
    ProviderContainer container;
    bench::openStoreAt(container, path);

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    // The blank widget is the bottom page, so each pop returns to an empty page and not to another
    // group screen.
    auto* nav = new Navigator(new QWidget, &window);
    column->addWidget(nav);
    new SnackBarHost(&window);
    window.resize(1280, 800);
    // The window has to be shown, because `repaint()` does nothing on a hidden widget and the
    // timings would then lack the painting.
    window.show();
    QApplication::processEvents();
    // Without a picture folder this returns at once, so the calls can stand between measurements.
    // Otherwise pending events are handled first, so that the picture shows the current state.
    auto shot = [&](const QString& name) {
        if (shotDir.isEmpty())
            return;
        QApplication::processEvents();
        window.grab().save(shotDir + u'/' + name + QStringLiteral(".png"));
    };

    if (openOnly > 0) {
        // The first open reads the store; the rounds then measure opens over the loaded list.
        openAndClose(nav, [&] { return new GroupEmailScreen(container); });
        // These labels double as the names that "--only" accepts.
        openRounds(nav, "group e-mail", openOnly, [&] { return new GroupEmailScreen(container); });
        openRounds(nav, "youth", openOnly, [&] { return new JugendScreen(container); });
        openRounds(nav, "seniors", openOnly,
            [&] { return new MemberCategoryScreen(container, MemberCategory::senioren); });
        openRounds(nav, "civil servants", openOnly,
            [&] { return new MemberCategoryScreen(container, MemberCategory::beamte); });
        openRounds(nav, "women's representation", openOnly,
            [&] { return new MemberCategoryScreen(container, MemberCategory::frauenvertretung); });
        container.dispose();
        return 0;
    }

    // The group e-mail screen: the whole mode is its group.
    GroupEmailScreen* mail = nullptr;
    // This is the first screen built over the container, so its figure includes the store read,
    // unlike the opens that follow.
    const double openmail = timed([&] {
        mail = new GroupEmailScreen(container);
        nav->push(mail);
        waitList(*mail);
    });
    std::printf("group e-mail: open (store read, group, first paint): %.1f ms, %lld in the group\n", openmail, qlonglong(mail->filteredMembers().size()));
    shot(QStringLiteral("group_email_panel"));
    double worst = 0;
    const QString typed = QStringLiteral("anna mü");
    for (int n = 1; n <= typed.size(); ++n) {
        const double ms = timed([&] {
            // Goes through the screen's own setter; the typing rounds at the end go through the
            // text field instead.
            mail->setMemberSearch(typed.left(n));
            waitList(*mail);
        });
        worst = std::max(worst, ms);
        std::printf("group e-mail: keystroke \"%s\": %.2f ms (%lld in the group)\n", qPrintable(typed.left(n)), ms,
            qlonglong(mail->filteredMembers().size()));
    }
    // Deleting counts towards the worst value as well, and it leaves the search empty before the
    // company is chosen.
    for (int n = typed.size() - 1; n >= 0; --n) {
        worst = std::max(worst, timed([&] {
            mail->setMemberSearch(typed.left(n));
            waitList(*mail);
        }));
    }
    std::printf("group e-mail: worst member-search keystroke (\"%s\" and back): %.2f ms\n", qPrintable(typed), worst);
    std::printf("group e-mail: choose a company: %.2f ms\n", timed([&] {
        // The value has to match an entry of `companies`. It belongs to the members with i % 7 ==
        // 1, which are 2,857 of the 20,000.
        mail->setChoice(QStringLiteral("Unternehmen"), { QStringLiteral("DB Cargo AG") });
        waitList(*mail);
    }));
    std::printf("group e-mail: show the list: %.2f ms\n", timed([&] {
        mail->toggle();
        waitList(*mail);
    }));
    // The label presumes that the list stood in ascending name order, so that one tap reverses it.
    std::printf("group e-mail: sort descending: %.2f ms\n", timed([&] {
        mail->tapSort(MemberSortField::name);
        waitList(*mail);
    }));
    // Removes the company choice, so the picture shows the unfiltered list.
    mail->clearFilters();
    waitList(*mail);
    shot(QStringLiteral("group_email_list"));
    nav->pop();

    // The youth screen: the group is computed from the age at the reference date.
    JugendScreen* youth = nullptr;
    const double openyouth = timed([&] {
        youth = new JugendScreen(container);
        nav->push(youth);
        waitList(*youth);
    });
    std::printf("youth: open: %.1f ms, %lld young\n", openyouth, qlonglong(youth->filteredMembers().size()));
    shot(QStringLiteral("youth_list"));
    youth->toggle();
    waitList(*youth);
    double worstAge = 0;
    // The order follows someone typing 25 and then 18 digit by digit, including the halfway values
    // 2 and 1. It has to end at 18, because the line printed below gives the count for that age.
    for (const char* age : { "2", "25", "1", "18" }) {
        worstAge = std::max(worstAge, timed([&] {
            youth->ageField()->setText(QString::fromLatin1(age));
            // `setText` does not emit `textEdited`, which Qt reserves for edits by the user, so
            // the signal is sent by hand to reach what listens for it.
            Q_EMIT youth->ageField()->textEdited(QString::fromLatin1(age));
            waitList(*youth);
        }));
    }
    std::printf("youth: worst age change: %.2f ms (%lld young under 18)\n", worstAge,
        qlonglong(youth->filteredMembers().size()));
    shot(QStringLiteral("youth_panel"));
    nav->pop();

    FamilienrechtsschutzScreen* famRs = nullptr;
    const double openfamRs = timed([&] {
        famRs = new FamilienrechtsschutzScreen(container);
        nav->push(famRs);
        waitList(*famRs);
    });
    std::printf("legal protection: open: %.1f ms, %lld listed\n", openfamRs, qlonglong(famRs->filteredMembers().size()));
    shot(QStringLiteral("familienrechtsschutz_panel"));
    // This screen starts with its panel, so the list picture needs a toggle first; the women's
    // representation screen below starts with the list and is toggled the other way.
    famRs->toggle();
    waitList(*famRs);
    shot(QStringLiteral("familienrechtsschutz_list"));
    nav->pop();

    OutdatedDataScreen* outdated = nullptr;
    const double openoutdated = timed([&] {
        outdated = new OutdatedDataScreen(container);
        nav->push(outdated);
        waitList(*outdated);
    });
    std::printf("outdated data: open: %.1f ms, %lld listed\n", openoutdated, qlonglong(outdated->filteredMembers().size()));
    outdated->toggle();
    waitList(*outdated);
    shot(QStringLiteral("outdated_list"));
    nav->pop();

    MemberCategoryScreen* women = nullptr;
    const double openwomen = timed([&] {
        women = new MemberCategoryScreen(container, MemberCategory::frauenvertretung);
        nav->push(women);
        waitList(*women);
    });
    std::printf("women's representation: open: %.1f ms, %lld listed\n", openwomen, qlonglong(women->filteredMembers().size()));
    shot(QStringLiteral("frauenvertretung_list"));
    women->toggle();
    waitList(*women);
    shot(QStringLiteral("frauenvertretung_panel"));
    nav->pop();

    // Each round builds a new screen over the data already loaded and pops it at the end, so the
    // rounds do not inherit each other's searches.
    typingRound(nav, "every screen: group e-mail", [&] { return new GroupEmailScreen(container); });
    typingRound(nav, "every screen: youth", [&] { return new JugendScreen(container); });
    typingRound(nav, "every screen: legal protection", [&] { return new FamilienrechtsschutzScreen(container); });
    typingRound(nav, "every screen: outdated data", [&] { return new OutdatedDataScreen(container); });
    typingRound(nav, "every screen: seniors",
        [&] { return new MemberCategoryScreen(container, MemberCategory::senioren); });
    typingRound(nav, "every screen: civil servants",
        [&] { return new MemberCategoryScreen(container, MemberCategory::beamte); });
    typingRound(nav, "every screen: women's representation",
        [&] { return new MemberCategoryScreen(container, MemberCategory::frauenvertretung); });

    // Runs after the last screen has been popped and while the temporary folder still exists.
    container.dispose();
    return 0;
}
