#pragma once

#include "core/state/providers.h"
#include "domain/models/strike_leader_with_details.h"

#include <QStringList>
#include <memory>

namespace velun {

class StrikeLeaderService;

std::shared_ptr<StrikeLeaderService> createStrikeLeaderService(Ref& ref);
QFuture<QList<StrikeLeaderWithDetails>> loadActiveStrikeLeaders(Ref& ref);
QFuture<QStringList> loadStrikeLeaderEmails(Ref& ref);

inline const Provider<std::shared_ptr<StrikeLeaderService>> strikeLeaderServiceProvider {
    "strikeLeaderServiceProvider", &createStrikeLeaderService
};
// The active strike leaders with their member rows; kept until a writer refreshes it.
inline const FutureProvider<QList<StrikeLeaderWithDetails>> activeStrikeLeadersProvider {
    "activeStrikeLeadersProvider", &loadActiveStrikeLeaders
};
// Read through ProviderContainer::refresh by its users, so the addresses are those of now.
inline const FutureProvider<QStringList> strikeLeaderEmailsProvider { "strikeLeaderEmailsProvider",
    &loadStrikeLeaderEmails };

} // namespace velun
