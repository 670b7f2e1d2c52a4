#pragma once

#include "core/utils/insertion_ordered_map.h"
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

// The fifteen member fields that the change log compares, in the order of its rows; the keys
// are the field names stored in member_changes.field.
inline constexpr int trackedFieldCount = 15;
inline constexpr std::array<QLatin1StringView, trackedFieldCount> trackedFieldKeys = {
    QLatin1StringView("firstName"),
    QLatin1StringView("lastName"),
    QLatin1StringView("street"),
    QLatin1StringView("postalCode"),
    QLatin1StringView("city"),
    QLatin1StringView("emailPrivate"),
    QLatin1StringView("emailAih"),
    QLatin1StringView("phonePrivate"),
    QLatin1StringView("mobilePrivate"),
    QLatin1StringView("mobilePrivate2"),
    QLatin1StringView("company1"),
    QLatin1StringView("location1"),
    QLatin1StringView("activity"),
    QLatin1StringView("contributionGroup"),
    QLatin1StringView("ogName"),
};

// A member's tracked values as stored (not trimmed), by position in trackedFieldKeys.
using TrackedValues = std::array<std::optional<QString>, trackedFieldCount>;

// Member number -> SBV text, for the members of a mode whose SBV text is not empty.
using SbvSnapshot = InsertionOrderedMap<QString, QString>;
// Member number -> tracked values, for every member of a mode.
using MemberFieldSnapshot = InsertionOrderedMap<QString, TrackedValues>;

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
