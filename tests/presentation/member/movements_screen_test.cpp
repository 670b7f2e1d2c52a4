/*
 * Opens the movements screen on a database filled for each test and checks what a member sees and
 * can do there: which rows each list holds and in what order, the text on a card, its contact
 * buttons and its keyboard path. Rows are described as small structs, written through the real
 * connection, and read back from the lists the screen has built. Clicks and keys go to the real
 * widgets, while a fake platform records the links that would be launched. The clock must be fixed
 * before a screen opens, because the expected entries depend on the current month.
 */
#include "core/utils/clock.h"
#include "core/widgets/app_bar.h"
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/movement_providers.h"
#include "domain/providers/settings_provider.h"
#include "presentation/member/movements_screen.h"
#include "presentation/member/widgets/movement_card.h"
#include "presentation/member/widgets/movement_list.h"

#include "fake_platform.h"
#include "screen_harness.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QTabBar>
#include <QTabWidget>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace velun;
using test::ScreenHarness;

namespace {

// Midnight local time, so a row dated on the first of a month sits exactly on that month's lower
// edge.
QDateTime at(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// One movement to store, with defaults chosen so that a test spells out only what matters to it.
// The name serves as member id and first name alike, which is how names() can tell rows apart
// later.
struct Row {
    const char* name;
    const char* type;
    std::optional<QDateTime> date; // entry or exit date
    // Decides the order where rows carry no date: of the two undated changes in the first test,
    // the one created on 1 February is listed before the one from 1 January.
    QDateTime created = at(2026, 1, 1);
    // Compared with the active view: "og" rows fill the three tabs, "lf" rows appear after the
    // switch to "lf".
    const char* mode = "og";
    std::function<void(MovementsCompanion&)> more = {};
};

// Writes all rows in one database job and waits for it, so a screen opened afterwards finds them.
// The lambda holds its own copy of the list and does not depend on the caller's temporary.
void insert(ScreenHarness& h, const QList<Row>& rows)
{
    test::await(h.database()->run([rows](Connection& c) {
        for (const Row& r : rows) {
            MovementsCompanion m;
            m.memberId = QString::fromUtf8(r.name);
            m.firstName = QString::fromUtf8(r.name);
            m.lastName = QStringLiteral("Muster");
            m.movementType = QString::fromUtf8(r.type);
            m.dataMode = QString::fromUtf8(r.mode);
            m.createdAt = r.created;
            // The type picks the column for the date: "exit" fills exitDate, and anything else,
            // "og_change" included, fills entryDate. With nullopt the chosen column gets no date.
            if (QString::fromUtf8(r.type) == u"exit")
                m.exitDate = r.date;
            else
                m.entryDate = r.date;
            // Runs after the standard fields are set, so it can add to them or replace them. The
            // check is needed because calling an empty std::function throws.
            if (r.more)
                r.more(m);
            c.insert<MovementsTable>(m);
        }
    }));
}

// A new member of March with every button of a card.
Row erna()
{
    return { "Erna", "entry", at(2026, 3, 2), at(2026, 1, 1), "og", [](MovementsCompanion& m) {
                m.emailPrivate = QStringLiteral("erna@privat.example");
                m.mobilePrivate = QStringLiteral("0170 1234567");
                m.company1 = QStringLiteral("Werk AG");
                m.location1 = QStringLiteral("Halle 3");
            } };
}

// First names in list order, so a single comparison covers both which rows are present and how
// they are sorted.
QStringList names(const MovementList* list)
{
    QStringList out;
    for (const MovementData& m : list->movements())
        out << m.firstName;
    return out;
}

// Pushes the screen with the given tab requested and handles events until no list reports
// "loading". Only the lists are waited for; anything that arrives separately, such as the hint,
// needs its own wait.
MovementsScreen* open(ScreenHarness& h, int tab)
{
    auto* s = h.push(new MovementsScreen(h.container(), tab));
    test::processEventsUntil([&] {
        for (MovementList* l : s->lists()) {
            if (l->stateName() == u"loading")
                return false;
        }
        return true;
    });
    return s;
}

// Labels of the buttons on one card, taken from the card's layout computed for the row's current
// rectangle and the list's font. The row must exist, since the same number indexes both the model
// and movements().
QStringList buttons(MovementList* list, int row)
{
    QStringList out;
    const QRect item = list->listView()->visualRect(list->listView()->model()->index(row, 0));
    for (const auto& b : MovementCard::layoutFor(list->movements().at(row), item, list->listView()->font()).buttons)
        out << b.label;
    return out;
}

// Clicks the middle of the button with this label, finding it through the same layout call as
// buttons(). A missing label records a failure without ending the test, so later checks still run.
void press(MovementList* list, int row, const QString& label)
{
    const QRect item = list->listView()->visualRect(list->listView()->model()->index(row, 0));
    for (const auto& b : MovementCard::layoutFor(list->movements().at(row), item, list->listView()->font()).buttons) {
        if (b.label == label) {
            // visualRect() gives viewport coordinates, so the click has to go to the viewport and
            // not to the list view around it.
            QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, b.rect.center());
            return;
        }
    }
    ADD_FAILURE() << "no button " << label.toStdString();
}

// Holds the time at 15 March 2026, which makes March the current month: an entry of 1 March is
// listed, one of 28 February is not. Releasing the clock afterwards keeps the fixed time from
// leaking into other tests of the same process.
class MovementsScreenTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 0))); }
    void TearDown() override { Clock::setFixed(std::nullopt); }
};

} // namespace

