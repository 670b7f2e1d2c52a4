/*
 * Declares the position_history table, in which one member can have several rows, one for each
 * office held. The member number, type, position and start date are required, while end_date may
 * be null, so an office can be stored without a known end.
 */
#pragma once

#include "data/database/table_declaration.h"

namespace velun {

// Past board offices, matched to members by member number.
// Columns: field, SQL name, type, NULL, default, constraint (bool columns get their CHECK).
#define VELUN_POSITION_HISTORY_COLUMNS(C)                                                                              \
    C(id, "id", Int, NotNull, NoDefault, PrimaryKey)                                                                   \
    C(memberId, "member_id", Text, NotNull, NoDefault, NoConstraint)                                                   \
    C(type, "type", Text, NotNull, NoDefault, NoConstraint)                                                            \
    C(position, "position", Text, NotNull, NoDefault, NoConstraint)                                                    \
    C(startDate, "start_date", DateTime, NotNull, NoDefault, NoConstraint)                                             \
    C(endDate, "end_date", DateTime, Nullable, NoDefault, NoConstraint)                                                \
    C(notes, "notes", Text, Nullable, NoDefault, NoConstraint)                                                         \
    C(createdAt, "created_at", DateTime, NotNull, Now, NoConstraint)

// There is no data_mode column, unlike in the members table, so a number that occurs in both data
// sets matches the same history in either. Code that works out a term of office has to choose an
// end when end_date is null: a start in 2015 with no end has no length until a reference date is
// given.
VELUN_DECLARE_TABLE(PositionHistoryTable, PositionHistoryData, PositionHistoryCompanion, "position_history",
    VELUN_POSITION_HISTORY_COLUMNS)

} // namespace velun
