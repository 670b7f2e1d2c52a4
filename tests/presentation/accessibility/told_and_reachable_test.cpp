// What a blind officer must hear, and reach with Tab, to act as a sighted one does: what a
// received application claims, whose card is open, which tab is chosen, that an acknowledgement
// was done (with the keyboard and the screen reader's place kept), an import's outcome as
// news only when it is new, and members ticked for a delegate and assigned.

#include "data/database/app_database.h"
#include "data/database/tables/ehrenamt_received_table.h"
#include "data/database/tables/member_changes_table.h"
#include "domain/providers/changes_providers.h"
#include "domain/providers/import_notifier.h"
#include "domain/providers/settings_provider.h"
#include "domain/services/column_mapping_service.h"
#include "presentation/ehrenamt/ehrenamt_received_screen.h"
#include "presentation/import/import_screen.h"
#include "presentation/member/member_card_screen.h"
#include "presentation/member/member_changes_screen.h"
#include "presentation/member/member_list_screen.h"
#include "presentation/member/widgets/member_change_banner.h"
#include "presentation/member/widgets/member_change_card.h"
#include "presentation/phone_list/phone_list_screen.h"
#include "presentation/phone_list/widgets/delegate_chip.h"
#include "presentation/phone_list/widgets/phone_member_list_view.h"
#include "domain/services/delegate_service.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/multi_select_filter_field.h"
#include "core/widgets/multi_select_filter_sheet.h"
#include "accessibility_probe.h"
#include "fake_platform.h"
#include "member_fixtures.h"
#include "qstring_printer.h"
#include "screen_harness.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velun;
using namespace velun::test;

namespace {

void activate(ScreenHarness& h)
{
    h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));
}

QString focusName()
{
    QWidget* w = QApplication::focusWidget();
    return w ? accessibleNameOf(w) : QString();
}

// The names of the Tab stops from the focus on, once round (at most `most`).
QStringList tabRound(int most = 40)
{
    QStringList names;
    QWidget* first = QApplication::focusWidget();
    for (int i = 0; i < most && QApplication::focusWidget(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        if (QApplication::focusWidget() == first)
            break;
        names << focusName();
    }
    return names;
}

// (event, role, name) of what was heard since `mark`, of the kinds a screen reader speaks.
QStringList spoken(ScreenReader& reader, int mark)
{
    QApplication::processEvents();
    QStringList out;
    for (const Heard& heard : reader.heardSince(mark)) {
        if (heard.type == QAccessible::Focus)
            out << QStringLiteral("focus ") + heard.name;
        else if (heard.type == QAccessible::ObjectShow && heard.role == QAccessible::Notification)
            out << QStringLiteral("notification ") + heard.name;
    }
    return out;
}

void addChanges(ScreenHarness& h, const QList<std::pair<const char*, const char*>>& members)
{
    QList<MembersCompanion> rows;
    for (const auto& [id, name] : members) {
        const QStringList parts = QString::fromUtf8(name).split(QLatin1Char(' '));
        rows << memberRow(QString::fromUtf8(id), parts.first(), parts.last());
    }
    insertMembers(*h.database(), rows);
    await(h.database()->run([members](Connection& c) {
        for (const auto& [id, name] : members) {
            const QStringList parts = QString::fromUtf8(name).split(QLatin1Char(' '));
            MemberChangesCompanion r;
            r.memberId = QString::fromUtf8(id);
            r.firstName = parts.first();
            r.lastName = parts.last();
            r.changeType = QStringLiteral("modified");
            r.field = QStringLiteral("city");
            r.oldValue = QStringLiteral("Alt");
            r.newValue = QStringLiteral("Neu");
            r.importDate = QDateTime(QDate(2025, 1, 15), QTime(0, 0));
            c.insert<MemberChangesTable>(r);
        }
    }));
}

QAccessible::Id focusedItemOf(QAbstractItemView* view)
{
    QAccessibleInterface* focused = accessible(view)->focusChild();
    return focused ? QAccessible::uniqueId(focused) : 0;
}

// Whether the node `id` still answers a screen reader, and each node above it up to a window.
bool answersUpToAWindow(QAccessible::Id id)
{
    QAccessibleInterface* node = QAccessible::accessibleInterface(id);
    for (int depth = 0; node && depth < 60; ++depth) {
        if (!node->isValid())
            return false;
        (void)node->text(QAccessible::Name);
        if (node->role() == QAccessible::Window || node->role() == QAccessible::Application)
            return true;
        node = node->parent();
    }
    return false;
}

} // namespace

