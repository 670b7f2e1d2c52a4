#pragma once

#include "data/database/table_declaration.h"

namespace velun {

// Calls made to members on the phone list.
// Columns: field, SQL name, type, NULL, default, constraint (bool columns get their CHECK).
#define VELUN_PHONE_CALL_RECORDS_COLUMNS(C)                                                                            \
    C(id, "id", Int, NotNull, NoDefault, PrimaryKey)                                                                   \
    C(memberId, "member_id", Text, NotNull, NoDefault, NoConstraint)                                                   \
    C(dataMode, "data_mode", Text, NotNull, Lit("'lf'"), NoConstraint)                                                 \
    C(callDate, "call_date", DateTime, NotNull, NoDefault, NoConstraint)                                               \
    C(reached, "reached", Bool, NotNull, Lit("1"), NoConstraint)                                                       \
    C(notes, "notes", Text, Nullable, NoDefault, NoConstraint)                                                         \
    C(createdAt, "created_at", DateTime, NotNull, Now, NoConstraint)

VELUN_DECLARE_TABLE(PhoneCallRecordsTable, PhoneCallRecordData, PhoneCallRecordsCompanion, "phone_call_records",
    VELUN_PHONE_CALL_RECORDS_COLUMNS)

} // namespace velun
