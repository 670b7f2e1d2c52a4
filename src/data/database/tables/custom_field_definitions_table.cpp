/*
 * Instantiates the generic row work for custom field definitions.
 */
#include "data/database/tables/custom_field_definitions_table.h"

#include "data/database/table_ops_impl.h"

namespace velun {

VELUN_DEFINE_TABLE(CustomFieldDefinitionsTable)

} // namespace velun
