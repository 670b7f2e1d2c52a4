#pragma once

#include "domain/models/sbv_conflict.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velun {

enum class ImportStatus { Idle, Importing, Success, Error };

// What the import screens show: one state for all of them, replaced as a whole.
struct ImportState {
    ImportStatus status = ImportStatus::Idle;
    std::optional<QString> message; // progress, success or error text
    std::optional<QString> ogName; // group name of a successful member import
    qint64 recordCount = 0;
    SbvConflicts sbvConflicts;
    QStringList notes; // what a successful import tells beyond its count

    static ImportState idle() { return {}; }
    bool operator==(const ImportState&) const = default;
};

} // namespace velun
