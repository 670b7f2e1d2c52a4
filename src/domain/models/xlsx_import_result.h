#pragma once

#include "domain/models/sbv_conflict.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velun {

// The outcome of a workbook import. The import never throws; a failure arrives here.
struct XlsxImportResult {
    bool success = false;
    std::optional<QString> ogName;
    qint64 memberCount = 0; // members of the data mode after the run, role-sheet members included
    std::optional<QString> errorMessage;
    SbvConflicts sbvConflicts;
    QStringList notes; // what a successful import tells beyond its count

    static XlsxImportResult ok(const QString& ogName, qint64 memberCount, const SbvConflicts& conflicts = {})
    {
        return XlsxImportResult { true, ogName, memberCount, std::nullopt, conflicts, {} };
    }
    static XlsxImportResult error(const QString& message)
    {
        return XlsxImportResult { false, std::nullopt, 0, message, {}, {} };
    }

    bool operator==(const XlsxImportResult&) const = default;
};

} // namespace velun
