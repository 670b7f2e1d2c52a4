/*
 * Builds the strike-leader service on the watched database and feeds two lists from it. Both
 * loaders reach the database only through the service provider, so replacing the database
 * provider's value concerns one place.
 */
#include "domain/providers/strike_leader_providers.h"

#include "domain/providers/database_provider.h"
#include "domain/services/strike_leader_service.h"

namespace velun {

std::shared_ptr<StrikeLeaderService> createStrikeLeaderService(Ref& ref)
{
    return std::make_shared<StrikeLeaderService>(ref.watch(databaseProvider));
}

QFuture<QList<StrikeLeaderWithDetails>> loadActiveStrikeLeaders(Ref& ref)
{
    return ref.watch(strikeLeaderServiceProvider)->getActiveStrikeLeaders();
}

QFuture<QStringList> loadStrikeLeaderEmails(Ref& ref)
{
    return ref.watch(strikeLeaderServiceProvider)->getStrikeLeaderEmails();
}

} // namespace velun
