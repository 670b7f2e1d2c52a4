#pragma once

#include "core/utils/isolated_text.h"
#include "data/database/tables/auditors_table.h"
#include "data/database/tables/members_table.h"

#include <QList>
#include <optional>

namespace velun {

// One entry of the auditor list: the term's row, the member row that names it and the
// term's audit records, newest first.
struct AuditorWithDetails {
    AuditorData auditor;
    std::optional<MemberData> member;
    QList<AuditRecordData> auditRecords;

    QString displayName() const
    {
        return member ? isolated(member->firstName) + QLatin1Char(' ') + isolated(member->lastName)
                      : auditor.memberId + QStringLiteral(" (Nicht gefunden)");
    }
    bool operator==(const AuditorWithDetails&) const = default;
};

} // namespace velun
