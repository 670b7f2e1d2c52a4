#pragma once

#include "data/database/table_declaration.h"

namespace velun {

// Member counts per category value and data date, for the statistics.
// Columns: field, SQL name, type, NULL, default, constraint (bool columns get their CHECK).
#define VELUN_MEMBER_STAT_SNAPSHOTS_COLUMNS(C)                                                                         \
    C(id, "id", Int, NotNull, NoDefault, PrimaryKey)                                                                   \
    C(importRecordId, "import_record_id", Int, Nullable, NoDefault, NoConstraint)                                      \
    C(importDate, "import_date", DateTime, NotNull, NoDefault, NoConstraint)                                           \
    C(dataMode, "data_mode", Text, NotNull, Lit("'og'"), NoConstraint)                                                 \
    C(dimension, "dimension", Text, NotNull, NoDefault, NoConstraint)                                                  \
    C(bucket, "bucket", Text, NotNull, Lit("''"), NoConstraint)                                                        \
    C(memberCount, "member_count", Int, NotNull, NoDefault, NoConstraint)                                              \
    C(createdAt, "created_at", DateTime, NotNull, Now, NoConstraint)

VELUN_DECLARE_TABLE(MemberStatSnapshotsTable, MemberStatSnapshotData, MemberStatSnapshotsCompanion,
    "member_stat_snapshots", VELUN_MEMBER_STAT_SNAPSHOTS_COLUMNS)

} // namespace velun
