/*
 * Provides the spreadsheet import service, constructed with whatever the watched database provider
 * yields; readers obtain it through the provider container.
 */
#pragma once

#include "core/state/providers.h"
#include "domain/providers/database_provider.h"
#include "domain/services/xlsx_import_service.h"

#include <memory>

namespace velun {

inline const Provider<std::shared_ptr<XlsxImportService>> xlsxImportServiceProvider { "xlsxImportServiceProvider",
    [](Ref& ref) { return std::make_shared<XlsxImportService>(ref.watch(databaseProvider)); } };

} // namespace velun
