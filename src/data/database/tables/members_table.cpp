/*
 * Defines the code that the header declares for MembersTable.
 */
#include "data/database/tables/members_table.h"

#include "data/database/table_ops_impl.h"

namespace velun {

VELUN_DEFINE_TABLE(MembersTable)

} // namespace velun