// Stores rows out of their expected order, so that sorting and filtering both have to happen for
// the lists to match.
TEST_F(MovementsScreenTest, EachTabListsItsRowsInOrderAndWbShowsExitsOnly)
{
    ScreenHarness h("movements_tabs");
    insert(h,
        {
            { "Maerz1", "entry", at(2026, 3, 1) }, // first day of the month: listed
            { "Feb28", "entry", at(2026, 2, 28) }, // last month: not listed
            { "Naechstes", "entry", at(2027, 1, 10) }, // a later year: listed
            { "Ohne", "entry", std::nullopt }, // no date: never listed
            { "Maerz20", "entry", at(2026, 3, 20) },
            { "Januar", "exit", at(2026, 1, 10) },
            { "Februar", "exit", at(2026, 2, 20), at(2026, 1, 1), "og",
                [](MovementsCompanion& m) {
                    m.exitReason = QStringLiteral("Umzug");
                    m.company1 = QStringLiteral("Werk AG");
                } },
            { "Undatiert", "exit", std::nullopt },
            { "Alt", "og_change", std::nullopt, at(2026, 1, 1), "og",
                [](MovementsCompanion& m) {
                    m.fromOg = QStringLiteral("OG Süd");
                    m.toOg = QStringLiteral("OG Nord");
                } },
            { "Neu", "og_change", std::nullopt, at(2026, 2, 1) },
            { "WbAustritt", "exit", at(2026, 2, 1), at(2026, 1, 1), "lf" },
        });
    SettingsCompanion s;
    s.ogName = QStringLiteral("OG Nord");
    test::await(h.database()->updateSettings(s));

    auto* screen = open(h, 1);
    EXPECT_EQ(screen->appBar()->title(), u"Bewegungen");
    ASSERT_TRUE(screen->tabs());
    EXPECT_EQ(screen->tabs()->currentIndex(), 1);
    QStringList tabs;
    for (int i = 0; i < screen->tabs()->count(); ++i)
        tabs << screen->tabs()->tabText(i);
    EXPECT_EQ(tabs, (QStringList { "Neueintritte", "OG-Wechsel", "Austritte" }));

    const QList<MovementList*> lists = screen->lists();
    ASSERT_EQ(lists.size(), 3);
    // Entries run from the earliest date to the latest: 1 March, 20 March, then January 2027,
    // although the last was inserted before the second.
    EXPECT_EQ(names(lists[0]), (QStringList { "Maerz1", "Maerz20", "Naechstes" }));
    EXPECT_EQ(names(lists[1]), (QStringList { "Neu", "Alt" }));
    // Exits run the other way, newest first: 20 February, 10 January, then the row without a date.
    // Unlike an undated entry, an undated exit stays listed, and no month limit drops January.
    EXPECT_EQ(names(lists[2]), (QStringList { "Februar", "Januar", "Undatiert" }));

    // The hint depends on the settings, which may arrive after the lists have finished loading.
    test::processEventsUntil([&] { return lists[1]->hint(); });
    ASSERT_TRUE(lists[1]->hint());
    EXPECT_EQ(lists[1]->hint()->text(), u"Zeigt alle Wechsel von/zu: OG Nord");
    EXPECT_EQ(MovementCard::lines(lists[1]->movements().at(1)), (QStringList { "Alt Muster", "OG Süd → OG Nord" }));
    // Each filled field adds a line after the name, in a fixed order of date, reason and company.
    // The entry checked next has no company and so ends after its date.
    EXPECT_EQ(MovementCard::lines(lists[2]->movements().at(0)),
        (QStringList { "Februar Muster", "Austritt: 20.02.2026", "Austrittsgrund: Umzug", "Unternehmen: Werk AG" }));
    EXPECT_EQ(MovementCard::lines(lists[0]->movements().at(0)), (QStringList { "Maerz1 Muster", "Eintritt: 01.03.2026" }));

    // An empty group name shows no hint.
    s.ogName = QStringLiteral("");
    test::await(h.database()->updateSettings(s));
    // Makes the provider read the settings again, so that the open screen takes up the value just
    // stored.
    h.container().refresh(settingsProvider);
    test::processEventsUntil([&] { return !lists[1]->hint(); });
    EXPECT_FALSE(lists[1]->hint());

    // WB: the exits of the WB data alone, whichever tab was asked for.
    h.navigator()->pop();
    // The view is switched after the first screen is popped; from here on only the newly opened
    // screen is looked at.
    test::await(h.container().notifier(activeViewProvider).setActiveView("lf"));
    // Asks for tab 0, which held the entries before, and still has to get the single list of
    // exits.
    auto* wb = open(h, 0);
    EXPECT_EQ(wb->appBar()->title(), u"WB Austritte");
    EXPECT_FALSE(wb->tabs());
    ASSERT_EQ(wb->lists().size(), 1);
    EXPECT_EQ(wb->lists()[0]->kind(), MovementList::Kind::Exits);
    EXPECT_EQ(names(wb->lists()[0]), QStringList { "WbAustritt" });
}

