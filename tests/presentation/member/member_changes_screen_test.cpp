/*
 * Drives the screen and the banner that report member changes between two imports, from the import
 * itself to what is drawn, read out and clicked. importTwice runs both imports through the
 * notifier and leaves three changed members; the tests then open the screen or place banners and
 * compare ids, labels and counts. Filter, sort and the change log live in the container's
 * providers and the database, so a step in one widget shows in another and later steps build on
 * earlier ones. Results arrive through the event loop, so the tests wait with processEventsUntil
 * or settle before they compare.
 */
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/changes_providers.h"
#include "domain/providers/import_notifier.h"
#include "presentation/member/member_changes_screen.h"
#include "presentation/member/widgets/change_line.h"
#include "presentation/member/widgets/member_change_banner.h"
#include "presentation/member/widgets/member_change_card.h"

#include "../../domain/services/csv_import_test_files.h"
#include "accessibility_probe.h"
#include "screen_harness.h"

#include <QAccessibleActionInterface>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velun;
using test::person;
using test::ScreenHarness;

namespace {

// Local midnight, so the import dates differ by whole days.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// Two master-data imports: Anna's street and e-mail change, Bert leaves, Dora joins, Carl
// stays as he was.
void importTwice(ScreenHarness& h)
{
    // The first import has to be finished before the second starts, because the second is compared
    // with the rows the first one stored.
    ImportNotifier& n = h.container().notifier(importNotifierProvider);
    const auto mapping = ColumnMappingService::defaultStammdatenMapping();
    test::await(n.importStammdatenWithMapping(
        test::stammdaten({ person("1", "Anna", "Adler", { { "street", "Alte Str. 1" }, { "emailPrivate", "a@x.de" } }),
            person("2", "Bert", "Berg"), person("3", "Carl", "Clausen") }),
        "20240115_OG Nord_all.csv", day(2024, 1, 15), "OG Nord", mapping));
    // What this list lacks counts as a change too: Anna comes without her e-mail, which is logged
    // as cleared, and Bert's missing row makes him a removed member.
    test::await(n.importStammdatenWithMapping(
        test::stammdaten({ person("1", "Anna", "Adler", { { "street", "Neue Str. 2" } }), person("3", "Carl", "Clausen"),
            person("4", "Dora", "Dahl") }),
        "20240215_OG Nord_all.csv", day(2024, 2, 15), "OG Nord", mapping));
    // The state read here is the one left by the second import. A failed ASSERT ends this helper,
    // not the test that called it.
    ASSERT_EQ(n.state().status, ImportStatus::Success);
}

// Keeps the order of the groups, so one comparison checks both who is shown and how the rows are
// sorted.
QStringList ids(const QList<MemberChangeGroup>& groups)
{
    QStringList out;
    for (const auto& g : groups)
        out << g.memberId;
    return out;
}

// Counts members, not changed fields: Anna's street and e-mail count once, which gives 3 after
// importTwice. The wait comes first because value() needs data to be there.
int changedCount(ScreenHarness& h)
{
    test::processEventsUntil([&] { return h.container().read(changedMemberCountProvider).hasData(); });
    return h.container().read(changedMemberCountProvider).value();
}

MemberChangesScreen* openScreen(ScreenHarness& h)
{
    auto* screen = h.push(new MemberChangesScreen(h.container()));
    // The screen loads asynchronously. Callers get it in the first state after loading, which may
    // be list, empty or filtered.
    test::processEventsUntil([&] { return screen->stateName() != u"loading"; });
    return screen;
}

// Looks an entry up by its visible text, which has to match exactly; null when no entry has it.
QAction* sortEntry(MemberChangesScreen* s, const QString& label)
{
    for (QAction* a : s->sortMenu()->actions()) {
        if (a->text() == label)
            return a;
    }
    return nullptr;
}

void clickAcknowledge(MemberChangesScreen* s, const QString& memberId)
{
    for (int row = 0; row < s->shownGroups().size(); ++row) {
        if (s->shownGroups()[row].memberId != memberId)
            continue;
        // The button is found by geometry: acknowledgeRect derives its place from the row's
        // rectangle, and the click goes to the viewport because visualRect uses the viewport's
        // coordinates. This needs the rows of shownGroups and of the model to run in step.
        const QRect item = s->listView()->visualRect(s->listView()->model()->index(row, 0));
        QTest::mouseClick(s->listView()->viewport(), Qt::LeftButton, {},
            MemberChangeCard::acknowledgeRect(item).center());
        return;
    }
    // Records the missing card as a failure but lets the test run on.
    ADD_FAILURE() << "no card for " << memberId.toStdString();
}

} // namespace

