/*
 * Builds two services over the shared database handle and loads lists, counts and a warning
 * through them. The loaders watch only their service, which in turn watches only the handle, so a
 * database write does not recompute them. After a write has finished, the writer calls the
 * matching invalidate function, and the next load asks the service again.
 */
#include "domain/providers/ehrenamt_providers.h"

#include "domain/providers/database_provider.h"
#include "domain/services/ehrenamt_review_service.h"
#include "domain/services/ehrenamt_service.h"

namespace velun {

std::shared_ptr<EhrenamtService> createEhrenamtService(Ref& ref)
{
    return std::make_shared<EhrenamtService>(ref.watch(databaseProvider));
}

QFuture<QList<EhrenamtDocumentData>> loadAllEhrenamtDocuments(Ref& ref)
{
    return ref.watch(ehrenamtServiceProvider)->getAllDocuments();
}

QFuture<int> loadEhrenamtMarkerCount(Ref& ref)
{
    return ref.watch(ehrenamtServiceProvider)->markerCount();
}

QFuture<bool> loadEhrenamtPreviousMonthWarning(Ref& ref)
{
    return ref.watch(ehrenamtServiceProvider)->previousMonthIncomplete();
}

std::shared_ptr<EhrenamtReviewService> createEhrenamtReviewService(Ref& ref)
{
    return std::make_shared<EhrenamtReviewService>(ref.watch(databaseProvider));
}

QFuture<int> loadEhrenamtReceivedUnverifiedCount(Ref& ref)
{
    return ref.watch(ehrenamtReviewServiceProvider)->unverifiedCount();
}

QFuture<EhrenamtReceivedGroups> loadEhrenamtReceivedGrouped(Ref& ref)
{
    return ref.watch(ehrenamtReviewServiceProvider)->groupedByPerson();
}

void invalidateEhrenamtProviders(ProviderContainer& container)
{
    // Drops the loaded results only; the service cells stay, since their handle has not changed.
    container.invalidate(allEhrenamtDocumentsProvider);
    container.invalidate(ehrenamtMarkerCountProvider);
    container.invalidate(ehrenamtPreviousMonthWarningProvider);
}

void invalidateEhrenamtReceivedProviders(ProviderContainer& container)
{
    container.invalidate(ehrenamtReceivedGroupedProvider);
    container.invalidate(ehrenamtReceivedUnverifiedCountProvider);
}

} // namespace velun
