#include "data/database/schema_upgrade.h"

#include "core/errors/app_exception.h"
#include "data/database/connection.h"

namespace velun {

void upgradeSchema(Connection&, int fromVersion)
{
    // Until the upgrade steps exist, such a file is refused and left exactly as it was.
    throw AppException(QStringLiteral("Die Datenbank hat die Schema-Version %1. Diese Programmversion "
                                      "kann sie noch nicht aktualisieren; die Datei bleibt unverändert.")
                           .arg(fromVersion));
}

} // namespace velun
