#include "presentation/dashboard/dashboard_targets.h"

#include "presentation/dashboard/data_management_screen.h"
#include "presentation/member/member_list_screen.h"
#include "presentation/settings/user_manual_screen.h"

namespace velun {

ScreenFactory tileTarget(const QString& tileId, ProviderContainer& container)
{
    // The screens of the other tiles join here as they become part of the application.
    if (tileId == u"members")
        return [&container] { return new MemberListScreen(container); };
    if (tileId == u"sbv")
        return [&container] { return new MemberListScreen(container, false, true); };
    return {};
}

ScreenFactory drawerTarget(const QString& itemId, ProviderContainer& container, const QString&)
{
    if (itemId == u"drawer_data")
        return [&container] { return new DataManagementScreen(container); };
    if (itemId == u"drawer_members")
        return [&container] { return new MemberListScreen(container); };
    if (itemId == u"drawer_sbv")
        return [&container] { return new MemberListScreen(container, false, true); };
    return {};
}

ScreenFactory settingsTarget(ProviderContainer&)
{
    return {};
}

ScreenFactory manualTarget(ProviderContainer& container)
{
    return [&container] { return new UserManualScreen(container); };
}

} // namespace velun
