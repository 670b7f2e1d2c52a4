#include "desktop_url_launcher.h"

#include "core/platform/plugin_registry.h"

#include <QDesktopServices>
#include <QProcess>
#include <QPromise>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace velun {

namespace {

// How long the desktop's answer to "which program opens this scheme" is awaited. A helper that
// has not answered by then says nothing either way: the opener is left to try.
constexpr int queryMs = 3000;
// How long the opener is watched. One that ends within it tells whether it handed the link on;
// one that still runs may stay with the program it started, and is taken at its word.
constexpr int openMs = 5000;

struct Run {
    bool started = false;
    bool ended = false; // within the time watched
    int exitCode = -1;  // -1 as well when it crashed
    QByteArray output;
};

// The desktop helpers that have not ended yet, held in this one place: each is let go here once
// it has ended or failed to start. Never freed, so that one still running when the program ends
// is neither ended with it (an opener may stay with the program it started) nor lost.
QSet<QProcess*>& runningHelpers()
{
    static auto* running = new QSet<QProcess*>;
    return *running;
}

void letGo(QProcess* process)
{
    if (runningHelpers().remove(process))
        process->deleteLater();
}

// Runs a desktop helper without waiting on the window's thread: its end, or the end of the
// time watched, settles the future. `endLate` ends a helper that is still running then; any
// other is left to run on (it is never ended with the program either).
QFuture<Run> watched(const QString& program, const QStringList& args, QProcess::ProcessChannelMode channels,
                     int waitMs, bool endLate)
{
    auto promise = std::make_shared<QPromise<Run>>();
    promise->start();
    auto settle = [promise](const Run& run) {
        if (promise->future().isFinished())
            return;
        promise->addResult(run);
        promise->finish();
    };
    // No parent: it lives until the helper ends, however long after the answer that is.
    auto* process = new QProcess;
    runningHelpers().insert(process);
    process->setProcessChannelMode(channels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto* late = new QTimer(process);
    late->setSingleShot(true);
    QObject::connect(process, &QProcess::finished, process,
                     [process, settle](int code, QProcess::ExitStatus status) {
                         Run run{true, true, status == QProcess::NormalExit ? code : -1, {}};
                         if (process->processChannelMode() != QProcess::ForwardedChannels)
                             run.output = process->readAllStandardOutput();
                         settle(run);
                         letGo(process);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, settle](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        settle(Run{});
        letGo(process);
    });
    QObject::connect(late, &QTimer::timeout, process, [process, settle, endLate] {
        settle(Run{true, false, -1, {}});
        if (endLate)
            process->kill();
    });
    late->start(waitMs);
    process->start(program, args);
    return promise->future();
}

} // namespace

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
    return watched(QStringLiteral("xdg-mime"),
                   {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme},
                   QProcess::ForwardedErrorChannel, queryMs, true)
        .then(QtFuture::Launch::Sync, [](const Run& run) {
            if (!run.started)
                return false;
            if (!run.ended)
                return true;
            return run.exitCode == 0 && !run.output.trimmed().isEmpty();
        });
}

QFuture<bool> DesktopUrlLauncher::launch(const QUrl& url, LaunchMode)
{
    // The desktop's opener is run here rather than by the toolkit, which starts it detached and
    // so cannot tell whether it failed.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QtFuture::makeReadyFuture(QDesktopServices::openUrl(url));
    // The link is one argument: no shell is involved.
    return watched(opener, {QString::fromUtf8(url.toEncoded())}, QProcess::ForwardedChannels, openMs, false)
        .then(QtFuture::Launch::Sync, [](const Run& run) { return run.started && (!run.ended || run.exitCode == 0); });
}

} // namespace velun
