/*
 * Plays through the phone list screen: sorting and filtering, the details sheet, assigning members
 * to delegates by tap or drag, the reset, and what assistive tools are told. Test data is written
 * to the database before openScreen, which returns once the screen shows its list or its empty
 * state. After an action the tests look in two places: the services tell what was stored, the
 * widgets what is shown. The widgets follow the store with a delay, so they are polled. Mouse
 * events for cards go to the list's viewport, because cards are addressed as rows and part
 * rectangles and not as widgets.
 */
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/switch_tile.h"
#include "data/database/tables/members_table.h"
#include "domain/providers/active_view_provider.h"
#include "domain/services/delegate_service.h"
#include "domain/services/phone_list_service.h"
#include "presentation/phone_list/phone_list_screen.h"
#include "presentation/phone_list/widgets/delegate_chip.h"
#include "presentation/phone_list/widgets/filter_checkbox.h"
#include "presentation/phone_list/widgets/member_details_sheet.h"
#include "presentation/phone_list/widgets/phone_member_list_view.h"
#include "screen_harness.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

using namespace velun;
using test::await;
using test::ScreenHarness;

namespace {

// The members with defaults stand last, so most entries need no more than id, surname and first
// name and belong to og.
struct Person {
    const char* id;
    const char* last;
    const char* first;
    const char* mode = "og";
    const char* mobile = nullptr;
};

// Inserts everybody within one database run and captures the list by value, so the job does not
// hang on the caller's variable.
void addMembers(ScreenHarness& h, const QList<Person>& people)
{
    await(h.database()->run([people](Connection& c) {
        for (const Person& p : people) {
            MembersCompanion m;
            m.memberId = QString::fromUtf8(p.id);
            m.lastName = QString::fromUtf8(p.last);
            m.firstName = QString::fromUtf8(p.first);
            m.dataMode = QString::fromUtf8(p.mode);
            m.importedAt = QDateTime::currentDateTime();
            if (p.mobile)
                m.mobilePrivate = QString::fromUtf8(p.mobile);
            c.insert<MembersTable>(m);
        }
    }));
}

// Calls of chosen dates: reached ones and missed ones.
void addCall(ScreenHarness& h, const QString& member, bool reached, int daysAgo, const QString& mode = "og")
{
    // Writes the record directly instead of through the service call for a new one, because the
    // tests need calls in the past: callDate is set back by daysAgo, so a larger number means an
    // older call.
    await(h.database()->run([=](Connection& c) {
        // Makes sure the member has a phone list entry in that mode. The reset test counts on it:
        // the one lf entry it expects to survive is created here.
        PhoneListService::getOrCreateEntry(c, member, mode);
        PhoneCallRecordsCompanion r;
        r.memberId = member;
        r.dataMode = mode;
        r.callDate = QDateTime::currentDateTime().addDays(-daysAgo);
        r.reached = reached;
        c.insert<PhoneCallRecordsTable>(r);
    }));
}

// Waits until loading is over in either outcome, list or empty. A timeout is reported through
// EXPECT, and the screen is returned all the same, so the caller's own checks still run.
PhoneListScreen* openScreen(ScreenHarness& h)
{
    auto* screen = h.push(new PhoneListScreen(h.container()));
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->stateName() == "list" || screen->stateName() == "empty"; }));
    return screen;
}

// Gives a point inside a card in viewport coordinates. The row is scrolled into view first, since
// a rectangle outside the visible area could not be clicked. Other parts, such as "labelClose",
// are hit at their centre.
QPoint cardPoint(PhoneListScreen* s, const QString& memberId, const char* part = "card")
{
    const QStringList ids = s->listedMemberIds();
    const int row = int(ids.indexOf(memberId));
    EXPECT_GE(row, 0) << memberId.toStdString();
    s->listView()->scrollTo(s->model()->index(row));
    QRect r = s->listView()->partRect(row, QString::fromLatin1(part));
    if (QLatin1String(part) == QLatin1String("card"))
        return QPoint(r.center().x(), r.top() + 12); // on the name, away from the buttons
    return r.center();
}

