#pragma once

#include "data/database/tables/custom_field_definitions_table.h"
#include "data/database/tables/custom_field_values_table.h"
#include "data/database/tables/members_table.h"

#include <QFuture>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace velun {

class AppDatabase;
class Connection;

// The named values of a definition update; absent ones stay as they are.
struct CustomFieldDefinitionUpdate {
    std::optional<QString> fieldName;
    std::optional<QString> fieldType;
    std::optional<QString> mode;
    std::optional<qint64> sortOrder;
    std::optional<bool> isVisible;
    std::optional<QString> importColumnName;
    bool clearImportColumnName = false; // wins over importColumnName
};

// Reads and writes the user's own member fields: their definitions and the values per member
// number and data mode (values outlive the re-import of the members).
class CustomFieldService {
public:
    explicit CustomFieldService(std::shared_ptr<AppDatabase> db);

    // Every definition of both modes, by sort order.
    QFuture<QList<CustomFieldDefinitionData>> getFieldDefinitions() const;
    // A new visible definition at the end of the order, as stored.
    QFuture<CustomFieldDefinitionData> createFieldDefinition(const QString& fieldName, const QString& fieldType,
        const std::optional<QString>& importColumnName, const QString& mode) const;
    QFuture<void> updateFieldDefinition(qint64 id, const CustomFieldDefinitionUpdate& update) const;
    // Gives each listed definition its position as sort order, all or nothing.
    QFuture<void> reorderFields(const QList<qint64>& ids) const;
    // The definition with every value of it (all members, both modes), all or nothing.
    QFuture<void> deleteFieldDefinition(qint64 id) const;
    // Inserts or updates the one value row of the member, mode and field; none stores NULL.
    QFuture<void> setFieldValue(const QString& memberId, const QString& dataMode, qint64 definitionId,
        const std::optional<QString>& value) const;
    // Definition id -> value of every value row of the member in the mode.
    QFuture<QMap<qint64, std::optional<QString>>> getValuesForMember(
        const QString& memberId, const QString& dataMode) const;
    // The distinct non-empty values of the field over all members and modes, in code-unit order.
    QFuture<QStringList> getDistinctValuesForField(qint64 definitionId) const;
    // Copies a member column into the field for the active members of the mode (those in the
    // exit process too), in one transaction; yields the number of values written. Unknown
    // column keys write nothing.
    QFuture<int> populateFromMemberColumn(const QString& dataMode, qint64 definitionId, const QString& columnKey) const;

    // The member's text for a column key of the fixed table; none for any other key.
    static std::optional<QString> memberColumnValue(const MemberData& member, const QString& columnKey);
    // The keys that populateFromMemberColumn knows, in table order.
    static QStringList memberColumnKeys();

    // The single-statement steps, for callers inside a transaction of their own.
    static void updateFieldDefinition(Connection& c, qint64 id, const CustomFieldDefinitionUpdate& update);
    static void setFieldValue(Connection& c, const QString& memberId, const QString& dataMode, qint64 definitionId,
        const std::optional<QString>& value);

private:
    std::shared_ptr<AppDatabase> db_;
};

} // namespace velun
