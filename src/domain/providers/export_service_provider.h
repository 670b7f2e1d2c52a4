#pragma once

#include "core/state/providers.h"

#include <memory>

namespace velun {

class ExportService;

std::shared_ptr<ExportService> createExportService(Ref& ref);

// The one export service of the run; the writers' services join its construction.
inline const Provider<std::shared_ptr<ExportService>> exportServiceProvider { "exportServiceProvider",
    &createExportService };

} // namespace velun
