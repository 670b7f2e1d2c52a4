#include "data/database/import_support.h"

#include "core/utils/white_space_trim.h"
#include "data/database/connection.h"
#include "data/database/table_schema.h"
#include "data/database/tables/custom_field_values_table.h"
#include "data/database/tables/member_changes_table.h"
#include "data/database/tables/member_stat_snapshots_table.h"

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velun {

namespace {

// The operations read only the member columns they use, named by field as the declaration
// has them: mapping whole member rows (41 columns, eight of them date-times) costs several
// times more than the comparisons themselves.
QString memberColumn(QLatin1StringView field)
{
    for (const ColumnInfo& col : MembersTable::columns) {
        if (field == QLatin1StringView(col.fieldName))
            return quoted(col.sqlName);
    }
    Q_ASSERT_X(false, "memberColumn", "no such member field");
    return {}; // SQLite then refuses the statement
}

// SELECT of the member number and `fields` of the mode's members, with no sort.
QString selectMembers(std::span<const QLatin1StringView> fields, const QString& extraCondition = QString())
{
    QStringList columns { memberColumn(QLatin1StringView("memberId")) };
    for (QLatin1StringView f : fields)
        columns << memberColumn(f);
    QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + quoted(MembersTable::name) + QStringLiteral(" WHERE ") + memberColumn(QLatin1StringView("dataMode"))
        + QStringLiteral(" = ?");
    if (!extraCondition.isEmpty())
        sql += QStringLiteral(" AND ") + extraCondition;
    return sql;
}

// Hands each member of the mode to `onMember` in the order the store returns them: the
// member number, then the tracked values as stored. The rows are not collected: a mode's
// members are read once and used as they come.
void forEachTrackedMember(Connection& c, const QString& dataMode, const std::function<void(const SqlRowView&)>& onMember)
{
    static const QString sql = selectMembers(trackedFieldKeys);
    c.queryEachView(sql, { dataMode }, onMember);
}

// The category fields in the order of StatDimension::categories().
constexpr std::array<QLatin1StringView, StatDimension::categoryCount> categoryFields = { QLatin1StringView("activity"),
    QLatin1StringView("company1"), QLatin1StringView("contributionGroup"), QLatin1StringView("ogName") };
using CompanionSlot = Value<QString> MembersCompanion::*;
constexpr std::array<CompanionSlot, StatDimension::categoryCount> categorySlots = { &MembersCompanion::activity,
    &MembersCompanion::company1, &MembersCompanion::contributionGroup, &MembersCompanion::ogName };

using BucketCounts = InsertionOrderedMap<QString, qint64>;

std::optional<QString> nullIfEmpty(QStringView text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text.toString());
}

void count(BucketCounts& counts, const std::optional<QString>& value)
{
    if (std::optional<QString> bucket = trimmedOrNull(value))
        ++counts[*bucket];
}

// How often each stored text of one column occurs, in the order of first appearance. A mode's
// members share a handful of values per category, so only those few are decoded and trimmed.
class StoredTextCounts {
public:
    void add(QByteArrayView text)
    {
        const std::string_view key(text.data(), std::size_t(text.size()));
        if (const auto found = index_.find(key); found != index_.end()) {
            ++entries_[found->second].second;
            return;
        }
        index_.emplace(std::string(key), entries_.size());
        entries_.emplace_back(std::string(key), 1);
    }
    // Adds the counts to the buckets of the trimmed texts; a bucket keeps the place of the
    // first text that trims to it.
    void addTo(BucketCounts& counts) const
    {
        for (const auto& [text, n] : entries_) {
            if (std::optional<QString> bucket = trimmedOrNull(QString::fromUtf8(text.data(), qsizetype(text.size()))))
                counts[*bucket] += n;
        }
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view> {}(s); }
    };
    std::vector<std::pair<std::string, qint64>> entries_;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
};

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

SbvSnapshot ImportSupport::snapshotSbv(Connection& c, const QString& dataMode)
{
    static const QString sql = selectMembers(std::array { QLatin1StringView("sbv") },
        memberColumn(QLatin1StringView("sbv")) + QStringLiteral(" IS NOT NULL"));
    SbvSnapshot snapshot;
    c.queryEach(sql, { dataMode }, [&snapshot](const QVariantList& row) {
        // Not trimmed: a text of blanks counts as set.
        const QString sbv = row.at(1).toString();
        if (!sbv.isEmpty())
            snapshot.insert(row.at(0).toString(), sbv);
    });
    return snapshot;
}