TEST(MemberChangesScreen, GroupsPerMemberWithLabelsFiltersSortsAndAcknowledgesOne)
{
    ScreenHarness h("changes_screen");
    importTwice(h);
    auto* s = openScreen(h);
    ASSERT_EQ(s->stateName(), u"list");
    EXPECT_EQ(s->appBar()->title(), u"Änderungen");
    EXPECT_TRUE(s->acknowledgeAllButton()->isVisible());

    // By name: Adler, Berg (named from before the import), Dahl.
    ASSERT_EQ(ids(s->shownGroups()), (QStringList { "1", "2", "4" }));
    const MemberChangeGroup& anna = s->shownGroups()[0];
    // A modified member carries no tag and is told by its change lines; the tags mark joining and
    // leaving.
    EXPECT_TRUE(MemberChangeCard::tags(anna).isEmpty());
    QStringList lines;
    for (const MemberChangeData& row : MemberChangeCard::changeLines(anna)) {
        const ChangeLineTexts t = changeLineTexts(row);
        lines << t.label + "|" + t.oldValue + "|" + t.newValue;
    }
    // The e-mail has no new value, which is shown as a dash.
    EXPECT_EQ(lines, (QStringList { "Straße|Alte Str. 1|Neue Str. 2", "E-Mail privat|a@x.de|—" }));
    EXPECT_EQ(s->shownGroups()[1].displayName(), u"Bert Berg");
    EXPECT_EQ(MemberChangeCard::tags(s->shownGroups()[1]), QStringList { "Entfernt" });
    EXPECT_EQ(MemberChangeCard::tags(s->shownGroups()[2]), QStringList { "Neu" });

    // The sort menu, in its order, with the current sort checked.
    QStringList labels;
    // The star marks a checked entry, so one comparison covers the labels, their order and the
    // check mark.
    for (QAction* a : s->sortMenu()->actions())
        labels << a->text() + (a->isChecked() ? "*" : "");
    EXPECT_EQ(labels,
        (QStringList { "Name (A–Z)*", "Änderungstyp", "Datum (neueste zuerst)", "Mitgliedsnummer" }));
    sortEntry(s, "Änderungstyp")->trigger();
    test::processEventsUntil([&] { return ids(s->shownGroups()) == QStringList { "2", "4", "1" }; });
    // By type the order is removed, new, modified, hence Bert, Dora, Anna. The result of the wait
    // above is dropped, so after a timeout it is this comparison that fails and prints the rows.
    EXPECT_EQ(ids(s->shownGroups()), (QStringList { "2", "4", "1" }));
    EXPECT_TRUE(sortEntry(s, "Änderungstyp")->isChecked());

    // Type chips combine with OR and keep the sort.
    QTest::mouseClick(s->typeChip("new"), Qt::LeftButton);
    test::processEventsUntil([&] { return ids(s->shownGroups()) == QStringList { "4" }; });
    EXPECT_TRUE(s->typeChip("new")->isChecked());
    QTest::mouseClick(s->typeChip("modified"), Qt::LeftButton);
    test::processEventsUntil([&] { return s->shownGroups().size() == 2; });
    // Dora stays ahead of Anna, since new still sorts before modified when the removed members are
    // filtered out.
    EXPECT_EQ(ids(s->shownGroups()), (QStringList { "4", "1" }));
    EXPECT_EQ(h.container().read(changesTypeFilterProvider), (QSet<QString> { "new", "modified" }));

    // Acknowledging one member removes its card and lowers the count.
    EXPECT_EQ(changedCount(h), 3);
    clickAcknowledge(s, "1");
    test::processEventsUntil([&] { return ids(s->shownGroups()) == QStringList { "4" }; });
    EXPECT_EQ(ids(s->shownGroups()), QStringList { "4" });
    EXPECT_EQ(changedCount(h), 2);

    // A filter that leaves nothing keeps the bar and the button for all.
    QTest::mouseClick(s->typeChip("new"), Qt::LeftButton);
    QTest::mouseClick(s->typeChip("modified"), Qt::LeftButton);
    clickAcknowledge(s, "2");
    test::processEventsUntil([&] { return changedCount(h) == 1; });
    QTest::mouseClick(s->typeChip("removed"), Qt::LeftButton);
    // "filtered" is a state apart from "empty": there are open changes, but none of the chosen
    // type.
    test::processEventsUntil([&] { return s->stateName() == u"filtered"; });
    EXPECT_EQ(s->bodyText(), u"Keine Änderungen für den gewählten Typ-Filter.");
    EXPECT_TRUE(s->typeChip("removed")->isVisible());
    EXPECT_TRUE(s->acknowledgeAllButton()->isVisible());

    // The sort and the filter outlive the screen.
    h.navigator()->pop();
    // A new screen object reads the same providers, so the chip for removed members still hides
    // Dora and the screen opens as filtered, not as list.
    auto* again = openScreen(h);
    EXPECT_EQ(again->stateName(), u"filtered");
    EXPECT_TRUE(sortEntry(again, "Änderungstyp")->isChecked());
}

