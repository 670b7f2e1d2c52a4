/*
 * Drives the birthday and jubilee parts of the dashboard through real widgets and checks the
 * titles, rows, buttons, messages and files that come out. Tests that depend on the day pin the
 * clock, put members or settings into the harness's database, click through cards and sheets, and
 * then pump events until the dialog has caught up, because loads and exports finish later than the
 * click. Links and save paths end in platform fakes that the tests query afterwards. The clock,
 * the clipboard and the application's style are shared by the whole process, so they are set
 * before the widgets or actions that read them. The last two tests look at the list widget and the
 * date boxes by themselves.
 */
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/export_format_dialog.h"
#include "core/widgets/text_form_field.h"
#include "data/database/app_database.h"
#include "domain/providers/dashboard_providers.h"
#include "domain/providers/settings_provider.h"
#include "domain/services/export/export_service.h"
#include "fake_platform.h"
#include "member_fixtures.h"
#include "presentation/common/formblatt21_dialog.h"
#include "presentation/dashboard/congrats_actions.h"
#include "presentation/dashboard/widgets/birthday_card.h"
#include "presentation/dashboard/widgets/birthday_overview_dialog.h"
#include "presentation/dashboard/widgets/birthday_settings_sheet.h"
#include "presentation/dashboard/widgets/congrats_list.h"
#include "presentation/dashboard/widgets/group_filter_button.h"
#include "presentation/dashboard/widgets/jubilee_list_dialog.h"
#include "presentation/dashboard/widgets/jubilee_settings_sheet.h"
#include "accessibility_probe.h"
#include "qstring_printer.h"
#include "screen_harness.h"

#include <QAccessibleActionInterface>
#include <QCalendarWidget>
#include <QSignalSpy>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velun;
using velun::test::ScreenHarness;

namespace {

// Pins the process-wide clock for one scope. Declare it before the harness: locals are destroyed
// in reverse order, so the widgets go first and the real time returns after them, even when an
// ASSERT leaves the test early.
struct FixedClock {
    explicit FixedClock(const QDateTime& now) { Clock::setFixed(now); }
    ~FixedClock() { Clock::setFixed(std::nullopt); }
};

// Midnight in local time, the form in which the fixtures store birth and entry dates and in which
// the jubilee range is compared.
QDateTime born(int y, int m, int d)
{
    return QDate(y, m, d).startOfDay();
}

// The rows of a list as shown: headings and the text lines of each person.
QStringList rows(CongratsListView* list)
{
    QStringList out;
    CongratsListModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString text = model->data(model->index(row), Qt::DisplayRole).toString();
        // The "# " mark keeps a heading apart from a person whose text happens to be the same, so
        // one string list can check both order and kind.
        out << (model->entry(row).kind == CongratsEntry::Kind::Heading ? "# " + text : text);
    }
    return out;
}

// The tooltips of the buttons of the person whose first line is `name`.
QStringList actionsOf(CongratsListView* list, const QString& name)
{
    for (const CongratsEntry& e : list->model()->entries()) {
        // value(0) yields an empty line for an entry without lines, where indexing would run out
        // of range.
        if (e.kind == CongratsEntry::Kind::Person && e.lines.value(0).text == name) {
            QStringList tips;
            for (const auto& a : e.actions)
                tips << a.tooltip;
            return tips;
        }
    }
    // Differs from the empty list of a person who is shown without buttons, so a missing row
    // cannot pass for one.
    return {"<none>"};
}

// Clicks the button `key` of the person whose first line is `name`, as a user would.
void clickAction(CongratsListView* list, const QString& name, const QString& key)
{
    const auto& entries = list->model()->entries();
    for (int row = 0; row < entries.size(); ++row) {
        if (entries[row].kind == CongratsEntry::Kind::Person && entries[row].lines.value(0).text == name) {
            // The click goes to viewport coordinates, so the row has to be scrolled into view and
            // laid out before its button's rectangle is asked for.
            list->scrollTo(list->model()->index(row));
            QApplication::processEvents();
            const QRect r = list->buttonRect(row, key);
            // ASSERT and FAIL return from this helper alone. The calling test records the failure
            // but runs on, so its next check may fail as a consequence.
            ASSERT_FALSE(r.isEmpty()) << name.toStdString() << " " << key.toStdString();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
            return;
        }
    }
    FAIL() << "no row " << name.toStdString();
}

// Stores the fields that `fill` sets and makes the container read them again. The database write
// by itself goes past the provider, so it is invalidated and then awaited; widgets built after
// this call find the settings loaded.
void writeSettings(ScreenHarness& h, const std::function<void(SettingsCompanion&)>& fill)
{
    SettingsCompanion s;
    fill(s);
    test::await(h.database()->updateSettings(s));
    h.container().invalidate(settingsProvider);
    test::processEventsUntil([&] { return h.container().read(settingsProvider).hasData(); });
}

