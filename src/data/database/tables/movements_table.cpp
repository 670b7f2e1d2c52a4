/*
 * Defines, separately from the header, what MovementsTable declares.
 */
#include "data/database/tables/movements_table.h"

#include "data/database/table_ops_impl.h"

namespace velun {

VELUN_DEFINE_TABLE(MovementsTable)

} // namespace velun