TEST(MemberChangesScreen, AcknowledgingAllAsksFirstAndStaysInTheMode)
{
    ScreenHarness h("changes_all");
    importTwice(h);
    // A row of the other mode must survive acknowledging all of this one.
    MemberChangesCompanion lfRow;
    lfRow.memberId = QStringLiteral("L1");
    lfRow.firstName = QStringLiteral("Lena");
    lfRow.lastName = QStringLiteral("Lauer");
    // The data mode is what sets this row apart from the imported ones.
    lfRow.dataMode = QStringLiteral("lf");
    lfRow.changeType = QStringLiteral("new");
    lfRow.importDate = day(2024, 3, 1);
    // Written straight to the store, past the import. The row is captured by value, so the job
    // holds its own copy.
    test::await(h.database()->run([lfRow](Connection& c) { c.insert<MemberChangesTable>(lfRow); }));

    auto* s = openScreen(h);
    // Three and not four: Lena's row belongs to the other mode and is not listed.
    ASSERT_EQ(s->shownGroups().size(), 3);

    QTest::mouseClick(s->acknowledgeAllButton(), Qt::LeftButton);
    auto* ask = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->windowTitle(), u"Alles quittieren?");
    QTest::mouseClick(ask->noButton(), Qt::LeftButton);
    // Nothing is meant to happen after "no", so there is no condition to wait for; settling gives
    // an unwanted acknowledgement time to show.
    ScreenHarness::settle();
    EXPECT_EQ(s->shownGroups().size(), 3);
    EXPECT_EQ(changedCount(h), 3);

    QTest::mouseClick(s->acknowledgeAllButton(), Qt::LeftButton);
    ask = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->yesButton()->text(), u"Quittieren");
    QTest::mouseClick(ask->yesButton(), Qt::LeftButton);
    test::processEventsUntil([&] { return s->stateName() == u"empty"; });
    EXPECT_EQ(s->bodyText(),
        u"Keine offenen Änderungen.\nNach dem nächsten Import erscheinen hier die Unterschiede zur vorherigen Liste.");
    EXPECT_FALSE(s->acknowledgeAllButton()->isVisible());
    EXPECT_EQ(changedCount(h), 0);

    // The open screen follows the mode in place: it goes from empty to list without being pushed
    // again, and Lena's row proves to be untouched.
    test::await(h.container().notifier(activeViewProvider).setActiveView("lf"));
    test::processEventsUntil([&] { return s->stateName() == u"list"; });
    EXPECT_EQ(s->appBar()->title(), u"WB Änderungen");
    EXPECT_EQ(ids(s->shownGroups()), QStringList { "L1" });
}

