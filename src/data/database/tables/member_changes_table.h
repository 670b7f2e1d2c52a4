/*
 * Declares the member_changes table, where a row records one change to one member. field,
 * old_value and new_value are nullable, so the same table can hold a change of a single value and
 * a change that concerns the member as a whole. Old and new values are stored as text whatever the
 * type of the source column, so dates and flags have to be converted before they are logged.
 */
#pragma once

#include "data/database/table_declaration.h"

namespace velun {

// The change log of the latest member import of each data mode.
// Columns: field, SQL name, type, NULL, default, constraint (bool columns get their CHECK).
#define VELUN_MEMBER_CHANGES_COLUMNS(C)                                                                                \
    C(id, "id", Int, NotNull, NoDefault, PrimaryKey)                                                                   \
    C(memberId, "member_id", Text, NotNull, NoDefault, NoConstraint)                                                   \
    C(firstName, "first_name", Text, Nullable, NoDefault, NoConstraint)                                                \
    C(lastName, "last_name", Text, Nullable, NoDefault, NoConstraint)                                                  \
    C(dataMode, "data_mode", Text, NotNull, Lit("'og'"), NoConstraint)                                                 \
    C(changeType, "change_type", Text, NotNull, NoDefault, NoConstraint)                                               \
    C(field, "field", Text, Nullable, NoDefault, NoConstraint)                                                         \
    C(oldValue, "old_value", Text, Nullable, NoDefault, NoConstraint)                                                  \
    C(newValue, "new_value", Text, Nullable, NoDefault, NoConstraint)                                                  \
    C(importRecordId, "import_record_id", Int, Nullable, NoDefault, NoConstraint)                                      \
    C(importDate, "import_date", DateTime, NotNull, NoDefault, NoConstraint)                                           \
    C(acknowledged, "acknowledged", Bool, NotNull, Lit("0"), NoConstraint)                                             \
    C(createdAt, "created_at", DateTime, NotNull, Now, NoConstraint)

// A member is found again through member_id and data_mode together, because the same number may
// occur in both data sets: 1001 under 'og' and 1001 under 'lf' are separate rows in the members
// table. The names are stored in the log row itself, so an entry stays readable without a lookup;
// they are nullable, so a display needs a fallback. acknowledged starts at 0, so new entries count
// as open until marked.
VELUN_DECLARE_TABLE(
    MemberChangesTable, MemberChangeData, MemberChangesCompanion, "member_changes", VELUN_MEMBER_CHANGES_COLUMNS)

} // namespace velun
