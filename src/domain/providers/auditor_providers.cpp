/*
 * Builds the auditor service on the watched database cell; the open auditor rows and the addresses
 * are both loaded through that one service cell, so they read the same database.
 */
#include "domain/providers/auditor_providers.h"

#include "domain/providers/database_provider.h"
#include "domain/services/auditor_service.h"

namespace velun {

std::shared_ptr<AuditorService> createAuditorService(Ref& ref)
{
    return std::make_shared<AuditorService>(ref.watch(databaseProvider));
}

QFuture<QList<AuditorWithDetails>> loadActiveAuditors(Ref& ref)
{
    return ref.watch(auditorServiceProvider)->getActiveAuditorsWithDetails();
}

QFuture<QStringList> loadAuditorEmails(Ref& ref)
{
    return ref.watch(auditorServiceProvider)->getAllAuditorEmails();
}

} // namespace velun
