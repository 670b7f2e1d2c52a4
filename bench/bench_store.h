#pragma once

// The store of a benchmark: a file of its own, filled before the measured steps, and the
// container's database cell pointed at it as the application's points at the default file.

#include "core/state/providers.h"
#include "data/database/app_database.h"
#include "data/database/tables/members_table.h"
#include "domain/providers/database_provider.h"

#include <memory>

namespace velun::bench {

// Writes the members into the store at `path` in one transaction and closes it again.
inline void writeMembers(const QString& path, const QList<MembersCompanion>& rows)
{
    AppDatabase db(path);
    db.transaction([&rows](Connection& c) { c.batchInsert<MembersTable>(rows); }).waitForFinished();
    db.close();
}

inline void useStoreAt(ProviderContainer& container, const QString& path)
{
    container.overrideWith(databaseProvider, [path](Ref& ref) {
        auto db = std::make_shared<AppDatabase>(path);
        ref.onDispose([db] { db->close(); });
        return db;
    });
}

} // namespace velun::bench
