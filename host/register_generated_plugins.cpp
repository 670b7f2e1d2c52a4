/*
 * Gives the plug-ins a registrar each, drawn from the one registry by name, through which the file
 * picker, for one, publishes its service.
 */
#include "register_generated_plugins.h"

#include "core/platform/plugin_registry.h"
#include "plugins/desktop_notifications.h"
#include "plugins/dialog_file_picker.h"
#include "plugins/desktop_share.h"
#include "plugins/desktop_url_launcher.h"

namespace velun {

// Runs before the event loop does: createApplicationView queues the notification set-up on this
// same registry.
void RegisterGeneratedPlugins(PluginRegistry& registry)
{
    // A named local, because registerWith takes a non-const reference.
    auto filePicker = registry.registrarFor(QStringLiteral("FilePickerPlugin"));
    DialogFilePicker::registerWith(filePicker);
    auto notifications = registry.registrarFor(QStringLiteral("LocalNotificationsPlugin"));
    DesktopNotifications::registerWith(notifications);
    auto share = registry.registrarFor(QStringLiteral("SharePlugin"));
    DesktopShare::registerWith(share);
    registry.registrarFor(QStringLiteral("SqliteLibrariesPlugin"));
    auto urlLauncher = registry.registrarFor(QStringLiteral("UrlLauncherPlugin"));
    DesktopUrlLauncher::registerWith(urlLauncher);
}

} // namespace velun
