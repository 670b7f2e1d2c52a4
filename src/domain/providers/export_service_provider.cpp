#include "domain/providers/export_service_provider.h"

#include "domain/services/export/export_service.h"

namespace velun {

std::shared_ptr<ExportService> createExportService(Ref&)
{
    return std::make_shared<ExportService>();
}

} // namespace velun
