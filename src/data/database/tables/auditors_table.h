#pragma once

#include "data/database/table_declaration.h"

namespace velun {

// Auditors (og only); a row is open while end_date is NULL.
// Columns: field, SQL name, type, NULL, default, constraint (bool columns get their CHECK).
#define VELUN_AUDITORS_COLUMNS(C)                                                                                      \
    C(id, "id", Int, NotNull, NoDefault, PrimaryKey)                                                                   \
    C(memberId, "member_id", Text, NotNull, NoDefault, NoConstraint)                                                   \
    C(electedDate, "elected_date", DateTime, NotNull, NoDefault, NoConstraint)                                         \
    C(endDate, "end_date", DateTime, Nullable, NoDefault, NoConstraint)                                                \
    C(isActive, "is_active", Bool, NotNull, Lit("1"), NoConstraint)                                                    \
    C(sortOrder, "sort_order", Int, NotNull, Lit("0"), NoConstraint)                                                   \
    C(createdAt, "created_at", DateTime, NotNull, Now, NoConstraint)                                                   \
    C(updatedAt, "updated_at", DateTime, NotNull, Now, NoConstraint)

VELUN_DECLARE_TABLE(AuditorsTable, AuditorData, AuditorsCompanion, "auditors", VELUN_AUDITORS_COLUMNS)

// The audits of an auditor row, deleted by their callers with it.
// Columns: field, SQL name, type, NULL, default, constraint (bool columns get their CHECK).
#define VELUN_AUDIT_RECORDS_COLUMNS(C)                                                                                 \
    C(id, "id", Int, NotNull, NoDefault, PrimaryKey)                                                                   \
    C(auditorId, "auditor_id", Int, NotNull, NoDefault, NoConstraint)                                                  \
    C(auditDate, "audit_date", DateTime, NotNull, NoDefault, NoConstraint)                                             \
    C(notes, "notes", Text, Nullable, NoDefault, NoConstraint)                                                         \
    C(createdAt, "created_at", DateTime, NotNull, Now, NoConstraint)

VELUN_DECLARE_TABLE(
    AuditRecordsTable, AuditRecordData, AuditRecordsCompanion, "audit_records", VELUN_AUDIT_RECORDS_COLUMNS)

} // namespace velun
