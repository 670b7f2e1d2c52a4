/*
 * Defines what the header declares for PositionHistoryTable.
 */
#include "data/database/tables/position_history_table.h"

#include "data/database/table_ops_impl.h"

namespace velun {

VELUN_DEFINE_TABLE(PositionHistoryTable)

} // namespace velun
