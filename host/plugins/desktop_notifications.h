#pragma once

#include "core/platform/notifications.h"

#include <QObject>
#include <QTimer>
#include <map>

namespace velun {

class PluginRegistrar;

// Local notifications as desktop notifications over D-Bus. Scheduled reminders live in
// the running process: a timer per reminder.
class DesktopNotifications : public QObject, public Notifications {
    Q_OBJECT
public:
    static void registerWith(PluginRegistrar& registrar);
    ~DesktopNotifications() override;

    QFuture<bool> initialize() override;
    QFuture<bool> requestPermissions() override;
    QFuture<void> show(int id, const QString& title, const QString& body,
                       const NotificationDetails& details, const QString& payload) override;
    QFuture<void> zonedSchedule(int id, const QString& title, const QString& body, const QDateTime& at,
                                const QTimeZone& zone, const NotificationDetails& details,
                                const QString& payload) override;
    QFuture<void> cancelAll() override;

private:
    bool serviceAvailable() const;
    std::map<int, QTimer*> pending_;
};

} // namespace velun
