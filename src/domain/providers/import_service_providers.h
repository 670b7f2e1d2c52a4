#pragma once

#include "core/state/providers.h"

#include <memory>

namespace velun {

class ColumnMappingService;
class CsvImportService;

std::shared_ptr<ColumnMappingService> createColumnMappingService(Ref& ref);
std::shared_ptr<CsvImportService> createCsvImportService(Ref& ref);

// The shared column-mapping service; it keeps no cache, so every user sees the stored values.
inline const Provider<std::shared_ptr<ColumnMappingService>> columnMappingServiceProvider {
    "columnMappingServiceProvider", &createColumnMappingService
};

inline const Provider<std::shared_ptr<CsvImportService>> csvImportServiceProvider { "csvImportServiceProvider",
    &createCsvImportService };

} // namespace velun
