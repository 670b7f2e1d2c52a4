#pragma once

#include "core/state/providers.h"
#include "data/database/tables/ehrenamt_documents_table.h"
#include "data/database/tables/ehrenamt_received_table.h"

#include <QList>
#include <memory>

namespace velun {

class EhrenamtReviewService;
class EhrenamtService;

using EhrenamtReceivedGroups = QList<QPair<QString, QList<EhrenamtReceivedData>>>;

std::shared_ptr<EhrenamtService> createEhrenamtService(Ref& ref);
QFuture<QList<EhrenamtDocumentData>> loadAllEhrenamtDocuments(Ref& ref);
QFuture<int> loadEhrenamtMarkerCount(Ref& ref);
QFuture<bool> loadEhrenamtPreviousMonthWarning(Ref& ref);
std::shared_ptr<EhrenamtReviewService> createEhrenamtReviewService(Ref& ref);
QFuture<int> loadEhrenamtReceivedUnverifiedCount(Ref& ref);
QFuture<EhrenamtReceivedGroups> loadEhrenamtReceivedGrouped(Ref& ref);

// The volunteer-allowance months. None of these cells watches the data mode or the settings;
// writers refresh them with invalidateEhrenamtProviders.
inline const Provider<std::shared_ptr<EhrenamtService>> ehrenamtServiceProvider { "ehrenamtServiceProvider",
    &createEhrenamtService };
inline const FutureProvider<QList<EhrenamtDocumentData>> allEhrenamtDocumentsProvider {
    "allEhrenamtDocumentsProvider", &loadAllEhrenamtDocuments
};
inline const FutureProvider<int> ehrenamtMarkerCountProvider { "ehrenamtMarkerCountProvider",
    &loadEhrenamtMarkerCount };
inline const FutureProvider<bool> ehrenamtPreviousMonthWarningProvider { "ehrenamtPreviousMonthWarningProvider",
    &loadEhrenamtPreviousMonthWarning };

// The applications received from other volunteers.
inline const Provider<std::shared_ptr<EhrenamtReviewService>> ehrenamtReviewServiceProvider {
    "ehrenamtReviewServiceProvider", &createEhrenamtReviewService
};
inline const FutureProvider<int> ehrenamtReceivedUnverifiedCountProvider { "ehrenamtReceivedUnverifiedCountProvider",
    &loadEhrenamtReceivedUnverifiedCount };
inline const FutureProvider<EhrenamtReceivedGroups> ehrenamtReceivedGroupedProvider {
    "ehrenamtReceivedGroupedProvider", &loadEhrenamtReceivedGrouped
};

// After every write of a month record: the month list, the marker count and the warning.
void invalidateEhrenamtProviders(ProviderContainer& container);
// After every import, deletion or counter-signature of a received application.
void invalidateEhrenamtReceivedProviders(ProviderContainer& container);

} // namespace velun
