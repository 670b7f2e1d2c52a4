/*
 * Runs the birthday reminder scheduler against a fake platform and a clock held at a chosen
 * moment, then compares what the fake plugin recorded. The fixture stores the members and writes
 * the switches and times of both modes into the settings. A test then pins the clock, awaits a
 * scheduling run and reads the recorded reminders back as short strings. The clock object has to
 * be alive while the run goes on, because the expected dates are counted from it. The last test
 * does without the fixture and empties the plugin registry instead.
 */
#include "birthday_test_data.h"

#include "fake_platform.h"

#include "core/errors/app_exception.h"
#include "domain/services/birthday_service.h"
#include "domain/services/notification_service.h"

#include <gtest/gtest.h>

using namespace velun;
using test::at;
using test::member;

namespace {

// The order of the members matters, since C++ builds them as declared: the fake platform is in
// place first, then the database, then the service that is handed the database. Moving the service
// above the database would pass it an unset pointer.
struct Reminders {
    test::FakePlatform platform;
    std::shared_ptr<AppDatabase> db;
    NotificationService service;

    Reminders(const QString& name, const QList<MemberData>& members)
        : db(test::storeWith(name, members))
        , service(db, std::make_shared<BirthdayService>(db))
    {
    }
    // The body runs before any member is destroyed, so the database is closed while the service
    // and the fake platform still exist.
    ~Reminders() { db->close(); }

    // The "og" values go into the plain columns and the "lf" values into those ending in Wb. Times
    // are stored as raw text, so a test can write "18" or "abc" and leave the parsing to the
    // service.
    void settings(bool og, const QString& ogTime, bool lf, const QString& lfTime)
    {
        SettingsCompanion v;
        v.birthdayNotificationsEnabled = og;
        v.birthdayNotificationTime = ogTime;
        v.birthdayNotificationsEnabledWb = lf;
        v.birthdayNotificationTimeWb = lfTime;
        // Awaited, so that the settings are written before the next run is started.
        test::await(db->updateSettings(v));
    }
    // "id|body|time in Berlin" per scheduled reminder.
    QStringList scheduled() const
    {
        // The recorded order is kept and the ids are part of the text, so a comparison also checks
        // the order and numbering of the reminders.
        QStringList out;
        for (const test::RecordedNotification& n : platform.notifications->scheduled) {
            // What all reminders share is checked here on each call, which leaves only the
            // differing parts for the strings. These have to be EXPECT checks: the ASSERT macros
            // return without a value and do not compile in a function that returns a list.
            EXPECT_EQ(n.title, "Geburtstag heute!");
            EXPECT_EQ(n.zone, "Europe/Berlin");
            // The text built below shows the wall clock of this QDateTime, so it is Berlin time
            // only if the value itself carries that zone and not just the zone name beside it.
            EXPECT_EQ(n.at.timeZone().id(), "Europe/Berlin");
            EXPECT_EQ(n.details.category, "birthday");
            EXPECT_EQ(n.details.interruptionLevel, "active");
            EXPECT_TRUE(n.details.presentAlert && n.details.presentSound && n.details.presentBadge);
            EXPECT_EQ(n.payload, "");
            out << QString::number(n.id) + "|" + n.body + "|" + n.at.toString("yyyy-MM-dd HH:mm");
        }
        return out;
    }
};

MemberData named(const QString& id, const QString& first, const QString& last, QDate born, const QString& mode = "og")
{
    // Only the names are set afterwards, because the expected reminder text is made from them.
    MemberData m = member(id, born, std::nullopt, mode);
    m.firstName = first;
    m.lastName = last;
    return m;
}

} // namespace

