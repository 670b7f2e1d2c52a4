/*
 * Drives the member list screen against a seeded test database and checks what a user would see:
 * which members appear, in what order, and which links their buttons launch. Most tests seed
 * members, open the screen, act on it through its methods or simulated input, wait for the list to
 * load and compare member ids. The waiting matters because searches, filters and settings arrive
 * asynchronously, so an immediate check could still see the old rows. Further tests cover the
 * group filter button on its own, mobile numbers taken from a CSV import through to dialling, and
 * the drawing of names with direction controls.
 */
#include "core/widgets/app_bar.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/labeled_checkbox.h"
#include "core/widgets/multi_select_filter_field.h"
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/dashboard_providers.h"
#include "domain/providers/settings_provider.h"
#include "domain/providers/member_providers.h"
#include "presentation/dashboard/widgets/group_filter_button.h"
#include "presentation/member/member_card_route.h"
#include "presentation/member/member_card_screen.h"
#include "presentation/member/member_list_screen.h"
#include "presentation/member/widgets/add_sbv_sheet.h"
#include "presentation/member/widgets/contact_button.h"
#include "presentation/member/widgets/member_list_item.h"
#include "core/widgets/number_choice_dialog.h"
#include "data/database/tables/member_changes_table.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/csv_import_service.h"
#include "domain/services/phone_list_filter.h"
#include "presentation/phone_list/phone_list_screen.h"
#include "presentation/phone_list/widgets/phone_member_card_delegate.h"
#include "presentation/phone_list/widgets/phone_member_model.h"

#include "fake_platform.h"
#include "member_fixtures.h"
#include "screen_harness.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velun;
using namespace Qt::StringLiterals;
using test::memberRow;
using test::ScreenHarness;

namespace {

// Reduces a list of members to their ids in list order, so one comparison checks both selection
// and sorting. It takes any container whose elements have a memberId, which covers the screen's
// rows as well as those of the add sheet.
template <class Members> QStringList ids(const Members& members)
{
    QStringList out;
    for (const auto& m : members)
        out << m.memberId;
    return out;
}

QDateTime yearsAgo(int years)
{
    // The ten days put the next birthday shortly ahead, so the person is still one year younger
    // than the argument: yearsAgo(20) gives someone aged 19 and yearsAgo(40) someone aged 39.
    // Counting from today keeps these ages the same whenever the tests run.
    return QDateTime(QDate::currentDate().addYears(-years).addDays(10), QTime(0, 0));
}

void insertTeam(ScreenHarness& h)
{
    // The expected lists in the tests rest on these values. By last name the order is Adler, Berg,
    // Mai, Zander, so ids 2, 1, 4, 3. Only 2 and 4 carry the SBV flag, only 2 and 3 belong to
    // company X, and 3 is the only one of youth age. The odd gender value "W " of member 4 is
    // deliberate: the group filter and the gender filter treat it differently. Changing a field
    // here can shift results in several tests.
    test::insertMembers(*h.database(),
        {
            memberRow("1", "Anna", "Berg", [](auto& m) {
                m.gender = QStringLiteral("w");
                m.company1 = QStringLiteral("Bahn");
                m.birthDate = yearsAgo(50);
                m.emailPrivate = QStringLiteral("anna@privat.example");
                m.emailAih = QStringLiteral("anna@aih.example");
                m.mobilePrivate = QStringLiteral("0170 1");
            }),
            memberRow("2", "Bert", "Adler", [](auto& m) {
                m.gender = QStringLiteral("m");
                m.contributionGroup = QStringLiteral("Beamte");
                m.company1 = QStringLiteral("X");
                m.birthDate = yearsAgo(40);
                m.ogName = QStringLiteral("OG Süd");
                m.sbv = QStringLiteral("1");
            }),
            memberRow("3", "Chris", "Zander", [](auto& m) {
                m.gender = QStringLiteral("divers");
                m.company1 = QStringLiteral("X");
                m.birthDate = yearsAgo(20);
                m.ogName = QStringLiteral("OG Nord");
                m.phonePrivate = QStringLiteral("030 1");
            }),
            memberRow("4", "Dora", "Mai", [](auto& m) {
                m.gender = QStringLiteral("W ");
                m.company1 = QStringLiteral("Bahn");
                m.birthDate = yearsAgo(70);
                m.contributionGroup = QStringLiteral("Rentner");
                m.sbv = QStringLiteral("1");
                m.emailAih = QStringLiteral("dora@aih.example");
            }),
        });
}

MemberListScreen* open(ScreenHarness& h, bool sbv = false)
{
    auto* s = h.push(new MemberListScreen(h.container(), false, sbv));
    // Returns only once the first load has ended, so callers can read the rows straight away. The
    // state may then be the list or the empty state.
    test::processEventsUntil([&] { return s->stateName() != u"loading"; });
    return s;
}

// The list stays on its old rows while a new search loads, so its state alone does not tell
// that the search has come back.
void settleList(ScreenHarness& h, MemberListScreen* s)
{
    test::processEventsUntil([&] {
        // Reads the result for the text now in the search field, so a finished result of an
        // earlier search does not end the wait. An error ends it too, since no rows would follow.
        // The short settle afterwards gives the view time to take over the new rows.
        const auto found = h.container().read(filteredMembersProvider(s->searchField()->text()));
        return (found.hasData() || found.hasError()) && s->stateName() != u"loading";
    });
    ScreenHarness::settle(30);
}

// Clicks the button with this tooltip on the card of the member.
bool clickButton(MemberListScreen* s, const QString& memberId, const QString& tooltip)
{
    const auto& members = s->shownMembers();
    for (int row = 0; row < members.size(); ++row) {
        if (members.at(row).memberId != memberId)
            continue;
        // The view paints the buttons itself, so there is no button widget to click. The place is
        // worked out instead: the row's rectangle, less the card's margins of 12 at the sides and
        // 4 above and below, is handed to the same buttonRects function the item offers. These
        // margins must match the card's, or the click lands beside the button.
        const QRect item = s->listView()->visualRect(s->listView()->model()->index(row, 0));
        const auto buttons = MemberListItem::buttonsFor(members.at(row), true);
        // The number and order of the buttons depend on the mode, and the rectangles depend on the
        // number. The mode is read from the title, so the helper works for the plain and the SBV
        // list without being told which one it has.
        const auto shownButtons = MemberListItem::buttonsFor(members.at(row), s->appBar()->title().contains("SBV"));
        const auto rects = MemberListItem::buttonRects(item.adjusted(12, 4, -12, -4), int(shownButtons.size()));
        for (int i = 0; i < shownButtons.size(); ++i) {
            if (shownButtons.at(i).tooltip == tooltip) {
                QTest::mouseClick(s->listView()->viewport(), Qt::LeftButton, {}, rects.at(i).center());
                return true;
            }
        }
        (void)buttons;
    }
    // Reached when the member is not in the list or the card has no button with this tooltip;
    // callers assert on the result so that a missing button fails at once and not as a later
    // timeout.
    return false;
}

} // namespace

