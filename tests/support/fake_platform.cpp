/*
 * Stands in for file dialogs, link opening and notifications in tests. A test sets answers and
 * failure switches on the fakes, the code under test finds them through the plugin registry, and
 * the test then reads back the recorded calls. Each call returns a future that is already
 * finished, so nothing here waits for a user or the event loop.
 */
#include "fake_platform.h"

#include "core/errors/app_exception.h"

namespace velun::test {

QFuture<std::optional<PickedFile>> FakeFilePicker::pickFile(const PickFileOptions& options)
{
    pickRequests.append(options);
    // With no answer queued the user counts as having cancelled; takeFirst() must not run on an
    // empty list.
    if (pickAnswers.isEmpty())
        return QtFuture::makeReadyFuture(std::optional<PickedFile>{});
    return QtFuture::makeReadyFuture(pickAnswers.takeFirst());
}

QFuture<std::optional<QString>> FakeFilePicker::saveFile(const SaveFileOptions& options)
{
    saveRequests.append(options);
    // Checked before the queue, so a failing save is recorded like the others but leaves the
    // queued answers for later calls.
    if (failSave)
        return QtFuture::makeExceptionalFuture<std::optional<QString>>(
            std::make_exception_ptr(AppException(QStringLiteral("Dialog nicht verfügbar"))));
    if (saveAnswers.isEmpty())
        return QtFuture::makeReadyFuture(std::optional<QString>{});
    return QtFuture::makeReadyFuture(saveAnswers.takeFirst());
}

QFuture<bool> RecordingUrlLauncher::canLaunch(const QUrl& url)
{
    asked.append(url);
    return QtFuture::makeReadyFuture(launchable.contains(url.scheme()));
}

QFuture<bool> RecordingUrlLauncher::launch(const QUrl& url, LaunchMode mode)
{
    launched.append(url);
    modes.append(mode);
    return QtFuture::makeReadyFuture(launchResult);
}

QFuture<bool> FakeNotifications::initialize()
{
    return QtFuture::makeReadyFuture(true);
}

QFuture<bool> FakeNotifications::requestPermissions()
{
    return QtFuture::makeReadyFuture(permission);
}

QFuture<void> FakeNotifications::show(int id, const QString& title, const QString& body,
                                      const NotificationDetails& details, const QString& payload)
{
    shown.append({id, title, body, {}, {}, details, payload});
    return QtFuture::makeReadyFuture();
}

QFuture<void> FakeNotifications::zonedSchedule(int id, const QString& title, const QString& body,
                                               const QDateTime& at, const QTimeZone& zone,
                                               const NotificationDetails& details, const QString& payload)
{
    // A refused call leaves no entry in `scheduled`.
    if (failSchedule)
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(AppException(QStringLiteral("abgelehnt"))));
    scheduled.append({id, title, body, at, QString::fromUtf8(zone.id()), details, payload});
    return QtFuture::makeReadyFuture();
}

QFuture<void> FakeNotifications::cancelAll()
{
    ++cancelAllCalls;
    // Only the pending entries go; `shown` keeps its record.
    scheduled.clear();
    return QtFuture::makeReadyFuture();
}

FakePlatform::FakePlatform()
{
    auto& r = PluginRegistry::instance();
    r.clear();
    r.set<FilePicker>(filePicker);
    r.set<UrlLauncher>(urlLauncher);
    r.set<Notifications>(notifications);
}

FakePlatform::~FakePlatform()
{
    // Empties the whole registry, so two instances must not overlap: the first to go would
    // unregister the other's fakes.
    PluginRegistry::instance().clear();
}

} // namespace velun::test
