#pragma once

#include "data/database/tables/members_table.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <memory>
#include <utility>

namespace velun {

class AppDatabase;
class BirthdayService;
class Notifications;
class PluginRegistry;
struct NotificationDetails;

// Birthday reminders as one-shot local notifications through the notifications plug-in.
// Every scheduling run cancels what is pending and schedules today's reminders (when their
// time is still ahead) and those of the coming days, "og" first, identifiers from 0.
class NotificationService {
public:
    static constexpr int testNotificationId = 999;

    NotificationService(std::shared_ptr<AppDatabase> db, std::shared_ptr<BirthdayService> birthdays);
    ~NotificationService();

    // Sets up the registry's plug-in once per process and keeps it for every later call;
    // later calls do nothing. Without a plug-in there is nothing to set up.
    static QFuture<void> initialize(PluginRegistry& registry);
    // The zone every reminder time is handed over in.
    static QTimeZone timeZone();
    // "HH:mm" as the settings store it; unreadable parts fall back to 8 and 0, values are
    // limited to 0..23 and 0..59.
    static std::pair<int, int> parseNotificationTime(const QString& text);
    // What every notification of the application carries besides title and body.
    static NotificationDetails reminderDetails();

    // Whether notifications can be shown; false when no plug-in is there to show them.
    QFuture<bool> requestPermissions() const;
    // Fails with the first failure of the store or the plug-in. When a newer run starts
    // before this one has scheduled, this one stops and leaves the set to the newer.
    QFuture<void> scheduleBirthdayNotifications();
    QFuture<void> cancelAllNotifications();
    // Shows the test notification at once; true only when it was handed to the system, false
    // when notifications are not permitted.
    QFuture<bool> showTestNotification();

private:
    struct Run;
    void scheduleMode(const std::shared_ptr<Run>& run, const QString& mode, bool enabled, const QString& time,
        std::function<void()> next);
    QFuture<void> scheduleNotification(Notifications& plugin, const QString& body, int id, const QDateTime& local);

    std::shared_ptr<AppDatabase> db_;
    std::shared_ptr<BirthdayService> birthdays_;
    // Drops pending continuations when the service goes first.
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
};

} // namespace velun
