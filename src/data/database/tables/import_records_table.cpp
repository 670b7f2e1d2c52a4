/*
 * Supplies the definitions for ImportRecordsTable in their own translation unit.
 */
#include "data/database/tables/import_records_table.h"

#include "data/database/table_ops_impl.h"

namespace velun {

VELUN_DEFINE_TABLE(ImportRecordsTable)

} // namespace velun
