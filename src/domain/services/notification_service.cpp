/*
 * Schedules birthday reminders through the notifications plug-in as a chain of asynchronous steps:
 * read the settings, cancel what was scheduled, then hand over the reminders of mode "og" and
 * after them those of "lf". The steps share one Run object, which carries the promise the caller
 * waits on and the next free reminder id. The run counter and the plug-in handle belong to the
 * process, not to an instance, so a run started on one service object also supersedes a run of
 * another. They have no lock, so runs must start on the thread where their steps continue.
 */
#include "domain/services/notification_service.h"

#include "core/errors/app_exception.h"
#include "core/platform/notifications.h"
#include "core/platform/plugin_registry.h"
#include "core/utils/clock.h"
#include "core/utils/future_utils.h"
#include "data/database/app_database.h"
#include "domain/services/birthday_service.h"

#include <QPromise>
#include <algorithm>

namespace velun {

namespace {

const QString reminderTitle = QStringLiteral("Geburtstag heute!");

// Runs started so far; a run whose number is no longer the last stops at its next step.
int latestRun = 0;
// Set only once a plug-in was found, so a call that came before its registration can be repeated;
// a set-up that then fails is not tried again.
bool initialized = false;
// The plug-in found at set-up; before that, whatever the process-wide registry holds.
std::shared_ptr<Notifications> handle;

std::shared_ptr<Notifications> plugin()
{
    return handle ? handle : PluginRegistry::instance().get<Notifications>();
}

AppException unavailable()
{
    return AppException(QStringLiteral("Benachrichtigungen sind nicht verfügbar"));
}

} // namespace

// State of one scheduling run, kept alive by the shared pointers its pending steps hold. The first
// outcome wins: after finish() or fail(), further calls do nothing, so the promise is finished
// once.
struct NotificationService::Run {
    QPromise<void> promise;
    int number = 0;
    // Counts on across both modes, so their ids never collide: if "og" takes 0 to 4, "lf" begins
    // at 5. Each run may start at 0 again because it cancels the earlier reminders first.
    int nextId = 0;
    std::shared_ptr<Notifications> plugin;
    bool done = false;

    bool superseded() const { return number != latestRun; }
    void finish()
    {
        if (done)
            return;
        done = true;
        promise.finish();
    }
    void fail(std::exception_ptr e)
    {
        if (done)
            return;
        done = true;
        promise.setException(std::move(e));
        promise.finish();
    }
};

namespace {

// Goes on with `next` on the context's thread once `done` has finished, unless the run failed or a
// newer run took over; any failure, also one thrown by `next`, ends the run with it.
template <class Run, class T, class F> void andThen(QFuture<T> done, QObject* context, std::shared_ptr<Run> run, F next)
{
    detail::continueOn(QFuture<void>(done), context, [done, run, next = std::move(next)]() mutable {
        try {
            // Rethrows a failure stored in the future, which the catch below turns into the run's
            // failure.
            done.waitForFinished();
            if constexpr (!std::is_void_v<T>) {
                // A cancelled future finishes without a result and without an exception; reading
                // its result would not be valid.
                if (done.resultCount() == 0)
                    throw AppException(QStringLiteral("Vorgang abgebrochen"));
            }
            // An overtaken run ends as a success without its remaining steps, so its caller sees
            // no error.
            if (run->superseded()) {
                run->finish();
                return;
            }
            if constexpr (std::is_void_v<T>)
                next();
            else
                next(done.result());
        } catch (...) {
            run->fail(std::current_exception());
        }
    });
}

} // namespace

NotificationService::NotificationService(std::shared_ptr<AppDatabase> db, std::shared_ptr<BirthdayService> birthdays)
    : db_(std::move(db))
    , birthdays_(std::move(birthdays))
{
}

NotificationService::~NotificationService() = default;

QFuture<void> NotificationService::initialize(PluginRegistry& registry)
{
    if (initialized)
        return QtFuture::makeReadyFuture();
    auto notifications = registry.get<Notifications>();
    if (!notifications)
        return QtFuture::makeReadyFuture();
    initialized = true;
    handle = notifications;
    // A refusal can arrive in the returned future or as an exception thrown by the call itself;
    // both end in a normally finished future.
    try {
        // A refused set-up leaves reminders unshown; the application runs on.
        return notifications->initialize().then([](bool) {}).onFailed([] {});
    } catch (...) {
        return QtFuture::makeReadyFuture();
    }
}

QTimeZone NotificationService::timeZone()
{
    static const QTimeZone zone(QByteArrayLiteral("Europe/Berlin"));
    return zone;
}

// Reads "hour:minute" and never fails: an unreadable hour becomes 8, a missing or unreadable
// minute 0, and numbers out of range are clamped. So "7" gives 7:00, "x:30" gives 8:30 and "25:75"
// gives 23:59.
std::pair<int, int> NotificationService::parseNotificationTime(const QString& text)
{
    const QStringList parts = text.split(u':');
    bool ok = false;
    int hour = parts.value(0).toInt(&ok);
    if (!ok)
        hour = 8;
    int minute = 0;
    if (parts.size() > 1) {
        minute = parts.at(1).toInt(&ok);
        if (!ok)
            minute = 0;
    }
    return { std::clamp(hour, 0, 23), std::clamp(minute, 0, 59) };
}

NotificationDetails NotificationService::reminderDetails()
{
    NotificationDetails d;
    d.category = QStringLiteral("birthday");
    d.interruptionLevel = QStringLiteral("active");
    d.presentAlert = true;
    d.presentSound = true;
    d.presentBadge = true;
    return d;
}

QFuture<bool> NotificationService::requestPermissions() const
{
    auto notifications = plugin();
    if (!notifications)
        return QtFuture::makeReadyFuture(false);
    return notifications->requestPermissions();
}

QFuture<void> NotificationService::cancelAllNotifications()
{
    auto notifications = plugin();
    if (!notifications)
        return QtFuture::makeReadyFuture();
    return notifications->cancelAll();
}

QFuture<bool> NotificationService::showTestNotification()
{
    auto notifications = plugin();
    if (!notifications)
        return QtFuture::makeReadyFuture(false);
    // The continuation itself returns a future, which unwrap() flattens. The answer is true only
    // after show() has finished, and false when permission is denied.
    return notifications->requestPermissions()
        .then(uiContext(),
            whileAlive(context_.get(),
                [notifications](bool granted) {
                    if (!granted)
                        return QtFuture::makeReadyFuture(false);
                    return notifications
                        ->show(testNotificationId, QStringLiteral("Test-Benachrichtigung"),
                            QStringLiteral("Geburtstags-Benachrichtigungen funktionieren!"), reminderDetails(),
                            QString())
                        .then([] { return true; });
                }))
        .unwrap();
}

QFuture<void> NotificationService::scheduleBirthdayNotifications()
{
    auto notifications = plugin();
    // Unlike the other calls, which answer quietly without a plug-in, this one reports a failure.
    if (!notifications)
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(unavailable()));
    auto run = std::make_shared<Run>();
    // Taking a new number makes every earlier run superseded at its next step.
    run->number = ++latestRun;
    run->plugin = notifications;
    run->promise.start();
    QFuture<void> result = run->promise.future();
    QObject* context = context_.get();
    try {
        andThen(db_->getSettings(), context, run, [this, run, context](const SettingsData& s) {
            andThen(run->plugin->cancelAll(), context, run, [this, run, s] {
                scheduleMode(run, QStringLiteral("og"), s.birthdayNotificationsEnabled, s.birthdayNotificationTime,
                    [this, run, s] {
                        scheduleMode(run, QStringLiteral("lf"), s.birthdayNotificationsEnabledWb,
                            s.birthdayNotificationTimeWb, [run] { run->finish(); });
                    });
            });
        });
    } catch (...) {
        // Reached when the first step throws before it is chained; andThen catches what later
        // steps throw.
        run->fail(std::current_exception());
    }
    return result;
}

