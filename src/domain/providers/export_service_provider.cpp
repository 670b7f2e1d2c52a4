/*
 * Assembles the export service from five services held by their own cells, so it shares those
 * instances instead of making its own. Watching them ties this cell to theirs: if one is rebuilt,
 * so is the export service.
 */
#include "domain/providers/export_service_provider.h"

#include "domain/providers/auditor_providers.h"
#include "domain/providers/board_providers.h"
#include "domain/providers/dashboard_providers.h"
#include "domain/providers/strike_leader_providers.h"
#include "domain/services/export/export_service.h"

namespace velun {

std::shared_ptr<ExportService> createExportService(Ref& ref)
{
    return std::make_shared<ExportService>(ExportServices {
        .auditors = ref.watch(auditorServiceProvider),
        .boards = ref.watch(boardServiceProvider),
        .jubilees = ref.watch(jubileeServiceProvider),
        .history = ref.watch(positionHistoryServiceProvider),
        .strikeLeaders = ref.watch(strikeLeaderServiceProvider),
    });
}

} // namespace velun