MemberFieldSnapshot ImportSupport::snapshotMemberFields(Connection& c, const QString& dataMode)
{
    static const QString countSql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                                        .arg(quoted(MembersTable::name), memberColumn(QLatin1StringView("dataMode")));
    MemberFieldSnapshot snapshot;
    snapshot.reserve(c.query(countSql, { dataMode }).rows.value(0).value(0).toLongLong());
    forEachTrackedMember(c, dataMode, [&snapshot](const SqlRowView& row) { snapshot.append(row); });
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
    static const QString sql = selectMembers(categoryFields);
    std::array<StoredTextCounts, StatDimension::categoryCount> stored;
    c.queryEachView(sql, { dataMode }, [&stored](const SqlRowView& row) {
        for (int d = 0; d < StatDimension::categoryCount; ++d) {
            if (!row.isNull(d + 1))
                stored[std::size_t(d)].add(row.utf8(d + 1));
        }
    });
    std::array<BucketCounts, StatDimension::categoryCount> counts;
    for (int d = 0; d < StatDimension::categoryCount; ++d)
        stored[std::size_t(d)].addTo(counts[std::size_t(d)]);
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

        auto changeOf = [&](const QString& memberId, const std::optional<QString>& firstName,
                            const std::optional<QString>& lastName, const QString& changeType) {
            return changeRow(memberId, firstName, lastName, changeType, importRecordId, dataDate, dataMode);
        };

        // One pass over the members as the store returns them, each found in the snapshot by
        // its number. Rows of snapshot members are tagged with their snapshot position and put
        // in snapshot order afterwards; "new" rows keep the order read.
        QList<std::pair<qsizetype, MemberChangesCompanion>> bySnapshot;
        QList<MemberChangesCompanion> added;
        QList<bool> present(fieldSnapshot.size(), false);
        forEachTrackedMember(tx, dataMode, [&](const SqlRowView& member) {
            // Names as stored: the tracked fields 0 and 1.
            const qsizetype k = fieldSnapshot.indexOf(member.utf8(0));
            if (k < 0) {
                added << changeOf(member.text(0), member.textOrNull(1), member.textOrNull(2), ChangeType::added);
                return;
            }
            present[k] = true;
            for (int f = 0; f < trackedFieldCount; ++f) {
                // Values stored alike are equal after trimming too: the common case needs no text.
                const bool wasNull = fieldSnapshot.isNull(k, f);
                if (wasNull == member.isNull(f + 1) && (wasNull || fieldSnapshot.utf8(k, f) == member.utf8(f + 1)))
                    continue;
                const QString before = QString::fromUtf8(fieldSnapshot.utf8(k, f));
                const QString now = member.text(f + 1); // NULL gives the empty text
                const QStringView oldValue = trimWhiteSpace(before);
                const QStringView newValue = trimWhiteSpace(now);
                // Code unit by code unit, so case and accents count; "" equals NULL.
                if (oldValue == newValue)
                    continue;
                MemberChangesCompanion modified
                    = changeOf(member.text(0), member.textOrNull(1), member.textOrNull(2), ChangeType::modified);
                modified.field = QString(trackedFieldKeys[std::size_t(f)]);
                modified.oldValue = nullIfEmpty(oldValue);
                modified.newValue = nullIfEmpty(newValue);
                bySnapshot.append({ k, modified });
            }
        });
        for (qsizetype k = 0; k < fieldSnapshot.size(); ++k) {
            if (!present[k]) {
                bySnapshot.append({ k,
                    changeOf(fieldSnapshot.memberId(k), fieldSnapshot.value(k, 0), fieldSnapshot.value(k, 1),
                        ChangeType::removed) });
            }
        }
        // Stable: a member's "modified" rows keep their field order.
        std::stable_sort(
            bySnapshot.begin(), bySnapshot.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

        QList<MemberChangesCompanion> rows;
        rows.reserve(bySnapshot.size() + added.size());
        for (const auto& entry : std::as_const(bySnapshot))
            rows << entry.second;
        rows << added;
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