// Press and release follow each other at once, so this counts as a tap and not as the long press
// that starts a drag.
void tapCard(PhoneListScreen* s, const QString& memberId, const char* part = "card")
{
    QTest::mouseClick(s->listView()->viewport(), Qt::LeftButton, {}, cardPoint(s, memberId, part));
}

// Gives null when no chip has that name. Polls that run while the delegates are being reloaded
// therefore test the pointer before they use it.
DelegateChip* chip(PhoneListScreen* s, const QString& name)
{
    for (DelegateChip* c : s->delegateChips()) {
        if (c->name() == name)
            return c;
    }
    return nullptr;
}

// Press a card and hold it until the long press has begun the drag (a busy machine fires the
// long-press timer late, so no fixed time is waited).
bool pressAndHold(PhoneListScreen* s, QPoint at)
{
    // The button stays down on return; the caller has to send the moves and the release. A drag
    // that starts on the press itself counts as a failure, because then a plain tap could not be
    // told apart.
    QTest::mousePress(s->listView()->viewport(), Qt::LeftButton, {}, at);
    if (s->listView()->isDragging())
        return false; // a press alone is no drag yet
    return test::processEventsUntil([&] { return s->listView()->isDragging(); });
}

// Press a card, hold it, move over the chip and let go there.
void dragOnto(PhoneListScreen* s, const QString& memberId, QWidget* target)
{
    // The list keeps receiving the mouse while the button is held, so moves and release are sent
    // to its viewport even when the pointer is over a chip. The target's centre is therefore
    // converted from its own coordinates to global ones and on to the viewport's.
    QWidget* viewport = s->listView()->viewport();
    const QPoint start = cardPoint(s, memberId);
    EXPECT_TRUE(pressAndHold(s, start)) << "no drag began on " << qPrintable(memberId);
    const QPoint over = viewport->mapFromGlobal(target->mapToGlobal(target->rect().center()));
    // A stop halfway gives the drag a movement in between, as a real pointer would, before it
    // arrives over the target.
    QTest::mouseMove(viewport, (start + over) / 2);
    QTest::mouseMove(viewport, over);
    QApplication::processEvents();
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, over);
}

// Maps member ids to delegates and keeps two cases apart: a missing key means the member has no
// entry at all, a key without a value means an entry with no delegate. contains() asks for the
// first, value() gives an empty optional for both.
QMap<QString, std::optional<qint64>> assignments(ScreenHarness& h, const QString& mode = "og")
{
    QMap<QString, std::optional<qint64>> out;
    for (const auto& e : await(PhoneListService(h.database()).getAllEntries(mode)))
        out.insert(e.memberId, e.delegateId);
    return out;
}

// The names are chosen for the sort order. By character code capital A (65) comes before Z (90),
// then small a (97), then Ä (196), which gives Adler, Zeller, adler, Ärger. Number 9 belongs to
// the other mode and must not appear in the og list.
const QList<Person> kPeople { { "1", "Adler", "Anna" }, { "2", "Zeller", "Bernd" }, { "3", "adler", "Carla" },
                              { "4", "Ärger", "Dora" }, { "9", "Lang", "Wahl", "lf" } };

} // namespace