// Waits first for a dialog of type D and then for `ready`, since a dialog opens before its data is
// there. Returns null when no dialog came, so callers assert the result; if just the readiness
// times out, the failure is recorded and the dialog is still returned. D has to be named at the
// call, as a lambda gives the compiler nothing to deduce it from.
template <class D>
D* settledDialog(const std::function<bool(D*)>& ready)
{
    D* d = ScreenHarness::waitForDialog<D>();
    if (d) {
        EXPECT_TRUE(test::processEventsUntil([&] { return ready(d); }));
    }
    return d;
}

} // namespace

// A title names the month when the period runs from its first to its last day, the year when it
// runs from 1 January to 31 December of the same year, and otherwise both days. The group's name
// stands before the period, except for "alle".
TEST(BirthdayRangeTitle, WholeMonthWholeYearOrDays)
{
    struct Case {
        QDate from, to;
        const char* filter;
        const char* title;
    };
    // The near misses matter most here: 2 to 31 March lacks one day of the month, and 2026 to 2027
    // is made of whole years but not of a single one, so both fall back to plain days.
    const Case cases[] = {
        {{2026, 12, 1}, {2026, 12, 31}, "alle", "Geburtstage im Dezember 2026"},
        {{2026, 3, 1}, {2026, 3, 31}, "jugend", "Geburtstage Jugend im März 2026"},
        {{2026, 1, 1}, {2026, 12, 31}, "alle", "Geburtstage 2026"},
        {{2026, 12, 1}, {2027, 2, 28}, "sbv", "Geburtstage SBV 01.12.2026 – 28.02.2027"},
        {{2026, 3, 2}, {2026, 3, 31}, "alle", "Geburtstage 02.03.2026 – 31.03.2026"},
        {{2026, 1, 1}, {2027, 12, 31}, "alle", "Geburtstage 01.01.2026 – 31.12.2027"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(congrats::birthdayRangeTitle({c.from.startOfDay(), c.to.startOfDay()}, c.filter), c.title) << c.title;
    // The jubilee text has no month form and no group. July 2026 to June 2027 is twelve months
    // long but no calendar year, so it shows its days.
    EXPECT_EQ(congrats::jubileeRangeText(born(2026, 1, 1), born(2026, 12, 31)), "Jahr 2026");
    EXPECT_EQ(congrats::jubileeRangeText(born(2026, 7, 1), born(2027, 6, 30)), "01.07.2026 – 30.06.2027");
}

// The overview follows its period: the start month, the quick ranges of the sheet, picked
// days (through the real picker once), and "Abbrechen" that changes nothing.
TEST(BirthdayOverview, PeriodsDaysAndRows)
{
    test::FakePlatform platform;
    FixedClock clock(QDateTime({2026, 12, 14}, {10, 0}));
    ScreenHarness h("bday-overview");
    // One birthday for each period used below: Anna falls into December 2026, Bernd joins when the
    // range reaches into January 2027, and Clara alone lies within 15 to 20 March 2026.
    test::insertMembers(*h.database(), {
        test::memberRow("1", "Anna", "Heute", [](MembersCompanion& m) {
            m.birthDate = born(1990, 12, 14);
            m.mobilePrivate = QStringLiteral("0170 1");
            m.emailAih = QStringLiteral("anna@aih.example");
        }),
        test::memberRow("2", "Bernd", "Januar", [](MembersCompanion& m) {
            m.birthDate = born(1977, 1, 3);
            m.phonePrivate = QStringLiteral("030 2");
        }),
        test::memberRow("3", "Clara", "März", [](MembersCompanion& m) { m.birthDate = born(1980, 3, 16); }),
    });
    auto* screen = h.push(new QWidget);
    // The card shows the people handed to it, here none, although Anna has her birthday today in
    // the database. The overview it opens loads its own rows from there.
    auto* card = new BirthdayCard(h.container(), {}, "og", screen);
    EXPECT_EQ(card->emptyText(), "Keine Geburtstage heute");
    card->overviewButton()->click();
    // The dialog appears before its query is done; its title and rows are read once the state is
    // "list".
    auto* dialog = settledDialog<BirthdayOverviewDialog>([](auto* d) { return d->state() == "list"; });
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), "Geburtstage im Dezember 2026");
    EXPECT_EQ(rows(dialog->list()), (QStringList{"# Montag, 14.12.2026", "Anna Heute\nwird 36 Jahre alt"}));
    // Buttons follow the contact data: the mobile number brings call and message, the address
    // brings e-mail, and copying needs neither.
    EXPECT_EQ(actionsOf(dialog->list(), "Anna Heute"),
              (QStringList{"Anrufen", "Nachricht", "Email", "Nachricht kopieren"}));

    // Opens the sheet anew for every round. A pointer from an earlier round must not be used after
    // its "Apply" or "Cancel" was clicked.
    const auto openSheet = [&] {
        dialog->tuneButton()->click();
        return ScreenHarness::waitForDialog<BirthdaySettingsSheet>();
    };
    BirthdaySettingsSheet* sheet = openSheet();
    ASSERT_TRUE(sheet);
    // Three months count the current one: from 1 December 2026 to the last day of February 2027.
    // The chip changes the sheet's dates; the list behind it follows on apply.
    sheet->chip("Nächste 3 Monate")->click();
    EXPECT_EQ(sheet->fromDate(), QDate(2026, 12, 1));
    EXPECT_EQ(sheet->toDate(), QDate(2027, 2, 28));
    sheet->applyButton()->click();
    // Two day headings and two people make four rows.
    EXPECT_TRUE(test::processEventsUntil([&] { return dialog->list()->model()->rowCount() == 4; }));
    EXPECT_EQ(dialog->title(), "Geburtstage 01.12.2026 – 28.02.2027");
    // The age is the one reached on the birthday shown, not the age in the clock's year: Bernd,
    // born in 1977, turns 50 in January 2027.
    EXPECT_EQ(rows(dialog->list()), (QStringList{"# Montag, 14.12.2026", "Anna Heute\nwird 36 Jahre alt",
                                                 "# Sonntag, 03.01.2027", "Bernd Januar\nwird 50 Jahre alt"}));
    // Bernd has a landline number and no mobile, so he can be called but gets no message button.
    EXPECT_EQ(actionsOf(dialog->list(), "Bernd Januar"), (QStringList{"Anrufen", "Nachricht kopieren"}));

    sheet = openSheet();
    sheet->chip("Dieses Jahr")->click();
    sheet->cancelButton()->click();
    // There is no change to wait for, so the event loop gets time in which a wrongly applied
    // period would show up.
    ScreenHarness::settle();
    EXPECT_EQ(dialog->title(), "Geburtstage 01.12.2026 – 28.02.2027");

    sheet = openSheet();
    // The sheet opens with the applied period, 01.12.2026 to 28.02.2027. A start of 01.03.2027
    // lies after that end and pulls it along; an end of 20.03.2026 then lies before the new start
    // and pulls that back. The real picker afterwards moves the start to 15.03.2026, which is
    // before the end, so the end stays on the 20th.
    sheet->pickedDate(true, {2027, 3, 1}); // after "Bis": both move
    EXPECT_EQ(sheet->toDate(), QDate(2027, 3, 1));
    sheet->pickedDate(false, {2026, 3, 20}); // before "Von": both move
    EXPECT_EQ(sheet->fromDate(), QDate(2026, 3, 20));
    sheet->fromButton()->click();
    auto* picker = ScreenHarness::waitForDialog<DatePickerDialog>();
    ASSERT_TRUE(picker);
    picker->calendar()->setSelectedDate({2026, 3, 15});
    picker->okButton()->click();
    EXPECT_TRUE(test::processEventsUntil([&] { return sheet->fromDate() == QDate(2026, 3, 15); }));
    sheet->applyButton()->click();
    EXPECT_TRUE(test::processEventsUntil([&] { return dialog->title() == "Geburtstage 15.03.2026 – 20.03.2026"; }));
    // The title can change before the new rows have arrived, so the rows get a wait of their own.
    EXPECT_TRUE(test::processEventsUntil([&] { return rows(dialog->list()).contains("# Montag, 16.03.2026"); }));

    // A tap on a person, away from the buttons, closes the overview.
    const QPointer<BirthdayOverviewDialog> open(dialog);
    // Row 0 is the day heading; row 1 is the person, Clara.
    const QRect person = dialog->list()->visualRect(dialog->list()->model()->index(1));
    QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, {}, person.topRight() + QPoint(-20, 12));
    // Closing may delete the dialog, so it is watched through the QPointer, which turns null then;
    // the raw `dialog` must not be touched any more. Hidden or deleted both count as closed.
    EXPECT_TRUE(test::processEventsUntil([&] { return !open || !open->isVisible(); }));
}

