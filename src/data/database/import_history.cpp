/*
 * Queries and updates import records and statistics rows on the caller's connection, so each
 * statement joins a transaction already open there. The two lookups of successful member imports
 * share one condition and its parameters and differ in direction and limit. Sorting by id after
 * the date gives rows of the same date a fixed order.
 */
#include "data/database/import_history.h"

#include "data/database/connection.h"

namespace velun {

namespace {

// The placeholders are filled by position from memberDataSuccessParams: the mode, three import
// types, then the status. Change both together.
const QString memberDataSuccess
    = QStringLiteral("\"data_mode\" = ? AND \"import_type\" IN (?, ?, ?) AND \"status\" = ?");

QVariantList memberDataSuccessParams(const QString& dataMode)
{
    return { dataMode, ImportType::stammdaten, ImportType::xlsx, ImportType::lfXlsx, ImportRecordStatus::success };
}

} // namespace

void ImportHistory::setImportStatus(
    Connection& c, qint64 importRecordId, const QString& status, const std::optional<QString>& errorMessage)
{
    ImportRecordsCompanion values;
    values.status = status;
    // Without a message the column stays out of the update, so a text stored earlier remains.
    if (errorMessage)
        values.errorMessage = *errorMessage;
    c.update<ImportRecordsTable>(values, QStringLiteral("\"id\" = ?"), { importRecordId });
}

QList<ImportRecordData> ImportHistory::latestImportRecords(Connection& c, const QString& dataMode, int limit)
{
    return c.select<ImportRecordsTable>({ .where = QStringLiteral("\"data_mode\" = ?"),
        .params = { dataMode },
        .orderBy = QStringLiteral("\"import_date\" DESC, \"id\" DESC"),
        .limit = limit });
}

std::optional<ImportRecordData> ImportHistory::latestSuccessfulMemberImport(Connection& c, const QString& dataMode)
{
    // Of two successes with the same data date, say ids 7 and 9, the descending id picks 9.
    const QList<ImportRecordData> rows = c.select<ImportRecordsTable>({ .where = memberDataSuccess,
        .params = memberDataSuccessParams(dataMode),
        .orderBy = QStringLiteral("\"import_date\" DESC, \"id\" DESC"),
        .limit = 1 });
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<ImportRecordData> ImportHistory::successfulMemberImports(Connection& c, const QString& dataMode)
{
    return c.select<ImportRecordsTable>({ .where = memberDataSuccess,
        .params = memberDataSuccessParams(dataMode),
        .orderBy = QStringLiteral("\"import_date\" ASC, \"id\" ASC") });
}

QList<MemberStatSnapshotData> ImportHistory::statSnapshots(
    Connection& c, const QString& dataMode, const QString& dimension)
{
    // Ascending ids keep the rows of one date in the order they were inserted.
    return c.select<MemberStatSnapshotsTable>({ .where = QStringLiteral("\"data_mode\" = ? AND \"dimension\" = ?"),
        .params = { dataMode, dimension },
        .orderBy = QStringLiteral("\"import_date\" ASC, \"id\" ASC") });
}

} // namespace velun
