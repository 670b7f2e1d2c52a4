/*
 * Loads the settings row from the watched database, so replacing that database reloads it.
 */
#include "domain/providers/settings_provider.h"

#include "data/database/app_database.h"
#include "domain/providers/database_provider.h"

namespace velun {

QFuture<SettingsData> loadSettings(Ref& ref)
{
    return ref.watch(databaseProvider)->getSettings();
}

} // namespace velun