// Follows the contact data from the card to the launched link. Dates of 2, 3 and 4 March fix the
// rows: 0 has mail and mobile, 1 a landline, 2 mail only.
TEST_F(MovementsScreenTest, ContactButtonsAndTheWelcomeFromTheTemplate)
{
    // Created before the harness and therefore destroyed after it, so the fake is in place for the
    // harness's whole life.
    test::FakePlatform platform;
    ScreenHarness h("movements_welcome");
    insert(h,
        {
            erna(),
            { "Fritz", "entry", at(2026, 3, 3), at(2026, 1, 1), "og",
                [](MovementsCompanion& m) { m.phonePrivate = QStringLiteral("030 123"); } },
            { "Gabi", "entry", at(2026, 3, 4), at(2026, 1, 1), "og",
                [](MovementsCompanion& m) { m.emailPrivate = QStringLiteral("gabi@privat.example"); } },
        });

    auto* screen = open(h, 0);
    MovementList* entries = screen->lists().at(0);
    ASSERT_EQ(names(entries), (QStringList { "Erna", "Fritz", "Gabi" }));
    EXPECT_EQ(buttons(entries, 0),
        (QStringList { "Anrufen", "Nachricht senden", "E-Mail senden", "Begrüßung per Nachricht",
            "Begrüßung per E-Mail" }));
    EXPECT_EQ(buttons(entries, 1), QStringList { "Anrufen" }); // a landline only: no welcome box
    EXPECT_EQ(buttons(entries, 2), (QStringList { "E-Mail senden", "Begrüßung per E-Mail" }));

    // Without a template both welcome buttons only warn.
    press(entries, 0, "Begrüßung per E-Mail");
    EXPECT_TRUE(h.waitForMessage("Bitte zuerst eine Begrüßungsvorlage in den Einstellungen anlegen."));
    press(entries, 0, "Begrüßung per Nachricht");
    // Both buttons give the same text, so waiting for the message would succeed at once on the
    // first one. Events are settled instead and the copies counted: two presses, two messages.
    ScreenHarness::settle();
    EXPECT_EQ(h.messages().count("Bitte zuerst eine Begrüßungsvorlage in den Einstellungen anlegen."), 2);
    EXPECT_TRUE(platform.urlLauncher->launched.isEmpty());

    // With one, the draft is filled for the person; an unset signature leaves nothing behind.
    SettingsCompanion s;
    // Mixes placeholders that have a value for Erna, such as her name and company, with a
    // signature that is not set in these settings.
    s.welcomeMessageTemplate = QStringLiteral("{{anrede}}Hallo {{firstName}} von {{company}}!\n{{signature}}");
    s.ogName = QStringLiteral("OG Nord");
    test::await(h.database()->updateSettings(s));
    h.container().refresh(settingsProvider);
    press(entries, 0, "Begrüßung per E-Mail");
    // The click may return before the link is launched, so the record is polled before last() is
    // read, which needs a non-empty list.
    ASSERT_TRUE(test::processEventsUntil([&] { return !platform.urlLauncher->launched.isEmpty(); }));
    const QUrl link = platform.urlLauncher->launched.last();
    EXPECT_EQ(link.scheme(), u"mailto");
    EXPECT_EQ(link.path(), u"erna@privat.example");
    const QUrlQuery query(link);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), u"Willkommen");
    // Full decoding undoes the percent-encoding of spaces and line breaks, so the body can be
    // compared as plain text.
    const QString body = query.queryItemValue("body", QUrl::FullyDecoded);
    // Only a part is compared, because the text put in for {{anrede}} stands in front of it. The
    // next check covers the rest: no placeholder may remain, filled or not.
    EXPECT_TRUE(body.contains(u"Hallo Erna von Werk AG!")) << body.toStdString();
    EXPECT_FALSE(body.contains(u"{{")) << body.toStdString();
}

