// The program as a keyboard or screen-reader user meets it: every screen's controls named and
// actionable, and the phone list's sheet pressed over and over with its interfaces read.

#include "core/theme/app_theme.h"
#include "core/widgets/navigator.h"
#include "core/widgets/switch_tile.h"
#include "data/database/tables/members_table.h"
#include "data/database/tables/movements_table.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/auditor_providers.h"
#include "domain/providers/ehrenamt_providers.h"
#include "domain/providers/phone_list_providers.h"
#include "domain/services/auditor_service.h"
#include "domain/services/board_service.h"
#include "domain/services/delegate_service.h"
#include "domain/services/ehrenamt_service.h"
#include "domain/services/member_category_service.h"
#include "domain/services/phone_list_service.h"
#include "domain/services/strike_leader_service.h"
#include "fake_platform.h"
#include "member_fixtures.h"
#include "presentation/communication/familienrechtsschutz_screen.h"
#include "presentation/communication/group_email_screen.h"
#include "presentation/communication/jugend_screen.h"
#include "presentation/communication/member_category_screen.h"
#include "presentation/communication/outdated_data_screen.h"
#include "presentation/dashboard/dashboard_screen.h"
#include "presentation/dashboard/data_management_screen.h"
#include "presentation/dashboard/widgets/dashboard_tile.h"
#include "presentation/dashboard/widgets/side_menu.h"
#include "presentation/ehrenamt/ehrenamt_detail_screen.h"
#include "presentation/ehrenamt/ehrenamt_list_screen.h"
#include "presentation/ehrenamt/ehrenamt_received_screen.h"
#include "presentation/ehrenamt/widgets/clickable_frame.h"
#include "presentation/ehrenamt/widgets/signature_capture_screen.h"
#include "presentation/import/import_screen.h"
#include "presentation/import/lf_import_screen.h"
#include "presentation/import/xlsx_import_screen.h"
#include "presentation/member/member_card_config_screen.h"
#include "presentation/member/member_card_screen.h"
#include "presentation/member/member_changes_screen.h"
#include "presentation/member/member_export_screen.h"
#include "presentation/member/member_list_screen.h"
#include "presentation/member/movements_screen.h"
#include "presentation/offices/add_auditor_screen.h"
#include "presentation/offices/add_board_member_screen.h"
#include "presentation/offices/add_strike_leader_screen.h"
#include "presentation/offices/auditor_screen.h"
#include "presentation/offices/board_screen.h"
#include "presentation/offices/strike_leader_screen.h"
#include "presentation/offices/widgets/auditor_card.h"
#include "presentation/offices/widgets/member_picker.h"
#include "presentation/phone_list/delegates_management_screen.h"
#include "presentation/phone_list/delegation_export_screen.h"
#include "presentation/phone_list/delegation_import_screen.h"
#include "presentation/phone_list/phone_list_screen.h"
#include "presentation/phone_list/widgets/delegate_chip.h"
#include "presentation/phone_list/widgets/member_details_sheet.h"
#include "presentation/phone_list/widgets/phone_member_list_view.h"
#include "presentation/settings/column_mapping_screen.h"
#include "presentation/settings/settings_screen.h"
#include "presentation/settings/user_manual_screen.h"
#include "presentation/statistics/statistics_screen.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/floating_action_button.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/excel_password_dialog.h"
#include "core/widgets/export_format_dialog.h"
#include "core/widgets/multi_select_filter_sheet.h"
#include "domain/services/column_mapping_service.h"
#include "presentation/common/formblatt21_dialog.h"
#include "presentation/dashboard/widgets/birthday_overview_dialog.h"
#include "presentation/dashboard/widgets/birthday_settings_sheet.h"
#include "presentation/dashboard/widgets/jubilee_list_dialog.h"
#include "presentation/dashboard/widgets/jubilee_settings_sheet.h"
#include "presentation/ehrenamt/widgets/month_picker_dialog.h"
#include "presentation/ehrenamt/widgets/name_dialog.h"
#include "presentation/ehrenamt/widgets/quick_entry_sheet.h"
#include "presentation/import/column_resolution_dialog.h"
#include "presentation/import/widgets/field_row.h"
#include "presentation/import/og_date_prompt_dialog.h"
#include "presentation/member/widgets/custom_field_dialog.h"
#include "presentation/offices/widgets/board_export_dialog.h"
#include "presentation/offices/widgets/board_jubilee_settings_dialog.h"
#include "presentation/offices/widgets/board_member_edit_dialog.h"
#include "presentation/offices/widgets/position_history_dialog.h"
#include "presentation/offices/widgets/position_history_entry_dialog.h"
#include "presentation/phone_list/widgets/delegate_editor_dialog.h"
#include "presentation/settings/widgets/header_picker_dialog.h"
#include "presentation/statistics/widgets/date_range_picker_dialog.h"
#include "domain/providers/board_providers.h"
#include "domain/providers/strike_leader_providers.h"
#include "accessibility_probe.h"
#include "screen_harness.h"

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace velun;
using namespace velun::test;

