/*
 * Defines what MemberChangesTable needs beyond its declaration in the header.
 */
#include "data/database/tables/member_changes_table.h"

#include "data/database/table_ops_impl.h"

namespace velun {

VELUN_DEFINE_TABLE(MemberChangesTable)

} // namespace velun
