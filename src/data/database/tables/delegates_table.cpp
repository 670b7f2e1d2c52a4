/*
 * Defines, in one translation unit, what the header declares for DelegatesTable.
 */
#include "data/database/tables/delegates_table.h"

#include "data/database/table_ops_impl.h"

namespace velun {

VELUN_DEFINE_TABLE(DelegatesTable)

} // namespace velun
