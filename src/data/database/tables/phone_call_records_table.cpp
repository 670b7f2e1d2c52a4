/*
 * Supplies the definitions that belong to PhoneCallRecordsTable's declaration.
 */
#include "data/database/tables/phone_call_records_table.h"

#include "data/database/table_ops_impl.h"

namespace velun {

VELUN_DEFINE_TABLE(PhoneCallRecordsTable)

} // namespace velun
