#include "core/utils/time_zone_lookup.h"

#include <QFileInfo>
#include <QtGlobal>
#include <time.h>

namespace velun {

void pinLocalTimeZoneLookup()
{
#if defined(Q_OS_LINUX)
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    // The leading colon names a zone file; Qt reads this value as "the system zone".
    qputenv("TZ", ":/etc/localtime");
    tzset();
#endif
}

} // namespace velun