// Covers the three call states in one list: member 1 is reached, 2 only missed, 3 and 4 have no
// calls. Later steps go on with the sorting and filters left by earlier ones.
TEST(PhoneListScreen, FiltersAndSortsByCallStatus)
{
    ScreenHarness h("phone-sort");
    addMembers(h, kPeople);
    addCall(h, "1", true, 2);
    addCall(h, "1", false, 1);  // newest call missed, but one reached: "reached"
    addCall(h, "2", false, 3);  // only missed
    addCall(h, "9", true, 1, "lf");
    // Gives member 3 its documents without a call, so the documents filter can be told apart from
    // the call filters.
    await(PhoneListService(h.database()).setDocuments("3", "og", true));
    auto* s = openScreen(h);
    EXPECT_EQ(s->appBar()->title(), "OG Telefonliste");

    // Names by character code: Zeller before adler, Ärger last.
    EXPECT_EQ(s->listedMemberIds(), (QStringList { "1", "2", "3", "4" }));
    // Each member counts once: 1 as reached in spite of the newer missed call, 2 as not reached.
    // Members 3 and 4 have no calls and fall under neither count.
    EXPECT_EQ(s->summaryLabel()->text(), "4 Mitglieder  |  1 erreicht  |  1 nicht erreicht  |  1 Unterlagen");

    QTest::mouseClick(s->sortButton(PhoneListSortField::status), Qt::LeftButton);
    EXPECT_EQ(s->listedMemberIds(), (QStringList { "3", "4", "2", "1" })); // open, missed, reached
    QTest::mouseClick(s->sortButton(PhoneListSortField::status), Qt::LeftButton);
    EXPECT_EQ(s->filterState().sortOrder, PhoneListSortOrder::desc);
    // Descending turns the whole order round, the names within a state too: 4 now stands before 3.
    EXPECT_EQ(s->listedMemberIds(), (QStringList { "1", "2", "4", "3" }));
    // Changing to another field starts ascending again and does not take over the descending order
    // of the status.
    QTest::mouseClick(s->sortButton(PhoneListSortField::name), Qt::LeftButton);
    EXPECT_EQ(s->filterState().sortOrder, PhoneListSortOrder::asc);
    EXPECT_EQ(s->listedMemberIds(), (QStringList { "1", "2", "3", "4" }));

    // "Erreicht" keeps whoever has calls (also only missed ones); "Nicht erreicht" those without.
    QTest::mouseClick(s->filterButton(), Qt::LeftButton);
    ASSERT_TRUE(s->filterArea()->isVisible());
    EXPECT_FALSE(s->resetFiltersButton()->isVisible());
    s->filterCheckbox("Erreicht")->checkBox()->click();
    EXPECT_EQ(s->listedMemberIds(), (QStringList { "1", "2" }));
    // The summary counts the filtered rows and not the whole list: member 3 is filtered out, and
    // the one with documents goes with it.
    EXPECT_EQ(s->summaryLabel()->text(), "2 Mitglieder  |  1 erreicht  |  1 nicht erreicht  |  0 Unterlagen");
    EXPECT_TRUE(s->resetFiltersButton()->isVisible());
    // The two call filters exclude each other: ticking this one unticks "Erreicht". The documents
    // filter is added on top and narrows 3 and 4 down to 3.
    s->filterCheckbox("Nicht erreicht")->checkBox()->click();
    EXPECT_FALSE(s->filterCheckbox("Erreicht")->isChecked());
    EXPECT_EQ(s->listedMemberIds(), (QStringList { "3", "4" }));
    s->filterCheckbox("Unterlagen")->checkBox()->click();
    EXPECT_EQ(s->listedMemberIds(), QStringList { "3" });
    s->filterCheckbox("Unterlagen")->checkBox()->click();

    // Every part of the search must be in the name; nothing passing shows the hint.
    QTest::keyClicks(s->searchField(), "arl a");
    // "Nicht erreicht" is still on, so the search chooses between 3 and 4. The text falls into
    // "arl" and "a": adler, Carla has both, Ärger, Dora lacks "arl". The parts may match in either
    // name and within a word.
    EXPECT_EQ(s->listedMemberIds(), QStringList { "3" });
    s->searchField()->setText("xyz");
    EXPECT_EQ(s->stateName(), "empty");
    // One click has to clear both the tick and the search text; either one left behind would keep
    // the list short of its 4 members.
    QTest::mouseClick(s->resetFiltersButton(), Qt::LeftButton);
    EXPECT_FALSE(s->hasActiveFilters());
    EXPECT_TRUE(s->searchField()->text().isEmpty());
    EXPECT_EQ(s->listedMemberIds().size(), 4);

    // The other mode has its own list and title.
    await(h.container().notifier(activeViewProvider).setActiveView("lf"));
    // The members, entries and calls of the other mode settle one after another: the list may
    // show the new members while the counts still read the old calls.
    const QString lfSummary = "1 Mitglieder  |  1 erreicht  |  0 nicht erreicht  |  0 Unterlagen";
    EXPECT_TRUE(test::processEventsUntil([&] {
        return s->listedMemberIds() == QStringList { "9" } && s->summaryLabel()->text() == lfSummary;
    }));
    // Repeats the polled condition as separate checks, so that after a timeout the output shows
    // which value was off and what it was.
    EXPECT_EQ(s->listedMemberIds(), QStringList { "9" });
    EXPECT_EQ(s->appBar()->title(), "WB Telefonliste");
    EXPECT_EQ(s->summaryLabel()->text(), lfSummary);
}

