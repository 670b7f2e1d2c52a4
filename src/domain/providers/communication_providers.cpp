/*
 * Supplies the data validation service, and from it the member lists and the count for the active
 * mode. Each loader watches both the service cell and the mode, so a switch of mode queries again.
 */
#include "domain/providers/communication_providers.h"

#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"

namespace velun {

std::shared_ptr<DataValidationService> createDataValidationService(Ref& ref)
{
    return std::make_shared<DataValidationService>(ref.watch(databaseProvider));
}

QFuture<QList<MemberData>> loadAllOutdatedMembers(Ref& ref)
{
    const auto service = ref.watch(dataValidationServiceProvider);
    return service->getOutdatedMembers(ref.watch(activeViewProvider), {});
}

QFuture<QList<MemberData>> loadMembersWithoutFamRs(Ref& ref)
{
    const auto service = ref.watch(dataValidationServiceProvider);
    return service->getMembersWithoutFamRs(ref.watch(activeViewProvider));
}

QFuture<int> computeMembersWithoutFamRsCount(Ref& ref)
{
    // The home screen shows the number only: no member rows are read for it.
    const auto service = ref.watch(dataValidationServiceProvider);
    // This cell does not watch the list cell, so refreshing the list alone leaves the number as it
    // was.
    return service->countMembersWithoutFamRs(ref.watch(activeViewProvider));
}

} // namespace velun