TEST(MemberChangeBanner, ShowsOneMembersChangesAndGoesAfterAcknowledging)
{
    ScreenHarness h("changes_banner");
    importTwice(h);
    // The changes are loaded before a banner is built, so what the banners show does not depend on
    // how long loading takes.
    test::processEventsUntil([&] { return h.container().read(memberChangesProvider).hasData(); });

    // Built before it is placed, as a card does: it must not open as a window of its own.
    auto* card = new QWidget;
    auto* column = new QVBoxLayout(card);
    QHash<QString, MemberChangeBanner*> banners;
    for (const QString id : { "1", "2", "3", "4" }) {
        auto* b = new MemberChangeBanner(h.container(), id);
        EXPECT_FALSE(b->isVisible()) << id.toStdString();
        banners.insert(id, b);
        column->addWidget(b);
    }
    // Qt reports a child as visible when its ancestors are visible too, so isVisible can turn true
    // for a banner once its card is on the screen.
    h.push(card);
    ScreenHarness::settle();

    struct Case {
        const char* id;
        bool shown;
        const char* title;
        // The number of old-to-new lines. Joining and leaving are told without lines, hence 0 for
        // Bert and Dora.
        int lines;
    };
    const Case cases[] = {
        { "1", true, "Seit letztem Import geändert", 2 },
        { "2", true, "Seit letztem Import geändert", 0 }, // removed: no lines
        { "3", false, "", 0 }, // unchanged: takes no space
        { "4", true, "Seit letztem Import: neu aufgenommen", 0 },
    };
    for (const Case& c : cases) {
        MemberChangeBanner* b = banners.value(c.id);
        EXPECT_EQ(b->isVisible(), c.shown) << c.id;
        // For Carl the hidden banner is the whole result; title and lines are not compared.
        if (!c.shown)
            continue;
        EXPECT_EQ(b->title(), QString::fromUtf8(c.title)) << c.id;
        EXPECT_EQ(b->lines().size(), c.lines) << c.id;
    }
    // Same order as on the changes screen: the street comes first, the e-mail second.
    EXPECT_EQ(banners["1"]->lines().at(1)->texts().label, u"E-Mail privat");

    QTest::mouseClick(banners["1"]->acknowledgeButton(), Qt::LeftButton);
    test::processEventsUntil([&] { return !banners["1"]->isVisible(); });
    EXPECT_FALSE(banners["1"]->isVisible());
    EXPECT_TRUE(banners["2"]->isVisible());
    EXPECT_EQ(changedCount(h), 2);
    // The screen reads the same log as the banners, so a member acknowledged on a banner is
    // missing here as well.
    auto* changes = openScreen(h);
    EXPECT_EQ(ids(changes->shownGroups()), (QStringList { "2", "4" }));
}

// A key with a label gets its German text, a key without one comes back as it is, and an absent
// field gives an empty text.
TEST(ChangeLine, LabelsOfUnknownAndAbsentFields)
{
    EXPECT_EQ(changeFieldLabel(QStringLiteral("mobilePrivate2")), u"Handy 2");
    EXPECT_EQ(changeFieldLabel(QStringLiteral("birthDate")), u"birthDate");
    EXPECT_EQ(changeFieldLabel(std::nullopt), u"");
}

TEST(MemberChangesScreen, AFailedAcknowledgementKeepsTheRowsAndSaysWhy)
{
    ScreenHarness h("changes_failed");
    importTwice(h);
    auto* s = openScreen(h);
    ASSERT_EQ(s->shownGroups().size(), 3);
    // A trigger that refuses every write of the log stands in for a failing store.
    test::await(h.database()->run([](Connection& c) {
        // Acknowledging updates the rows of the log, so a trigger on UPDATE is enough to make it
        // fail. It is created after the imports and after the screen has loaded, which it
        // therefore cannot disturb.
        c.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON member_changes "
                                 "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
    }));
    clickAcknowledge(s, "1");
    // Matched by the prefix alone, which leaves the wording of the cause open.
    ASSERT_TRUE(test::processEventsUntil([&] {
        for (const QString& m : h.messages()) {
            if (m.startsWith(u"Fehler: "))
                return true;
        }
        return false;
    }));
    // A refused write has to leave the card in place as well as the count; otherwise the screen
    // would show less than the store holds.
    EXPECT_EQ(ids(s->shownGroups()), (QStringList { "1", "2", "4" }));
    EXPECT_EQ(changedCount(h), 3);
}

TEST(MemberChangesScreen, TypeChipsFilterWhenToggledByKeyboardOrAssistiveTool)
{
    ScreenHarness h("changes_toggle");
    importTwice(h);
    auto* s = openScreen(h);
    ASSERT_EQ(s->shownGroups().size(), 3);
    EXPECT_EQ(test::accessibleNameOf(s->typeChip("new")), u"Neu");

    // The toggle action flips the chip without a mouse event, so a filter that listened for mouse
    // clicks alone would miss it.
    ASSERT_TRUE(test::doAccessibleAction(s->typeChip("new"), QAccessibleActionInterface::toggleAction()));
    ASSERT_TRUE(test::processEventsUntil([&] { return ids(s->shownGroups()) == QStringList { "4" }; }));
    EXPECT_TRUE(s->typeChip("new")->isChecked());
    EXPECT_EQ(h.container().read(changesTypeFilterProvider), QSet<QString> { "new" });

    s->typeChip("removed")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(s->typeChip("removed"), Qt::Key_Space);
    // Both chips are on now, and their types combine with OR: Dora as new and Bert as removed.
    ASSERT_TRUE(test::processEventsUntil([&] { return s->shownGroups().size() == 2; }));
    EXPECT_EQ(h.container().read(changesTypeFilterProvider), (QSet<QString> { "new", "removed" }));

    // Untoggling shows what the chip says: the filter drops the type again.
    ASSERT_TRUE(test::doAccessibleAction(s->typeChip("new"), QAccessibleActionInterface::toggleAction()));
    ASSERT_TRUE(test::processEventsUntil([&] { return ids(s->shownGroups()) == QStringList { "2" }; }));
    EXPECT_FALSE(s->typeChip("new")->isChecked());
    EXPECT_TRUE(s->typeChip("removed")->isChecked());
}

