/*
 * Stores user-defined member fields in two tables: one for the definitions and one for the values,
 * which are keyed by member, data mode and definition. The public calls hand a job to the database
 * object and return a future; jobs that combine several statements use a transaction. The static
 * overloads taking a Connection do the actual writes, so larger jobs such as reordering or filling
 * from a member column can call them inside their own transaction. Filling reads the active
 * members of a mode, looks up the column through a fixed key table and stores each non-empty text
 * as a field value.
 */
#include "domain/services/custom_field_service.h"

#include "data/database/app_database.h"

#include <algorithm>
#include <array>
#include <set>

namespace velun {

namespace {

// Pairs a key with a pointer to the MemberData field it stands for, so a column is read without a
// branch for each name. Only fields of type std::optional<QString> fit. The table's size is
// written out and must grow with a new entry; if it were larger than the list, the remaining
// entries would hold null field pointers.
struct MemberColumn {
    QStringView key;
    const std::optional<QString> MemberData::*field;
};

// The member columns a field can be filled from. Keys are only ever looked up here, never
// put into SQL.
const std::array<MemberColumn, 9> memberColumns { {
    { u"activity", &MemberData::activity },
    { u"company1", &MemberData::company1 },
    { u"location1", &MemberData::location1 },
    { u"preferredLocation", &MemberData::preferredLocation },
    { u"workLocation", &MemberData::workLocation },
    { u"contributionGroup", &MemberData::contributionGroup },
    { u"salutation", &MemberData::salutation },
    { u"ogName", &MemberData::ogName },
    { u"state", &MemberData::state },
} };

// Drops the milliseconds: 12:00:00.750 becomes 12:00:00.000.
QDateTime nowSeconds()
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
}

} // namespace

CustomFieldService::CustomFieldService(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db))
{
}

// Returns the definitions of every mode, hidden ones included; filtering is left to the caller.
QFuture<QList<CustomFieldDefinitionData>> CustomFieldService::getFieldDefinitions() const
{
    return db_->run([](Connection& c) {
        return c.select<CustomFieldDefinitionsTable>({ .orderBy = QStringLiteral("sort_order ASC") });
    });
}

QFuture<CustomFieldDefinitionData> CustomFieldService::createFieldDefinition(const QString& fieldName,
    const QString& fieldType, const std::optional<QString>& importColumnName, const QString& mode) const
{
    return db_->transaction([=](Connection& c) {
        const auto existing = c.select<CustomFieldDefinitionsTable>({ .orderBy = QStringLiteral("sort_order ASC") });
        // Takes the highest number plus one, which relies on the ascending order of the select.
        // Gaps left by deletions are not filled: with 0 and 2 stored, the new field gets 3.
        const qint64 sortOrder = existing.isEmpty() ? 0 : existing.last().sortOrder + 1;
        CustomFieldDefinitionsCompanion row;
        row.fieldName = fieldName;
        row.fieldType = fieldType;
        row.importColumnName = importColumnName;
        row.mode = mode;
        row.sortOrder = sortOrder;
        const qint64 id = c.insert<CustomFieldDefinitionsTable>(row);
        // Reads the row back by its new id, so the caller also gets the columns that were not set
        // above.
        const auto stored = c.select<CustomFieldDefinitionsTable>({ .where = QStringLiteral("id = ?"), .params = { id } });
        return stored.first();
    });
}

// Puts only the fields present in the update into the row, so a caller can change one property
// without knowing the others. The time of change is set on every call, even when no field is
// given.
void CustomFieldService::updateFieldDefinition(Connection& c, qint64 id, const CustomFieldDefinitionUpdate& u)
{
    CustomFieldDefinitionsCompanion row;
    if (u.fieldName)
        row.fieldName = *u.fieldName;
    if (u.fieldType)
        row.fieldType = *u.fieldType;
    if (u.mode)
        row.mode = *u.mode;
    if (u.sortOrder)
        row.sortOrder = *u.sortOrder;
    if (u.isVisible)
        row.isVisible = *u.isVisible;
    // The clear flag is tested first and wins if a new column name is given as well.
    if (u.clearImportColumnName)
        row.importColumnName = std::nullopt;
    else if (u.importColumnName)
        row.importColumnName = *u.importColumnName;
    row.updatedAt = nowSeconds();
    c.update<CustomFieldDefinitionsTable>(row, QStringLiteral("id = ?"), { id });
}

QFuture<void> CustomFieldService::updateFieldDefinition(qint64 id, const CustomFieldDefinitionUpdate& update) const
{
    // The id and the update are captured by value, as the job may run after the caller's arguments
    // are gone.
    return db_->run([id, update](Connection& c) { updateFieldDefinition(c, id, update); });
}

QFuture<void> CustomFieldService::reorderFields(const QList<qint64>& ids) const
{
    // One transaction, so a failure half-way leaves the old order.
    return db_->transaction([ids](Connection& c) {
        // The position in the list becomes the sort number: ids 7, 3, 9 get 0, 1, 2. Definitions
        // missing from the list keep their old number, so callers should pass the complete list.
        for (qsizetype i = 0; i < ids.size(); ++i) {
            CustomFieldDefinitionUpdate u;
            u.sortOrder = i;
            updateFieldDefinition(c, ids.at(i), u);
        }
    });
}