// Follows one screen through a chain of searches and sort changes. Each step starts from the state
// the last one left, so the order of the steps is part of the test.
TEST(MemberListScreen, SearchSortAndCount)
{
    ScreenHarness h("member_list_search");
    insertTeam(h);
    auto* s = open(h);
    EXPECT_EQ(s->appBar()->title(), "Mitglieder");
    EXPECT_EQ(ids(s->shownMembers()), (QStringList { "2", "1", "4", "3" }));

    QTest::keyClicks(s->searchField(), "x");
    settleList(h, s);
    // Both members match by their company "X". The addresses of members 1 and 4 contain an x in
    // "example", yet these two must stay out: e-mail addresses are not searched.
    EXPECT_EQ(ids(s->shownMembers()), (QStringList { "2", "3" }));
    s->tapSort(MemberSortField::name); // the active key again: descending
    settleList(h, s);
    EXPECT_EQ(ids(s->shownMembers()), (QStringList { "3", "2" }));
    s->showCount();
    EXPECT_TRUE(h.waitForMessage("2 Mitglieder"));

    // The keys are added to the "x" already in the field, so the search is now "xyz" and matches
    // nobody.
    QTest::keyClicks(s->searchField(), "yz");
    settleList(h, s);
    EXPECT_EQ(s->stateName(), "empty");
    EXPECT_EQ(s->emptyState()->titleLabel()->text(), "Keine Ergebnisse");
    s->showCount();
    EXPECT_TRUE(h.waitForMessage("0 Mitglieder"));
    s->searchField()->clear();
    settleList(h, s);
    // Clearing the search brings all four back, still in descending order: the direction chosen
    // during the search outlives it.
    EXPECT_EQ(ids(s->shownMembers()), (QStringList { "3", "4", "1", "2" }));

    // In the WB data the local group is offered as a sort key.
    test::insertMembers(*h.database(),
        { memberRow("7", "Lea", "Ost", [](auto& m) { m.dataMode = QStringLiteral("lf"); }),
            memberRow("8", "Kai", "West", [](auto& m) {
                m.dataMode = QStringLiteral("lf");
                m.ogName = QStringLiteral("A-Gruppe");
            }) });
    // Switching the view swaps the whole data set under the open screen: only the two members
    // stored with data mode "lf" can now appear, and the title changes with it.
    test::await(h.container().notifier(activeViewProvider).setActiveView("lf"));
    settleList(h, s);
    EXPECT_EQ(s->appBar()->title(), "WB Mitglieder");
    s->tapSort(MemberSortField::ogName);
    settleList(h, s);
    // A newly chosen key starts ascending although the name sort was descending before. Lea has no
    // local group and so stands before Kai's "A-Gruppe"; the second tap turns the order round and
    // puts her last.
    EXPECT_EQ(ids(s->shownMembers()), (QStringList { "7", "8" })); // absent group first
    s->tapSort(MemberSortField::ogName);
    settleList(h, s);
    EXPECT_EQ(ids(s->shownMembers()), (QStringList { "8", "7" }));
}