// A received application opens on who applied and where it stands; that, the totals and every
// recorded day are Tab stops read as they are shown; after countersigning the keyboard is back
// there with the new status.
TEST(ToldAndReachable, AReceivedApplicationOpensOnWhoAppliedAndEveryDayIsAStop)
{
    ScreenHarness h("told-received");
    SettingsCompanion signature;
    signature.signatureImage = pngBase64(QSize(40, 20));
    await(h.database()->updateSettings(signature));
    await(h.database()->run([](Connection& db) {
        EhrenamtReceivedCompanion r;
        r.lastName = QStringLiteral("Doppelt");
        r.firstName = QStringLiteral("Ilse");
        r.ogName = QStringLiteral("OG Nord");
        r.year = 2025;
        r.month = 2;
        r.daysJson = QStringLiteral(R"([{"day":10,"category":"le4","reason":"Zehn","marker":false},)"
                                    R"({"day":3,"category":"le4","reason":"früher","marker":false},)"
                                    R"({"day":12,"category":"gt4","reason":"Sitzung","marker":true}])");
        db.insert<EhrenamtReceivedTable>(r);
    }));
    activate(h);
    auto* list = h.push(new EhrenamtReceivedScreen(h.container()));
    waitUntilLoaded(list);
    auto* card = list->findChild<QWidget*>(QStringLiteral("received-1"));
    ASSERT_NE(card, nullptr);
    card->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card, Qt::Key_Return);
    ReceivedDetailScreen* detail = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        detail = qobject_cast<ReceivedDetailScreen*>(h.navigator()->currentWidget());
        return detail && !detail->isLoading();
    }));
    QApplication::processEvents();
    EXPECT_EQ(focusName(), QStringLiteral("Antragsteller: Doppelt, Ilse, Status: offen"));

    const QStringList stops = tabRound();
    for (const char* stop : { "Ortsgruppe: OG Nord", "Gesamt: 3 Tage (≤4 Std: 2 · >4 Std: 1)", "Tag 3: früher, Bis 4 Std",
             "Tag 10: Zehn, Bis 4 Std", "Tag 12: Sitzung, Über 4 Std, „später ergänzen\" markiert",
             "Prüfen & gegenzeichnen" })
        EXPECT_TRUE(stops.contains(QString::fromUtf8(stop))) << stop << " not among " << stops.join(" | ").toStdString();
    EXPECT_LT(stops.indexOf(QStringLiteral("Tag 3: früher, Bis 4 Std")), stops.indexOf(QStringLiteral("Tag 10: Zehn, Bis 4 Std")));

    // From a store that answers before the screen shows, it opens there too.
    auto* early = new ReceivedDetailScreen(h.container(), 1);
    ASSERT_TRUE(processEventsUntil([&] { return !early->isLoading(); }));
    h.push(early);
    EXPECT_EQ(focusName(), QStringLiteral("Antragsteller: Doppelt, Ilse, Status: offen"));
    h.navigator()->pop();
    QApplication::processEvents();

    // Countersigned with the stored signature: the keyboard is on who applied, now "geprüft".
    auto* sign = detail->findChild<QPushButton*>(QStringLiteral("sign"));
    ASSERT_NE(sign, nullptr);
    sign->setFocus(Qt::TabFocusReason);
    keepAnswering([] { return static_cast<QWidget*>(shownTopLevel<ConfirmDialog>()); },
        [](QWidget* w) { static_cast<ConfirmDialog*>(w)->yesButton()->click(); }, QStringLiteral("Gegenzeichnen"));
    QTest::keyClick(sign, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return detail->row() && detail->row()->status == u"geprueft"; }));
    ASSERT_TRUE(processEventsUntil([&] { return detail->findChild<QPushButton*>(QStringLiteral("forwardButton")); }));
    QApplication::processEvents();
    // Where the keyboard is once the window has it back from the dialog.
    ASSERT_NE(h.window()->focusWidget(), nullptr);
    EXPECT_EQ(accessibleNameOf(h.window()->focusWidget()), QStringLiteral("Antragsteller: Doppelt, Ilse, Status: geprüft"));
}

