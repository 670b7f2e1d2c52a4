#pragma once

#include <QFuture>
#include <QUrl>

namespace velun {

enum class LaunchMode { PlatformDefault, ExternalApplication };

// The URL launcher plug-in: mail, phone, SMS and messenger links.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Whether some installed program handles the link's scheme.
    virtual QFuture<bool> canLaunch(const QUrl& url) = 0;
    // Whether the link was handed to a program.
    virtual QFuture<bool> launch(const QUrl& url, LaunchMode mode = LaunchMode::PlatformDefault) = 0;
};

} // namespace velun
