#pragma once

#include <QDate>
#include <QtGlobal>
#include <QString>
#include <optional>

namespace velun {

// The youth group's age limit per data mode and the completed years of age. A member is
// youth while the completed years are below the limit.
class YouthService {
public:
    static constexpr int minMaxAge = 14;
    static constexpr int maxMaxAge = 30;

    // 25 in the mode "lf", 30 in every other mode.
    static int defaultMaxAge(const QString& dataMode);
    // The stored limit, or the mode's default when none is stored; always within 14..30. The
    // stored number is clamped as it is, so one beyond int's range counts as very large.
    static int resolveMaxAge(std::optional<qint64> stored, const QString& dataMode);
    // Completed years at `date`; one born on 29 February completes a year on 1 March in a
    // common year.
    static int ageAt(const QDate& birthDate, const QDate& date);
};

} // namespace velun