// A member card opens on whose it is, told as one line; a card built anew (the settings came)
// keeps the keyboard there, and the line is a stop that Shift+Tab comes back to.
TEST(ToldAndReachable, AMemberCardOpensOnItsNameAndNumber)
{
    ScreenHarness h("told-card");
    await(h.database()->getSettings());
    activate(h);
    ScreenReader reader;
    const int mark = reader.mark();
    MemberData m;
    m.memberId = QStringLiteral("5142");
    m.firstName = QStringLiteral("Clara");
    m.lastName = QStringLiteral("Zimmer");
    m.dataMode = QStringLiteral("og");
    m.isActive = true;
    m.city = QStringLiteral("Stadt");
    auto* card = h.push(new MemberCardScreen(h.container(), m));
    const QString whose = QStringLiteral("Clara Zimmer, Mitglieds-ID: 5142");
    EXPECT_EQ(focusName(), whose);
    EXPECT_TRUE(spoken(reader, mark).contains(QStringLiteral("focus ") + whose)) << spoken(reader, mark).join(" | ").toStdString();

    h.container().invalidate(settingsProvider);
    ASSERT_TRUE(processEventsUntil([&] { return h.container().read(settingsProvider).hasData(); }));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), card->findChild<QWidget*>(QStringLiteral("memberCardHeader")));
    EXPECT_EQ(focusName(), whose);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("Ort: Stadt"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(focusName(), whose);
}

// A tab bar that takes the focus tells its chosen tab as the focus, on every screen with tabs.
TEST(ToldAndReachable, ATabListTakingTheFocusTellsTheChosenTab)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Zurück"), &window);
    column->addWidget(before);
    auto* tabs = new QTabWidget(&window);
    tabs->tabBar()->setAccessibleName(QStringLiteral("Ansicht"));
    tabs->addTab(new QWidget, QStringLiteral("OG-Ansicht"));
    tabs->addTab(new QWidget, QStringLiteral("WB-Ansicht"));
    column->addWidget(tabs);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus(Qt::TabFocusReason);
    ScreenReader reader;
    for (int chosen : { 0, 1 }) {
        tabs->setCurrentIndex(chosen);
        before->setFocus(Qt::TabFocusReason);
        const int mark = reader.mark();
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(tabs->tabBar()->hasFocus());
        const QString tab = tabs->tabText(chosen);
        EXPECT_TRUE(processEventsUntil([&] { return spoken(reader, mark).contains(QStringLiteral("focus ") + tab); }))
            << spoken(reader, mark).join(" | ").toStdString();
        EXPECT_EQ(accessible(tabs->tabBar())->focusChild()->text(QAccessible::Name), tab);
    }
}

// "… quittieren" pressed by keys: the keyboard stays in the list on the member that moved into
// the place, a screen reader hears that member and then what was done, and the button it stood
// on still answers it until it has moved on.
TEST(ToldAndReachable, AcknowledgingOneMemberIsToldAndKeepsTheReadersPlace)
{
    ScreenHarness h("told-acknowledge");
    addChanges(h, { { "3", "Carl Adler" }, { "4", "Dora Berg" }, { "5", "Emil Claus" } });
    activate(h);
    auto* screen = h.push(new MemberChangesScreen(h.container()));
    ASSERT_TRUE(processEventsUntil([&] { return screen->shownGroups().size() == 3; }));
    QListView* list = screen->listView();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(processEventsUntil([&] { return list->currentIndex().row() == 0; }));
    QTest::keyClick(list, Qt::Key_Right);
    const QAccessible::Id button = focusedItemOf(list);
    ASSERT_NE(button, 0u);
    EXPECT_EQ(QAccessible::accessibleInterface(button)->text(QAccessible::Name), QStringLiteral("Carl Adler quittieren"));

    ScreenReader reader;
    const int mark = reader.mark();
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return screen->shownGroups().size() == 2; }));
    const QStringList heard = spoken(reader, mark);
    const int next = heard.indexOf(QStringLiteral("focus Dora Berg, Nr. 4, Ort Alt → Neu"));
    const int done = heard.indexOf(QStringLiteral("notification Änderungen von Carl Adler quittiert"));
    EXPECT_GE(next, 0) << heard.join(" | ").toStdString();
    EXPECT_GT(done, next) << heard.join(" | ").toStdString();
    EXPECT_TRUE(list->hasFocus());
    EXPECT_TRUE(accessible(list)->focusChild()->text(QAccessible::Name).startsWith(QStringLiteral("Dora Berg")));
    EXPECT_TRUE(answersUpToAWindow(button)) << "the button the reader stood on is gone from under it";
}

