/*
 * Declares the table that describes user-defined fields: their name, type, mode, order and
 * visibility, and an optional import column. Text defaults carry their own single quotes inside
 * Lit because the string goes into the CREATE TABLE statement as it stands.
 */
#pragma once

#include "data/database/table_declaration.h"

namespace velun {

// User-defined member fields.
// Columns: field, SQL name, type, NULL, default, constraint (bool columns get their CHECK).
#define VELUN_CUSTOM_FIELD_DEFINITIONS_COLUMNS(C)                                                                      \
    C(id, "id", Int, NotNull, NoDefault, PrimaryKey)                                                                   \
    C(fieldName, "field_name", Text, NotNull, NoDefault, NoConstraint)                                                 \
    C(fieldType, "field_type", Text, NotNull, Lit("'text'"), NoConstraint)                                             \
    C(mode, "mode", Text, NotNull, Lit("'both'"), NoConstraint)                                                        \
    C(sortOrder, "sort_order", Int, NotNull, Lit("0"), NoConstraint)                                                   \
    C(isVisible, "is_visible", Bool, NotNull, Lit("1"), NoConstraint)                                                  \
    C(importColumnName, "import_column_name", Text, Nullable, NoDefault, NoConstraint)                                 \
    C(createdAt, "created_at", DateTime, NotNull, Now, NoConstraint)                                                   \
    C(updatedAt, "updated_at", DateTime, NotNull, Now, NoConstraint)

// Only fieldName is required on insert; a definition with nothing else set becomes a visible
// 'text' field with mode 'both' and sort order 0. There is no UNIQUE clause, so the table itself
// accepts two definitions with the same name.
VELUN_DECLARE_TABLE(CustomFieldDefinitionsTable, CustomFieldDefinitionData, CustomFieldDefinitionsCompanion,
    "custom_field_definitions", VELUN_CUSTOM_FIELD_DEFINITIONS_COLUMNS)

} // namespace velun
