#include "domain/providers/export_service_provider.h"

#include "domain/providers/dashboard_providers.h"
#include "domain/services/export/export_service.h"

namespace velun {

std::shared_ptr<ExportService> createExportService(Ref& ref)
{
    return std::make_shared<ExportService>(ref.watch(jubileeServiceProvider));
}

} // namespace velun