// The last member acknowledged: the list gives way to the note that nothing is open, and the
// keyboard goes to the bar before the list hides, so a screen reader hears where it is and
// what was done.
TEST(ToldAndReachable, AcknowledgingTheLastMemberTakesTheKeyboardToTheBar)
{
    ScreenHarness h("told-acknowledge-last");
    addChanges(h, { { "3", "Carl Adler" } });
    activate(h);
    auto* screen = h.push(new MemberChangesScreen(h.container()));
    ASSERT_TRUE(processEventsUntil([&] { return screen->shownGroups().size() == 1; }));
    QListView* list = screen->listView();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(processEventsUntil([&] { return list->currentIndex().row() == 0; }));
    QTest::keyClick(list, Qt::Key_Right);

    ScreenReader reader;
    const int mark = reader.mark();
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return screen->shownGroups().isEmpty(); }));
    EXPECT_EQ(QApplication::focusWidget(), screen->sortButton());
    EXPECT_TRUE(processEventsUntil([&] {
        return spoken(reader, mark).contains(QStringLiteral("notification Änderungen von Carl Adler quittiert"));
    })) << spoken(reader, mark).join(" | ").toStdString();
}

// A row's button that goes with its screen (Escape from the member list) still answers a screen
// reader that stands on it as the keyboard goes back to the home screen.
TEST(ToldAndReachable, ARowButtonGoneWithItsScreenStillAnswersTheReader)
{
    ScreenHarness h("told-leave-list");
    insertMembers(*h.database(), { memberRow("1", "Ada", "Berg", [](MembersCompanion& m) { m.mobilePrivate = QStringLiteral("0171 1"); }) });
    activate(h);
    auto* screen = h.push(new MemberListScreen(h.container()));
    waitUntilLoaded(screen);
    QListView* list = screen->listView();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(processEventsUntil([&] { return list->currentIndex().isValid(); }));
    QAccessible::Id message = 0;
    for (int i = 0; i < 4 && !message; ++i) {
        QTest::keyClick(list, Qt::Key_Right);
        const QAccessible::Id id = focusedItemOf(list);
        if (id && QAccessible::accessibleInterface(id)->text(QAccessible::Name) == u"Nachricht")
            message = id;
    }
    ASSERT_NE(message, 0u);
    QPointer<QWidget> gone = screen;
    QTest::keyClick(list, Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return gone.isNull(); }));
    EXPECT_TRUE(answersUpToAWindow(message));
}

// "Quittieren" on a card's box of changes: the keyboard goes to the card's head before the box
// goes, and a screen reader hears what was done.
TEST(ToldAndReachable, AcknowledgingOnTheCardMovesTheKeyboardToItsHead)
{
    ScreenHarness h("told-banner");
    await(h.database()->getSettings());
    addChanges(h, { { "3", "Carl Adler" } });
    activate(h);
    MemberData m;
    m.memberId = QStringLiteral("3");
    m.firstName = QStringLiteral("Carl");
    m.lastName = QStringLiteral("Adler");
    m.dataMode = QStringLiteral("og");
    m.isActive = true;
    auto* card = h.push(new MemberCardScreen(h.container(), m));
    MemberChangeBanner* banner = card->changeBanner();
    ASSERT_TRUE(processEventsUntil([&] { return banner->isVisible(); }));
    banner->acknowledgeButton()->setFocus(Qt::TabFocusReason);
    ScreenReader reader;
    const int mark = reader.mark();
    QTest::keyClick(banner->acknowledgeButton(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return !banner->isVisible(); }));
    EXPECT_EQ(QApplication::focusWidget(), card->findChild<QWidget*>(QStringLiteral("memberCardHeader")));
    EXPECT_TRUE(processEventsUntil([&] { return spoken(reader, mark).contains(QStringLiteral("notification Änderungen quittiert")); }))
        << spoken(reader, mark).join(" | ").toStdString();
}