QFuture<void> CustomFieldService::deleteFieldDefinition(qint64 id) const
{
    // One transaction, so values never go while their definition stays.
    return db_->transaction([id](Connection& c) {
        // Values go first, so at no step does a value row refer to a definition that is already
        // gone.
        c.remove<CustomFieldValuesTable>(QStringLiteral("field_definition_id = ?"), { id });
        c.remove<CustomFieldDefinitionsTable>(QStringLiteral("id = ?"), { id });
    });
}

// Updates the row for this member, mode and definition, or inserts one if there is none. The
// select and the write are separate statements, so callers run this inside a transaction to keep
// one row per combination.
void CustomFieldService::setFieldValue(Connection& c, const QString& memberId, const QString& dataMode,
    qint64 definitionId, const std::optional<QString>& value)
{
    const auto existing = c.select<CustomFieldValuesTable>({
        .where = QStringLiteral("member_id = ? AND data_mode = ? AND field_definition_id = ?"),
        .params = { memberId, dataMode, definitionId },
        .limit = 1,
    });
    if (existing.isEmpty()) {
        CustomFieldValuesCompanion row;
        row.memberId = memberId;
        row.dataMode = dataMode;
        row.fieldDefinitionId = definitionId;
        row.value = value;
        c.insert<CustomFieldValuesTable>(row);
        return;
    }
    CustomFieldValuesCompanion row;
    row.value = value;
    row.updatedAt = nowSeconds();
    c.update<CustomFieldValuesTable>(row, QStringLiteral("id = ?"), { existing.first().id });
}

QFuture<void> CustomFieldService::setFieldValue(const QString& memberId, const QString& dataMode,
    qint64 definitionId, const std::optional<QString>& value) const
{
    // Select and write as one job, so no other write slips in between.
    return db_->transaction(
        [=](Connection& c) { setFieldValue(c, memberId, dataMode, definitionId, value); });
}

QFuture<QMap<qint64, std::optional<QString>>> CustomFieldService::getValuesForMember(
    const QString& memberId, const QString& dataMode) const
{
    return db_->run([memberId, dataMode](Connection& c) {
        QMap<qint64, std::optional<QString>> out;
        const auto rows = c.select<CustomFieldValuesTable>({
            .where = QStringLiteral("member_id = ? AND data_mode = ?"),
            .params = { memberId, dataMode },
        });
        // A missing key means no row is stored for that field, while a key holding nullopt means a
        // row without a value.
        for (const auto& r : rows)
            out.insert(r.fieldDefinitionId, r.value);
        return out;
    });
}

// Collects the values across all members and data modes, leaving out empty texts. The set both
// removes duplicates and sorts; by code units "Zebra" comes before "apfel", and "Ärzte" after
// both.
QFuture<QStringList> CustomFieldService::getDistinctValuesForField(qint64 definitionId) const
{
    return db_->run([definitionId](Connection& c) {
        const auto rows = c.select<CustomFieldValuesTable>({
            .where = QStringLiteral("field_definition_id = ? AND value IS NOT NULL"),
            .params = { definitionId },
        });
        std::set<QString> distinct; // QString's operator< compares code units
        for (const auto& r : rows) {
            if (r.value && !r.value->isEmpty())
                distinct.insert(*r.value);
        }
        return QStringList(distinct.begin(), distinct.end());
    });
}

// Returns the number of members written, counting those whose value was already the same. An
// existing field value is overwritten, but a member whose column is empty keeps its earlier one.
// An unknown column key yields no value for any member, so nothing is written and the result is 0.
QFuture<int> CustomFieldService::populateFromMemberColumn(
    const QString& dataMode, qint64 definitionId, const QString& columnKey) const
{
    return db_->transaction([=](Connection& c) {
        const auto members = c.select<MembersTable>({
            .where = QStringLiteral("data_mode = ? AND is_active = 1"),
            .params = { dataMode },
        });
        int count = 0;
        for (const MemberData& m : members) {
            const auto value = memberColumnValue(m, columnKey);
            if (!value || value->isEmpty())
                continue;
            setFieldValue(c, m.memberId, dataMode, definitionId, value);
            ++count;
        }
        return count;
    });
}

// Compares keys exactly, including case: "ogName" is found, "ogname" gives nullopt. That result
// looks the same as a known column without a value.
std::optional<QString> CustomFieldService::memberColumnValue(const MemberData& member, const QString& columnKey)
{
    for (const auto& col : memberColumns) {
        if (col.key == columnKey)
            return member.*col.field;
    }
    return std::nullopt;
}

// Lists the keys in table order; each one is accepted by memberColumnValue.
QStringList CustomFieldService::memberColumnKeys()
{
    QStringList keys;
    for (const auto& col : memberColumns)
        keys << col.key.toString();
    return keys;
}

} // namespace velun