void NotificationService::scheduleMode(
    const std::shared_ptr<Run>& run, const QString& mode, bool enabled, const QString& time, std::function<void()> next)
{
    // The run has already cancelled all reminders, so skipping a disabled mode leaves it with
    // none.
    if (!enabled) {
        next();
        return;
    }
    // Plain locals: lambdas cannot capture structured bindings with every compiler we build with.
    const std::pair<int, int> parsed = parseNotificationTime(time);
    const int hour = parsed.first;
    const int minute = parsed.second;
    QObject* context = context_.get();
    andThen(birthdays_->getTodayBirthdays(mode), context, run,
        [this, run, mode, hour, minute, context, next](const QList<MemberData>& today) {
            andThen(birthdays_->getUpcomingBirthdays(mode), context, run,
                [this, run, hour, minute, context, next, today](const QList<MemberData>& upcoming) {
                    const QDateTime now = Clock::now();
                    const QTime at(hour, minute);
                    QList<QFuture<void>> handedOver;
                    auto body = [](const MemberData& m) {
                        return m.firstName + u' ' + m.lastName + QStringLiteral(" hat heute Geburtstag");
                    };
                    for (const MemberData& m : today) {
                        const QDateTime when(now.date(), at);
                        // A time already reached is dropped: with 8:00 set and 9:30 now, today's
                        // members get no reminder.
                        if (when > now)
                            handedOver << scheduleNotification(*run->plugin, body(m), run->nextId++, when);
                    }
                    for (const MemberData& m : upcoming) {
                        if (!m.birthDate)
                            continue;
                        const QDate day = BirthdayService::nextBirthday(m.birthDate->date(), now);
                        // Today's birthdays were handled by the loop above; without this check a
                        // member in both lists could be reminded twice.
                        if (day == now.date())
                            continue;
                        handedOver << scheduleNotification(*run->plugin, body(m), run->nextId++, QDateTime(day, at));
                    }
                    // With no reminders, whenAll is ready at once with an empty list, so the chain
                    // still reaches `next`. It also completes when single futures failed, which is
                    // why each answer is checked.
                    andThen(QtFuture::whenAll(handedOver.begin(), handedOver.end()), context, run,
                        [next](const QList<QFuture<void>>& answers) {
                            for (const QFuture<void>& answer : answers)
                                QFuture<void>(answer).waitForFinished(); // rethrows a refusal
                            next();
                        });
                });
        });
}

QFuture<void> NotificationService::scheduleNotification(
    Notifications& plugin, const QString& body, int id, const QDateTime& local)
{
    // Keeps the instant and changes only the zone it is expressed in.
    const QDateTime inZone = local.toTimeZone(timeZone());
    try {
        return plugin.zonedSchedule(id, reminderTitle, body, inZone, timeZone(), reminderDetails(), QString());
    } catch (...) {
        // Turns a throw into a failed future, so the loops go on with the other members and the
        // failure surfaces when the answers are checked.
        return QtFuture::makeExceptionalFuture(std::current_exception());
    }
}

} // namespace velun