namespace {

// Only Ada gets a phone number, and nobody gets a delegate, an office or a call. The caller adds
// the delegates it needs itself, so it knows exactly how many chips its screen has to show.
void addPeople(ScreenHarness& h)
{
    insertMembers(*h.database(),
        { memberRow("1", "Ada", "Berg", [](MembersCompanion& m) { m.mobilePrivate = QStringLiteral("0171 1"); }),
            memberRow("2", "Bodo", "Claus"), memberRow("3", "Cora", "Dorn"), memberRow("4", "Dirk", "Eck") });
}

// A store in which every screen has something to show: members with contacts, companies and
// activities, office holders, delegates with an assignment and a call, a volunteer month.
void fillStore(ScreenHarness& h)
{
    // Every date below is reckoned from this one value, so ages and months stay the same whatever
    // day the test runs on.
    const QDate today = QDate::currentDate();
    insertMembers(*h.database(),
        { memberRow("1", "Ada", "Berg",
              [&](MembersCompanion& m) {
                  m.mobilePrivate = QStringLiteral("0171 1");
                  m.emailPrivate = QStringLiteral("ada@example.org");
                  m.company1 = QStringLiteral("Werk Nord");
                  m.activity = QStringLiteral("Pflege");
                  // Ada has her thirtieth birthday on the day of the run. Bodo's birth date is 70
                  // years back plus two days: on 10 June 2025 that is 12 June 1955, so he is 69
                  // and turns 70 two days later. The birthday views thus have somebody for today
                  // and somebody for the days ahead.
                  m.birthDate = QDateTime(today.addYears(-30), QTime(0, 0));
                  m.gender = QStringLiteral("w");
              }),
            memberRow("2", "Bodo", "Claus",
                [&](MembersCompanion& m) {
                    m.company1 = QStringLiteral("Werk Süd");
                    m.birthDate = QDateTime(today.addYears(-70).addDays(2), QTime(0, 0));
                }),
            memberRow("3", "Cora", "Dorn", [&](MembersCompanion& m) { m.birthDate = QDateTime(today.addYears(-20), QTime(0, 0)); }) });
    // The members have to be stored before this point, since the office holders, the delegate
    // assignment and the calls refer to them by the ids "1" to "3". Each call is awaited, so one
    // write has ended before the next begins.
    await(h.container().read(boardServiceProvider)
              ->addBoardMember(QStringLiteral("1"), QStringLiteral("Vorsitz"), QDateTime::currentDateTime(), QStringLiteral("og")));
    // The audit record belongs to the auditor's own row, not to the member, so the id that comes
    // back here is needed on the next line.
    const qint64 auditor = await(h.container().read(auditorServiceProvider)->addAuditor(QStringLiteral("2"), QDateTime::currentDateTime()));
    await(h.container().read(auditorServiceProvider)->addAuditRecord(auditor, QDateTime::currentDateTime(), QString(QStringLiteral("Kasse"))));
    await(h.container().read(strikeLeaderServiceProvider)->addStrikeLeader(QStringLiteral("3"), QStringLiteral("Tor 1")));
    // Delegates are written through a service built straight on the harness database, while the
    // other services come from the container. Both work on the same store, so the screens see
    // these rows too.
    DelegateService delegates(h.database());
    const qint64 vada = await(delegates.createDelegate(QStringLiteral("Vada"), QStringLiteral("og"), std::nullopt)).id;
    await(delegates.assignDelegate(QStringLiteral("1"), vada, QStringLiteral("og")));
    // The last argument says whether the member was reached. The row test below relies on it:
    // Ada's row reads "erreicht", while Bodo's call, added there with false, reads "nicht
    // erreicht".
    await(h.container().read(phoneListServiceProvider)->addCallRecord(QStringLiteral("1"), QStringLiteral("og"), QStringLiteral("Rückruf"), true));
    await(h.container().read(ehrenamtServiceProvider)->getOrCreateForMonth(today.year(), today.month()));
    // A new member of this month with every button of a card, and a member who left.
    await(h.database()->run([today](Connection& c) {
        // Fills what an entry and an exit have in common; the dates, contacts and the reason are
        // set on the returned row afterwards. The ids 9 and 8 are used by none of the members
        // inserted above.
        auto movement = [](const char* id, const char* first, const char* type) {
            MovementsCompanion m;
            m.memberId = QString::fromUtf8(id);
            m.firstName = QString::fromUtf8(first);
            m.lastName = QStringLiteral("Fink");
            m.movementType = QString::fromUtf8(type);
            return m;
        };
        MovementsCompanion entry = movement("9", "Edda", "entry");
        // The first of the month lies in the current month and never in the future, whichever day
        // it is. Counting a few days back from today could land in the month before.
        entry.entryDate = QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0));
        entry.mobilePrivate = QStringLiteral("0171 9");
        entry.emailPrivate = QStringLiteral("edda@example.org");
        entry.company1 = QStringLiteral("Werk Nord");
        c.insert<MovementsTable>(entry);
        MovementsCompanion exit = movement("8", "Gero", "exit");
        // addMonths keeps the date valid: from 31 March it goes to the last day of February. The
        // exit therefore falls into the previous month, while the entry above falls into this one.
        exit.exitDate = QDateTime(today.addMonths(-1), QTime(0, 0));
        exit.exitReason = QStringLiteral("Umzug");
        c.insert<MovementsTable>(exit);
    }));
}

} // namespace

