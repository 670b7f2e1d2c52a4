/*
 * Expands the definitions for MemberStatSnapshotsTable in one translation unit.
 */
#include "data/database/tables/member_stat_snapshots_table.h"

#include "data/database/table_ops_impl.h"

namespace velun {

VELUN_DEFINE_TABLE(MemberStatSnapshotsTable)

} // namespace velun