// The message, e-mail and copy actions fill the stored texts; in WB an empty WB template
// falls back to the og one; without a loaded settings row nothing is sent.
TEST(BirthdayActions, TemplatesMailAndClipboard)
{
    test::FakePlatform platform;
    FixedClock clock(QDateTime({2026, 12, 14}, {10, 0}));
    ScreenHarness h("bday-actions");
    writeSettings(h, [](SettingsCompanion& s) {
        s.whatsappBirthdayTemplate = QStringLiteral("Alles Gute, {{firstName}}!{{signature}}");
        // An empty text, not an absent one: both have to lead to the fallback.
        s.whatsappBirthdayTemplateWb = QStringLiteral("");
        s.birthdayEmailTemplate = QStringLiteral("");
    });
    MemberData anna{};
    anna.memberId = "1";
    anna.firstName = "Anna";
    anna.lastName = "Heute";
    anna.birthDate = born(1990, 12, 14);
    // The question mark in the address would start the header part of a mailto link if it were put
    // in unencoded.
    anna.emailAih = QStringLiteral("anna?bcc=x@aih.example");
    anna.dataMode = "lf";
    auto* screen = h.push(new QWidget);
    auto* card = new BirthdayCard(h.container(), {anna}, "lf", screen);
    card->resize(500, 300);
    // clickAction needs real button rectangles, so the card is given a size, shown and laid out
    // first.
    card->show();
    QApplication::processEvents();
    // Without any phone number neither call nor message is offered.
    EXPECT_EQ(actionsOf(card->list(), "Anna Heute"), (QStringList{"Email senden", "Nachricht kopieren"}));

    clickAction(card->list(), "Anna Heute", "copy");
    EXPECT_TRUE(h.waitForMessage("Nachricht in Zwischenablage kopiert"));
    // No signature is set in the settings above, so its placeholder vanishes and leaves nothing
    // behind the exclamation mark.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Alles Gute, Anna!");

    clickAction(card->list(), "Anna Heute", "email");
    ASSERT_TRUE(test::processEventsUntil([&] { return !platform.urlLauncher->launched.isEmpty(); }));
    // Fully encoded, because the checks below look at the escapes themselves; a prettier form
    // could show some characters decoded.
    const QString link = platform.urlLauncher->launched.last().toString(QUrl::FullyEncoded);
    // The address cannot add header fields of its own; the built-in text stands in for the empty one.
    EXPECT_TRUE(link.startsWith("mailto:anna%3F")) << link.toStdString();
    // The one bare question mark separates the address from the headers; the address's own is
    // written %3F.
    EXPECT_EQ(link.count('?'), 1) << link.toStdString();
    // The text has an umlaut and spaces, which are escaped in the link, so it is decoded before
    // the comparison.
    EXPECT_TRUE(QUrl::fromPercentEncoding(link.toUtf8()).contains("herzlichen Glückwunsch zum Geburtstag!"))
        << link.toStdString();
    EXPECT_FALSE(link.contains("signature"));

}