// Adds a call through the sheet and deletes it through the next sheet. Both actions close the
// sheet, so it is opened anew and the pointer is fetched again.
TEST(PhoneListScreen, DetailsSheetAddsAndDeletesACallRecord)
{
    ScreenHarness h("phone-sheet");
    addMembers(h, kPeople);
    auto* s = openScreen(h);
    tapCard(s, "2");
    auto* sheet = ScreenHarness::waitForDialog<MemberDetailsSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->historyHeading()->text(), "Anruf-Historie (0)");
    EXPECT_NE(sheet->findChild<QLabel*>("noCalls"), nullptr);
    EXPECT_EQ(sheet->delegateButton(), nullptr); // the mode has no delegates
    // A note of blanks must be stored as no note, not as spaces; the check for an unset value
    // below relies on this input.
    QTest::keyClicks(sheet->noteField(), "   ");
    QTest::mouseClick(sheet->reachedButton(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([] { return ScreenHarness::noDialog<MemberDetailsSheet>(); }));
    const auto calls = await(PhoneListService(h.database()).getAllCallRecordsGrouped("og"));
    ASSERT_EQ(calls.value("2").size(), 1);
    EXPECT_TRUE(calls.value("2").first().reached);
    EXPECT_FALSE(calls.value("2").first().notes.has_value());
    // The sheet is already gone and the call stored, but the summary behind it follows a moment
    // later, so it is polled.
    EXPECT_TRUE(test::processEventsUntil([&] {
        return s->summaryLabel()->text().startsWith("4 Mitglieder  |  1 erreicht");
    }));

    tapCard(s, "2");
    sheet = ScreenHarness::waitForDialog<MemberDetailsSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->historyHeading()->text(), "Anruf-Historie (1)");
    ASSERT_EQ(sheet->deleteButtons().size(), 1);
    QTest::mouseClick(sheet->deleteButtons().first(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([] { return ScreenHarness::noDialog<MemberDetailsSheet>(); }));
    EXPECT_TRUE(await(PhoneListService(h.database()).getAllCallRecordsGrouped("og")).isEmpty());
    EXPECT_TRUE(test::processEventsUntil([&] {
        return s->summaryLabel()->text() == "4 Mitglieder  |  0 erreicht  |  0 nicht erreicht  |  0 Unterlagen";
    }));
    // The entry made by the call stays.
    EXPECT_TRUE(assignments(h).contains("2"));
    // Day, month, hour and minute are padded to two digits: 5 March, 9:07 becomes 05.03. and
    // 09:07.
    EXPECT_EQ(MemberDetailsSheet::callText({ 1, "2", "og", QDateTime(QDate(2024, 3, 5), QTime(9, 7)), false, {}, {} }),
              QStringLiteral("05.03.2024 – 09:07  (nicht erreicht)"));
}

