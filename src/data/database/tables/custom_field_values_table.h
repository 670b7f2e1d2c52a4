/*
 * Declares the table that holds one value of a user-defined field per row, linked to its
 * definition by field_definition_id. SQLite checks that reference only on connections where
 * foreign key enforcement is switched on.
 */
#pragma once

#include "data/database/table_declaration.h"

namespace velun {

// Values of user-defined fields, per member and data mode.
// Columns: field, SQL name, type, NULL, default, constraint (bool columns get their CHECK).
#define VELUN_CUSTOM_FIELD_VALUES_COLUMNS(C)                                                                           \
    C(id, "id", Int, NotNull, NoDefault, PrimaryKey)                                                                   \
    C(memberId, "member_id", Text, NotNull, NoDefault, NoConstraint)                                                   \
    C(dataMode, "data_mode", Text, NotNull, Lit("'og'"), NoConstraint)                                                 \
    C(fieldDefinitionId, "field_definition_id", Int, NotNull, NoDefault,                                               \
        Constraint("REFERENCES custom_field_definitions (id)"))                                                        \
    C(value, "value", Text, Nullable, NoDefault, NoConstraint)                                                         \
    C(createdAt, "created_at", DateTime, NotNull, Now, NoConstraint)                                                   \
    C(updatedAt, "updated_at", DateTime, NotNull, Now, NoConstraint)

// An insert needs memberId and fieldDefinitionId; an absent dataMode becomes 'og'. No UNIQUE
// clause covers member, mode and definition, so keeping one row for each such combination is up to
// the writer.
VELUN_DECLARE_TABLE(CustomFieldValuesTable, CustomFieldValueData, CustomFieldValuesCompanion, "custom_field_values",
    VELUN_CUSTOM_FIELD_VALUES_COLUMNS)

} // namespace velun
