/*
 * Interface for setting up, showing, scheduling and cancelling local notifications; the operations
 * return futures, so callers learn of completion or failure through those.
 */
#pragma once

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QTimeZone>

namespace velun {

struct NotificationDetails {
    QString category;          // e.g. "birthday"
    // A plain string: the compiler does not catch a misspelled level.
    QString interruptionLevel; // "passive", "active", "timeSensitive", "critical"
    // Alert, sound and badge stay on unless the caller turns them off.
    bool presentAlert = true;
    bool presentSound = true;
    bool presentBadge = true;
};

// The local-notification plug-in.
class Notifications {
public:
    // Virtual, so an implementation can be deleted through a Notifications pointer.
    virtual ~Notifications() = default;
    virtual QFuture<bool> initialize() = 0;
    virtual QFuture<bool> requestPermissions() = 0;
    virtual QFuture<void> show(int id, const QString& title, const QString& body,
                               const NotificationDetails& details, const QString& payload) = 0;
    // One shot at `at`, a wall-clock time in `zone`.
    virtual QFuture<void> zonedSchedule(int id, const QString& title, const QString& body,
                                        const QDateTime& at, const QTimeZone& zone,
                                        const NotificationDetails& details, const QString& payload) = 0;
    virtual QFuture<void> cancelAll() = 0;
};

} // namespace velun
