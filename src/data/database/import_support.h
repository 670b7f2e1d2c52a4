#pragma once

#include "core/utils/insertion_ordered_map.h"
#include "data/database/member_field_snapshot.h"
#include "data/database/tables/members_table.h"

#include <QDateTime>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace velun {

class Connection;

// member_changes.change_type.
struct ChangeType {
    static inline const QString added = QStringLiteral("new");
    static inline const QString removed = QStringLiteral("removed");
    static inline const QString modified = QStringLiteral("modified");
};

// member_stat_snapshots.dimension: "total" (back-fills only, bucket "") and the four member
// fields counted per value, in the order their rows are written.
struct StatDimension {
    static inline const QString total = QStringLiteral("total");
    static inline const QString activity = QStringLiteral("activity");
    static inline const QString company = QStringLiteral("company");
    static inline const QString contributionGroup = QStringLiteral("contributionGroup");
    static inline const QString ogName = QStringLiteral("ogName");

    static constexpr int categoryCount = 4;
    static std::array<QString, categoryCount> categories() { return { activity, company, contributionGroup, ogName }; }
};

// Member number -> SBV text, for the members of a mode whose SBV text is not empty.
using SbvSnapshot = InsertionOrderedMap<QString, QString>;

// The database side of a member import. Each operation takes the connection of the job it
// runs in: the import calls them inside its transaction, one after the other; an operation
// of several statements called outside a transaction runs them in one of its own. None of
// them catches an error.
class ImportSupport {
public:
    // Before the mode's members are deleted: their SBV flags (kept as stored, blanks too)...
    static SbvSnapshot snapshotSbv(Connection& c, const QString& dataMode);
    // ...and their tracked fields, in the order the store returns the members.
    static MemberFieldSnapshot snapshotMemberFields(Connection& c, const QString& dataMode);

    // Deletes the mode's custom-field values whose member is no longer in the mode.
    static void cleanupOrphanedCustomFieldValues(Connection& c, const QString& dataMode);

    // Counts the mode's members per trimmed value of each category dimension and appends the
    // rows in one batch; empty values count nowhere, and nothing is written without a value.
    static void writeCategorySnapshots(
        Connection& c, qint64 importRecordId, const QDateTime& dataDate, const QString& dataMode);

    // Replaces the mode's change log by the differences between `fieldSnapshot` (the mode
    // before the import) and its members now: per snapshot member a "removed" row or its
    // "modified" rows in field order, then a "new" row per member that was not there. An
    // empty snapshot (the mode's first import) leaves the log empty.
    static void recordMemberChanges(Connection& c, qint64 importRecordId, const QDateTime& dataDate,
        const QString& dataMode, const MemberFieldSnapshot& fieldSnapshot);

    // Sets one member's SBV text (NULL clears it); nothing else of the row changes.
    static void updateMemberSbv(
        Connection& c, const QString& memberId, const QString& dataMode, const std::optional<QString>& sbv);

    // Statistics of an older member file without touching the members: a "total" row with
    // the number of rows, then the category counts of the write sets' values.
    static void writeBackfillFromCompanions(
        Connection& c, const QDateTime& dataDate, const QString& dataMode, const QList<MembersCompanion>& companions);
};

} // namespace velun
