#pragma once

#include "data/database/tables/import_records_table.h"
#include "data/database/tables/member_stat_snapshots_table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velun {

class Connection;

// The kinds of import, as stored in import_records.import_type.
struct ImportType {
    static inline const QString stammdaten = QStringLiteral("stammdaten"); // master-data text file, "og"
    static inline const QString bewegungen = QStringLiteral("bewegungen"); // movement text file, "og"
    static inline const QString xlsx = QStringLiteral("xlsx"); // member workbook, "og"
    static inline const QString lfXlsx = QStringLiteral("lf_xlsx"); // member workbook, "lf"

    // The kinds that replace a data set's members (the movement import does not).
    static QStringList memberData() { return { stammdaten, xlsx, lfXlsx }; }
};

// import_records.status: written "in_progress", set to "success" by the import's last step,
// or to "error" (with the message) after a failed member import was rolled back.
struct ImportRecordStatus {
    static inline const QString inProgress = QStringLiteral("in_progress");
    static inline const QString success = QStringLiteral("success");
    static inline const QString error = QStringLiteral("error");
};

// The shared statements on import records and statistics rows. Each takes the connection of
// the job it runs in, so an import can use them inside its transaction.
class ImportHistory {
public:
    // Sets the status of one record; `errorMessage` is written only when given.
    static void setImportStatus(Connection& c, qint64 importRecordId, const QString& status,
        const std::optional<QString>& errorMessage = std::nullopt);
    // The mode's newest records of every kind and status, newest data date first.
    static QList<ImportRecordData> latestImportRecords(Connection& c, const QString& dataMode, int limit = 5);
    // The mode's newest member-data import that succeeded: the current group name and data
    // date. Records left "in_progress" or set to "error" never count.
    static std::optional<ImportRecordData> latestSuccessfulMemberImport(Connection& c, const QString& dataMode);
    // The mode's successful member-data imports, oldest data date first: the points of the
    // statistics' "total" series.
    static QList<ImportRecordData> successfulMemberImports(Connection& c, const QString& dataMode);
    // The mode's statistics rows of one dimension, oldest data date first, in writing order.
    static QList<MemberStatSnapshotData> statSnapshots(
        Connection& c, const QString& dataMode, const QString& dimension);
};

} // namespace velun
