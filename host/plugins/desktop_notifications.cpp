/*
 * Sends notifications to the desktop's server over the session bus and keeps scheduled ones as
 * single-shot timers in pending_, keyed by id. zonedSchedule only starts a timer; when it fires,
 * its entry leaves the map and show sends the message, so the server is looked for at that moment
 * and not when scheduling. Failures that are detected come back as exceptions in the returned
 * futures. Timers and D-Bus replies both need a running event loop.
 */
#include "desktop_notifications.h"

#include "core/errors/app_exception.h"
#include "core/platform/plugin_registry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPromise>

namespace velun {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

void DesktopNotifications::registerWith(PluginRegistrar& registrar)
{
    registrar.publish<Notifications>(std::make_shared<DesktopNotifications>());
}

DesktopNotifications::~DesktopNotifications()
{
    // The timers are also children of this object; deleting one here takes it off the child list,
    // so QObject's destructor does not delete it again.
    for (auto& [id, timer] : pending_)
        delete timer;
}

bool DesktopNotifications::serviceAvailable() const
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(kService).value();
}

QFuture<bool> DesktopNotifications::initialize()
{
    return QtFuture::makeReadyFuture(true);
}

QFuture<bool> DesktopNotifications::requestPermissions()
{
    return QtFuture::makeReadyFuture(serviceAvailable());
}

QFuture<void> DesktopNotifications::show(int id, const QString& title, const QString& body,
                                         const NotificationDetails& details, const QString&)
{
    Q_UNUSED(id);
    if (!serviceAvailable())
        return QtFuture::makeExceptionalFuture(
            std::make_exception_ptr(AppException(QStringLiteral("Benachrichtigungen sind nicht verfügbar"))));
    QVariantMap hints;
    if (!details.category.isEmpty())
        hints.insert(QStringLiteral("category"), details.category);
    // The notification specification wants urgency as a byte, hence uchar: a plain int would
    // travel as another D-Bus type.
    if (details.interruptionLevel == u"critical")
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(2));
    QDBusMessage msg = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // Order and types must match the Notify signature. The 0 replaces no earlier notification, so
    // two calls with the same id show two; -1 leaves the display time to the server.
    msg << QStringLiteral("Velun Manager") << uint(0) << QString() << title << body << QStringList() << hints << int(-1);
    // Done once the notification server has taken the notification; its refusal fails the
    // future, so nobody reports a notification that was never shown.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(msg), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [promise](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            promise->setException(std::make_exception_ptr(
                AppException(QStringLiteral("Benachrichtigung wurde nicht angezeigt: ") + reply.error().message())));
        promise->finish();
        w->deleteLater();
    });
    return promise->future();
}

QFuture<void> DesktopNotifications::zonedSchedule(int id, const QString& title, const QString& body,
                                                  const QDateTime& at, const QTimeZone& zone,
                                                  const NotificationDetails& details, const QString& payload)
{
    // Takes the date and clock time of `at` and reads them in `zone`, ignoring the zone `at`
    // carries: 09:00 with a zone at UTC+1 means 08:00 UTC.
    const QDateTime when(at.date(), at.time(), zone);
    const qint64 ms = QDateTime::currentDateTimeUtc().msecsTo(when.toUTC());
    // Checked before the lookup below, so a refused time leaves an earlier reminder with the same
    // id running.
    if (ms <= 0)
        return QtFuture::makeExceptionalFuture(
            std::make_exception_ptr(AppException(QStringLiteral("Der Zeitpunkt liegt in der Vergangenheit"))));
    auto old = pending_.find(id);
    if (old != pending_.end()) {
        delete old->second;
        pending_.erase(old);
    }
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, id, title, body, details, payload] {
        auto it = pending_.find(id);
        if (it != pending_.end()) {
            // The timer is still emitting its signal here, so it is deleted later; a direct delete
            // would also destroy this lambda's captures before show uses them.
            it->second->deleteLater();
            pending_.erase(it);
        }
        show(id, title, body, details, payload);
    });
    // QTimer takes int milliseconds; reminders lie at most days ahead.
    timer->start(int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
    pending_[id] = timer;
    return QtFuture::makeReadyFuture();
}

QFuture<void> DesktopNotifications::cancelAll()
{
    for (auto& [id, timer] : pending_)
        delete timer;
    pending_.clear();
    return QtFuture::makeReadyFuture();
}

} // namespace velun