// All four actions have to give up while the settings are still loading: each shows the same
// notice, and neither the clipboard nor the link launcher is touched.
TEST(BirthdayActions, NothingWhileTheSettingsLoad)
{
    test::FakePlatform platform;
    ScreenHarness h("bday-no-settings");
    // A promise that is started but gets no result keeps the provider loading for the whole test.
    // It is shared because QPromise can be moved but not copied, while the override's lambda has
    // to hold it as well.
    auto never = std::make_shared<QPromise<SettingsData>>();
    never->start();
    h.container().overrideWith(settingsProvider, [never](Ref&) { return never->future(); });
    MemberData anna{};
    anna.firstName = "Anna";
    anna.lastName = "Heute";
    anna.mobilePrivate = QStringLiteral("0170 1");
    auto* screen = h.push(new QWidget);
    // A known text, so that an overwritten clipboard would be noticed.
    QGuiApplication::clipboard()->setText("vorher");
    congrats::copyBirthdayMessage(screen, h.container(), anna, false);
    congrats::sendBirthdayMessage(screen, h.container(), anna, false);
    congrats::sendBirthdayEmail(screen, h.container(), anna);
    congrats::sendJubileeMessage(screen, h.container(), {anna, 25, born(2026, 1, 1)});
    // Checked before any events are pumped: the notices come within the calls themselves, one for
    // each of the four.
    EXPECT_EQ(h.messages(), QStringList(4, "Einstellungen werden noch geladen"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "vorher");
    // A launch could still be pending in the event loop, so it gets time to show before the list
    // is checked for being empty.
    ScreenHarness::settle();
    EXPECT_TRUE(platform.urlLauncher->launched.isEmpty());
    never->finish();
}

// Filter keys of the WB data: a stored "senioren" shows as all members, in the card's empty
// text and in the overview's title, and stays stored.
TEST(BirthdayCard, WbModeShowsSeniorsAsAll)
{
    test::FakePlatform platform;
    FixedClock clock(QDateTime({2026, 12, 14}, {10, 0}));
    ScreenHarness h("bday-lf-filter");
    writeSettings(h, [](SettingsCompanion& s) { s.birthdayFilter = QStringLiteral("senioren"); });
    auto& filter = h.container().notifier(birthdayFilterProvider);
    // The stored filter arrives later than the notifier. A card checked before that could still
    // show the filter's state from before the load.
    EXPECT_TRUE(test::processEventsUntil([&] { return filter.loaded().isFinished(); }));
    auto* screen = h.push(new QWidget);
    auto* card = new BirthdayCard(h.container(), {}, "lf", screen);
    EXPECT_EQ(card->filterButton()->toolTip(), "Gruppe: Alle Mitglieder");
    EXPECT_EQ(card->emptyText(), "Keine Geburtstage heute");
    card->overviewButton()->click();
    auto* dialog = ScreenHarness::waitForDialog<BirthdayOverviewDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), "Geburtstage im Dezember 2026");
    // The replacement is a matter of display: the shared provider keeps the stored key, and the
    // "og" card below still reads it as seniors.
    EXPECT_EQ(h.container().read(birthdayFilterProvider), "senioren");

    auto* og = new BirthdayCard(h.container(), {}, "og", screen);
    EXPECT_EQ(og->emptyText(), "Keine Geburtstage heute (Senioren)");

    // Choosing a group stores the chosen key itself.
    QMenu* menu = card->filterButton()->buildMenu();
    for (QAction* a : menu->actions())
        if (a->data().toString() == "jugend")
            a->trigger();
    EXPECT_EQ(h.container().read(birthdayFilterProvider), "jugend");
    // The provider has the new key at once, while the database write follows later and is
    // therefore polled.
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return test::await(h.database()->getSettings()).birthdayFilter == "jugend"; }));
}

