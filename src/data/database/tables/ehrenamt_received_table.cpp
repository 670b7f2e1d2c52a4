/*
 * Defines the members that the header declares for EhrenamtReceivedTable.
 */
#include "data/database/tables/ehrenamt_received_table.h"

#include "data/database/table_ops_impl.h"

namespace velun {

VELUN_DEFINE_TABLE(EhrenamtReceivedTable)

} // namespace velun
