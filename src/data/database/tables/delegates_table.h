/*
 * Describes the delegates table in one column list and hands that list to the declaring macro
 * together with the C++ type names and the SQL table name. The matching .cpp expands the defining
 * macro for the same table type, so both sides have to use the name DelegatesTable.
 */
#pragma once

#include "data/database/table_declaration.h"

namespace velun {

// Delegates who phone members, per data set.
// Columns: field, SQL name, type, NULL, default, constraint (bool columns get their CHECK).
#define VELUN_DELEGATES_COLUMNS(C)                                                                                     \
    C(id, "id", Int, NotNull, NoDefault, PrimaryKey)                                                                   \
    C(name, "name", Text, NotNull, NoDefault, NoConstraint)                                                            \
    C(notes, "notes", Text, Nullable, NoDefault, NoConstraint)                                                         \
    C(dataMode, "data_mode", Text, NotNull, Lit("'lf'"), NoConstraint)                                                 \
    C(color, "color", Int, Nullable, NoDefault, NoConstraint)                                                          \
    C(createdAt, "created_at", DateTime, NotNull, Now, NoConstraint)                                                   \
    C(updatedAt, "updated_at", DateTime, NotNull, Now, NoConstraint)

// A delegate inserted without a data_mode lands in 'lf', whereas a member inserted that way lands
// in 'og'. The Now default of updated_at applies on insert, so an edit has to write that column
// itself to move it.
VELUN_DECLARE_TABLE(DelegatesTable, DelegateData, DelegatesCompanion, "delegates", VELUN_DELEGATES_COLUMNS)

} // namespace velun