// An import's outcome is news when the import ends, and not when its screen opens again on it.
TEST(ToldAndReachable, AnImportOutcomeIsNewsOnlyWhenItIsNew)
{
    ScreenHarness h("told-import");
    FakePlatform platform;
    activate(h);
    ScreenReader reader;
    const QString outcome = QStringLiteral("Import erfolgreich!, Ortsgruppe: OG Nord, 2 Datensaetze importiert");
    auto* screen = h.push(new ImportScreen(h.container(), QStringLiteral("stammdaten")));
    int mark = reader.mark();
    platform.filePicker->pickAnswers.append(PickedFile { QStringLiteral("20240115_OG Nord_all.csv"), QString(),
        ColumnMappingService::buildSampleCsv(ColumnMappingService::defaultStammdatenMapping()) });
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return screen->blockName() == u"success"; }));
    EXPECT_TRUE(processEventsUntil([&] { return spoken(reader, mark).contains(QStringLiteral("notification ") + outcome); }))
        << spoken(reader, mark).join(" | ").toStdString();

    // Left without "Fertig", and opened again: the outcome shows, and is not told as news.
    h.navigator()->pop();
    mark = reader.mark();
    auto* again = h.push(new ImportScreen(h.container(), QStringLiteral("stammdaten")));
    ASSERT_EQ(again->blockName(), QStringLiteral("success"));
    ScreenHarness::settle();
    for (const QString& line : spoken(reader, mark))
        EXPECT_FALSE(line.startsWith(QStringLiteral("notification Import"))) << line.toStdString();
}

// The filters stand above the member list and come before it in the Tab order; a filter taken
// with "Übernehmen" tells once how many members the list holds now, which nothing at the
// keyboard's place says, and the keyboard is back on the filter, built anew with its choice.
TEST(ToldAndReachable, TheFiltersComeBeforeTheListAndAFilterTellsTheNewCount)
{
    ScreenHarness h("told-member-filter");
    insertMembers(*h.database(),
        { memberRow(QStringLiteral("1"), QStringLiteral("Anna"), QStringLiteral("Berg"),
              [](auto& m) { m.company1 = QStringLiteral("Bahn"); }),
            memberRow(QStringLiteral("2"), QStringLiteral("Bert"), QStringLiteral("Adler"),
                [](auto& m) { m.company1 = QStringLiteral("Post"); }),
            memberRow(QStringLiteral("3"), QStringLiteral("Cem"), QStringLiteral("Dorn"),
                [](auto& m) { m.company1 = QStringLiteral("Bahn"); }) });
    activate(h);
    auto* screen = h.push(new MemberListScreen(h.container()));
    ASSERT_TRUE(processEventsUntil([&] { return screen->stateName() == QStringLiteral("list"); }));
    screen->toggleFilterArea();
    ASSERT_TRUE(processEventsUntil([&] { return screen->filterField(QStringLiteral("Unternehmen")) != nullptr; }));
    ScreenHarness::settle();

    screen->searchField()->setFocus(Qt::TabFocusReason);
    const QStringList round = tabRound();
    const qsizetype company = round.indexOf(QStringLiteral("Unternehmen"));
    const qsizetype list = round.indexOf(QStringLiteral("Mitgliederliste"));
    ASSERT_GE(company, 0) << round.join(" → ").toStdString();
    EXPECT_TRUE(list < 0 || company < list) << round.join(" → ").toStdString();

    MultiSelectFilterField* field = screen->filterField(QStringLiteral("Unternehmen"));
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_Return);
    auto* sheet = ScreenHarness::waitForDialog<MultiSelectFilterSheet>();
    ASSERT_NE(sheet, nullptr);
    auto* options = sheet->findChild<QListWidget*>(QStringLiteral("options"));
    auto* confirm = sheet->findChild<QPushButton*>(QStringLiteral("confirm"));
    ASSERT_TRUE(options && confirm);
    options->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(processEventsUntil([&] { return options->currentRow() == 0; }));
    ASSERT_EQ(options->currentItem()->text(), QStringLiteral("Bahn"));
    QTest::keyClick(options, Qt::Key_Space);
    confirm->setFocus(Qt::TabFocusReason);
    ScreenReader reader;
    const int mark = reader.mark();
    const QPointer<MultiSelectFilterField> opener(field);
    QTest::keyClick(confirm, Qt::Key_Return);
    EXPECT_TRUE(processEventsUntil([&] { return spoken(reader, mark).contains(QStringLiteral("notification 2 Mitglieder")); }))
        << spoken(reader, mark).join(" | ").toStdString();
    const auto onNewField = [&] {
        MultiSelectFilterField* now = screen->filterField(QStringLiteral("Unternehmen"));
        return now && now != opener && now->hasFocus();
    };
    EXPECT_TRUE(processEventsUntil(onNewField))
        << "the keyboard is on " << focusName().toStdString() << (QApplication::focusWidget() == opener ? " (the old field)" : "");
    ScreenHarness::settle();
    EXPECT_EQ(spoken(reader, mark).count(QStringLiteral("notification 2 Mitglieder")), 1)
        << spoken(reader, mark).join(" | ").toStdString();
    EXPECT_EQ(accessible(screen->filterField(QStringLiteral("Unternehmen")))->text(QAccessible::Description),
        QStringLiteral("Bahn"));
}

