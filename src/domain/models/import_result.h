#pragma once

#include "domain/models/sbv_conflict.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velun {

// The outcome of a text-file import. Imports never throw; a failure arrives here.
struct ImportResult {
    bool success = false;
    std::optional<QString> ogName; // the group name of a successful import
    qint64 recordCount = 0; // non-blank data rows of the file
    std::optional<QString> errorMessage; // German message of a failure
    SbvConflicts sbvConflicts;
    // German notes on a successful import: rows whose unreadable characters were replaced,
    // lines that repeated the header and were skipped.
    QStringList notes;

    static ImportResult ok(const QString& ogName, qint64 recordCount, const SbvConflicts& conflicts = {})
    {
        return ImportResult { true, ogName, recordCount, std::nullopt, conflicts, {} };
    }
    static ImportResult error(const QString& message) { return ImportResult { false, std::nullopt, 0, message, {}, {} }; }

    bool operator==(const ImportResult&) const = default;
};

} // namespace velun
