#include "data/database/import_support.h"

#include "core/utils/white_space_trim.h"
#include "data/database/connection.h"
#include "data/database/tables/custom_field_values_table.h"
#include "data/database/tables/member_changes_table.h"
#include "data/database/tables/member_stat_snapshots_table.h"

namespace velun {

namespace {

QList<MemberData> membersOf(Connection& c, const QString& dataMode)
{
    return c.select<MembersTable>({ .where = QStringLiteral("\"data_mode\" = ?"), .params = { dataMode } });
}

// The category fields in the order of StatDimension::categories().
using MemberField = std::optional<QString> MemberData::*;
using CompanionSlot = Value<QString> MembersCompanion::*;
constexpr std::array<MemberField, StatDimension::categoryCount> categoryFields
    = { &MemberData::activity, &MemberData::company1, &MemberData::contributionGroup, &MemberData::ogName };
constexpr std::array<CompanionSlot, StatDimension::categoryCount> categorySlots = { &MembersCompanion::activity,
    &MembersCompanion::company1, &MembersCompanion::contributionGroup, &MembersCompanion::ogName };

using BucketCounts = InsertionOrderedMap<QString, qint64>;

void count(BucketCounts& counts, const std::optional<QString>& value)
{
    if (std::optional<QString> bucket = trimmedOrNull(value))
        ++counts[*bucket];
}

void appendCategoryRows(QList<MemberStatSnapshotsCompanion>& rows,
    const std::array<BucketCounts, StatDimension::categoryCount>& counts, const std::optional<qint64>& importRecordId,
    const QDateTime& dataDate, const QString& dataMode)
{
    const auto dimensions = StatDimension::categories();
    for (int d = 0; d < StatDimension::categoryCount; ++d) {
        for (const auto& [bucket, n] : counts[std::size_t(d)]) {
            MemberStatSnapshotsCompanion row;
            row.importRecordId = importRecordId;
            row.importDate = dataDate;
            row.dataMode = dataMode;
            row.dimension = dimensions[std::size_t(d)];
            row.bucket = bucket;
            row.memberCount = n;
            rows << row;
        }
    }
}

MemberChangesCompanion changeRow(const QString& memberId, const std::optional<QString>& firstName,
    const std::optional<QString>& lastName, const QString& changeType, qint64 importRecordId, const QDateTime& dataDate,
    const QString& dataMode)
{
    MemberChangesCompanion row;
    row.memberId = memberId;
    row.firstName = firstName;
    row.lastName = lastName;
    row.dataMode = dataMode;
    row.changeType = changeType;
    row.importRecordId = importRecordId;
    row.importDate = dataDate;
    return row;
}

} // namespace

TrackedValues trackedValues(const MemberData& m)
{
    return { m.firstName, m.lastName, m.street, m.postalCode, m.city, m.emailPrivate, m.emailAih, m.phonePrivate,
        m.mobilePrivate, m.mobilePrivate2, m.company1, m.location1, m.activity, m.contributionGroup, m.ogName };
}

SbvSnapshot ImportSupport::snapshotSbv(Connection& c, const QString& dataMode)
{
    const QList<MemberData> members = c.select<MembersTable>(
        { .where = QStringLiteral("\"data_mode\" = ? AND \"sbv\" IS NOT NULL"), .params = { dataMode } });
    SbvSnapshot snapshot;
    for (const MemberData& m : members) {
        // Not trimmed: a text of blanks counts as set.
        if (m.sbv && !m.sbv->isEmpty())
            snapshot.insert(m.memberId, *m.sbv);
    }
    return snapshot;
}

MemberFieldSnapshot ImportSupport::snapshotMemberFields(Connection& c, const QString& dataMode)
{
    const QList<MemberData> members = membersOf(c, dataMode);
    MemberFieldSnapshot snapshot;
    snapshot.reserve(members.size());
    for (const MemberData& m : members)
        snapshot.insert(m.memberId, trackedValues(m));
    return snapshot;
}

void ImportSupport::cleanupOrphanedCustomFieldValues(Connection& c, const QString& dataMode)
{
    c.remove<CustomFieldValuesTable>(QStringLiteral("\"data_mode\" = ? AND \"member_id\" NOT IN "
                                                    "(SELECT \"member_id\" FROM \"members\" WHERE \"data_mode\" = ?)"),
        { dataMode, dataMode });
}

void ImportSupport::writeCategorySnapshots(
    Connection& c, qint64 importRecordId, const QDateTime& dataDate, const QString& dataMode)
{
    std::array<BucketCounts, StatDimension::categoryCount> counts;
    for (const MemberData& m : membersOf(c, dataMode)) {
        for (int d = 0; d < StatDimension::categoryCount; ++d)
            count(counts[std::size_t(d)], m.*categoryFields[std::size_t(d)]);
    }
    QList<MemberStatSnapshotsCompanion> rows;
    appendCategoryRows(rows, counts, importRecordId, dataDate, dataMode);
    if (!rows.isEmpty())
        c.batchInsert<MemberStatSnapshotsTable>(rows);
}

void ImportSupport::recordMemberChanges(Connection& c, qint64 importRecordId, const QDateTime& dataDate,
    const QString& dataMode, const MemberFieldSnapshot& fieldSnapshot)
{
    // Delete and insert as one, also when called outside the import's transaction.
    c.transaction([&](Connection& tx) {
        tx.remove<MemberChangesTable>(QStringLiteral("\"data_mode\" = ?"), { dataMode });
        // A mode without members before has no changes, not even new members.
        if (fieldSnapshot.isEmpty())
            return;

        const QList<MemberData> members = membersOf(tx, dataMode);
        QHash<QString, qsizetype> byNumber;
        byNumber.reserve(members.size());
        for (qsizetype i = 0; i < members.size(); ++i)
            byNumber.insert(members[i].memberId, i);

        QList<MemberChangesCompanion> rows;
        for (const auto& [memberId, before] : fieldSnapshot) {
            const auto found = byNumber.constFind(memberId);
            if (found == byNumber.cend()) {
                rows << changeRow(
                    memberId, before[0], before[1], ChangeType::removed, importRecordId, dataDate, dataMode);
                continue;
            }
            const MemberData& member = members[*found];
            const TrackedValues now = trackedValues(member);
            for (int f = 0; f < trackedFieldCount; ++f) {
                std::optional<QString> oldValue = trimmedOrNull(before[std::size_t(f)]);
                std::optional<QString> newValue = trimmedOrNull(now[std::size_t(f)]);
                if (oldValue == newValue) // code unit by code unit: case and accents count
                    continue;
                MemberChangesCompanion row = changeRow(memberId, member.firstName, member.lastName,
                    ChangeType::modified, importRecordId, dataDate, dataMode);
                row.field = QString(trackedFieldKeys[std::size_t(f)]);
                row.oldValue = oldValue;
                row.newValue = newValue;
                rows << row;
            }
        }
        for (const MemberData& member : members) {
            if (!fieldSnapshot.contains(member.memberId))
                rows << changeRow(member.memberId, member.firstName, member.lastName, ChangeType::added, importRecordId,
                    dataDate, dataMode);
        }
        if (!rows.isEmpty())
            tx.batchInsert<MemberChangesTable>(rows);
    });
}

void ImportSupport::updateMemberSbv(
    Connection& c, const QString& memberId, const QString& dataMode, const std::optional<QString>& sbv)
{
    MembersCompanion values;
    values.sbv = sbv;
    c.update<MembersTable>(values, QStringLiteral("\"member_id\" = ? AND \"data_mode\" = ?"), { memberId, dataMode });
}

void ImportSupport::writeBackfillFromCompanions(
    Connection& c, const QDateTime& dataDate, const QString& dataMode, const QList<MembersCompanion>& companions)
{
    std::array<BucketCounts, StatDimension::categoryCount> counts;
    for (const MembersCompanion& m : companions) {
        for (int d = 0; d < StatDimension::categoryCount; ++d) {
            const Value<QString>& slot = m.*categorySlots[std::size_t(d)];
            count(counts[std::size_t(d)], slot.hasValue() ? std::optional<QString>(slot.value()) : std::nullopt);
        }
    }
    MemberStatSnapshotsCompanion total;
    total.importRecordId = std::nullopt;
    total.importDate = dataDate;
    total.dataMode = dataMode;
    total.dimension = StatDimension::total;
    total.bucket = QString();
    total.memberCount = qint64(companions.size());
    QList<MemberStatSnapshotsCompanion> rows { total };
    appendCategoryRows(rows, counts, std::nullopt, dataDate, dataMode);
    c.batchInsert<MemberStatSnapshotsTable>(rows);
}

} // namespace velun