// Cards and rows made of frames act as buttons for every kind of input.
TEST(Accessibility, PressableCardsTakeFocusAndActOnKeysAndAccessibleActions)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    int clicks = 0;
    // The two kinds of button report a press differently: the frame calls the function it was
    // given, the tile emits a signal. Hence a plain counter for the one and a signal spy for the
    // other.
    auto* card = new ClickableFrame([&] { ++clicks; }, &window);
    new QLabel(QStringLiteral("März 2025"), card);
    auto* tile = new DashboardTile(QStringLiteral("members"), QStringLiteral("Mitglieder"), DashboardIcon::Group, Qt::darkGreen, &window);
    QSignalSpy tilePresses(tile, &PressableFrame::pressed);
    column->addWidget(card);
    column->addWidget(tile);
    window.show();
    // Focus and key presses further down need a window that is really on display, so the test
    // stops here if it does not appear.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Nobody sets an accessible name on the card here. What is read out is the text of the label
    // inside it, so a card without readable text would have nothing to say.
    EXPECT_EQ(accessibleNameOf(card), QStringLiteral("März 2025"));
    EXPECT_EQ(accessibleNameOf(tile), QStringLiteral("Mitglieder"));
    EXPECT_EQ(accessible(tile)->role(), QAccessible::Button);
    card->setFocus(Qt::TabFocusReason);
    // Return and Enter are two different keys in Qt, the main one and the one on the number pad.
    // Each of the three keys has to count exactly once, which makes three clicks.
    for (int key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space })
        QTest::keyClick(card, Qt::Key(key));
    EXPECT_EQ(clicks, 3);
    // Tab follows the order in which the widgets were created, so the tile comes after the card.
    // The label inside the card takes no focus and is passed over.
    QTest::keyClick(card, Qt::Key_Tab);
    EXPECT_TRUE(tile->hasFocus());
    ASSERT_TRUE(doAccessibleAction(tile, QAccessibleActionInterface::pressAction()));
    QTest::mouseClick(tile, Qt::LeftButton);
    // One press came from the accessible action and one from the mouse. The Tab that moved the
    // focus onto the tile must not have counted as a third.
    EXPECT_EQ(tilePresses.count(), 2);

    // Shown for arranging, a tile is no button: no focus, no action.
    tile->setInteractive(false);
    EXPECT_FALSE(doAccessibleAction(tile, QAccessibleActionInterface::pressAction()));
    QTest::mouseClick(tile, Qt::LeftButton);
    // The count stays at 2 from before, so neither the refused action nor the mouse click got
    // through.
    EXPECT_EQ(tilePresses.count(), 2);
    EXPECT_EQ(tile->focusPolicy(), Qt::NoFocus);
}

