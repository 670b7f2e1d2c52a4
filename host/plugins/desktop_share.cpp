/*
 * Publishes a Share implementation whose shareFiles ignores its arguments and returns a future
 * that is already finished.
 */
#include "desktop_share.h"

#include "core/platform/plugin_registry.h"

namespace velun {

void DesktopShare::registerWith(PluginRegistrar& registrar)
{
    registrar.publish<Share>(std::make_shared<DesktopShare>());
}

QFuture<void> DesktopShare::shareFiles(const QStringList&, const QString&)
{
    return QtFuture::makeReadyFuture();
}

} // namespace velun