// The jubilee list: its range line, month groups across two years, the settings sheet with
// its chips and year fields, and the stored years it writes.
TEST(JubileeList, GroupsSheetAndStoredYears)
{
    test::FakePlatform platform;
    FixedClock clock(QDateTime({2026, 5, 4}, {9, 0}));
    ScreenHarness h("jubilee-list");
    // Within 2026 just Anna is listed, with 2026 - 2001 = 25 years. Bernd reaches 40 in 2027,
    // outside the first period. Clara reaches 30 in 2026 but stays out until 30 is entered as the
    // custom year.
    test::insertMembers(*h.database(), {
        test::memberRow("1", "Anna", "Zweitausendeins", [](MembersCompanion& m) {
            m.entryDate = born(2001, 3, 10);
            m.activity = QStringLiteral("Lokführerin");
            m.mobilePrivate = QStringLiteral("0170 1");
        }),
        test::memberRow("2", "Bernd", "Siebenundachtzig", [](MembersCompanion& m) {
            m.entryDate = born(1987, 3, 20);
            // An empty activity has to drop its line rather than leave a blank one; Bernd's full
            // text is compared further down.
            m.activity = QStringLiteral("");
            m.emailAih = QStringLiteral("b@aih.example");
        }),
        test::memberRow("3", "Clara", "Dreißig", [](MembersCompanion& m) { m.entryDate = born(1996, 6, 1); }),
    });
    writeSettings(h, [](SettingsCompanion& s) { s.ogName = QStringLiteral("OG"); });
    auto* screen = h.push(new QWidget);
    auto* card = new JubileeCard(h.container(), {}, "og", screen);
    card->listButton()->click();
    auto* dialog = settledDialog<JubileeListDialog>([](auto* d) { return d->state() == "list"; });
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->rangeText(), "Jahr 2026");
    EXPECT_EQ(rows(dialog->list()),
              (QStringList{"# März", "Anna Zweitausendeins\nLokführerin\n25 Jahre Mitgliedschaft\nJubiläum am 10.03.2026\nEintritt 10.03.2001"}));
    EXPECT_EQ(actionsOf(dialog->list(), "Anna Zweitausendeins"), (QStringList{"Anrufen", "Nachricht"}));

    dialog->settingsButton()->click();
    auto* sheet = ScreenHarness::waitForDialog<JubileeSettingsSheet>();
    ASSERT_TRUE(sheet && sheet->yearsLoaded());
    ASSERT_EQ(sheet->yearChips().size(), 3);
    // The middle one of the three chips is the clock's year.
    EXPECT_EQ(sheet->highlightedChip(), sheet->yearChips()[1]);
    EXPECT_EQ(sheet->highlightedChip()->text(), "2026");
    sheet->pickedDate(false, {2027, 12, 31});
    // The period now runs from January 2026 to December 2027, which is no single year, so no chip
    // may stay lit.
    EXPECT_EQ(sheet->highlightedChip(), nullptr);

    struct Typed {
        const char* custom;
        const char* showAll;
        std::optional<int> customYear, showAllYear;
        const char* customNote;
        const char* showAllNote;
    };
    // What the two fields accept: 0 is refused as a custom year but means "from the start" for
    // showing every year, 100 is refused by both, and text that is no number counts as no entry. A
    // refused entry also leaves its note empty. Keep the 30 in the last row, since the field still
    // holds it when the sheet is applied below.
    const Typed typed[] = {
        {"0", "0", std::nullopt, 0, "", "ab 0 jährlich"},
        {"100", "100", std::nullopt, std::nullopt, "", ""},
        {"x", "", std::nullopt, std::nullopt, "", ""},
        {"30", "60", 30, 60, "30 J.", "ab 60 jährlich"},
    };
    for (const Typed& t : typed) {
        sheet->customYearField()->setText(t.custom);
        sheet->showAllField()->setText(t.showAll);
        EXPECT_EQ(sheet->customYear(), t.customYear) << t.custom;
        EXPECT_EQ(sheet->showAllFromYear(), t.showAllYear) << t.showAll;
        EXPECT_EQ(sheet->customYearNote()->text(), t.customNote);
        EXPECT_EQ(sheet->showAllNote()->text(), t.showAllNote);
    }
    sheet->showAllField()->setText("");
    sheet->applyButton()->click();
    // The settings row is read back after the sheet has gone; reading right after the click could
    // be too early for the write.
    EXPECT_TRUE(test::processEventsUntil([&] { return ScreenHarness::noDialog<JubileeSettingsSheet>(); }));
    const SettingsData stored = test::await(h.database()->getSettings());
    EXPECT_EQ(stored.jubileeCustomYear, 30);
    EXPECT_EQ(stored.jubileeShowAllFromYear, std::nullopt);
    // 2026 and 2027: March of both years in one group, the custom 30 years of Clara in June.
    EXPECT_TRUE(test::processEventsUntil([&] { return dialog->list()->model()->rowCount() == 5; }));
    // The wider period adds Bernd with 2027 - 1987 = 40 years. Anna's 26 and Clara's 31 years in
    // 2027 are not listed, so nobody appears twice.
    EXPECT_EQ(dialog->rangeText(), "01.01.2026 – 31.12.2027");
    QStringList firstLines;
    for (const QString& r : rows(dialog->list()))
        firstLines << r.section('\n', 0, 0);
    // Groups go by month and not by year: Bernd's March 2027 stands before Clara's June 2026, and
    // within March the 10th comes before the 20th.
    EXPECT_EQ(firstLines, (QStringList{"# März", "Anna Zweitausendeins", "Bernd Siebenundachtzig", "# Juni",
                                       "Clara Dreißig"}));
    EXPECT_EQ(rows(dialog->list())[2],
              "Bernd Siebenundachtzig\n40 Jahre Mitgliedschaft\nJubiläum am 20.03.2027\nEintritt 20.03.1987");
    // An address alone gives the e-mail button. Unlike the birthday overview, this list has no
    // copy button.
    EXPECT_EQ(actionsOf(dialog->list(), "Bernd Siebenundachtzig"), (QStringList{"Email"}));

    // Emptied fields clear the stored years.
    dialog->settingsButton()->click();
    sheet = ScreenHarness::waitForDialog<JubileeSettingsSheet>();
    ASSERT_TRUE(sheet);
    // The reopened sheet starts from the stored value, so emptying the field is a real change.
    EXPECT_EQ(sheet->customYearField()->text(), "30");
    sheet->customYearField()->setText("");
    sheet->applyButton()->click();
    EXPECT_TRUE(test::processEventsUntil([&] { return ScreenHarness::noDialog<JubileeSettingsSheet>(); }));
    EXPECT_EQ(test::await(h.database()->getSettings()).jubileeCustomYear, std::nullopt);
}

