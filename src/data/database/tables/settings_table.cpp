/*
 * Defines the code behind SettingsTable's declaration in the header.
 */
#include "data/database/tables/settings_table.h"

#include "data/database/table_ops_impl.h"

namespace velun {

VELUN_DEFINE_TABLE(SettingsTable)

} // namespace velun