// What a card shows is read with it, and its buttons are reached and pressed by keys alone: from
// the tab bar, Tab onto the list stands on the first card, Tab on walks its buttons.
TEST_F(MovementsScreenTest, CardsAreReadAndWorkedByKeyboard)
{
    test::FakePlatform platform;
    ScreenHarness h("movements_keyboard");
    // One row of each type, so every list has exactly one card and child(0) is the card meant.
    insert(h,
        {
            erna(),
            { "Alt", "og_change", std::nullopt, at(2026, 1, 1), "og",
                [](MovementsCompanion& m) {
                    m.fromOg = QStringLiteral("OG Süd");
                    m.toOg = QStringLiteral("OG Nord");
                } },
            { "Februar", "exit", at(2026, 2, 20), at(2026, 1, 1), "og",
                [](MovementsCompanion& m) { m.exitReason = QStringLiteral("Umzug"); } },
        });
    SettingsCompanion s;
    s.welcomeMessageTemplate = QStringLiteral("Hallo {{firstName}}!");
    test::await(h.database()->updateSettings(s));

    auto* screen = open(h, 0);
    const QList<MovementList*> lists = screen->lists();
    ASSERT_EQ(lists.size(), 3);
    // The spoken name joins the card's facts with commas, and the description names the buttons
    // that keys can reach. It is empty for the two cards without contact data.
    const struct {
        int list;
        const char* name;
        const char* description;
    } cards[] = {
        { 0, "Erna Muster, Eintritt: 02.03.2026, Unternehmen: Werk AG, Betrieb: Halle 3",
            "Mit Tab oder Pfeil nach rechts erreichbar: Anrufen, Nachricht senden, E-Mail senden, "
            "Begrüßung per Nachricht, Begrüßung per E-Mail" },
        { 1, "Alt Muster, Wechsel von OG Süd nach OG Nord", "" },
        { 2, "Februar Muster, Austritt: 20.02.2026, Austrittsgrund: Umzug", "" },
    };
    for (const auto& c : cards) {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(lists[c.list]->listView());
        ASSERT_EQ(list->childCount(), 1) << c.name;
        QAccessibleInterface* card = list->child(0);
        EXPECT_EQ(card->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(card->text(QAccessible::Description), QString::fromUtf8(c.description)) << c.name;
    }
    // Hides the function erna() for the rest of the test. The card's children are its buttons in
    // layout order, so index 4 is the last of five.
    QAccessibleInterface* erna = QAccessible::queryAccessibleInterface(lists[0]->listView())->child(0);
    ASSERT_EQ(erna->childCount(), 5);
    EXPECT_EQ(erna->child(4)->role(), QAccessible::PushButton);
    EXPECT_EQ(erna->child(4)->text(QAccessible::Name), u"Begrüßung per E-Mail");

    // Qt gives a widget keyboard focus only in an active window; without this wait the hasFocus()
    // checks would depend on timing.
    h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));
    screen->tabs()->tabBar()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen->tabs()->tabBar(), Qt::Key_Tab);
    MovementListView* view = lists[0]->listView();
    ASSERT_TRUE(view->hasFocus()) << "Tab from the tab bar does not reach the list";
    EXPECT_EQ(view->currentIndex().row(), 0);
    // -1 means that the card itself is current and none of its buttons.
    EXPECT_EQ(view->focusedAction(), -1);
    // The first Tab moves from the card (-1) to button 0, the fifth from 3 to 4.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(view, Qt::Key_Tab);
    ASSERT_EQ(view->focusedAction(), 4);
    // Assistive tools must be told of the button, not just the card, so the focused child has to
    // follow focusedAction().
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view)->focusChild()->text(QAccessible::Name), u"Begrüßung per E-Mail");
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil([&] { return !platform.urlLauncher->launched.isEmpty(); }));
    EXPECT_EQ(platform.urlLauncher->launched.last().path(), u"erna@privat.example");
    const QUrlQuery query(platform.urlLauncher->launched.last());
    // This template has a single placeholder, so the whole body can be compared exactly.
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), u"Hallo Erna!");

    // Past the last button Tab leaves the list, and Shift+Tab comes back to that button.
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_FALSE(view->hasFocus());
    // Sent to whichever widget took the focus, so the test does not depend on what follows the
    // list. Coming back must land on button 4, not on the card at -1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(view->focusedAction(), 4);
}
