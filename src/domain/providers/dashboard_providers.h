#pragma once

#include "core/state/providers.h"
#include "domain/models/birthday_date_range.h"
#include "domain/models/jubilee_date_range.h"
#include "domain/models/jubilee_member.h"
#include "domain/services/birthday_service.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <memory>

namespace velun {

class AppDatabase;
class JubileeService;
class NotificationService;

// A group filter key kept in one settings column. Starts as "alle" and turns to the stored
// key once the settings row has been read; a key chosen before that read is the newer one
// and stays.
class StoredGroupFilterNotifier : public StateNotifier<QString> {
public:
    ~StoredGroupFilterNotifier() override;

    // Sets the key at once, then writes only its column without refreshing the settings
    // cell. A failed write fails the future; the key stays for the run.
    QFuture<void> setFilter(const QString& key);
    // Done when the stored key has been read (or could not be).
    QFuture<void> loaded() const { return loaded_; }

protected:
    enum class Column { Birthday, Jubilee };
    StoredGroupFilterNotifier(std::shared_ptr<AppDatabase> db, Column column);

private:
    void loadFilter();

    std::shared_ptr<AppDatabase> db_;
    Column column_;
    bool chosen_ = false;
    QFuture<void> loaded_;
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
};

// The birthday card's group filter ("birthday_filter").
class BirthdayFilterNotifier : public StoredGroupFilterNotifier {
public:
    explicit BirthdayFilterNotifier(std::shared_ptr<AppDatabase> db)
        : StoredGroupFilterNotifier(std::move(db), Column::Birthday)
    {
    }
};

// The jubilee card's group filter ("jubilee_group_filter").
class JubileeGroupFilterNotifier : public StoredGroupFilterNotifier {
public:
    explicit JubileeGroupFilterNotifier(std::shared_ptr<AppDatabase> db)
        : StoredGroupFilterNotifier(std::move(db), Column::Jubilee)
    {
    }
};

std::shared_ptr<BirthdayService> createBirthdayService(Ref& ref);
std::shared_ptr<JubileeService> createJubileeService(Ref& ref);
std::shared_ptr<NotificationService> createNotificationService(Ref& ref);
QFuture<int> loadYouthMaxAge(Ref& ref);
std::unique_ptr<BirthdayFilterNotifier> createBirthdayFilterNotifier(Ref& ref);
std::unique_ptr<JubileeGroupFilterNotifier> createJubileeGroupFilterNotifier(Ref& ref);
std::unique_ptr<StateController<BirthdayDateRange>> createBirthdayDateRange(Ref& ref);
std::unique_ptr<StateController<JubileeDateRange>> createJubileeDateRange(Ref& ref);
QFuture<QList<MemberData>> loadTodayBirthdays(Ref& ref);
QFuture<BirthdaysByDate> loadBirthdaysInRange(Ref& ref);
QFuture<QList<JubileeMember>> loadCurrentMonthJubilees(Ref& ref);
QFuture<QList<JubileeMember>> loadYearlyJubilees(Ref& ref);

inline const Provider<std::shared_ptr<BirthdayService>> birthdayServiceProvider { "birthdayServiceProvider",
    &createBirthdayService };
inline const Provider<std::shared_ptr<JubileeService>> jubileeServiceProvider { "jubileeServiceProvider",
    &createJubileeService };
inline const Provider<std::shared_ptr<NotificationService>> notificationServiceProvider {
    "notificationServiceProvider", &createNotificationService
};

// The youth age limit of the active mode (stored value, or 30 in "og" and 25 in "lf"; 14..30).
inline const FutureProvider<int> youthMaxAgeProvider { "youthMaxAgeProvider", &loadYouthMaxAge };

inline const NotifierProvider<BirthdayFilterNotifier> birthdayFilterProvider { "birthdayFilterProvider",
    &createBirthdayFilterNotifier };
inline const NotifierProvider<JubileeGroupFilterNotifier> jubileeGroupFilterProvider {
    "jubileeGroupFilterProvider", &createJubileeGroupFilterNotifier
};

// The periods of the birthday overview (the current month) and of the jubilee list (the
// current year) at first read; kept for the run, never stored.
inline const StateProvider<BirthdayDateRange> birthdayDateRangeProvider { "birthdayDateRangeProvider",
    &createBirthdayDateRange };
inline const StateProvider<JubileeDateRange> jubileeDateRangeProvider { "jubileeDateRangeProvider",
    &createJubileeDateRange };

inline const FutureProvider<QList<MemberData>> todayBirthdaysProvider { "todayBirthdaysProvider",
    &loadTodayBirthdays };
inline const FutureProvider<BirthdaysByDate> birthdaysInRangeProvider { "birthdaysInRangeProvider",
    &loadBirthdaysInRange };
inline const FutureProvider<QList<JubileeMember>> currentMonthJubileesProvider { "currentMonthJubileesProvider",
    &loadCurrentMonthJubilees };
// The jubilees of every year the period touches, one year after the other, cut to the period.
inline const FutureProvider<QList<JubileeMember>> yearlyJubileesProvider { "yearlyJubileesProvider",
    &loadYearlyJubilees };

} // namespace velun
