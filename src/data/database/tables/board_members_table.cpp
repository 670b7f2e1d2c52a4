/*
 * Instantiates the generic row work for the board members table.
 */
#include "data/database/tables/board_members_table.h"

#include "data/database/table_ops_impl.h"

namespace velun {

VELUN_DEFINE_TABLE(BoardMembersTable)

} // namespace velun