// Goes through both meanings of a chip: outside the assign mode it filters the list, inside it
// takes the selected members.
TEST(PhoneListScreen, AssignModeAssignsTheSelectionToATappedDelegate)
{
    ScreenHarness h("phone-assign");
    addMembers(h, kPeople);
    DelegateService delegates(h.database());
    const qint64 vada = await(delegates.createDelegate("Vada", "og", 0xFF1E88E5LL)).id;
    await(delegates.createDelegate("Zedu", "og", std::nullopt));
    await(delegates.assignDelegate("4", vada, "og"));
    await(delegates.assignDelegate("77", vada, "og")); // no longer a member: still counted
    auto* s = openScreen(h);
    ASSERT_TRUE(test::processEventsUntil([&] { return s->delegateChips().size() == 2; }));
    // Two members are assigned, 4 and the unknown 77. The count comes from the assignments, while
    // the filtered list below can show just member 4.
    EXPECT_EQ(chip(s, "Vada")->count(), 2);
    EXPECT_TRUE(s->allChip()->isSelectedChip());

    // Outside the assign mode a chip narrows the list to its members.
    QTest::mouseClick(chip(s, "Vada"), Qt::LeftButton);
    EXPECT_EQ(s->listedMemberIds(), QStringList { "4" });
    QTest::mouseClick(s->allChip(), Qt::LeftButton);
    EXPECT_EQ(s->listedMemberIds().size(), 4);

    s->setAssignMode(true);
    EXPECT_FALSE(s->allChip()->isVisible());
    EXPECT_EQ(s->listedMemberIds(), (QStringList { "1", "2", "3" })); // unassigned only
    EXPECT_EQ(s->assignHint()->text(), QStringLiteral("Antippen zum Auswählen · Lang drücken & ziehen"));
    QTest::mouseClick(chip(s, "Zedu"), Qt::LeftButton); // nothing selected: nothing happens
    tapCard(s, "3");
    tapCard(s, "1");
    // The selection keeps the order of tapping, not the order of the list. In this mode a tap
    // selects and must not open the details sheet.
    EXPECT_EQ(s->selection(), (QStringList { "3", "1" }));
    EXPECT_EQ(s->assignHint()->text(), QStringLiteral("2 ausgewählt — Delegierten antippen zum Zuweisen"));
    EXPECT_TRUE(ScreenHarness::noDialog<MemberDetailsSheet>());

    // The id is read before the click, while the chip is known to be there; afterwards it may be
    // missing for a moment, as the check for null below allows for.
    const qint64 zedu = chip(s, "Zedu")->delegateId();
    QTest::mouseClick(chip(s, "Zedu"), Qt::LeftButton);
    // The mode lists unassigned members. 1 and 3 leave the list once they are assigned, 4 was
    // assigned from the start, so 2 remains.
    ASSERT_TRUE(test::processEventsUntil([&] { return s->listedMemberIds() == QStringList { "2" }; }));
    EXPECT_TRUE(s->selection().isEmpty());
    const auto a = assignments(h);
    EXPECT_EQ(a.value("1"), zedu);
    EXPECT_EQ(a.value("3"), zedu);
    // Member 2 was neither selected nor called, so not even an entry without a delegate may have
    // come into being for it.
    EXPECT_FALSE(a.contains("2"));
    EXPECT_TRUE(test::processEventsUntil([&] { return chip(s, "Zedu") && chip(s, "Zedu")->count() == 2; }));

    s->setAssignMode(false);
    EXPECT_EQ(s->listedMemberIds().size(), 4);
    // The label's close icon removes the assignment without asking.
    tapCard(s, "1", "labelClose");
    EXPECT_TRUE(test::processEventsUntil([&] { return !assignments(h).value("1").has_value(); }));
}

// A delegate without a colour of its own gets a chip that does not look disabled: its name and
// symbol stand against the white bar at a contrast of at least 4.5 to 1.
TEST(PhoneListScreen, AChipWithoutColourReadsClearly)
{
    // Relative luminance as the web contrast rules define it: each channel is made linear first,
    // then weighted by how bright the eye sees it, green most.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    ScreenHarness h("phone-chip-contrast");
    addMembers(h, kPeople);
    DelegateService delegates(h.database());
    await(delegates.createDelegate("Ohne", "og", std::nullopt));
    auto* s = openScreen(h);
    ASSERT_TRUE(test::processEventsUntil([&] { return s->delegateChips().size() == 1; }));
    const QColor c = chip(s, "Ohne")->colour();
    // The colour must be opaque: a translucent one would mix with the background, and the ratio
    // computed from it would not be what the user sees.
    EXPECT_EQ(c.alpha(), 255);
    // White has luminance 1, so the ratio is (1 + 0.05) / (L + 0.05). At least 4.5 means the
    // chip's luminance may not exceed about 0.183.
    EXPECT_GE(1.05 / (luminance(c) + 0.05), 4.5) << qPrintable(c.name());
}