TEST(MemberChangesScreen, RowsTellKindAndChangeAndAcknowledgeByKeyboardAndAssistiveTool)
{
    ScreenHarness h("changes_a11y");
    importTwice(h);
    auto* s = openScreen(h);
    ASSERT_EQ(ids(s->shownGroups()), (QStringList { "1", "2", "4" }));

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(s->listView());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Name), u"Änderungen");
    ASSERT_EQ(list->childCount(), 3);
    const auto rowName = [&](int row) { return list->child(row)->text(QAccessible::Name); };
    // A row's name holds the member, the number and then the changes as label, old value, arrow,
    // new value. For Bert and Dora the tag takes the place of the changes.
    EXPECT_EQ(rowName(0), u"Anna Adler, Nr. 1, Straße Alte Str. 1 → Neue Str. 2, E-Mail privat a@x.de → —");
    EXPECT_EQ(rowName(1), u"Bert Berg, Nr. 2, Entfernt");
    EXPECT_EQ(rowName(2), u"Dora Dahl, Nr. 4, Neu");
    // The check mark is exposed as a child of its row. Its name includes the member, because the
    // bare verb would sound the same from row to row.
    QAccessibleInterface* check = list->child(1)->child(0);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->role(), QAccessible::PushButton);
    EXPECT_EQ(check->text(QAccessible::Name), u"Bert Berg quittieren");
    EXPECT_EQ(check->actionInterface()->actionNames(), QStringList { QAccessibleActionInterface::pressAction() });

    // The assistive tool's press acknowledges Bert.
    check->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(test::processEventsUntil([&] { return ids(s->shownGroups()) == QStringList { "1", "4" }; }));
    EXPECT_EQ(changedCount(h), 2);

    // The keyboard: Tab into the list, Down to Dora, Right to her check mark, Space.
    h.window()->activateWindow();
    // Qt gives a widget the keyboard focus while its window is active, so the keys have to wait
    // for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));
    s->typeChip("removed")->setFocus(Qt::TabFocusReason);
    // Tab moves the focus, so the focused widget is looked up again for each key. The limit of 10
    // makes an unreachable list fail the assertion below instead of looping forever.
    for (int i = 0; i < 10 && !s->listView()->hasFocus() && QApplication::focusWidget(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(s->listView()->hasFocus()) << "Tab never reaches the list";
    ASSERT_EQ(s->listView()->currentIndex().row(), 0);
    QTest::keyClick(s->listView(), Qt::Key_Down);
    QTest::keyClick(s->listView(), Qt::Key_Right);
    // focusedAction is the index of the button inside the current card: 0 is the check mark, while
    // -1 means that the card itself has the focus.
    EXPECT_EQ(s->listView()->focusedAction(), 0);
    QTest::keyClick(s->listView(), Qt::Key_Space);
    ASSERT_TRUE(test::processEventsUntil([&] { return ids(s->shownGroups()) == QStringList { "1" }; }));
    // Dora's was the last row, so the current index has to move up to Anna's and must not become
    // invalid.
    EXPECT_EQ(s->listView()->currentIndex().row(), 0) << "the keyboard stays in the list";
    EXPECT_EQ(changedCount(h), 1);
}

TEST(MemberChangesScreen, SortMenuOpensFromTheAccessibleAction)
{
    ScreenHarness h("changes_sort_a11y");
    importTwice(h);
    auto* s = openScreen(h);
    bool shown = false;
    // The close is queued so that it runs after the menu has come up, not while it is about to
    // show. A menu left open would hold on to the input and stand in the way of the second half.
    QObject::connect(s->sortMenu(), &QMenu::aboutToShow, s->sortMenu(), [&] {
        shown = true;
        QMetaObject::invokeMethod(s->sortMenu(), &QMenu::close, Qt::QueuedConnection);
    });
    EXPECT_EQ(test::accessibleNameOf(s->sortButton()), u"Sortieren");
    ASSERT_TRUE(test::doAccessibleAction(s->sortButton(), QAccessibleActionInterface::showMenuAction()));
    EXPECT_TRUE(test::processEventsUntil([&] { return shown; }));
    // Reset, so that the press action has to open the menu by itself.
    shown = false;
    ASSERT_TRUE(test::doAccessibleAction(s->sortButton(), QAccessibleActionInterface::pressAction()));
    EXPECT_TRUE(test::processEventsUntil([&] { return shown; }));
}

// Tab leads from a card to its "… quittieren" button and on out of the list, the card says so,
// Return and Space on a card take the keyboard to its button, and Return presses it; Return
// on "Alles quittieren" asks as a click does.
TEST(MemberChangesScreen, TabAndReturnReachAndPressTheCardsButton)
{
    ScreenHarness h("changes_tab");
    importTwice(h);
    auto* s = openScreen(h);
    ASSERT_EQ(ids(s->shownGroups()), (QStringList { "1", "2", "4" }));
    h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));
    MemberChangeListView* list = s->listView();
    QAccessibleInterface* view = test::accessible(list);
    // Sends the key to whatever has the focus at that moment, as a real keyboard does, and then
    // runs the pending events so that the next line sees the new focus. Some widget must have the
    // focus.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
        QApplication::processEvents();
    };
    // The name of the card or button that the view reports as focused, empty when there is none.
    // The list widget keeps Qt's focus for both, so hasFocus alone cannot tell them apart.
    const auto spokenFocus = [&] {
        QAccessibleInterface* f = view->focusChild();
        return f ? f->text(QAccessible::Name) : QString();
    };

    s->typeChip("removed")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(spokenFocus(), u"Anna Adler, Nr. 1, Straße Alte Str. 1 → Neue Str. 2, E-Mail privat a@x.de → —");
    EXPECT_EQ(view->child(0)->text(QAccessible::Description),
        u"Mit Tab oder Pfeil nach rechts erreichbar: Anna Adler quittieren");
    press(Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(spokenFocus(), u"Anna Adler quittieren");
    press(Qt::Key_Tab);
    EXPECT_FALSE(list->hasFocus()) << "Tab leaves the list after the card's button";
    // Coming back from behind, the focus lands on the card's button first, and one more step leads
    // to the card itself.
    press(Qt::Key_Backtab);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(spokenFocus(), u"Anna Adler quittieren");
    press(Qt::Key_Backtab);
    EXPECT_EQ(list->focusedAction(), -1);

    // On Bert's card, Space and Return first take the keyboard to his button; nothing is
    // acknowledged until the button itself is pressed.
    press(Qt::Key_Down);
    ASSERT_EQ(list->currentIndex().row(), 1);
    for (Qt::Key key : { Qt::Key_Space, Qt::Key_Return }) {
        // Steps back from the button to the card, so that Return starts from the same place as
        // Space did.
        press(Qt::Key_Left);
        ASSERT_EQ(list->focusedAction(), -1);
        press(key);
        EXPECT_EQ(spokenFocus(), u"Bert Berg quittieren");
        // An acknowledgement takes effect through the event loop, so the count means something
        // only after settling.
        ScreenHarness::settle();
        EXPECT_EQ(s->shownGroups().size(), 3);
    }
    // The loop leaves the focus on Bert's button, so this Return presses it.
    press(Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil([&] { return ids(s->shownGroups()) == QStringList { "1", "4" }; }));

    // "Alles quittieren" answers Return as it answers a click; "Abbrechen" keeps the rows.
    s->acknowledgeAllButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    auto* ask = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_NE(ask, nullptr) << "Return on \"Alles quittieren\" asks nothing";
    EXPECT_EQ(ask->windowTitle(), u"Alles quittieren?");
    QTest::mouseClick(ask->noButton(), Qt::LeftButton);
    // With the dialog gone and the events run, a wrong acknowledgement would show in the count.
    // Two rows are left because Bert has already been acknowledged.
    ASSERT_TRUE(test::processEventsUntil([] { return ScreenHarness::noDialog<ConfirmDialog>(); }));
    ScreenHarness::settle();
    EXPECT_EQ(s->shownGroups().size(), 2);
}