// A name copied from elsewhere often brings its line break along: the search finds the member.
TEST(MemberListScreen, APastedNameWithItsLineBreakFindsTheMember)
{
    ScreenHarness h("member_list_paste");
    insertTeam(h);
    auto* s = open(h);
    for (const QString& copied : { QStringLiteral("Berg\n"), QStringLiteral("Berg\r\n"), QString::fromUtf16(u"Berg\u2029") }) {
        QApplication::clipboard()->setText(copied);
        s->searchField()->setFocus(Qt::OtherFocusReason);
        // Selecting everything first makes the paste replace the former text. Without it the
        // second round would give "BergBerg" and find nobody.
        QTest::keyClick(s->searchField(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(s->searchField(), Qt::Key_V, Qt::ControlModifier);
        settleList(h, s);
        EXPECT_EQ(s->searchField()->text(), "Berg") << copied.toStdString();
        EXPECT_EQ(ids(s->shownMembers()), (QStringList { "1" })) << copied.toStdString();
    }
}

// A name copied from a web page or a mail brings invisible format characters along: the field
// shows "Berg" and searches for it.
TEST(MemberListScreen, APastedNameWithInvisibleCharactersFindsTheMember)
{
    ScreenHarness h("member_list_paste_invisible");
    insertTeam(h);
    auto* s = open(h);
    // The characters stand before, after and inside the name, so trimming the ends would not be
    // enough. The language tags need two UTF-16 units each, which a check of single units would
    // not recognise.
    const QString copied[] = {
        QString::fromUtf16(u"\u200bBerg"), // zero-width space
        QString::fromUtf16(u"\u200eBerg\u200e"), // left-to-right marks
        QString::fromUtf16(u"\u200fBerg"), // right-to-left mark
        QString::fromUtf16(u"\u202eBerg\u202c"), // right-to-left override and its end
        QString::fromUtf16(u"Be\u00adrg"), // soft hyphen
        QStringView(u"\ufeffBerg").toString(), // byte-order mark, as text (fromUtf16 would drop it)
        QString::fromUtf16(u"B\u200ce\u200dr\u2060g"), // joiners
        QString::fromUtf16(u"\u2066Berg\u2069"), // isolates
        QString::fromUtf16(u"Berg\U000e0001\U000e0064\U000e007f"), // language tags, beyond the first plane
    };
    for (const QString& pasted : copied) {
        QApplication::clipboard()->setText(pasted);
        s->searchField()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(s->searchField(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(s->searchField(), Qt::Key_V, Qt::ControlModifier);
        settleList(h, s);
        EXPECT_EQ(s->searchField()->text(), "Berg") << pasted.toStdString();
        EXPECT_EQ(ids(s->shownMembers()), (QStringList { "1" })) << pasted.toStdString();
    }
}

// Choices within one field widen the result, while different fields narrow each other. The steps
// build on one another, so each expected list depends on the filters still set from the steps
// before.
TEST(MemberListScreen, GroupAndFieldFiltersCombine)
{
    ScreenHarness h("member_list_filters");
    insertTeam(h);
    auto* s = open(h);
    s->toggleFilterArea();
    settleList(h, s);
    ASSERT_TRUE(s->filterField("Gruppe"));
    EXPECT_EQ(s->filterField("Gruppe")->sortedOptions(),
        (QStringList { "Beamte", "Frauenvertretung", "Jugend", "Senioren" }));
    EXPECT_TRUE(s->filterField("Unternehmen"));
    EXPECT_FALSE(s->filterField("Berufsgruppe")); // no option: not shown

    s->setFieldFilter("Gruppe", { "Jugend", "Beamte" });
    settleList(h, s);
    // Bert matches by his contribution group "Beamte" and Chris by his age of 19. Either group is
    // enough, so both are shown.
    EXPECT_EQ(ids(s->shownMembers()), (QStringList { "2", "3" }));
    s->setFieldFilter("Unternehmen", { "X" });
    settleList(h, s);
    EXPECT_EQ(ids(s->shownMembers()), (QStringList { "2", "3" }));
    // The women in the data, 1 and 4, both work for "Bahn", so together with company X nobody is
    // left. The divers option then widens the women's group by member 3, who is at X.
    s->setFieldFilter("Gruppe", { "Frauenvertretung" });
    settleList(h, s);
    EXPECT_TRUE(s->shownMembers().isEmpty()); // company X has no woman
    EXPECT_EQ(s->emptyState()->titleLabel()->text(), "Keine Mitglieder"); // no search text
    ASSERT_TRUE(s->diversBox());
    s->setIncludeDivers(true);
    settleList(h, s);
    EXPECT_EQ(ids(s->shownMembers()), (QStringList { "3" }));

    // De-selecting the women's group switches the divers option off.
    s->setFieldFilter("Gruppe", {});
    settleList(h, s);
    // The box exists only while the women's group is chosen. Its value must not survive in hiding:
    // when the group is chosen again the box comes back unticked, otherwise member 3 would slip
    // into the next results unnoticed.
    EXPECT_FALSE(s->diversBox());
    s->setFieldFilter("Gruppe", { "Frauenvertretung" });
    settleList(h, s);
    ASSERT_TRUE(s->diversBox());
    EXPECT_FALSE(s->diversBox()->value());

    // Gender values compare exactly: "W " is not "W"... though the group counts her.
    s->setFieldFilter("Unternehmen", {});
    settleList(h, s);
    // With the company filter gone, the women's group finds "w" and also "W ", so it ignores case
    // and surrounding space. The gender filter set next takes the stored value as it is and leaves
    // only member 1.
    EXPECT_EQ(ids(s->shownMembers()), (QStringList { "1", "4" }));
    s->setFieldFilter("Geschlecht", { "w" });
    settleList(h, s);
    EXPECT_EQ(ids(s->shownMembers()), (QStringList { "1" }));

    s->setFieldFilter("Fehlende Daten", { "E-Mail" });
    settleList(h, s);
    // The member left over, 1, has two e-mail addresses, so asking for those without one leaves
    // nothing.
    EXPECT_TRUE(s->shownMembers().isEmpty());

    // Reset keeps search, sort and the open area.
    QTest::keyClicks(s->searchField(), "a");
    settleList(h, s);
    ASSERT_TRUE(s->resetButton());
    s->resetFilters();
    settleList(h, s);
    EXPECT_EQ(s->searchField()->text(), "a");
    EXPECT_TRUE(s->filterArea()->isVisible());
    // All four names contain an "a" (Adler, Anna, Mai, Zander), so the search that stays in place
    // hides nobody, and the full list proves that the filters are gone.
    EXPECT_EQ(ids(s->shownMembers()), (QStringList { "2", "1", "4", "3" }));

    // In the WB data a choice of seniors alone filters nothing.
    s->setFieldFilter("Gruppe", { "Senioren" });
    test::await(h.container().notifier(activeViewProvider).setActiveView("lf"));
    settleList(h, s);
    EXPECT_TRUE(s->shownMembers().isEmpty()); // the WB data has no members yet
}

TEST(MemberListScreen, YouthGroupFollowsTheStoredAgeLimit)
{
    ScreenHarness h("member_list_youth");
    insertTeam(h); // Chris is 19, Bert 39
    SettingsCompanion limit;
    limit.youthMaxAgeOg = 19; // strictly below: 19 is no longer youth
    test::await(h.database()->updateSettings(limit));
    auto* s = open(h);
    s->setFieldFilter("Gruppe", { "Jugend" });
    // The limit is loaded separately from the members. Waiting for it makes sure that the empty
    // list below comes from the stored 19 and not from a limit that has yet to arrive.
    ASSERT_TRUE(test::processEventsUntil([&] { return h.container().read(youthMaxAgeProvider).hasData(); }));
    settleList(h, s);
    EXPECT_TRUE(s->shownMembers().isEmpty());

    limit.youthMaxAgeOg = 20;
    test::await(h.database()->updateSettings(limit));
    // The new limit is written straight to the database, so the provider is told to read it again.
    // With 20 as the limit, 19 lies strictly below it and Chris counts as youth.
    h.container().invalidate(settingsProvider);
    EXPECT_TRUE(test::processEventsUntil([&] { return ids(s->shownMembers()) == QStringList { "3" }; }));

    // Limits above 30 count as 30.
    limit.youthMaxAgeOg = 45;
    test::await(h.database()->updateSettings(limit));
    h.container().invalidate(settingsProvider);
    // The list shows member 3 before and after this change, so its rows cannot tell whether the
    // new limit has arrived. The test waits for the provider's value itself. The cap shows in
    // Bert: at 39 he would be youth under a limit of 45, but not under 30.
    ASSERT_TRUE(test::processEventsUntil([&] {
        const AsyncValue<int> v = h.container().read(youthMaxAgeProvider);
        return v.hasData() && v.value() == 30;
    }));
    settleList(h, s);
    EXPECT_EQ(ids(s->shownMembers()), (QStringList { "3" }));
}

TEST(MemberListScreen, OpenFiltersLeaveTheListRoomInASmallWindow)
{
    ScreenHarness h("member_list_small", QSize(600, 420));
    insertTeam(h);
    auto* s = open(h);
    s->toggleFilterArea();
    s->setFieldFilter("Gruppe", { "Frauenvertretung" });
    s->setFieldFilter("Unternehmen", { "X" });
    settleList(h, s);
    // These two choices bring up the divers box and the reset button, so the filter area has more
    // to hold than with no filter set.
    ASSERT_TRUE(s->diversBox() && s->resetButton());
    // The filters scroll within two fifths of the screen; the list keeps the rest.
    EXPECT_LE(s->filterArea()->height(), s->height() * 2 / 5);
    // The extra 1 allows for a pixel lost to rounding.
    EXPECT_GE(s->listView()->parentWidget()->height() + 1, s->height() / 3);

    // Wide enough, the fields stand side by side and need no scrolling.
    h.window()->resize(1280, 800);
    settleList(h, s);
    const QRect group = s->filterField("Gruppe")->geometry();
    EXPECT_EQ(s->filterField("Unternehmen")->geometry().top(), group.top());
    // The lower edge of the box is taken in the coordinates of the filter area. If the area
    // reaches at least that far, the box is visible without scrolling.
    EXPECT_GE(s->filterArea()->height(), s->onlyChangedBox()->mapTo(s->filterArea(), QPoint(0, 0)).y()
            + s->onlyChangedBox()->height());
}

// The window narrowed while a card stood in front of the list, and widened again: back at the
// list, its cards fit the window with their buttons, and nothing scrolls sideways.
TEST(MemberListScreen, CardsFollowTheWindowNarrowedBehindAnotherScreen)
{
    ScreenHarness h("member_list_narrowed", QSize(1280, 800));
    insertTeam(h);
    auto* s = open(h);
    settleList(h, s);
    // The first round narrows the window and the second widens it again, each time while the list
    // is covered. A layout that only follows resizes while it is visible would keep the old width
    // and fail in one of the two.
    for (const QSize size : { QSize(900, 600), QSize(1280, 800) }) {
        auto* card = h.push(new QWidget);
        ScreenHarness::settle(30);
        h.window()->resize(size);
        ScreenHarness::settle(30);
        h.navigator()->popScreen(card);
        settleList(h, s);
        QAbstractItemView* list = s->listView();
        ASSERT_GT(list->model()->rowCount(), 0);
        const QRect row = list->visualRect(list->model()->index(0, 0));
        EXPECT_EQ(row.width(), list->viewport()->width()) << size.width();
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << size.width();
        // Three buttons are assumed whatever the first member has, and the last of them must still
        // end inside the viewport.
        const auto buttons = MemberListItem::buttonRects(row.adjusted(12, 4, -12, -4), 3);
        EXPECT_LE(buttons.last().right(), list->viewport()->width()) << size.width();
    }
}

TEST(MemberListScreen, SbvModeAddsRemovesAndMailsAll)
{
    // Stands in for the system and records the links that would be opened. It is declared before
    // the harness and so is destroyed after it, which keeps it alive while the screens are taken
    // down.
    test::FakePlatform platform;
    ScreenHarness h("member_list_sbv");
    insertTeam(h);
    auto* s = open(h, true);
    EXPECT_EQ(s->appBar()->title(), "SBV");
    EXPECT_FALSE(s->filterButton());
    // In this mode only members flagged "1" are listed, and the filter button is absent.
    EXPECT_EQ(ids(s->shownMembers()), (QStringList { "2", "4" }));

    // One BCC draft: the office address first, members without address dropped.
    s->sendSbvEmail();
    ASSERT_TRUE(test::processEventsUntil([&] { return !platform.urlLauncher->launched.isEmpty(); }));
    // The link is decoded first so that the comparison does not depend on which characters of the
    // addresses were percent-encoded.
    const QString link = QUrl::fromPercentEncoding(platform.urlLauncher->launched.first().toEncoded());
    EXPECT_TRUE(link.startsWith("mailto:")) << link.toStdString();
    EXPECT_TRUE(link.contains("dora@aih.example")) << link.toStdString();
    EXPECT_TRUE(link.contains("bcc=dora@aih.example")) << link.toStdString(); // one address: Bert has none

    s->showAddSbvSheet();
    auto* sheet = ScreenHarness::waitForDialog<AddSbvSheet>();
    ASSERT_TRUE(sheet);
    test::processEventsUntil([&] { return sheet->shown().size() == 2; });
    EXPECT_NEAR(sheet->height(), h.window()->height() * 0.7, 2); // also with two rows only
    // The sheet offers just those who are not in the SBV yet, so each added member drops out of
    // it. After two additions it is empty and shows its label.
    EXPECT_EQ(ids(sheet->shown()), (QStringList { "1", "3" }));
    QTest::keyClicks(sheet->searchField(), " 3 ");
    test::processEventsUntil([&] { return sheet->shown().size() == 1; });
    EXPECT_EQ(ids(sheet->shown()), (QStringList { "3" }));
    sheet->searchField()->clear();
    sheet->addMember(sheet->shown().first());
    ASSERT_TRUE(test::processEventsUntil([&] { return sheet->shown().size() == 1; }));
    sheet->addMember(sheet->shown().first());
    ASSERT_TRUE(test::processEventsUntil([&] { return sheet->shown().isEmpty(); }));
    EXPECT_TRUE(sheet->emptyLabel()->isVisible());
    sheet->close();
    settleList(h, s);
    const QStringList all { "2", "1", "4", "3" };
    test::processEventsUntil([&] { return ids(s->shownMembers()) == all; });
    EXPECT_EQ(ids(s->shownMembers()), all);

    // This button exists on the cards only in SBV mode. The helper sees the mode by the title and
    // lays out the buttons to match.
    ASSERT_TRUE(clickButton(s, "2", "Aus SBV entfernen"));
    const QStringList left { "1", "4", "3" };
    test::processEventsUntil([&] { return ids(s->shownMembers()) == left; });
    EXPECT_EQ(ids(s->shownMembers()), left);
    // Reads the column itself: the removal must be stored as "0", not just hidden from the list on
    // screen.
    const auto flag = test::await(h.database()->run([](Connection& c) {
        return c.query("SELECT sbv FROM members WHERE member_id = '2'").rows.at(0).at(0).toString();
    }));
    EXPECT_EQ(flag, "0");
}

TEST(MemberListScreen, CardButtonsOpenTheRightLinks)
{
    test::FakePlatform platform;
    ScreenHarness h("member_list_contacts");
    insertTeam(h);
    auto* s = open(h);
    // Only the buttons whose data is there.
    MemberData onlySecondMobile;
    onlySecondMobile.mobilePrivate2 = QStringLiteral("0171");
    // A second mobile number alone gives no button, while a landline number alone is enough for a
    // call button.
    EXPECT_TRUE(MemberListItem::buttonsFor(onlySecondMobile, false).isEmpty());
    MemberData phoneOnly;
    phoneOnly.phonePrivate = QStringLiteral("030");
    ASSERT_EQ(MemberListItem::buttonsFor(phoneOnly, false).size(), 1);
    EXPECT_EQ(MemberListItem::buttonsFor(phoneOnly, false).first().tooltip, "Anrufen");
    MemberData company;
    company.company1 = QStringLiteral("DB");
    EXPECT_EQ(MemberListItem::companyLine(company), "DB");
    company.workLocation = QStringLiteral("Leipzig");
    EXPECT_EQ(MemberListItem::companyLine(company), "DB • Leipzig");

    ASSERT_TRUE(clickButton(s, "1", "E-Mail")); // both addresses: the private one
    ASSERT_TRUE(test::processEventsUntil([&] { return !platform.urlLauncher->launched.isEmpty(); }));
    EXPECT_EQ(platform.urlLauncher->launched.last().toString(), "mailto:anna@privat.example");
    ASSERT_TRUE(clickButton(s, "4", "E-Mail"));
    // The count is awaited before the last link is read; otherwise the check could still see the
    // link of the button before.
    ASSERT_TRUE(test::processEventsUntil([&] { return platform.urlLauncher->launched.size() == 2; }));
    EXPECT_EQ(platform.urlLauncher->launched.last().toString(), "mailto:dora@aih.example");
    ASSERT_TRUE(clickButton(s, "3", "Anrufen"));
    ASSERT_TRUE(test::processEventsUntil([&] { return platform.urlLauncher->launched.size() == 3; }));
    EXPECT_EQ(platform.urlLauncher->launched.last().scheme(), "tel");

    // A tap beside the buttons opens the member's card.
    QStringList opened;
    // The builder is set for the whole program and captures a local list by reference, so it must
    // be taken out again before the test ends. While it is set, a tap creates a plain widget and
    // notes the member's id.
    setMemberCardBuilder([&](ProviderContainer&, const MemberData& m) {
        opened << m.memberId;
        return new QWidget;
    });
    const QRect first = s->listView()->visualRect(s->listView()->model()->index(0, 0));
    // The point lies inside the card, past its margins and to the left of the buttons. Row 0 is
    // Bert, the first by last name.
    QTest::mouseClick(s->listView()->viewport(), Qt::LeftButton, {}, first.topLeft() + QPoint(40, 20));
    setMemberCardBuilder({});
    EXPECT_EQ(opened, (QStringList { "2" }));
    // With the builder cleared, the same tap must create the real card screen. The click goes
    // straight to the list's viewport, so it arrives although the widget from the first tap is on
    // top.
    QTest::mouseClick(s->listView()->viewport(), Qt::LeftButton, {}, first.topLeft() + QPoint(40, 20));
    auto* card = qobject_cast<MemberCardScreen*>(h.navigator()->top());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->member().memberId, "2");
    h.navigator()->pop();

    // The contact button: white is dark on a light theme.
    ContactButton white(QIcon(), "Test", [] {}, QColor(Qt::white));
    // White would vanish on a light theme and becomes black at 87 percent: 0.87 * 255 is 221.85,
    // rounded to 222. The mask below drops the alpha part so that only the colour is compared.
    EXPECT_EQ(white.iconColor().alpha(), qRound(0.87 * 255));
    EXPECT_EQ(white.iconColor().rgb() & 0xFFFFFF, 0u);
    // Without an action the button is disabled.
    ContactButton off(QIcon(), "Aus", {});
    EXPECT_FALSE(off.isEnabled());
}

// Checks the button apart from the list. A group key that the mode does not offer falls back to
// "alle", so a choice made in one mode cannot linger unseen in the other.
TEST(GroupFilterButton, LabelsModesAndMenu)
{
    EXPECT_EQ(groupFilterLabel("sbv"), "SBV");
    // The keys are case-sensitive: "Jugend" is treated like an unknown key, though "jugend" is a
    // valid one.
    for (const char* k : { "alle", "", "Jugend" })
        EXPECT_EQ(groupFilterLabel(k), "Alle Mitglieder") << k;
    EXPECT_EQ(coerceGroupFilterForMode("beamte", true), "alle");
    EXPECT_EQ(coerceGroupFilterForMode("beamte", false), "beamte");
    EXPECT_EQ(coerceGroupFilterForMode("jugend", true), "jugend");

    QStringList chosen;
    GroupFilterButton lf("senioren", true, QColor(0x00, 0x79, 0x6B), [&](const QString& k) { chosen << k; });
    // The key "senioren" is not offered in this mode, so the button starts on all members and the
    // first entry is ticked.
    EXPECT_EQ(lf.toolTip(), "Gruppe: Alle Mitglieder");
    QMenu* menu = lf.buildMenu();
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_TRUE(menu->actions().first()->isChecked());
    menu->actions().at(1)->trigger();
    EXPECT_EQ(chosen, (QStringList { "jugend" }));

    // In the other mode an unknown key is not replaced by "alle" in the menu: no entry is ticked
    // at all.
    GroupFilterButton og("unbekannt", false, QColor(0x01, 0x81, 0x33), {});
    QMenu* ogMenu = og.buildMenu();
    EXPECT_EQ(ogMenu->actions().size(), 6);
    for (QAction* a : ogMenu->actions())
        EXPECT_FALSE(a->isChecked()) << a->text().toStdString();
}

namespace {

// A master-data file whose members differ only in their mobile field.
QByteArray mobileFile(const QList<std::pair<QString, QString>>& idAndMobile)
{
    // The header and each row walk the same mapping in the same order, which keeps every cell
    // under its own heading. Cells are joined with semicolons and not quoted, so a mobile text
    // must not contain one. Columns without test data stay empty.
    const ColumnMapping mapping = ColumnMappingService::defaultStammdatenMapping();
    QStringList lines;
    QStringList headers;
    for (const auto& [key, header] : mapping)
        headers << header;
    lines << headers.join(u';');
    for (const auto& [id, mobile] : idAndMobile) {
        QStringList cells;
        for (const auto& [key, header] : mapping) {
            cells << (key == u"memberId"        ? id
                    : key == u"firstName"     ? QStringLiteral("Vorname")
                    : key == u"lastName"      ? QStringLiteral("Nachname") + id
                    : key == u"mobilePrivate" ? mobile
                                              : QString());
        }
        lines << cells.join(u';');
    }
    return (lines.join(u'\n') + u'\n').toUtf8();
}

ImportResult importMobiles(ScreenHarness& h, const QByteArray& file)
{
    // File name, date and group are fixed, so calling this twice imports the same file again,
    // which the repair check at the end of the test relies on. The service is a temporary that
    // lives until the await has returned.
    return test::await(CsvImportService(h.database())
            .importStammdatenWithMapping(file, QStringLiteral("20240115_OG Test_all.csv"), QStringLiteral("og"),
                QDateTime(QDate(2024, 1, 15), QTime(0, 0)), QStringLiteral("OG Test"),
                ColumnMappingService::defaultStammdatenMapping()));
}

QStringList chooserEntries(NumberChoiceDialog* d)
{
    QStringList out;
    // Finds the list by its object name; the dialog must contain it, as the pointer is used
    // unchecked.
    auto* list = d->findChild<QListWidget*>(QStringLiteral("numbers"));
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

// Mobile numbers as people write them, through the real import into the store, shown and called
// from the member list: a slash after an area code is part of the number, a slash or "oder"
// between two whole numbers parts them.
TEST(MemberListScreen, MobileFieldsOfAnImportAreStoredShownAndCalledAsWritten)
{
    test::FakePlatform platform;
    ScreenHarness h("member_list_mobiles");
    struct Case {
        const char* mobile;
        std::optional<QString> first, second; // Handy 1 and Handy 2 in the store
        QStringList offered; // the numbers a call offers to choose from; none: it dials at once
        QStringList dialled; // the link of each number, taken in turn
    };
    // In "0171/1234567" the slash belongs to the number, so one field is stored and the call dials
    // at once. "0151/0150261" is also one number although the part after the slash starts with 0.
    // With three numbers the first goes to Handy 1 and the other two are joined by " / " in Handy
    // 2, and the chooser takes them apart again. The links keep only the digits and a leading
    // plus.
    const Case cases[] = {
        { "0171/1234567", u"0171/1234567"_s, {}, {}, { "tel:01711234567" } },
        { "0160 / 1234567", u"0160 / 1234567"_s, {}, {}, { "tel:01601234567" } },
        { "+49 171/1234567", u"+49 171/1234567"_s, {}, {}, { "tel:+491711234567" } },
        { "0151/0150261", u"0151/0150261"_s, {}, {}, { "tel:01510150261" } },
        { "0171 2223334 oder 0160 1234567", u"0171 2223334"_s, u"0160 1234567"_s, { "0171 2223334", "0160 1234567" },
            { "tel:01712223334", "tel:01601234567" } },
        { "0231 1234567 / 0171 9876543", u"0231 1234567"_s, u"0171 9876543"_s, { "0231 1234567", "0171 9876543" },
            { "tel:02311234567", "tel:01719876543" } },
        { "0341 9112106 bzw. (0170) 0299922", u"0341 9112106"_s, u"(0170) 0299922"_s,
            { "0341 9112106", "(0170) 0299922" }, { "tel:03419112106", "tel:01700299922" } },
        { "0171 1234567, 0160 7654321 | 0151 1112223", u"0171 1234567"_s, u"0160 7654321 / 0151 1112223"_s,
            { "0171 1234567", "0160 7654321", "0151 1112223" },
            { "tel:01711234567", "tel:01607654321", "tel:01511112223" } },
    };
    QList<std::pair<QString, QString>> rows;
    // Member ids count from 1, so case i belongs to member i + 1; the loop below finds its row by
    // the same rule.
    for (int i = 0; i < int(std::size(cases)); ++i)
        rows.append({ QString::number(i + 1), QString::fromUtf8(cases[i].mobile) });
    const QByteArray file = mobileFile(rows);
    ASSERT_TRUE(importMobiles(h, file).success);
    auto* s = open(h);

    // One press of "Anrufen" on the member's card in the list: the numbers offered (none when it
    // dials at once) and the link dialled when the `pick`th offered number is taken.
    struct Call {
        QStringList offered;
        QString link;
    };
    const auto call = [&](const QString& id, int pick) {
        Call out;
        // Links pile up over the whole test, so a new one is recognised by the count growing
        // beyond this value.
        const qsizetype before = platform.urlLauncher->launched.size();
        EXPECT_TRUE(clickButton(s, id, "Anrufen"));
        NumberChoiceDialog* chooser = nullptr;
        test::processEventsUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // A dialog from an earlier call may still exist, hidden, among the top-level
                // widgets, so only a visible one counts.
                if (auto* d = qobject_cast<NumberChoiceDialog*>(w); d && d->isVisible())
                    chooser = d;
            }
            return chooser || platform.urlLauncher->launched.size() > before;
        }, 3000);
        if (chooser) {
            out.offered = chooserEntries(chooser);
            auto* list = chooser->findChild<QListWidget*>(QStringLiteral("numbers"));
            // If fewer numbers are offered than expected, Escape closes the dialog, so it does not
            // stay open over the next call. The link then stays empty and the comparison fails
            // with a clear difference.
            if (pick < list->count())
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(pick)).center());
            else
                QTest::keyClick(chooser, Qt::Key_Escape);
            test::processEventsUntil([&] { return !chooser->isVisible(); }, 3000);
            test::processEventsUntil([&] { return platform.urlLauncher->launched.size() > before; }, 1000);
        }
        if (platform.urlLauncher->launched.size() > before)
            out.link = platform.urlLauncher->launched.last().toString();
        return out;
    };

    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        const QString id = QString::number(i + 1);
        SCOPED_TRACE(c.mobile);
        const auto stored = test::await(h.database()->run([id](Connection& conn) {
            return conn.select<MembersTable>({ .where = u"member_id = ?"_s, .params = { id } });
        }));
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0].mobilePrivate, c.first);
        EXPECT_EQ(stored[0].mobilePrivate2, c.second);
        // The phone list's card shows Handy 1 alone, even when Handy 2 is filled.
        EXPECT_EQ(PhoneListFilter::shownNumbers(stored[0]), QStringList { *c.first }); // the phone list's card

        QStringList offered, dialled;
        // The chooser closes after one choice, so each number needs a press of its own. The
        // offered numbers are taken from the first press. A case that dials at once has one link
        // and is pressed once.
        for (int pick = 0; pick < c.dialled.size(); ++pick) {
            const Call made = call(id, pick);
            if (pick == 0)
                offered = made.offered;
            dialled << made.link;
        }
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(dialled, c.dialled);
    }

    // A mobile field kept whole shows whole on the phone list; two numbers show apart.
    MemberData kept;
    kept.mobilePrivate = u"0151/0150261"_s;
    EXPECT_EQ(PhoneListFilter::shownNumbers(kept), QStringList { u"0151/0150261"_s });
    // Numbers are parted for display too, not only on import: a stored field that still holds two
    // whole numbers gives two entries.
    kept.mobilePrivate = u"0231 1234567 / 0171 9876543"_s;
    EXPECT_EQ(PhoneListFilter::shownNumbers(kept), (QStringList { u"0231 1234567"_s, u"0171 9876543"_s }));

    // What an earlier import stored cut in two is put right by the next import of the same file,
    // with a change for each of the two fields.
    test::await(h.database()->run([](Connection& conn) {
        // Writes the cut number directly, past the import, so this step leaves no change record of
        // its own.
        conn.query(u"UPDATE members SET mobile_private = '0171', mobile_private2 = '1234567' WHERE member_id = '1'"_s);
    }));
    ASSERT_TRUE(importMobiles(h, file).success);
    const auto again = test::await(h.database()->run([](Connection& conn) {
        return conn.select<MembersTable>({ .where = u"member_id = '1'"_s });
    }));
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].mobilePrivate, u"0171/1234567"_s);
    EXPECT_EQ(again[0].mobilePrivate2, std::nullopt);
    const auto changes = test::await(h.database()->run([](Connection& conn) {
        // Sorted by field name to make the order of the two changes predictable. The list must
        // hold exactly these two, so the first import recorded no change for the member.
        return conn.select<MemberChangesTable>({ .where = u"member_id = '1'"_s, .orderBy = u"field"_s });
    }));
    QStringList seen;
    for (const MemberChangeData& ch : changes)
        seen << ch.field.value_or(QString()) + u": "_s + ch.oldValue.value_or(u"-"_s) + u" -> "_s + ch.newValue.value_or(u"-"_s);
    EXPECT_EQ(seen, (QStringList { u"mobilePrivate: 0171 -> 0171/1234567"_s, u"mobilePrivate2: 1234567 -> -"_s }));
}

