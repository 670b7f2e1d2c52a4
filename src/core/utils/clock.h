#pragma once

#include <QDate>
#include <QDateTime>
#include <optional>

namespace velun {

// The current local date and time as the date rules see it. Tests fix it to a moment of
// their choosing, so birthdays and reminders can be checked on any day of the year.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }

    // A fixed moment (local time) that now() answers from then on; nothing restores the
    // system clock.
    static void setFixed(const std::optional<QDateTime>& moment);
};

} // namespace velun
