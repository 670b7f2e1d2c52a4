/*
 * Builds the column-mapping and CSV import services on the database they watch, so a new database
 * cell value yields new service objects instead of stale ones.
 */
#include "domain/providers/import_service_providers.h"

#include "domain/providers/database_provider.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/csv_import_service.h"

namespace velun {

std::shared_ptr<ColumnMappingService> createColumnMappingService(Ref& ref)
{
    return std::make_shared<ColumnMappingService>(ref.watch(databaseProvider));
}

std::shared_ptr<CsvImportService> createCsvImportService(Ref& ref)
{
    return std::make_shared<CsvImportService>(ref.watch(databaseProvider));
}

} // namespace velun
