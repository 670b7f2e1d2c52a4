/*
 * Answers the system time, or a fixed moment converted to local time; one mutex guards that
 * moment, so threads may read and set it.
 */
#include "core/utils/clock.h"

#include <QMutex>
#include <QMutexLocker>

namespace velun {

namespace {
QMutex fixedLock;
std::optional<QDateTime> fixedMoment;
} // namespace

QDateTime Clock::now()
{
    QMutexLocker lock(&fixedLock);
    if (fixedMoment)
        return fixedMoment->toLocalTime();
    return QDateTime::currentDateTime();
}

void Clock::setFixed(const std::optional<QDateTime>& moment)
{
    QMutexLocker lock(&fixedLock);
    fixedMoment = moment;
}

} // namespace velun
