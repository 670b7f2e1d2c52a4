// The program as a keyboard or screen-reader user meets it: every screen's controls named and
// actionable, and the phone list's sheet pressed over and over with its interfaces read.

#include "core/theme/app_theme.h"
#include "core/widgets/navigator.h"
#include "core/widgets/switch_tile.h"
#include "data/database/tables/members_table.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/auditor_providers.h"
#include "domain/providers/ehrenamt_providers.h"
#include "domain/providers/phone_list_providers.h"
#include "domain/services/delegate_service.h"
#include "domain/services/ehrenamt_service.h"
#include "domain/services/member_category_service.h"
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
#include "presentation/settings/column_mapping_screen.h"
#include "presentation/settings/settings_screen.h"
#include "presentation/settings/user_manual_screen.h"
#include "presentation/statistics/statistics_screen.h"
#include "accessibility_probe.h"
#include "screen_harness.h"

#include <QAccessibleActionInterface>
#include <QApplication>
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

void addPeople(ScreenHarness& h)
{
    insertMembers(*h.database(),
        { memberRow("1", "Ada", "Berg", [](MembersCompanion& m) { m.mobilePrivate = QStringLiteral("0171 1"); }),
            memberRow("2", "Bodo", "Claus"), memberRow("3", "Cora", "Dorn"), memberRow("4", "Dirk", "Eck") });
}

} // namespace

// Cards and rows made of frames act as buttons for every kind of input.
TEST(Accessibility, PressableCardsTakeFocusAndActOnKeysAndAccessibleActions)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    int clicks = 0;
    auto* card = new ClickableFrame([&] { ++clicks; }, &window);
    new QLabel(QStringLiteral("März 2025"), card);
    auto* tile = new DashboardTile(QStringLiteral("members"), QStringLiteral("Mitglieder"), DashboardIcon::Group, Qt::darkGreen, &window);
    QSignalSpy tilePresses(tile, &PressableFrame::pressed);
    column->addWidget(card);
    column->addWidget(tile);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(accessibleNameOf(card), QStringLiteral("März 2025"));
    EXPECT_EQ(accessibleNameOf(tile), QStringLiteral("Mitglieder"));
    EXPECT_EQ(accessible(tile)->role(), QAccessible::Button);
    card->setFocus(Qt::TabFocusReason);
    for (int key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space })
        QTest::keyClick(card, Qt::Key(key));
    EXPECT_EQ(clicks, 3);
    QTest::keyClick(card, Qt::Key_Tab);
    EXPECT_TRUE(tile->hasFocus());
    ASSERT_TRUE(doAccessibleAction(tile, QAccessibleActionInterface::pressAction()));
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(tilePresses.count(), 2);

    // Shown for arranging, a tile is no button: no focus, no action.
    tile->setInteractive(false);
    EXPECT_FALSE(doAccessibleAction(tile, QAccessibleActionInterface::pressAction()));
    QTest::mouseClick(tile, Qt::LeftButton);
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
    ASSERT_TRUE(processEventsUntil([&] { return s->delegateChips().size() == 2; }));
    const QList<DelegateChip*> chips = s->delegateChips();
    const int rounds = qEnvironmentVariableIntValue("VELUN_SHEET_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("VELUN_SHEET_ROUNDS") : 24;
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
        ASSERT_TRUE(processEventsUntil([] { return ScreenHarness::noDialog<MemberDetailsSheet>(); })) << "round " << i;
        ASSERT_TRUE(processEventsUntil([&] {
            const auto entries = h.container().read(phoneListEntriesProvider);
            const auto calls = h.container().read(phoneCallRecordsProvider);
            return entries.hasValue() && !entries.isLoading() && calls.hasValue() && !calls.isLoading();
        })) << "round " << i;
        QApplication::processEvents();
        // What an assistive tool knows of the bar is still there.
        EXPECT_EQ(s->delegateChips(), chips);
        EXPECT_EQ(accessibilityProblems(s), QStringList());
    }
}