// The details sheet writes, closes, and the screen behind refreshes its delegate bar: with
// accessibility on, no widget that the bridge knows may vanish under it.
TEST(Accessibility, PhoneListSheetPressedAgainAndAgain)
{
    ScreenHarness h("a11y-phone-sheet");
    addPeople(h);
    DelegateService delegates(h.database());
    const qint64 vada = await(delegates.createDelegate(QStringLiteral("Vada"), QStringLiteral("og"), std::nullopt)).id;
    await(delegates.createDelegate(QStringLiteral("Zedu"), QStringLiteral("og"), std::nullopt));
    await(delegates.assignDelegate(QStringLiteral("1"), vada, QStringLiteral("og")));
    auto* s = h.push(new PhoneListScreen(h.container()));
    // One chip for each delegate, Vada and Zedu. The bar is filled after the screen is built, so
    // the test waits for it before it remembers the chips.
    ASSERT_TRUE(processEventsUntil([&] { return s->delegateChips().size() == 2; }));
    // The pointers themselves are kept, not the names. The comparison at the end of each round
    // then fails when the bar is rebuilt with new widgets, even if these look just the same.
    const QList<DelegateChip*> chips = s->delegateChips();
    // The environment can ask for a longer run. If the variable is unset, is no number, or is zero
    // or negative, the 24 rounds apply, which are six passes through the cycle of four below.
    const int rounds = qEnvironmentVariableIntValue("VELUN_SHEET_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("VELUN_SHEET_ROUNDS") : 24;
    // Round 0 presses "reached", round 1 the documents switch, round 2 "missed", round 3 the
    // switch again, and then it starts over. The buttons are clicked with the mouse and the switch
    // is worked through its accessible action, so both ways into the sheet are used.
    for (int i = 0; i < rounds; ++i) {
        MemberDetailsSheet* sheet = s->showMemberDetails(QStringLiteral("1"));
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        // Reached and missed calls take turns, so the summary changes every round.
        if (i % 4 == 0)
            QTest::mouseClick(sheet->reachedButton(), Qt::LeftButton);
        else if (i % 4 == 2)
            QTest::mouseClick(sheet->missedButton(), Qt::LeftButton);
        else
            ASSERT_TRUE(doAccessibleAction(sheet->documentsSwitch(), QAccessibleActionInterface::toggleAction()));
        // Each of the three presses has to close the sheet by itself; the test never closes it.
        // After this wait the sheet pointer must not be used any more, and the next round opens a
        // sheet of its own.
        ASSERT_TRUE(processEventsUntil([] { return ScreenHarness::noDialog<MemberDetailsSheet>(); })) << "round " << i;
        // A provider that is loading again could still hold its earlier value, so having a value
        // is not enough. Only when both lists have one and neither is loading has the screen got
        // the data written in this round.
        ASSERT_TRUE(processEventsUntil([&] {
            const auto entries = h.container().read(phoneListEntriesProvider);
            const auto calls = h.container().read(phoneCallRecordsProvider);
            return entries.hasValue() && !entries.isLoading() && calls.hasValue() && !calls.isLoading();
        })) << "round " << i;
        // Lets the events that the new data set off reach the screen, so the chips are compared
        // after the refresh and not in the middle of it.
        QApplication::processEvents();
        // What an assistive tool knows of the bar is still there.
        EXPECT_EQ(s->delegateChips(), chips);
        // The probe returns one text for each problem. Comparing with an empty list, instead of
        // asking whether it is empty, makes a failure print these texts.
        EXPECT_EQ(accessibilityProblems(s), QStringList());
    }
}

// Every screen of the program, as a screen-reader user meets it: each control has a name,
// each thing that can be pressed has an action and takes the focus.
TEST(Accessibility, EveryScreenNamesItsControlsAndLetsThemBeReached)
{
    ScreenHarness h("a11y-every-screen");
    fillStore(h);
    ProviderContainer& c = h.container();
    // fillStore has already asked for this month. Here it is the id that is wanted, because the
    // detail screen is opened by id and not by year and month.
    const qint64 month = await(c.read(ehrenamtServiceProvider)->getOrCreateForMonth(QDate::currentDate().year(),
                                                                                   QDate::currentDate().month())).id;
    // The member card is given the whole member row, not an id, so the row is read from the store
    // first.
    const auto ada = await(h.database()->run([](Connection& db) {
        return db.select<MembersTable>({ QStringLiteral("member_id = ?"), { QStringLiteral("1") } }).value(0);
    }));
    // The list holds functions that build a screen, not finished screens. Each one is built only
    // when its turn comes and the one before has been popped, so it loads from the filled store
    // and nothing else is in its way. The text in front is only used to say where a problem was
    // found. Some classes appear more than once because their arguments give a different screen.
    const std::vector<std::pair<const char*, std::function<QWidget*()>>> screens = {
        { "Startseite", [&] { return new DashboardScreen(c); } },
        { "Datenverwaltung", [&] { return new DataManagementScreen(c); } },
        { "Mitglieder", [&] { return new MemberListScreen(c); } },
        { "SBV", [&] { return new MemberListScreen(c, false, true); } },
        { "Mitgliedskarte", [&] { return new MemberCardScreen(c, ada); } },
        { "Kartenfelder", [&] { return new MemberCardConfigScreen(c); } },
        { "Mitglieder exportieren", [&] { return new MemberExportScreen(c, std::nullopt, QStringLiteral("mitglieder")); } },
        { "Änderungen", [&] { return new MemberChangesScreen(c); } },
        { "Eintritte", [&] { return new MovementsScreen(c, 0); } },
        { "Austritte", [&] { return new MovementsScreen(c, 2); } },
        { "Vorstand", [&] { return new BoardScreen(c); } },
        { "Vorstand hinzufügen", [&] { return new AddBoardMemberScreen(c, false); } },
        { "Kassenprüfer", [&] { return new AuditorScreen(c); } },
        { "Kassenprüfer hinzufügen", [&] { return new AddAuditorScreen(c); } },
        { "Streikleitung", [&] { return new StrikeLeaderScreen(c); } },
        { "Streikleitung hinzufügen", [&] { return new AddStrikeLeaderScreen(c); } },
        { "Telefonliste", [&] { return new PhoneListScreen(c); } },
        { "Delegierte", [&] { return new DelegatesManagementScreen(c); } },
        { "Delegation exportieren", [&] { return new DelegationExportScreen(c); } },
        { "Delegation importieren", [&] { return new DelegationImportScreen(c); } },
        { "Gruppen-E-Mail", [&] { return new GroupEmailScreen(c); } },
        { "Jugend", [&] { return new JugendScreen(c); } },
        { "Senioren", [&] { return new MemberCategoryScreen(c, MemberCategory::senioren); } },
        { "Frauenvertretung", [&] { return new MemberCategoryScreen(c, MemberCategory::frauenvertretung); } },
        { "Familienrechtsschutz", [&] { return new FamilienrechtsschutzScreen(c); } },
        { "Veraltete Daten", [&] { return new OutdatedDataScreen(c); } },
        { "Ehrenamtspauschale", [&] { return new EhrenamtListScreen(c); } },
        { "Monat", [&] { return new EhrenamtDetailScreen(c, month); } },
        { "Anträge prüfen", [&] { return new EhrenamtReceivedScreen(c); } },
        { "Unterschrift", [&] { return new SignatureCaptureScreen; } },
        { "Statistik", [&] { return new StatisticsScreen(c); } },
        { "Import Stammdaten", [&] { return new ImportScreen(c, QStringLiteral("stammdaten")); } },
        { "Import Excel", [&] { return new XlsxImportScreen(c); } },
        { "Import WB", [&] { return new LfImportScreen(c); } },
        { "Import-Spalten", [&] { return new ColumnMappingScreen(c, QStringLiteral("stammdaten")); } },
        { "Einstellungen", [&] { return new SettingsScreen(c); } },
        { "Benutzerhandbuch", [&] { return new UserManualScreen(c); } },
    };
    // Problems are gathered and judged once at the end, so a single run lists the faults of all
    // screens instead of stopping at the first.
    QStringList problems;
    auto check = [&](const QString& where, QWidget* root) {
        for (const QString& p : accessibilityProblems(root))
            problems << where + QStringLiteral(": ") + p;
    };
    for (const auto& [name, make] : screens) {
        QWidget* screen = h.push(make());
        // Controls that appear only once the data is there have to be checked too; looking earlier
        // could find little more than an empty screen.
        waitUntilLoaded(screen);
        check(QString::fromUtf8(name), screen);
        // A floating button stands above the end of the content: the keyboard reaches it last.
        for (auto* fab : screen->findChildren<FloatingActionButton*>()) {
            // A hidden button cannot be reached by Tab, so the rule about its place does not apply
            // to it.
            if (!fab->isVisible())
                continue;
            QWidget* last = nullptr;
            // The focus chain is a ring through the whole window, so the walk ends when it is back
            // at the screen, and widgets outside the screen are left out. Only visible, enabled
            // widgets that accept Tab count as stops, and the latest one found wins. With the ring
            // screen, search field, list, button, screen, the result is the button.
            for (QWidget* w = screen->nextInFocusChain(); w && w != screen; w = w->nextInFocusChain()) {
                if (screen->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                    last = w;
            }
            // If no stop was found at all, last is null. That is reported as well, with nothing
            // after "last is", and the null pointer is not asked for its name.
            if (last != fab)
                problems << QString::fromUtf8(name) + QStringLiteral(": floating button not last in Tab order, last is ")
                        + (last ? accessibleNameOf(last) : QString());
        }
        // The side menu exists only after it has been opened, so the first check of the home
        // screen did not cover it. It is checked as a root of its own.
        if (auto* home = qobject_cast<DashboardScreen*>(screen)) {
            home->openMenu();
            check(QStringLiteral("Seitenmenü"), home->sideMenu());
        }
        if (auto* phone = qobject_cast<PhoneListScreen*>(screen)) {
            // The filter area too, opened as a user opens it.
            ASSERT_TRUE(doAccessibleAction(phone->filterButton(), QAccessibleActionInterface::pressAction()));
            processEventsUntil([&] { return phone->filterArea() && phone->filterArea()->isVisible(); });
            check(QStringLiteral("Telefonliste mit Filter"), screen);
            // Ada is the member with a number, a job, a call and a delegate, so her sheet has the
            // most to show.
            MemberDetailsSheet* sheet = phone->showMemberDetails(QStringLiteral("1"));
            ASSERT_NE(sheet, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
            check(QStringLiteral("Anrufdetails"), sheet);
            // The sheet was opened from the phone list, so it is closed before that screen is
            // popped.
            sheet->close();
        }
        // Takes the screen off again and lets the events of the change run, so the next screen
        // starts from the same stack as this one did.
        h.navigator()->pop();
        QApplication::processEvents();
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// A phone-list row reads like its card: name, number, job, call and documents status, the
// last call and the delegate.
TEST(Accessibility, PhoneListRowsReadLikeTheirCards)
{
    ScreenHarness h("a11y-phone-rows");
    fillStore(h);
    // Together with Ada's call from fillStore, these two lines give the list one member in each
    // call state: Ada reached, Bodo missed, Cora not called yet. Cora is also the only one with
    // documents.
    await(h.container().read(phoneListServiceProvider)->setDocuments(QStringLiteral("3"), QStringLiteral("og"), true));
    await(h.container().read(phoneListServiceProvider)->addCallRecord(QStringLiteral("2"), QStringLiteral("og"), QString(), false));
    auto* phone = static_cast<PhoneListScreen*>(h.push(new PhoneListScreen(h.container())));
    waitUntilLoaded(phone);
    // The calls were stored during this run, so the rows show today's date, in the same day,
    // month, year form that is built here.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // The rows are read as the accessible children of the list, one for each member, just as a
    // screen reader walks through them.
    QAccessibleInterface* list = accessible(phone->listView());
    QStringList rows;
    for (int i = 0; i < list->childCount(); ++i)
        rows << list->child(i)->text(QAccessible::Name);
    // The rows come sorted by last name. A missing number is said in words, "Keine Nummer", but
    // other missing parts are simply left out: Bodo has no job and no delegate, and Cora, who was
    // never called, has no part about a last call.
    EXPECT_EQ(rows,
        QStringList({ "Berg, Ada, 0171 1, Pflege, erreicht, Keine Unterlagen, Letzter Anruf: " + today
                    + ", Delegiert an: Vada",
            "Claus, Bodo, Keine Nummer, nicht erreicht, Keine Unterlagen, Letzter Anruf: " + today + " (nicht erreicht)",
            "Dorn, Cora, Keine Nummer, offen, Unterlagen" }));
}

// Every dialog and sheet that home, the side menu and their screens open, as a screen-reader
// user meets it: the dialog has a name, each control too, a date button tells its date.
TEST(Accessibility, EveryDialogNamesItselfAndItsControls)
{
    ScreenHarness h("a11y-every-dialog");
    fillStore(h);
    ProviderContainer& c = h.container();
    QWidget* w = h.window();
    const QList<BoardMemberWithDetails> board = await(c.read(boardServiceProvider)->getActiveBoardMembersWithDetails(QStringLiteral("og")));
    // The history dialog and the edit dialog below take the first entry, and first() must not be
    // called on an empty list.
    ASSERT_FALSE(board.isEmpty());
    const QColor green(0x01, 0x81, 0x33);
    const QDate today = QDate::currentDate();
    // Only two headers are offered against the full default mapping, so at least 20 fields remain
    // without a column. The dialog for assigning them then has a long row of drop-downs to check
    // instead of one or two.
    const ColumnMatchResult missing = ColumnMappingService::checkMapping(ColumnMappingService::defaultStammdatenMapping(),
        { QStringLiteral("Mitgliedsnummer"), QStringLiteral("Vorname") });
    ASSERT_GE(missing.missing.size(), 20);
    // As with the screens, these are functions, so only one dialog is built and open at a time.
    // The functions refer to the local variables above and must be called within this test.
    const std::vector<std::pair<const char*, std::function<QDialog*()>>> dialogs = {
        { "Geburtstage im Zeitraum", [&] { return new BirthdayOverviewDialog(c, green, QStringLiteral("alle"), false, w); } },
        { "Zeitraum (Geburtstage)", [&] { return new BirthdaySettingsSheet(c, w); } },
        { "Jubilare", [&] { return new JubileeListDialog(c, green, w); } },
        { "Jubilare Einstellungen", [&] { return new JubileeSettingsSheet(c, green, w); } },
        { "Vorstandsjubiläen", [&] { return new BoardJubileeSettingsDialog(c, w, w); } },
        { "Ämter-Historie", [&] { return new PositionHistoryDialog(c, board.first(), w); } },
        { "Eintrag hinzufügen", [&] { return new PositionHistoryEntryDialog(w); } },
        { "Vorstand bearbeiten", [&] { return new BoardMemberEditDialog(c, board.first(), false, w, w); } },
        { "Vorstand exportieren", [&] { return new BoardExportDialog(QStringLiteral("OG Nord"), true, w); } },
        { "Spalten zuordnen", [&] { return new ColumnResolutionDialog(missing, ColumnMappingService::stammdatenFieldLabels(), w); } },
        { "Datenstand", [&] { return new OgDatePromptDialog(w); } },
        { "Delegierten anlegen", [&] { return new DelegateEditorDialog(std::nullopt, w); } },
        { "Eigenes Feld", [&] { return new CustomFieldDialog(c, std::nullopt, w, w); } },
        { "Spalte wählen", [&] { return new HeaderPickerDialog({ QStringLiteral("Vorname"), QStringLiteral("Nachname") }, QStringLiteral("Vorname"), w); } },
        { "Formblatt 21", [&] { return new Formblatt21Dialog(today.addMonths(-1), QStringLiteral("OG Nord"), today, w); } },
        { "Exportformat", [&] { return new ExportFormatDialog(QStringLiteral("Jubilare exportieren"), true, w); } },
        { "Passwort", [&] { return new ExcelPasswordDialog(w); } },
        { "Löschen?", [&] { return new ConfirmDialog(QStringLiteral("Löschen?"), QStringLiteral("Wirklich löschen?"), QStringLiteral("Abbrechen"), QStringLiteral("Löschen"), w); } },
        { "Datum", [&] { return new DatePickerDialog(today, today.addYears(-1), today, w); } },
        { "Zeitraum wählen", [&] { return new DateRangePickerDialog(std::nullopt, today.addYears(-3), today, w); } },
        { "Filter", [&] { return new MultiSelectFilterSheet(QStringLiteral("Betrieb"), { QStringLiteral("Werk Nord"), QStringLiteral("Werk Süd") }, {}, green, [](const QStringList&) {}, w); } },
        { "Tag erfassen", [&] { return new QuickEntrySheet(today.day(), today.month(), today.year(), std::nullopt, w); } },
        { "Name", [&] { return new NameDialog(w); } },
        { "Monat wählen", [&] { return new MonthPickerDialog(today, w); } },
    };
    QStringList problems;
    for (const auto& [name, make] : dialogs) {
        QDialog* dialog = make();
        // The dialog deletes itself once it is closed, so the pointer is not used after close().
        // It is opened with show(), which returns at once; exec() would hold the loop until
        // somebody answered.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        // An expectation and not an assertion: a dialog that does not appear is reported by its
        // name, and the remaining ones are still checked.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog)) << name;
        waitUntilLoaded(dialog);
        for (const QString& p : accessibilityProblems(dialog))
            problems << QString::fromUtf8(name) + QStringLiteral(": ") + p;
        dialog->close();
        QApplication::processEvents();
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

namespace {

QWidget* focused();

// Asks the accessible interface and not the widget's own property, because the tests are about
// what a screen reader is told.
bool isChecked(QWidget* w)
{
    return accessible(w)->state().checked;
}

} // namespace

// The birthday period sheet as a screen reader reads it: the sheet by its heading, "Von" and
// "Bis" with their days, and the quick range that the days make up as the chosen one.
TEST(Accessibility, PeriodSheetTellsItsDaysAndTheChosenRange)
{
    ScreenHarness h("a11y-period-sheet");
    auto* sheet = new BirthdaySettingsSheet(h.container(), h.window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(accessible(sheet)->text(QAccessible::Name), QStringLiteral("Zeitraum"));
    const int year = QDate::currentDate().year();
    // The sheet opens on the current month, so the first day of the period is the first of this
    // month. The button's name joins its label and that day, as in "Von: 01.06.2025".
    const QString month = QDate(year, QDate::currentDate().month(), 1).toString(QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(accessibleNameOf(sheet->fromButton()), QStringLiteral("Von: ") + month);
    EXPECT_TRUE(isChecked(sheet->chip(QStringLiteral("Dieser Monat"))));

    // One press on the chip has to move both ends of the period, which the next two checks read
    // from the names of the date buttons.
    ASSERT_TRUE(doAccessibleAction(sheet->chip(QStringLiteral("Dieses Jahr")), QAccessibleActionInterface::toggleAction()));
    EXPECT_EQ(accessibleNameOf(sheet->fromButton()), QStringLiteral("Von: 01.01.%1").arg(year));
    EXPECT_EQ(accessibleNameOf(sheet->toButton()), QStringLiteral("Bis: 31.12.%1").arg(year));
    const struct {
        const char* chip;
        bool chosen;
    } chips[] = { { "Dieser Monat", false }, { "Nächste 3 Monate", false }, { "Dieses Jahr", true } };
    // The chips are worked by a toggle action but read as radio buttons, since at most one range
    // applies at a time. "Dieser Monat" was checked a moment ago and has to be cleared by the new
    // choice.
    for (const auto& c : chips) {
        QPushButton* chip = sheet->chip(QString::fromUtf8(c.chip));
        EXPECT_EQ(accessible(chip)->role(), QAccessible::RadioButton) << c.chip;
        EXPECT_EQ(isChecked(chip), c.chosen) << c.chip;
    }

    // Days of one's own: no quick range is chosen.
    sheet->pickedDate(false, QDate(year, 3, 5));
    // The false in the call above picks the "Bis" end, and "Von" stays at 1 January. The period
    // from 1 January to 5 March is none of the quick ranges, so the chip for the year has to lose
    // its mark without anyone pressing it.
    EXPECT_EQ(accessibleNameOf(sheet->toButton()), QStringLiteral("Bis: 05.03.%1").arg(year));
    for (const auto& c : chips)
        EXPECT_FALSE(isChecked(sheet->chip(QString::fromUtf8(c.chip)))) << c.chip;
    sheet->close();
}

// "Spalten zuordnen": each drop-down is read by the field it fills, its entry as value, and it
// is labelled by the field's line above it.
TEST(Accessibility, ColumnDropDownsAreNamedByTheirField)
{
    ScreenHarness h("a11y-column-boxes");
    const ColumnMatchResult missing = ColumnMappingService::checkMapping(ColumnMappingService::defaultStammdatenMapping(),
        { QStringLiteral("Mitgliedsnummer"), QStringLiteral("Vorname") });
    auto* dialog = new ColumnResolutionDialog(missing, ColumnMappingService::stammdatenFieldLabels(), h.window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QStringList names;
    for (FieldRow* row : dialog->rows()) {
        QAccessibleInterface* box = accessible(row->comboBox());
        // A field without a label falls back to its key, so the expected name is never empty for
        // want of a label.
        const QString field = ColumnMappingService::stammdatenFieldLabels().value(row->fieldKey(), row->fieldKey());
        EXPECT_EQ(box->text(QAccessible::Name), field);
        // An optional field starts on "Ignorieren". A required one starts without a value, so it
        // does not sound as if it had already been assigned or could be skipped.
        EXPECT_EQ(box->text(QAccessible::Value), row->isRequired() ? QString() : QStringLiteral("Ignorieren")) << field.toStdString();
        // A matching name is not enough: the box must also be tied to exactly one label, and that
        // label must be the one in its own row. The size is asserted first because first() needs
        // an entry to return.
        const auto labels = box->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1) << field.toStdString();
        EXPECT_EQ(labels.first().first->object(), row->labelText());
        names << box->text(QAccessible::Name);
    }
    EXPECT_GE(names.size(), 20);
    // The length was checked before this step. With doubles removed, the list must still be as
    // long as the number of rows; if two fields shared a name, it would come out shorter.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), dialog->rows().size()) << "every box is told apart";
    dialog->close();
}

// The colours of a delegate by their German names, the chosen one checked.
TEST(Accessibility, DelegateColoursAreNamedAndTellWhichIsChosen)
{
    ScreenHarness h("a11y-colours");
    auto* dialog = new DelegateEditorDialog(std::nullopt, h.window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QStringList names;
    for (ColorSwatch* swatch : dialog->swatches())
        names << accessibleNameOf(swatch);
    EXPECT_EQ(names,
        (QStringList { QStringLiteral("Petrol"), QStringLiteral("Blau"), QStringLiteral("Orange"), QStringLiteral("Lila"),
            QStringLiteral("Rot"), QStringLiteral("Grün"), QStringLiteral("Indigo"), QStringLiteral("Pink") }));
    // Position 4 is "Rot" and position 1 is "Blau", as the list of names above has just confirmed.
    ColorSwatch* red = dialog->swatches().at(4);
    ASSERT_TRUE(doAccessibleAction(red, QAccessibleActionInterface::toggleAction()));
    // Red is chosen first and blue after it, so the loop below also proves that the later choice
    // takes the mark away from the earlier one.
    ASSERT_TRUE(doAccessibleAction(dialog->swatches().at(1), QAccessibleActionInterface::toggleAction()));
    for (ColorSwatch* swatch : dialog->swatches()) {
        // Each swatch is asked twice, once through the accessible state and once through
        // isChosen(), so what is announced cannot drift away from what the dialog will use.
        EXPECT_EQ(accessible(swatch)->role(), QAccessible::RadioButton);
        EXPECT_EQ(isChecked(swatch), swatch == dialog->swatches().at(1)) << accessibleNameOf(swatch).toStdString();
        EXPECT_EQ(swatch->isChosen(), swatch == dialog->swatches().at(1));
    }
    dialog->close();
}

// A question that deletes starts on "Abbrechen", and Return keeps what is there; a question
// that does not delete is left as it was.
TEST(Accessibility, DeleteQuestionsStartOnTheSafeAnswer)
{
    ScreenHarness h("a11y-confirm");
    // "guarded" stands for two things at once: the focus starts on the "no" button, and Return
    // therefore answers no. Which case applies depends here on nothing but the text of the "yes"
    // button, as all other texts are the same.
    const struct {
        const char* yes;
        bool guarded;
    } cases[] = { { "Löschen", true }, { "Entfernen", true }, { "Übernehmen", false } };
    for (const auto& c : cases) {
        // ask() returns a future straight away, so the test can go on to find the dialog and
        // answer it by key. The result is there only after the dialog has been answered.
        QFuture<bool> answer = ConfirmDialog::ask(h.window(), QStringLiteral("Frage"), QStringLiteral("Text"),
            QStringLiteral("Abbrechen"), QString::fromUtf8(c.yes));
        auto* dialog = ScreenHarness::waitForDialog<ConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QApplication::processEvents();
        // The comparison works in both directions: "Löschen" and "Entfernen" must start on
        // "Abbrechen", and "Übernehmen" must not.
        EXPECT_EQ(QApplication::focusWidget() == dialog->noButton(), c.guarded) << c.yes;
        // The key goes to the dialog itself if nothing has the focus, so there is always a widget
        // to receive it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Return);
        ASSERT_TRUE(processEventsUntil([&] { return answer.isFinished(); })) << c.yes;
        // Return gives false for "Löschen" and "Entfernen" and true for "Übernehmen".
        EXPECT_EQ(answer.result(), !c.guarded) << c.yes;
    }
}

namespace {

// Where the keyboard is.
QWidget* focused()
{
    // Null when no widget of the program has the focus, so callers check the result before they
    // use it.
    return QApplication::focusWidget();
}

// Presses `key` on the focused widget, as the keyboard does.
void press(Qt::Key key)
{
    QWidget* target = focused();
    // In a helper, a failed assertion leaves only this function. The failure is recorded, but the
    // calling test runs on.
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key);
    // Focus changes and newly opened screens have to be in place before the caller looks at them
    // on its next line.
    QApplication::processEvents();
}

// Tabs on until the focused widget is the one an assistive tool names `name`; what was passed
// on the way is kept in `path`.
bool tabTo(const QString& name, QStringList* path = nullptr)
{
    // The focus is looked at before the first Tab, so nothing is pressed if it is already in the
    // right place. Tab goes round in a circle, and without the limit of 80 a name that does not
    // exist would keep the loop running for ever. After a false result the focus stands wherever
    // the last Tab left it.
    for (int i = 0; i < 80; ++i) {
        if (focused() && accessibleNameOf(focused()) == name)
            return true;
        if (path && focused()) {
            // Widgets without a name go into the path by their class, so a failure message still
            // shows every stop that was passed.
            const QString name = accessibleNameOf(focused());
            *path << (name.isEmpty() ? QString::fromLatin1(focused()->metaObject()->className()) : name);
        }
        press(Qt::Key_Tab);
    }
    return false;
}

} // namespace

// From the home screen by keyboard alone: the menu opens, a screen opens from it, an auditor is
// added through the picker, and Escape leads back home.
TEST(Accessibility, KeyboardAloneFromHomeToAddingAnAuditorAndBack)
{
    ScreenHarness h("a11y-keyboard-walk");
    fillStore(h);
    // The home screen at the bottom of the stack, as the program shows it.
    auto* home = new DashboardScreen(h.container());
    // This test needs a stack that ends at the home screen, so it brings its own navigator. The
    // harness's navigator is hidden, which also keeps its widgets out of the Tab order, and from
    // here on the screens are read from the new one.
    auto* navigator = new Navigator(home, h.window());
    h.navigator()->hide();
    h.window()->layout()->addWidget(navigator);
    h.window()->activateWindow();
    waitUntilLoaded(home);
    // The tiles are there only after the home screen has loaded. Waiting for one of them keeps the
    // Tab order from changing during the walk.
    ASSERT_TRUE(processEventsUntil([&] { return home->tile(QStringLiteral("members")) != nullptr; }));
    // Puts the keyboard on the screen itself, so the first Tab leads to its first stop and does
    // not depend on where the focus was before.
    home->setFocus(Qt::OtherFocusReason);

    // The menu button is the first stop; Space opens the menu with the focus in it.
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), home->menuButton()) << accessibleNameOf(focused()).toStdString();
    EXPECT_EQ(accessibleNameOf(focused()), QStringLiteral("Menü öffnen"));
    press(Qt::Key_Space);
    ASSERT_NE(home->sideMenu(), nullptr);
    ASSERT_TRUE(home->sideMenu()->isAncestorOf(focused()));
    EXPECT_TRUE(tabOrderBreaks(home->sideMenu()).isEmpty()) << tabOrderBreaks(home->sideMenu()).join(QStringLiteral(" | ")).toStdString();
    // Escape closes the menu and gives the focus back to its button, which opens it again.
    press(Qt::Key_Escape);
    // The menu counts as closed when sideMenu() returns null. That may take a few events, so it is
    // waited for.
    ASSERT_TRUE(processEventsUntil([&] { return home->sideMenu() == nullptr; }));
    EXPECT_EQ(focused(), home->menuButton());
    press(Qt::Key_Space);
    ASSERT_NE(home->sideMenu(), nullptr);

    QStringList passed;
    // Names are compared letter by letter, and the menu entry is spelled with "ue", unlike the
    // message with "ü" further down. If the entry is not found, the stops passed on the way are
    // printed.
    ASSERT_TRUE(tabTo(QStringLiteral("Kassenpruefer"), &passed)) << passed.join(QStringLiteral(" | ")).toStdString();
    press(Qt::Key_Return);
    // The cast gives null if any other screen was opened, so the assertion below also tells
    // whether the right menu entry was hit.
    auto* auditors = qobject_cast<AuditorScreen*>(navigator->top());
    ASSERT_NE(auditors, nullptr);
    waitUntilLoaded(auditors);
    EXPECT_TRUE(tabOrderBreaks(auditors).isEmpty()) << tabOrderBreaks(auditors).join(QStringLiteral(" | ")).toStdString();

    // The add screen has a button with the same name. Which one is found depends on the screen on
    // top, here still the list of auditors.
    ASSERT_TRUE(tabTo(QStringLiteral("Hinzufügen")));
    press(Qt::Key_Space);
    auto* add = qobject_cast<AddAuditorScreen*>(navigator->top());
    ASSERT_NE(add, nullptr);
    // The search field has the focus; a name, Down into the matches, Return takes the member.
    ASSERT_EQ(accessibleNameOf(focused()), QStringLiteral("Mitglied suchen"));
    QTest::keyClicks(focused(), QStringLiteral("Dorn"));
    // The matches arrive after the typing. "Dorn" fits Cora alone, so waiting for exactly one
    // result makes sure that Down and Return land on her and not on an entry of the unfiltered
    // list.
    ASSERT_TRUE(processEventsUntil([&] { return add->findChild<MemberPicker*>()->results()->count() == 1; }));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    // The choice is empty until a member has been taken, so it is checked before the next line
    // reads from it.
    ASSERT_TRUE(add->findChild<MemberPicker*>()->chosen().has_value());
    // Member 3 is not an auditor yet. Bodo, member 2, has been one since fillStore, and for that
    // reason there must be two after saving.
    EXPECT_EQ(add->findChild<MemberPicker*>()->chosen()->memberId, QStringLiteral("3"));
    EXPECT_TRUE(tabOrderBreaks(add).isEmpty()) << tabOrderBreaks(add).join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(tabTo(QStringLiteral("Hinzufügen")));
    press(Qt::Key_Space);
    ASSERT_TRUE(h.waitForMessage(QStringLiteral("Kassenprüfer hinzugefügt")));
    // Saving closes the add screen by itself. The same list screen as before must be on top again,
    // not a new one, or the pointer kept above would no longer be the screen in use.
    ASSERT_EQ(navigator->top(), auditors);
    // The message can come before the list has been read again, so the test waits until the
    // provider holds both auditors, Bodo and Cora.
    ASSERT_TRUE(processEventsUntil([&] {
        const auto list = h.container().read(activeAuditorsProvider);
        return list.hasValue() && list.value().size() == 2;
    }));

    // Back on the list, the keyboard is on the button that opened the add screen; Escape leads home.
    EXPECT_EQ(accessibleNameOf(focused()), QStringLiteral("Hinzufügen"));
    ASSERT_TRUE(auditors->isAncestorOf(focused()));
    press(Qt::Key_Escape);
    EXPECT_EQ(navigator->top(), home);
    // The focus may be on the home screen itself or on something within it. What must not happen
    // is that it is lost or stays behind on the closed list.
    EXPECT_TRUE(home->isAncestorOf(focused()) || focused() == home);
}