// The export asks for the kind, writes the year's list under the name of the year, and the
// form starts from the list's period; cancelling the form's dialog ends without a message.
TEST(JubileeExport, FormatsNamesAndTheFormDialog)
{
    test::FakePlatform platform;
    FixedClock clock(QDateTime({2026, 12, 13}, {9, 0}));
    // Answers with a finished future, so the exports run on without a password dialog that the
    // test would have to serve.
    ExportService::setPasswordPrompt(
        [](QObject*) { return QtFuture::makeReadyFuture(std::optional<QString>(QString())); });
    ScreenHarness h("jubilee-export");
    writeSettings(h, [](SettingsCompanion& s) { s.ogName = QStringLiteral("  OG Nord "); });
    // The period is 2025 while the clock stands in 2026. This tells the two apart: the form takes
    // its dates from the period, the file names take their year from the clock.
    h.container().notifier(jubileeDateRangeProvider).set({born(2025, 1, 1), born(2025, 12, 31)});
    const QString dir = test::freshDir("jubilee-export-files");
    auto* screen = h.push(new QWidget);

    struct Case {
        ExportFormat format;
        const char* name;
    };
    const Case cases[] = {
        {ExportFormat::pdf, "jubilare_2026_2026-12-13.pdf"},
        {ExportFormat::excel, "jubilare_2026_2026-12-13.xlsx"},
        {ExportFormat::formblatt, "formblatt21_ehrennadeln_2026_2026-12-13.pdf"},
    };
    qsizetype done = 0;
    for (const Case& c : cases) {
        // The answer has to be queued before the export starts, because the fake picker is asked
        // while the export runs.
        platform.filePicker->saveAnswers.append(dir + "/" + c.name);
        congrats::exportJubilees(screen, h.container());
        auto* formats = ScreenHarness::waitForDialog<ExportFormatDialog>();
        ASSERT_TRUE(formats);
        ASSERT_TRUE(formats->tile(c.format));
        formats->tile(c.format)->click();
        // This format goes through a second dialog for its period and group before anything is
        // saved.
        if (c.format == ExportFormat::formblatt) {
            auto* form = ScreenHarness::waitForDialog<Formblatt21Dialog>();
            ASSERT_TRUE(form);
            EXPECT_EQ(form->fromDate(), QDate(2025, 1, 1));
            EXPECT_EQ(form->toDate(), QDate(2025, 12, 31));
            // The form shows the stored name with its blanks; trimming happens when its result is
            // taken.
            EXPECT_EQ(form->ortsgruppeField()->text(), "  OG Nord ");
            form->exportButton()->click();
        }
        const qsizetype before = done;
        // Earlier success messages stay in the list, so finding one proves nothing. The count has
        // to rise above the one from the round before.
        ASSERT_TRUE(test::processEventsUntil([&] { return (done = h.messages().count("Export erfolgreich")) > before; }))
            << c.name;
        EXPECT_EQ(platform.filePicker->saveRequests.last().fileName, c.name);
        EXPECT_TRUE(QFile::exists(dir + "/" + c.name)) << c.name;
    }

    const int saves = int(platform.filePicker->saveRequests.size());
    congrats::exportJubilees(screen, h.container());
    ScreenHarness::waitForDialog<ExportFormatDialog>()->tile(ExportFormat::formblatt)->click();
    auto* form = ScreenHarness::waitForDialog<Formblatt21Dialog>();
    ASSERT_TRUE(form);
    form->cancelButton()->click();
    // A save request would come late if it came at all, so the loop runs for a while before the
    // count is compared.
    ScreenHarness::settle(300);
    EXPECT_EQ(platform.filePicker->saveRequests.size(), saves);

    // The save dialog cancelled: a warning.
    congrats::exportJubilees(screen, h.container());
    // No answer was queued for this export, which is how the fake plays a cancelled save dialog.
    ScreenHarness::waitForDialog<ExportFormatDialog>()->tile(ExportFormat::pdf)->click();
    EXPECT_TRUE(h.waitForMessage("Export abgebrochen"));
}

