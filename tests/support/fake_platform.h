#pragma once

#include "core/platform/file_picker.h"
#include "core/platform/notifications.h"
#include "core/platform/plugin_registry.h"
#include "core/platform/url_launcher.h"

#include <QList>
#include <QSet>
#include <QUrl>
#include <memory>

namespace velun::test {

// Answers pick and save requests from queued answers; records what was asked.
class FakeFilePicker : public FilePicker {
public:
    QList<PickFileOptions> pickRequests;
    QList<SaveFileOptions> saveRequests;
    QList<std::optional<PickedFile>> pickAnswers; // taken front first; empty: cancel
    QList<std::optional<QString>> saveAnswers;
    bool failSave = false;

    QFuture<std::optional<PickedFile>> pickFile(const PickFileOptions& options) override;
    QFuture<std::optional<QString>> saveFile(const SaveFileOptions& options) override;
};

// Records every link; `launchable` lists the schemes that count as installed.
class RecordingUrlLauncher : public UrlLauncher {
public:
    QList<QUrl> launched;
    QList<LaunchMode> modes; // one per launched link
    QList<QUrl> asked;
    QSet<QString> launchable{"mailto", "tel", "sms", "https", "http"};
    bool launchResult = true;

    QFuture<bool> canLaunch(const QUrl& url) override;
    QFuture<bool> launch(const QUrl& url, LaunchMode mode) override;
};

struct RecordedNotification {
    int id = 0;
    QString title;
    QString body;
    QDateTime at;      // invalid for shown-now notifications
    QString zone;
    NotificationDetails details;
    QString payload;
};

class FakeNotifications : public Notifications {
public:
    QList<RecordedNotification> shown;
    QList<RecordedNotification> scheduled;
    int cancelAllCalls = 0;
    bool permission = true;
    bool failSchedule = false;

    QFuture<bool> initialize() override;
    QFuture<bool> requestPermissions() override;
    QFuture<void> show(int id, const QString& title, const QString& body,
                       const NotificationDetails& details, const QString& payload) override;
    QFuture<void> zonedSchedule(int id, const QString& title, const QString& body, const QDateTime& at,
                                const QTimeZone& zone, const NotificationDetails& details,
                                const QString& payload) override;
    QFuture<void> cancelAll() override;
};

// Registers fresh fakes in the process-wide registry for one test; clears it afterwards.
struct FakePlatform {
    std::shared_ptr<FakeFilePicker> filePicker = std::make_shared<FakeFilePicker>();
    std::shared_ptr<RecordingUrlLauncher> urlLauncher = std::make_shared<RecordingUrlLauncher>();
    std::shared_ptr<FakeNotifications> notifications = std::make_shared<FakeNotifications>();

    FakePlatform();
    ~FakePlatform();
};

} // namespace velun::test