// In the assign mode of the phone list a row is a check box: Space or Return on it is told as its
// new tick, for that row alone though a screen reader has read every row, and the assignment by
// Return on the delegate's chip is told as a message.
TEST(ToldAndReachable, ARowTickedForADelegateIsToldAloneAndSoIsTheAssignment)
{
    ScreenHarness h("told-assign");
    QList<MembersCompanion> rows;
    for (int i = 0; i < 40; ++i)
        rows << memberRow(QString::number(i + 1), QStringLiteral("Vorname"), QStringLiteral("Name %1").arg(i, 2, 10, QLatin1Char('0')));
    insertMembers(*h.database(), rows);
    await(DelegateService(h.database()).createDelegate(QStringLiteral("Vada"), QStringLiteral("og"), std::nullopt));
    activate(h);
    auto* phone = h.push(new PhoneListScreen(h.container()));
    ASSERT_TRUE(processEventsUntil([&] { return phone->delegateChips().size() == 1 && phone->listedMemberIds().size() == 40; }));
    phone->setAssignMode(true);
    PhoneMemberListView* list = phone->listView();
    QAccessibleInterface* members = accessible(list);
    ASSERT_EQ(members->childCount(), 40);
    // Every row handed out, as the bridge hands them out to a screen reader that lists them.
    for (int i = 0; i < members->childCount(); ++i)
        ASSERT_NE(members->child(i), nullptr);
    EXPECT_EQ(members->child(0)->role(), QAccessible::CheckBox);
    EXPECT_TRUE(members->child(0)->state().checkable);
    EXPECT_FALSE(members->child(0)->state().checked);

    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(processEventsUntil([&] { return list->currentIndex().row() == 0; }));
    ScreenHarness::settle();
    ScreenReader reader;
    const auto ticksSince = [&](int mark) {
        QStringList out;
        for (const Heard& heard : reader.heardSince(mark)) {
            if (heard.name.startsWith(QStringLiteral("Name ")))
                out << heard.name.section(QLatin1Char(','), 0, 0)
                        + (heard.checked ? (*heard.checked ? QStringLiteral(": checked") : QStringLiteral(": not checked"))
                                         : QStringLiteral(": event ") + QString::number(int(heard.type)));
        }
        return out;
    };
    int mark = reader.mark();
    QTest::keyClick(list, Qt::Key_Space);
    ScreenHarness::settle();
    EXPECT_EQ(ticksSince(mark), QStringList { QStringLiteral("Name 00: checked") });
    EXPECT_TRUE(members->child(0)->state().checked);

    QTest::keyClick(list, Qt::Key_Down);
    ScreenHarness::settle();
    mark = reader.mark();
    QTest::keyClick(list, Qt::Key_Return);
    ScreenHarness::settle();
    EXPECT_EQ(ticksSince(mark), QStringList { QStringLiteral("Name 01: checked") });
    EXPECT_EQ(phone->selection(), (QStringList { QStringLiteral("1"), QStringLiteral("2") }));

    DelegateChip* chip = phone->delegateChips().first();
    chip->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chip, Qt::Key_Return);
    EXPECT_TRUE(h.waitForMessage(QStringLiteral("2 Mitglieder an Vada zugewiesen"))) << h.messages().join(" | ").toStdString();
    EXPECT_TRUE(processEventsUntil([&] { return phone->listedMemberIds().size() == 38; }));
}
