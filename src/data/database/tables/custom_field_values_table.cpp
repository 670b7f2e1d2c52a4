/*
 * Instantiates the generic row work for custom field values.
 */
#include "data/database/tables/custom_field_values_table.h"

#include "data/database/table_ops_impl.h"

namespace velun {

VELUN_DEFINE_TABLE(CustomFieldValuesTable)

} // namespace velun
