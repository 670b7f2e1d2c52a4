/*
 * Instantiates the generic row work for auditors and audit records.
 */
#include "data/database/tables/auditors_table.h"

#include "data/database/table_ops_impl.h"

namespace velun {

VELUN_DEFINE_TABLE(AuditorsTable)
VELUN_DEFINE_TABLE(AuditRecordsTable)

} // namespace velun
