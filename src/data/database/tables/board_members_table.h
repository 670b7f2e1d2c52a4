/*
 * Declares the board members table from a single column list, which yields its row type, write set
 * and column array. The list's order is also the order of mask bits and bound parameters, so
 * moving a line moves all of them together.
 */
#pragma once

#include "data/database/table_declaration.h"

namespace velun {

// The board of each data set; a row is open while end_date is NULL.
// Columns: field, SQL name, type, NULL, default, constraint (bool columns get their CHECK).
#define VELUN_BOARD_MEMBERS_COLUMNS(C)                                                                                 \
    C(id, "id", Int, NotNull, NoDefault, PrimaryKey)                                                                   \
    C(memberId, "member_id", Text, NotNull, NoDefault, NoConstraint)                                                   \
    C(position, "position", Text, NotNull, NoDefault, NoConstraint)                                                    \
    C(startDate, "start_date", DateTime, NotNull, NoDefault, NoConstraint)                                             \
    C(endDate, "end_date", DateTime, Nullable, NoDefault, NoConstraint)                                                \
    C(isActive, "is_active", Bool, NotNull, Lit("1"), NoConstraint)                                                    \
    C(dataMode, "data_mode", Text, NotNull, Lit("'og'"), NoConstraint)                                                 \
    C(sortOrder, "sort_order", Int, NotNull, Lit("0"), NoConstraint)                                                   \
    C(createdAt, "created_at", DateTime, NotNull, Now, NoConstraint)                                                   \
    C(updatedAt, "updated_at", DateTime, NotNull, Now, NoConstraint)

// An insert must supply memberId, position and startDate; the rest may stay absent. No constraint
// ties is_active to end_date, so a writer who wants them to agree sets both. The default of
// updated_at applies on insert only.
VELUN_DECLARE_TABLE(
    BoardMembersTable, BoardMemberData, BoardMembersCompanion, "board_members", VELUN_BOARD_MEMBERS_COLUMNS)

} // namespace velun
