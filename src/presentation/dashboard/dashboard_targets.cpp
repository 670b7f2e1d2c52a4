/*
 * Maps the ids of home-screen tiles and side-menu items to factories that build the matching
 * screen. An id runs through a chain of comparisons, and the result is a callable that constructs
 * nothing until it is invoked and then returns a new widget without a parent. Ids common to tiles
 * and menu go through one shared lookup first, so both routes open the same screen for them. An id
 * without a match yields an empty factory, which a caller can test like a bool. The factories hold
 * a reference to the container, which therefore has to outlive them.
 */
#include "presentation/dashboard/dashboard_targets.h"

#include "presentation/communication/familienrechtsschutz_screen.h"
#include "presentation/communication/group_email_screen.h"
#include "presentation/communication/jugend_screen.h"
#include "presentation/communication/member_category_screen.h"
#include "presentation/communication/outdated_data_screen.h"
#include "presentation/phone_list/phone_list_screen.h"
#include "presentation/dashboard/data_management_screen.h"
#include "presentation/ehrenamt/ehrenamt_list_screen.h"
#include "presentation/ehrenamt/ehrenamt_received_screen.h"
#include "presentation/member/member_changes_screen.h"
#include "presentation/member/member_list_screen.h"
#include "presentation/member/movements_screen.h"
#include "presentation/offices/auditor_screen.h"
#include "presentation/offices/board_screen.h"
#include "presentation/offices/strike_leader_screen.h"
#include "presentation/settings/settings_screen.h"
#include "presentation/settings/user_manual_screen.h"
#include "presentation/statistics/statistics_screen.h"

namespace velun {

namespace {

// The group screens, under the same ids on the home screen and (with "drawer_") in the menu.
ScreenFactory groupTarget(const QString& id, ProviderContainer& container)
{
    // The lambdas capture the container alone; id is used up by the comparisons and need not
    // outlive the call.
    if (id == u"group_email")
        return [&container] { return new GroupEmailScreen(container); };
    if (id == u"familienrs")
        return [&container] { return new FamilienrechtsschutzScreen(container); };
    if (id == u"outdated_data")
        return [&container] { return new OutdatedDataScreen(container); };
    if (id == u"youth")
        return [&container] { return new JugendScreen(container); };
    // This id and the next two share one screen class and differ in the MemberCategory handed to
    // it. A further category needs a branch here and none in tileTarget or drawerTarget.
    if (id == u"senioren")
        return [&container] { return new MemberCategoryScreen(container, MemberCategory::senioren); };
    if (id == u"beamte")
        return [&container] { return new MemberCategoryScreen(container, MemberCategory::beamte); };
    if (id == u"frauenvertretung")
        return [&container] { return new MemberCategoryScreen(container, MemberCategory::frauenvertretung); };
    // An empty factory tells both callers to go on with their own ids.
    return {};
}

} // namespace

ScreenFactory tileTarget(const QString& tileId, ProviderContainer& container)
{
    // A filled std::function converts to true and is returned; an empty one falls through to the
    // ids below. A branch further down that reused a group id would never be reached.
    if (ScreenFactory group = groupTarget(tileId, container))
        return group;
    // The screens of the other tiles join here as they become part of the application.
    if (tileId == u"members")
        return [&container] { return new MemberListScreen(container); };
    // The same screen class as "members" with other flags. Keep the arguments equal to those of
    // "drawer_sbv", or tile and menu item would open different lists.
    if (tileId == u"sbv")
        return [&container] { return new MemberListScreen(container, false, true); };
    if (tileId == u"board")
        return [&container] { return new BoardScreen(container); };
    if (tileId == u"auditors")
        return [&container] { return new AuditorScreen(container); };
    if (tileId == u"strike_leaders")
        return [&container] { return new StrikeLeaderScreen(container); };
    if (tileId == u"phone_list")
        return [&container] { return new PhoneListScreen(container); };
    if (tileId == u"ehrenamt_monate")
        return [&container] { return new EhrenamtListScreen(container); };
    if (tileId == u"ehrenamt_pruefen")
        return [&container] { return new EhrenamtReceivedScreen(container); };
    if (tileId == u"stat_overview")
        return [&container] { return new StatisticsScreen(container); };
    if (tileId == u"stat_changes")
        return [&container] { return new MemberChangesScreen(container); };
    // This tile and the next two open one screen class; the number is the tab it gets: 0 for
    // "new_entries", 1 for "og_changes", 2 for "exits".
    if (tileId == u"new_entries")
        return [&container] { return new MovementsScreen(container, 0); };
    if (tileId == u"og_changes")
        return [&container] { return new MovementsScreen(container, 1); };
    if (tileId == u"exits")
        return [&container] { return new MovementsScreen(container, 2); };
    return {};
}

ScreenFactory drawerTarget(const QString& itemId, ProviderContainer& container, const QString& mode)
{
    if (itemId.startsWith(u"drawer_")) {
        // "drawer_" has 7 characters, so "drawer_youth" is looked up as "youth". "drawer_data"
        // becomes "data", which is no group id, and the search goes on below with the full id.
        if (ScreenFactory group = groupTarget(itemId.mid(7), container))
            return group;
    }
    if (itemId == u"drawer_data")
        return [&container] { return new DataManagementScreen(container); };
    if (itemId == u"drawer_members")
        return [&container] { return new MemberListScreen(container); };
    if (itemId == u"drawer_sbv")
        return [&container] { return new MemberListScreen(container, false, true); };
    if (itemId == u"drawer_board")
        return [&container] { return new BoardScreen(container); };
    if (itemId == u"drawer_auditors")
        return [&container] { return new AuditorScreen(container); };
    if (itemId == u"drawer_strike_leaders")
        return [&container] { return new StrikeLeaderScreen(container); };
    if (itemId == u"drawer_phone_list")
        return [&container] { return new PhoneListScreen(container); };
    if (itemId == u"drawer_ehrenamt")
        return [&container] { return new EhrenamtListScreen(container); };
    if (itemId == u"drawer_ehrenamt_pruefen")
        return [&container] { return new EhrenamtReceivedScreen(container); };
    if (itemId == u"drawer_statistics")
        return [&container] { return new StatisticsScreen(container); };
    if (itemId == u"drawer_changes")
        return [&container] { return new MemberChangesScreen(container); };
    // The menu has one entry where the home screen has three tiles, so the mode picks the tab:
    // "lf" gives 2, the tab of the "exits" tile, and any other mode gives 0, that of
    // "new_entries".
    if (itemId == u"drawer_movements") {
        // The WB mode has exits only.
        const int tab = mode == u"lf" ? 2 : 0;
        // The tab is copied, as the local is gone when the factory runs. A later change of mode
        // does not reach a factory already handed out.
        return [&container, tab] { return new MovementsScreen(container, tab); };
    }
    return {};
}

ScreenFactory settingsTarget(ProviderContainer& container)
{
    // Takes no id and so is never empty, unlike the two lookups above.
    return [&container] { return new SettingsScreen(container); };
}

ScreenFactory manualTarget(ProviderContainer& container)
{
    return [&container] { return new UserManualScreen(container); };
}

} // namespace velun
