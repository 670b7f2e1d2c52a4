#pragma once

#include "core/state/providers.h"
#include "domain/models/auditor_with_details.h"

#include <QStringList>
#include <memory>

namespace velun {

class AuditorService;

std::shared_ptr<AuditorService> createAuditorService(Ref& ref);
QFuture<QList<AuditorWithDetails>> loadActiveAuditors(Ref& ref);
QFuture<QStringList> loadAuditorEmails(Ref& ref);

inline const Provider<std::shared_ptr<AuditorService>> auditorServiceProvider { "auditorServiceProvider",
    &createAuditorService };
// The open auditor rows with member and audit records; kept until a writer refreshes it.
inline const FutureProvider<QList<AuditorWithDetails>> activeAuditorsProvider { "activeAuditorsProvider",
    &loadActiveAuditors };
// Read through ProviderContainer::refresh by its users, so the addresses are those of now.
inline const FutureProvider<QStringList> auditorEmailsProvider { "auditorEmailsProvider", &loadAuditorEmails };

} // namespace velun