// Setting one day past the other drags the other along, so the period may shrink to one day but
// does not turn around. Here a start in 2027 moves the end, then an end in July 2025 moves the
// start.
TEST(Formblatt21Dialog, TrimmedTextsAndDaysThatNeverCross)
{
    ScreenHarness h("formblatt21-dialog");
    auto* screen = h.push(new QWidget);
    auto* dialog = new Formblatt21Dialog({2026, 1, 1}, std::nullopt, {2026, 12, 31}, screen);
    EXPECT_EQ(dialog->ortsgruppeField()->text(), "");
    EXPECT_EQ(dialog->fromButton()->text(), "Von\n01.01.\n2026");
    dialog->setFromDate({2027, 2, 3});
    EXPECT_EQ(dialog->toDate(), QDate(2027, 2, 3));
    dialog->setToDate({2025, 7, 1});
    EXPECT_EQ(dialog->fromDate(), QDate(2025, 7, 1));
    dialog->ortsgruppeField()->setText("  Düsseldorf ");
    dialog->bezirkField()->setText(" ");
    // Both texts are trimmed on the way out, so a field holding just a blank gives an empty text.
    EXPECT_EQ(dialog->result(), (Formblatt21ExportResult{"Düsseldorf", "", {2025, 7, 1}, {2025, 7, 1}}));
}

