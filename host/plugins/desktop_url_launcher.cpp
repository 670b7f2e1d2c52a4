#include "desktop_url_launcher.h"

#include "core/platform/plugin_registry.h"

#include <QDesktopServices>
#include <QProcess>
#include <QRegularExpression>

namespace velun {

void DesktopUrlLauncher::registerWith(PluginRegistrar& registrar)
{
    registrar.publish<UrlLauncher>(std::make_shared<DesktopUrlLauncher>());
}

QFuture<bool> DesktopUrlLauncher::canLaunch(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https" || scheme == u"file")
        return QtFuture::makeReadyFuture(true);
    static const QRegularExpression valid(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
    if (!valid.match(scheme).hasMatch())
        return QtFuture::makeReadyFuture(false);
    // The scheme is checked above and passed as one argument: no shell is involved.
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                            QStringLiteral("x-scheme-handler/") + scheme});
    if (!query.waitForFinished(3000))
        return QtFuture::makeReadyFuture(false);
    const bool found = query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
    return QtFuture::makeReadyFuture(found);
}

QFuture<bool> DesktopUrlLauncher::launch(const QUrl& url, LaunchMode)
{
    return QtFuture::makeReadyFuture(QDesktopServices::openUrl(url));
}

} // namespace velun
