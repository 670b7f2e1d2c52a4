/*
 * Expands the definitions for PhoneListEntriesTable once for the program.
 */
#include "data/database/tables/phone_list_entries_table.h"

#include "data/database/table_ops_impl.h"

namespace velun {

VELUN_DEFINE_TABLE(PhoneListEntriesTable)

} // namespace velun