// The painted buttons of a row are buttons for the keyboard and for assistive tools too.
TEST(CongratsListView, RowsAndTheirButtonsAnswerKeysAndAccessibleActions)
{
    CongratsListView list(Qt::darkGreen);
    list.setAccessibleName(QStringLiteral("Geburtstage"));
    CongratsEntry heading;
    heading.kind = CongratsEntry::Kind::Heading;
    heading.heading = QStringLiteral("Heute");
    CongratsEntry ada;
    ada.lines = { { QStringLiteral("Ada Berg"), CongratsEntry::LineStyle::Name }, { QStringLiteral("wird 40") } };
    ada.actions = { { QStringLiteral("call"), QStringLiteral("Anrufen"), DashboardIcon::Phone },
        { QStringLiteral("mail"), QStringLiteral("E-Mail senden"), DashboardIcon::Mail } };
    // The caller's own number for the entry. The signals report it instead of the row, which is 1
    // here because of the heading.
    ada.source = 7;
    list.setEntries({ heading, ada });
    list.resize(480, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QSignalSpy actions(&list, &CongratsListView::actionTriggered);
    QSignalSpy people(&list, &CongratsListView::personTriggered);

    QAccessibleInterface* view = test::accessible(&list);
    ASSERT_EQ(view->childCount(), 2);
    QAccessibleInterface* row = view->child(1);
    ASSERT_NE(row, nullptr);
    // For assistive tools the lines are joined by a comma into one name.
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Ada Berg, wird 40"));
    ASSERT_EQ(row->childCount(), 2);
    EXPECT_EQ(row->child(1)->text(QAccessible::Name), QStringLiteral("E-Mail senden"));
    EXPECT_EQ(row->child(1)->role(), QAccessible::PushButton);
    EXPECT_TRUE(view->child(0)->actionInterface()->actionNames().isEmpty()); // a heading does nothing
    row->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Polled, since the signal need not have been sent by the time doAction returns. The key
    // presses below are checked at once.
    ASSERT_TRUE(test::processEventsUntil([&] { return actions.count() == 1; }));
    EXPECT_EQ(actions.takeFirst(), (QList<QVariant> { 7, QStringLiteral("mail") }));
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(test::processEventsUntil([&] { return people.count() == 1; }));

    // Keys: Right picks the first button, Return presses it; Left back to the row.
    list.setFocus();
    list.setCurrentIndex(list.model()->index(1, 0));
    QTest::keyClick(&list, Qt::Key_Right);
    EXPECT_EQ(list.focusedAction(), 0);
    // The painted button's focus has to show in the accessible tree as well, not just in the
    // view's own index.
    EXPECT_TRUE(row->child(0)->state().focused);
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_EQ(actions.count(), 1);
    EXPECT_EQ(actions.takeFirst(), (QList<QVariant> { 7, QStringLiteral("call") }));
    QTest::keyClick(&list, Qt::Key_Left);
    QTest::keyClick(&list, Qt::Key_Space);
    // The second signal: the first came from the accessible press above and was left in the spy.
    // Left gave the focus back to the row, so Space reaches the person and not the button.
    EXPECT_EQ(people.count(), 2);

    // New entries replace the rows; what assistive tools had is let go, but for the row the
    // keyboard stood on: a screen reader standing on it asks it for its place as the focus moves
    // on, and it answers as a node no longer in the list, that does nothing.
    const QAccessible::Id rowId = QAccessible::uniqueId(row);
    // Ids are taken before the entries change, because the interfaces behind the raw pointers may
    // be deleted then. Looking up an id gives null for a node that is gone; using `row` afterwards
    // could be a dangling access.
    const QAccessible::Id headingId = QAccessible::uniqueId(view->child(0));
    list.setEntries({ heading });
    EXPECT_EQ(view->childCount(), 1);
    EXPECT_EQ(QAccessible::accessibleInterface(headingId), nullptr);
    QAccessibleInterface* left = QAccessible::accessibleInterface(rowId);
    ASSERT_NE(left, nullptr);
    // The kept node stands outside the tree: the view's one child is the new heading, and asking
    // for the node's place gives -1.
    EXPECT_NE(view->child(0), left);
    EXPECT_EQ(view->indexOfChild(left), -1);
    EXPECT_EQ(left->text(QAccessible::Name), QStringLiteral("Ada Berg, wird 40"));
    EXPECT_TRUE(left->actionInterface()->actionNames().isEmpty());
}

// The chosen days stand readable in the theme's colours: the "Von" and "Bis" boxes of the
// three period editors show their text in ink that differs from their background.
TEST(PeriodEditors, DatesAreReadableInTheTheme)
{
    // The theme acts on the whole application, so the destructor puts back an empty style sheet
    // and a default palette for the tests that follow. Being declared before the harness, it
    // outlives the widgets made here.
    struct ThemeScope {
        ThemeScope() { AppTheme::apply(AppTheme::lightTheme()); }
        ~ThemeScope()
        {
            qApp->setStyleSheet({});
            QApplication::setPalette(QPalette());
        }
    } theme;
    ScreenHarness h("period-editors", {900, 600});
    auto* screen = h.push(new QWidget);
    // Pixels right of the icon that stand out from the box's own background.
    const auto ink = [](QPushButton* b) {
        const QImage img = b->grab().toImage();
        // The background is sampled near the right edge at half height, where the box must have no
        // text. A pixel counts when its grey value is more than 96 away: on a background of 255,
        // text at 100 counts with a difference of 155, while pale text at 200 does not with 55.
        const int bg = qGray(img.pixel(img.width() - 4, img.height() / 2));
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 44; x < img.width() - 6; ++x)
                n += std::abs(qGray(img.pixel(x, y)) - bg) > 96;
        return n;
    };
    auto* birthday = new BirthdaySettingsSheet(h.container(), screen);
    auto* jubilee = new JubileeSettingsSheet(h.container(), QColor(0x018133), screen);
    auto* form = new Formblatt21Dialog({2026, 1, 1}, std::nullopt, {2026, 12, 31}, screen);
    const struct {
        const char* editor;
        QWidget* window;
        QPushButton* from;
        QPushButton* to;
    } editors[] = {
        {"birthday", birthday, birthday->fromButton(), birthday->toButton()},
        {"jubilee", jubilee, jubilee->fromButton(), jubilee->toButton()},
        {"Formblatt 21", form, form->fromButton(), form->toButton()},
    };
    for (const auto& e : editors) {
        // The box is grabbed once its window is exposed, so that style and layout are in effect in
        // the picture.
        e.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(e.window)) << e.editor;
        for (QPushButton* b : {e.from, e.to}) {
            ASSERT_FALSE(b->text().isEmpty()) << e.editor;
            // A few stray pixels are not enough; more than 40 have to stand out for the date to
            // count as readable.
            EXPECT_GT(ink(b), 40) << e.editor << " " << b->accessibleName().toStdString();
        }
        e.window->close();
    }
}
