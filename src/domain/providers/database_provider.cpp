/*
 * Builds the shared database handle; the dispose callback holds a copy until it closes.
 */
#include "domain/providers/database_provider.h"

#include "data/database/app_database.h"

namespace velun {

std::shared_ptr<AppDatabase> createAppDatabase(Ref& ref)
{
    auto db = std::make_shared<AppDatabase>();
    ref.onDispose([db] { db->close(); });
    return db;
}

} // namespace velun