// Carries a single card to a chip, then drops one beside the chips, then drags with a selection.
// The cases share one database: member 2, assigned first, is missing from the assign mode's list
// at the end.
TEST(PhoneListScreen, DraggingACardOntoADelegateAssignsIt)
{
    ScreenHarness h("phone-drag");
    addMembers(h, kPeople);
    DelegateService delegates(h.database());
    const qint64 vada = await(delegates.createDelegate("Vada", "og", std::nullopt)).id;
    auto* s = openScreen(h);
    ASSERT_TRUE(test::processEventsUntil([&] { return s->delegateChips().size() == 1; }));

    // A short press stays a tap: the sheet opens, nothing is dragged.
    tapCard(s, "2");
    auto* sheet = ScreenHarness::waitForDialog<MemberDetailsSheet>();
    ASSERT_NE(sheet, nullptr);
    // Closes the sheet without an action. It has to be gone before the drag starts, since an open
    // dialog would keep the mouse from the list.
    sheet->reject();
    ASSERT_TRUE(test::processEventsUntil([] { return ScreenHarness::noDialog<MemberDetailsSheet>(); }));

    // With an empty selection the dragged member alone is assigned.
    QWidget* viewport = s->listView()->viewport();
    const QPoint start = cardPoint(s, "2");
    ASSERT_TRUE(pressAndHold(s, start));
    // Done by hand and not with dragOnto, because the label and the highlight can be checked only
    // between the move and the release.
    const QPoint over = viewport->mapFromGlobal(chip(s, "Vada")->mapToGlobal(chip(s, "Vada")->rect().center()));
    QTest::mouseMove(viewport, over);
    EXPECT_TRUE(s->dragLabel()->isVisible());
    EXPECT_TRUE(s->dragLabel()->text().startsWith("Zeller"));
    EXPECT_LE(s->dragLabel()->width(), 200);
    EXPECT_TRUE(chip(s, "Vada")->isHighlighted());
    // The highlight comes on over a short animation, not at once.
    EXPECT_LT(chip(s, "Vada")->highlightProgress(), 1.0);
    // The time limit is given explicitly so that a slow machine does not fail the test; the
    // animation has to end at exactly 1.0.
    EXPECT_TRUE(test::processEventsUntil([&] { return chip(s, "Vada")->highlightProgress() == 1.0; }, 5000));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, over);
    EXPECT_FALSE(s->dragLabel()->isVisible());
    ASSERT_TRUE(test::processEventsUntil([&] { return assignments(h).value("2") == vada; }));
    // The release that ends a drag must not count as a tap on the card as well.
    EXPECT_TRUE(ScreenHarness::noDialog<MemberDetailsSheet>());

    // A drop beside the chips changes nothing.
    dragOnto(s, "3", s->summaryLabel());
    // Nothing is expected to happen, so there is no state to wait for. A fixed pause gives a
    // mistaken assignment the time to reach the database.
    ScreenHarness::settle(200);
    EXPECT_FALSE(assignments(h).contains("3"));

    // With two selected, dropping a third card assigns the two and leaves the dragged one.
    s->setAssignMode(true);
    // The taps put 1 and 4 into the selection. Card 3 is dragged without belonging to it, so the
    // drop works on the selection, and 3 serves as the handle.
    tapCard(s, "1");
    tapCard(s, "4");
    ASSERT_TRUE(test::processEventsUntil([&] { return chip(s, "Vada") != nullptr; }));
    dragOnto(s, "3", chip(s, "Vada"));
    // The wait is for member 4, selected last. The assignments are made one after another, so once
    // 4 is stored, 1 can be checked without a further wait.
    ASSERT_TRUE(test::processEventsUntil([&] { return assignments(h).value("4") == vada; }));
    const auto a = assignments(h);
    EXPECT_EQ(a.value("1"), vada);
    EXPECT_FALSE(a.contains("3"));
    // The store holds the last assignment a moment before the screen hears that it is done.
    EXPECT_TRUE(test::processEventsUntil([&] { return s->selection().isEmpty(); }));
    EXPECT_TRUE(test::processEventsUntil([&] { return s->listedMemberIds() == QStringList { "3" }; }));
}

