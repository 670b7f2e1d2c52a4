/*
 * Expands the table definition macro for the strike leaders table.
 */
#include "data/database/tables/strike_leaders_table.h"

#include "data/database/table_ops_impl.h"

namespace velun {

VELUN_DEFINE_TABLE(StrikeLeadersTable)

} // namespace velun
