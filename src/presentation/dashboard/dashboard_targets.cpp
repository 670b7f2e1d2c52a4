#include "presentation/dashboard/dashboard_targets.h"

#include "presentation/dashboard/data_management_screen.h"
#include "presentation/settings/user_manual_screen.h"

namespace velun {

ScreenFactory tileTarget(const QString&, ProviderContainer&)
{
    // The screens of the tiles join here as they become part of the application.
    return {};
}

ScreenFactory drawerTarget(const QString& itemId, ProviderContainer& container, const QString&)
{
    if (itemId == u"drawer_data")
        return [&container] { return new DataManagementScreen(container); };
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