// Gives og an assignment and a call and lf a call, then resets while og is active. Entries and
// calls of og go, while its delegate and the lf data stay.
TEST(PhoneListScreen, ResetClearsOnlyTheActiveModesList)
{
    ScreenHarness h("phone-reset");
    addMembers(h, kPeople);
    DelegateService delegates(h.database());
    const qint64 vada = await(delegates.createDelegate("Vada", "og", std::nullopt)).id;
    await(delegates.assignDelegate("1", vada, "og"));
    addCall(h, "2", true, 1);
    addCall(h, "9", true, 1, "lf");
    auto* s = openScreen(h);
    ASSERT_TRUE(test::processEventsUntil([&] { return chip(s, "Vada") && chip(s, "Vada")->count() == 1; }));

    // The dialog is returned while it is open, so the answer can be clicked from here without a
    // second event loop.
    ConfirmDialog* dialog = s->showResetDialog();
    EXPECT_EQ(dialog->windowTitle(), "Daten zurücksetzen?");
    QTest::mouseClick(dialog->yesButton(), Qt::LeftButton);
    ASSERT_TRUE(h.waitForMessage("Telefonliste zurückgesetzt"));
    // The entries themselves are gone, not merely their delegates. For lf the entry that addCall
    // made for member 9 is still there.
    EXPECT_TRUE(assignments(h).isEmpty());
    EXPECT_EQ(assignments(h, "lf").size(), 1);
    EXPECT_EQ(await(delegates.getAllDelegates("og")).size(), 1);
    // The list and the chips reload separately, so both are polled in one condition until they
    // agree with the emptied store.
    EXPECT_TRUE(test::processEventsUntil([&] {
        return chip(s, "Vada") && chip(s, "Vada")->count() == 0
            && s->summaryLabel()->text() == "4 Mitglieder  |  0 erreicht  |  0 nicht erreicht  |  0 Unterlagen";
    }));
}

// A failed write leaves the sheet open and says why on top of it, where the user looks.
TEST(PhoneListScreen, AFailedWriteFromTheSheetShowsItsErrorAboveTheSheet)
{
    struct Case {
        const char* name;
        std::function<void(MemberDetailsSheet*)> act;
    };
    // Each case starts one write from the sheet of member 1. Deleting needs the older call and
    // assigning needs a delegate, which is why the set-up below creates both for all cases.
    const Case cases[] = {
        { "Erreicht", [](MemberDetailsSheet* sheet) { QTest::mouseClick(sheet->reachedButton(), Qt::LeftButton); } },
        { "Unterlagen", [](MemberDetailsSheet* sheet) { QTest::mouseClick(sheet->documentsSwitch(), Qt::LeftButton); } },
        { "Anruf löschen",
            [](MemberDetailsSheet* sheet) { QTest::mouseClick(sheet->deleteButtons().first(), Qt::LeftButton); } },
        { "Zuweisen",
            [](MemberDetailsSheet* sheet) {
                // The menu runs its own loop: choose the first delegate with the keyboard.
                test::keepAnswering([] { return QApplication::activePopupWidget(); },
                    [](QWidget* menu) {
                        for (int key : { Qt::Key_Down, Qt::Key_Down, Qt::Key_Return })
                            QTest::keyClick(menu, Qt::Key(key));
                    },
                    QStringLiteral("Zuweisen"));
                // The helper is installed before this click, since the click does not return until
                // the menu has closed; the keys must come from inside the menu's loop.
                QTest::mouseClick(sheet->delegateButton(), Qt::LeftButton);
            } },
    };
    // Each case closes its database, so each needs a harness of its own; the distance from the
    // first case, 0 to 3, keeps the harness names apart.
    for (const Case& c : cases) {
        ScreenHarness h(QStringLiteral("phone-fail-") + QString::number(&c - cases));
        addMembers(h, kPeople);
        addCall(h, "1", false, 3);
        await(DelegateService(h.database()).createDelegate("Vada", "og", std::nullopt));
        auto* s = openScreen(h);
        ASSERT_TRUE(test::processEventsUntil([&] { return s->delegateChips().size() == 1; }));
        tapCard(s, "1");
        auto* sheet = ScreenHarness::waitForDialog<MemberDetailsSheet>();
        ASSERT_NE(sheet, nullptr) << c.name;
        // Closed only after the sheet is open: its contents have been read by then, and the write
        // is what fails.
        h.database()->close();
        SCOPED_TRACE(c.name);
        c.act(sheet);
        SnackBarHost* host = nullptr;
        ASSERT_TRUE(test::processEventsUntil([&] {
            // Searched again on each round, because the host may come into being only with the
            // first message shown.
            host = sheet->findChild<SnackBarHost*>();
            return host && host->isShowing();
        })) << c.name;
        EXPECT_TRUE(host->textLabel()->text().startsWith("Fehler: ")) << c.name;
        EXPECT_TRUE(sheet->isVisible()) << c.name;
        EXPECT_EQ(QApplication::activeModalWidget(), sheet) << c.name;
        // Inside the sheet's area and not covered by anything of it.
        EXPECT_TRUE(host->isVisible()) << c.name;
        // Both rectangles are converted to global coordinates, as the positions of two widgets can
        // be compared only in one common system.
        EXPECT_TRUE(QRect(sheet->mapToGlobal(QPoint(0, 0)), sheet->size())
                        .contains(QRect(host->mapToGlobal(QPoint(0, 0)), host->size())))
            << c.name;
        // Two opposite corners and the centre are probed. childAt gives the topmost child at a
        // point, so anything lying over the message would be found in place of the host or its
        // contents.
        for (const QPoint p : { host->rect().topLeft(), host->rect().center(), host->rect().bottomRight() }) {
            QWidget* hit = sheet->childAt(host->mapTo(sheet, p));
            EXPECT_TRUE(hit == host || host->isAncestorOf(hit)) << c.name;
        }
        // The failed write must not show in the list either: the one missed call of member 1 is
        // still counted as before.
        EXPECT_EQ(s->summaryLabel()->text(), "4 Mitglieder  |  0 erreicht  |  1 nicht erreicht  |  0 Unterlagen")
            << c.name;
    }
}

