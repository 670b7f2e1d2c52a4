/*
 * Supplies the age limit for a data mode and counts completed years from calendar dates.
 */
#include "domain/services/youth_service.h"

#include <algorithm>

namespace velun {

int YouthService::defaultMaxAge(const QString& dataMode)
{
    return dataMode == u"lf" ? 25 : 30;
}

int YouthService::resolveMaxAge(std::optional<qint64> stored, const QString& dataMode)
{
    return int(std::clamp<qint64>(stored.value_or(defaultMaxAge(dataMode)), minMaxAge, maxMaxAge));
}

int YouthService::ageAt(const QDate& birthDate, const QDate& date)
{
    int age = date.year() - birthDate.year();
    // Takes one year off until the birthday is reached: born 15 June 2000, 14 June 2020 gives 20 -
    // 1 = 19.
    if (date.month() < birthDate.month() || (date.month() == birthDate.month() && date.day() < birthDate.day()))
        --age;
    return age;
}

} // namespace velun