namespace {

// Where the middle of a word of the line is drawn (the place between its first two letters).
double drawnAt(const QString& text, const QString& word)
{
    QTextLayout layout(text, QApplication::font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough to keep the whole text on one line; a wrapped word would have a position that
    // cannot be compared.
    line.setLineWidth(10000);
    layout.endLayout();
    const qsizetype at = text.indexOf(word);
    EXPECT_GE(at, 0) << word.toStdString();
    // The place before the first letter can lie on the border between two writing directions,
    // where its position is ambiguous. One letter further in, it belongs to the word for certain.
    // The words must therefore have at least two characters.
    return line.cursorToX(int(at + 1));
}

// Whether the words are drawn in this order, left to right.
bool drawnInOrder(const QString& text, const QStringList& words)
{
    // Comparing neighbours is enough, as the positions must rise from word to word. Equal
    // positions count as out of order.
    for (qsizetype i = 1; i < words.size(); ++i) {
        if (drawnAt(text, words[i - 1]) >= drawnAt(text, words[i]))
            return false;
    }
    return true;
}

} // namespace

// A name that starts with a right-to-left override turns only itself around, not the row.
TEST(MemberListScreen, ADirectionControlStaysInsideItsField)
{
    ScreenHarness h("member_list_isolated");
    // This character reverses all text after it until it is ended. Left open in front of "Koch,
    // Kurt", it would draw "Kurt" to the left of "Koch", and the order check would fail.
    const QString rlo(QChar(0x202E));
    test::insertMembers(*h.database(), { memberRow("9", "Kurt", rlo + "Koch", [&](auto& m) {
        m.company1 = rlo + "Bahn";
        m.workLocation = QStringLiteral("Werk 3");
        m.ogName = rlo + "Nord";
        m.mobilePrivate = QStringLiteral("0171 1234567");
    }) });
    auto* s = open(h);
    ASSERT_EQ(s->shownMembers().size(), 1);
    const QString row = s->listView()->model()->index(0, 0).data(Qt::DisplayRole).toString();
    EXPECT_TRUE(drawnInOrder(row, { "Koch", ", ", "Kurt" }));
    EXPECT_TRUE(drawnInOrder(MemberListItem::companyLine(s->shownMembers().at(0)), { "Bahn", " \u2022 ", "Werk" }));
    // The stored name stays as it was.
    EXPECT_EQ(s->shownMembers().at(0).lastName, rlo + "Koch");

    auto* phones = h.push(new PhoneListScreen(h.container()));
    ASSERT_TRUE(test::processEventsUntil([&] { return phones->stateName() == u"list"; }));
    // The phone list builds its own title and line text, so the same check is made there. The
    // group name carries the control as well and must not turn round the divider and the number
    // after it.
    const PhoneMemberCard card = phones->model()->cardAt(0);
    EXPECT_TRUE(drawnInOrder(card.title, { "Koch", ", ", "Kurt" }));
    EXPECT_TRUE(drawnInOrder(PhoneMemberCardDelegate::lineText(card), { "OG", "Nord", " | ", "0171" }));
}
