#pragma once

#include "data/database/table_declaration.h"

namespace velun {

// Strike leaders (og only); a row is open while end_date is NULL.
// Columns: field, SQL name, type, NULL, default, constraint (bool columns get their CHECK).
#define VELUN_STRIKE_LEADERS_COLUMNS(C)                                                                                \
    C(id, "id", Int, NotNull, NoDefault, PrimaryKey)                                                                   \
    C(memberId, "member_id", Text, NotNull, NoDefault, NoConstraint)                                                   \
    C(notes, "notes", Text, Nullable, NoDefault, NoConstraint)                                                         \
    C(endDate, "end_date", DateTime, Nullable, NoDefault, NoConstraint)                                                \
    C(isActive, "is_active", Bool, NotNull, Lit("1"), NoConstraint)                                                    \
    C(sortOrder, "sort_order", Int, NotNull, Lit("0"), NoConstraint)                                                   \
    C(createdAt, "created_at", DateTime, NotNull, Now, NoConstraint)                                                   \
    C(updatedAt, "updated_at", DateTime, NotNull, Now, NoConstraint)

VELUN_DECLARE_TABLE(
    StrikeLeadersTable, StrikeLeaderData, StrikeLeadersCompanion, "strike_leaders", VELUN_STRIKE_LEADERS_COLUMNS)

} // namespace velun
