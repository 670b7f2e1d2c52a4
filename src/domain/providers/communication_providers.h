#pragma once

#include "core/state/providers.h"
#include "domain/services/data_validation_service.h"

#include <memory>

namespace velun {

std::shared_ptr<DataValidationService> createDataValidationService(Ref& ref);
inline const Provider<std::shared_ptr<DataValidationService>> dataValidationServiceProvider {
    "dataValidationServiceProvider", &createDataValidationService
};

// The outdated members of the active mode, undated first, then oldest first.
QFuture<QList<MemberData>> loadAllOutdatedMembers(Ref& ref);
inline const FutureProvider<QList<MemberData>> allOutdatedMembersProvider { "allOutdatedMembersProvider",
    &loadAllOutdatedMembers };

// The active members of the active mode without family legal protection, and their number.
QFuture<QList<MemberData>> loadMembersWithoutFamRs(Ref& ref);
inline const FutureProvider<QList<MemberData>> membersWithoutFamRsProvider { "membersWithoutFamRsProvider",
    &loadMembersWithoutFamRs };
QFuture<int> computeMembersWithoutFamRsCount(Ref& ref);
inline const FutureProvider<int> membersWithoutFamRsCountProvider { "membersWithoutFamRsCountProvider",
    &computeMembersWithoutFamRsCount };

} // namespace velun