TEST(PhoneListScreen, DelegationMenuOpensFromTheAccessibleAction)
{
    ScreenHarness h("phone-menu-a11y");
    addMembers(h, kPeople);
    auto* s = openScreen(h);
    bool shown = false;
    // aboutToShow comes before the menu is visible, when closing would have no effect yet. The
    // queued call runs in the menu's own loop and ends it; otherwise an open menu could hold up
    // the test.
    QObject::connect(s->menu(), &QMenu::aboutToShow, s->menu(), [&] {
        shown = true;
        QMetaObject::invokeMethod(s->menu(), &QMenu::close, Qt::QueuedConnection);
    });
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(s->menuButton());
    EXPECT_EQ(a->text(QAccessible::Name), "Delegation");
    // The button has to announce that it opens a menu and offer the matching action, as a screen
    // reader user cannot see a menu arrow.
    EXPECT_TRUE(a->state().hasPopup);
    ASSERT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    a->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(test::processEventsUntil([&] { return shown; }));
}

// The sort buttons read their arrow as words: the chosen field says which way it sorts, as
// the member lists' sort bar does.
TEST(PhoneListScreen, SortButtonsTellTheChosenFieldAndDirection)
{
    ScreenHarness h("phone-sort-names");
    addMembers(h, kPeople);
    auto* s = openScreen(h);
    // Asks for both names each time, because pressing one button must also take the direction away
    // from the other.
    const auto names = [&] {
        QStringList out;
        for (PhoneListSortField field : { PhoneListSortField::name, PhoneListSortField::status })
            out << QAccessible::queryAccessibleInterface(s->sortButton(field))->text(QAccessible::Name);
        return out;
    };
    EXPECT_EQ(names(), (QStringList { "Name, aufsteigend", "Status" }));
    // The steps build on one another: pressing a new field starts ascending, pressing the same one
    // again turns the direction. Name is tried last to show that its earlier state is not
    // remembered.
    const struct {
        PhoneListSortField press;
        QStringList told;
    } steps[] = { { PhoneListSortField::status, { "Name", "Status, aufsteigend" } },
        { PhoneListSortField::status, { "Name", "Status, absteigend" } },
        { PhoneListSortField::name, { "Name, aufsteigend", "Status" } },
        { PhoneListSortField::name, { "Name, absteigend", "Status" } } };
    for (const auto& step : steps) {
        QTest::mouseClick(s->sortButton(step.press), Qt::LeftButton);
        EXPECT_EQ(names(), step.told);
    }
}
