#include "domain/providers/export_service_provider.h"

#include "domain/providers/auditor_providers.h"
#include "domain/providers/board_providers.h"
#include "domain/providers/strike_leader_providers.h"
#include "domain/services/export/export_service.h"

namespace velun {

std::shared_ptr<ExportService> createExportService(Ref& ref)
{
    return std::make_shared<ExportService>(ref.watch(auditorServiceProvider), ref.watch(boardServiceProvider),
                                           ref.watch(strikeLeaderServiceProvider));
}

} // namespace velun
