#pragma once

#include "core/platform/url_launcher.h"

namespace velun {

class PluginRegistrar;

// Opens links with the desktop's handlers; a scheme counts as openable when the desktop
// names a default handler for it.
class DesktopUrlLauncher : public UrlLauncher {
public:
    static void registerWith(PluginRegistrar& registrar);
    QFuture<bool> canLaunch(const QUrl& url) override;
    QFuture<bool> launch(const QUrl& url, LaunchMode mode) override;
};

} // namespace velun
