#pragma once

#include <QList>
#include <QString>

namespace velun {

// A re-imported member whose SBV value differs from the one set by hand before the import.
struct SbvConflict {
    QString memberId;
    QString memberName; // first and last name, trimmed
    QString existingValue; // remembered before the import
    QString importedValue; // the member's value after the import

    bool operator==(const SbvConflict&) const = default;
};

using SbvConflicts = QList<SbvConflict>;

} // namespace velun
