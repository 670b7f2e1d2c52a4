/*
 * Expands the definitions behind EhrenamtDocumentsTable once, apart from its declaration.
 */
#include "data/database/tables/ehrenamt_documents_table.h"

#include "data/database/table_ops_impl.h"

namespace velun {

VELUN_DEFINE_TABLE(EhrenamtDocumentsTable)

} // namespace velun
