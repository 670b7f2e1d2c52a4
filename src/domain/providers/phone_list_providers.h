#pragma once

#include "core/state/providers.h"
#include "domain/providers/delegate_service_provider.h"
#include "domain/services/delegate_service.h"
#include "domain/services/phone_list_service.h"

#include <memory>

namespace velun {

std::shared_ptr<PhoneListService> createPhoneListService(Ref& ref);
QFuture<PhoneListEntries> loadPhoneListEntries(Ref& ref);
QFuture<PhoneCallRecordsByMember> loadPhoneCallRecords(Ref& ref);
QFuture<QList<DelegateData>> loadDelegates(Ref& ref);
QFuture<DelegateMemberCounts> loadDelegateMemberCounts(Ref& ref);

// The phone list of the active data mode. The asynchronous cells follow the mode; the store
// sends no notices, so every writer refreshes the cells that show what it changed.
inline const Provider<std::shared_ptr<PhoneListService>> phoneListServiceProvider { "phoneListServiceProvider",
    &createPhoneListService };
inline const FutureProvider<PhoneListEntries> phoneListEntriesProvider { "phoneListEntriesProvider",
    &loadPhoneListEntries };
inline const FutureProvider<PhoneCallRecordsByMember> phoneCallRecordsProvider { "phoneCallRecordsProvider",
    &loadPhoneCallRecords };
// The delegates of the active mode in name order.
inline const FutureProvider<QList<DelegateData>> delegatesProvider { "delegatesProvider", &loadDelegates };
inline const FutureProvider<DelegateMemberCounts> delegateMemberCountsProvider { "delegateMemberCountsProvider",
    &loadDelegateMemberCounts };

} // namespace velun
