/*
 * Supplies the phone list, call records, delegates and delegate member counts of the active data
 * mode. The loaders watch both a service cell and the mode, so a change of either starts a new
 * load. The services in turn are built on the watched database, which makes a replaced database
 * reach the loaded lists as well.
 */
#include "domain/providers/phone_list_providers.h"

#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"

namespace velun {

std::shared_ptr<DelegateService> createDelegateService(Ref& ref)
{
    return std::make_shared<DelegateService>(ref.watch(databaseProvider));
}

std::shared_ptr<PhoneListService> createPhoneListService(Ref& ref)
{
    return std::make_shared<PhoneListService>(ref.watch(databaseProvider));
}

QFuture<PhoneListEntries> loadPhoneListEntries(Ref& ref)
{
    return ref.watch(phoneListServiceProvider)->getAllEntries(ref.watch(activeViewProvider));
}

QFuture<PhoneCallRecordsByMember> loadPhoneCallRecords(Ref& ref)
{
    return ref.watch(phoneListServiceProvider)->getAllCallRecordsGrouped(ref.watch(activeViewProvider));
}

QFuture<QList<DelegateData>> loadDelegates(Ref& ref)
{
    return ref.watch(delegateServiceProvider)->getAllDelegates(ref.watch(activeViewProvider));
}

QFuture<DelegateMemberCounts> loadDelegateMemberCounts(Ref& ref)
{
    return ref.watch(delegateServiceProvider)->getDelegateMemberCounts(ref.watch(activeViewProvider));
}

} // namespace velun