TEST(NotificationService, ParsesTheStoredTime)
{
    // Each half falls back by itself: an unreadable hour becomes 8 and an unreadable minute 0, so
    // "12:xx" keeps its 12. Numbers out of range are clamped, not refused: "25:70" gives 23:59 and
    // "-3:-1" gives 0:00.
    const struct { const char* text; int hour, minute; } cases[] = {
        { "08:00", 8, 0 }, { "9", 9, 0 }, { "", 8, 0 }, { "25:70", 23, 59 }, { "7:5", 7, 5 },
        { "18", 18, 0 }, { "abc", 8, 0 }, { "-3:-1", 0, 0 }, { "12:xx", 12, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NotificationService::parseNotificationTime(c.text), std::make_pair(c.hour, c.minute)) << c.text;
}

TEST(NotificationService, SchedulesTodayAndTheComingDaysPerModeWithRunningIds)
{
    // The birthdays mark the edge of the window. Seen from 14 March, the one on the 22nd is eight
    // days away and gets a reminder, the one on the 23rd is nine days away and gets none.
    Reminders r("remind-modes",
        { named("1", "Anna", "Alt", { 1980, 3, 14 }), named("2", "Bert", "Bach", { 1990, 3, 22 }),
            named("3", "Cora", "Chor", { 1970, 3, 15 }), named("4", "Dirk", "Damm", { 1985, 3, 23 }),
            named("5", "Erna", "Eck", { 2000, 3, 16 }, "lf"), named("6", "Falk", "Fink", { 2001, 3, 14 }, "lf") });
    r.settings(true, "08:00", true, "18");
    {
        test::FixedClock clock(at(2026, 3, 14, 7, 30));
        test::await(r.service.scheduleBirthdayNotifications());
    }
    // Ids run on across the modes: the "og" reminders take 0 to 2 by date, then "lf" goes on with
    // 3 and 4, although its first date lies before the second "og" one.
    EXPECT_EQ(r.scheduled(),
        (QStringList { "0|Anna Alt hat heute Geburtstag|2026-03-14 08:00",
            "1|Cora Chor hat heute Geburtstag|2026-03-15 08:00", "2|Bert Bach hat heute Geburtstag|2026-03-22 08:00",
            "3|Falk Fink hat heute Geburtstag|2026-03-14 18:00", "4|Erna Eck hat heute Geburtstag|2026-03-16 18:00" }));
    EXPECT_EQ(r.platform.notifications->cancelAllCalls, 1);

    // Later that morning today's "og" reminder is past; a new run replaces the whole set.
    {
        // At 09:00 the 08:00 reminder of the same day is left out and the ids start again at 0.
        // The "lf" reminder at 18:00 is still ahead and stays.
        test::FixedClock clock(at(2026, 3, 14, 9));
        test::await(r.service.scheduleBirthdayNotifications());
    }
    EXPECT_EQ(r.platform.notifications->cancelAllCalls, 2);
    EXPECT_EQ(r.scheduled(),
        (QStringList { "0|Cora Chor hat heute Geburtstag|2026-03-15 08:00",
            "1|Bert Bach hat heute Geburtstag|2026-03-22 08:00", "2|Falk Fink hat heute Geburtstag|2026-03-14 18:00",
            "3|Erna Eck hat heute Geburtstag|2026-03-16 18:00" }));

    // Both modes off: everything pending is cancelled and nothing scheduled.
    r.settings(false, "08:00", false, "08:00");
    {
        test::FixedClock clock(at(2026, 3, 14, 9));
        test::await(r.service.scheduleBirthdayNotifications());
    }
    EXPECT_EQ(r.platform.notifications->cancelAllCalls, 3);
    EXPECT_TRUE(r.scheduled().isEmpty());
}

TEST(NotificationService, TimesAcrossTheYearsEndLeapDayAndClockChange)
{
    // The birthdays lie far enough apart that each case below finds just one of them in its
    // window.
    Reminders r("remind-dates",
        { named("1", "Jan", "Neu", { 1980, 1, 2 }), named("2", "Lea", "Schalt", { 2000, 2, 29 }),
            named("3", "Udo", "Uhr", { 1975, 3, 29 }), named("4", "Ole", "Herbst", { 1975, 10, 26 }) });
    r.settings(true, "abc", false, "08:00");
    // From 30 December the window reaches into the next year, so the date must be 2027. That year
    // has no 29 February, and the reminder moves to 1 March. In the last two cases the clocks
    // change between now and the reminder, so adding whole spans of 24 hours would miss 08:00 by
    // an hour.
    const struct { QDateTime now; QStringList expected; } cases[] = {
        { at(2026, 12, 30, 10), { "0|Jan Neu hat heute Geburtstag|2027-01-02 08:00" } },
        { at(2027, 2, 25, 10), { "0|Lea Schalt hat heute Geburtstag|2027-03-01 08:00" } },
        // The day the clocks go forward and the day they go back: 08:00 on the wall clock.
        { at(2026, 3, 27, 12), { "0|Udo Uhr hat heute Geburtstag|2026-03-29 08:00" } },
        { at(2026, 10, 24, 12), { "0|Ole Herbst hat heute Geburtstag|2026-10-26 08:00" } },
    };
    for (const auto& c : cases) {
        test::FixedClock clock(c.now);
        test::await(r.service.scheduleBirthdayNotifications());
        EXPECT_EQ(r.scheduled(), c.expected) << c.now.toString(Qt::ISODate).toStdString();
    }
    // The instant: 08:00 in Berlin is 07:00 UTC once winter time has begun.
    EXPECT_EQ(r.platform.notifications->scheduled.value(0).at.toUTC(), QDateTime(QDate(2026, 10, 26), QTime(7, 0), Qt::UTC));
}

TEST(NotificationService, OverlappingRunsLeaveOneSetAndFailuresReachTheCaller)
{
    Reminders r("remind-overlap", { named("1", "Anna", "Alt", { 1980, 3, 15 }) });
    r.settings(true, "08:00", false, "08:00");
    test::FixedClock clock(at(2026, 3, 14, 9));
    // Both runs are started before either is awaited. If their cancelling and scheduling mixed,
    // the same reminder could be left twice.
    QFuture<void> first = r.service.scheduleBirthdayNotifications();
    QFuture<void> second = r.service.scheduleBirthdayNotifications();
    test::await(first);
    test::await(second);
    EXPECT_EQ(r.scheduled(), QStringList { "0|Anna Alt hat heute Geburtstag|2026-03-15 08:00" });

    // The plugin's failure has to travel through the future: await throws it again here, so the
    // caller learns that the reminders were not set.
    r.platform.notifications->failSchedule = true;
    EXPECT_THROW(test::await(r.service.scheduleBirthdayNotifications()), AppException);
}

TEST(NotificationService, TestNotificationOnlyWhenPermitted)
{
    Reminders r("remind-test", { named("1", "Anna", "Alt", { 1980, 3, 15 }) });
    r.settings(true, "08:00", false, "08:00");
    test::FixedClock clock(at(2026, 3, 14, 9));
    // Leaves one pending reminder, so the end of the test can show that a test notification
    // neither removes nor adds any.
    test::await(r.service.scheduleBirthdayNotifications());

    r.platform.notifications->permission = false;
    EXPECT_FALSE(test::await(r.service.requestPermissions()));
    EXPECT_FALSE(test::await(r.service.showTestNotification()));
    EXPECT_TRUE(r.platform.notifications->shown.isEmpty());

    // The same service is used after the refusal, so an earlier "no" must not be remembered.
    r.platform.notifications->permission = true;
    EXPECT_TRUE(test::await(r.service.showTestNotification()));
    ASSERT_EQ(r.platform.notifications->shown.size(), 1);
    const test::RecordedNotification& shown = r.platform.notifications->shown[0];
    // The running ids of the reminders start at 0, so 999 does not replace one of the few that are
    // pending.
    EXPECT_EQ(shown.id, 999);
    EXPECT_EQ(shown.title, "Test-Benachrichtigung");
    EXPECT_EQ(shown.body, "Geburtstags-Benachrichtigungen funktionieren!");
    EXPECT_EQ(shown.details.category, "birthday");
    EXPECT_EQ(shown.payload, "");
    // The pending reminders stay as they were.
    EXPECT_EQ(r.platform.notifications->scheduled.size(), 1);
    EXPECT_EQ(r.platform.notifications->cancelAllCalls, 1);
}

TEST(NotificationService, WithoutPluginNothingIsShownAndSchedulingFails)
{
    // Cleared before the service is built, so it finds no plugin whenever it looks for one,
    // whatever an earlier test registered.
    PluginRegistry::instance().clear();
    auto db = test::storeWith("remind-none", {});
    NotificationService service(db, std::make_shared<BirthdayService>(db));
    EXPECT_FALSE(test::await(service.requestPermissions()));
    EXPECT_FALSE(test::await(service.showTestNotification()));
    // Asking and showing answer with false, but scheduling throws, so missing reminders cannot
    // pass for a finished run.
    EXPECT_THROW(test::await(service.scheduleBirthdayNotifications()), AppException);
    db->close();
}
