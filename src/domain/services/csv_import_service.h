#pragma once

#include "data/database/tables/members_table.h"
#include "data/database/tables/movements_table.h"
#include "domain/models/import_metadata.h"
#include "domain/models/import_result.h"
#include "domain/models/ordered_text_map.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace velun {

class AppDatabase;
class Connection;

// Imports of the separated exports: master data ("Stammdaten") and movements ("Bewegungen"),
// in the encoding and with the separator (";", "," or TAB) their programs wrote. The imports never throw: every failure comes back as an ImportResult
// with a German message, and a failed run leaves the stored members or movements as they
// were.
class CsvImportService {
public:
    explicit CsvImportService(std::shared_ptr<AppDatabase> db);

    static QString decodeCsvBytes(const QByteArray& bytes);
    // The trimmed cells of the first row; ImportException "CSV-Datei ist leer" without rows.
    // Encoding and separator are found by the mapping's headers and the default ones.
    static QStringList extractStammdatenHeaders(const QByteArray& bytes, const ColumnMapping& mapping);
    static QStringList extractStammdatenHeaders(const QByteArray& bytes);
    // For a file whose required columns are not found: what its first line holds and which
    // columns the mapping expects there.
    static QString describeFirstLine(const QString& line, const ColumnMapping& mapping);
    // "memberId", "lastName" and "firstName" mapped, and their headers in the file.
    static bool validateStammdatenHeaders(const QStringList& headers, const ColumnMapping& mapping);
    static bool validateBewegungenHeaders(const QStringList& headers, const ColumnMapping& mapping)
    {
        return validateStammdatenHeaders(headers, mapping);
    }
    // "20240115_OG Nord_all.csv" -> ("OG Nord", 15.01.2024 00:00); nothing for other names.
    static std::optional<ImportMetadata> parseFileName(const QString& fileName);

    // Replaces the members of `dataMode` with the file's rows (see MemberImportRun). With
    // `statsOnly` only the statistics of the file are stored, nothing else.
    QFuture<ImportResult> importStammdatenWithMapping(const QByteArray& bytes, const QString& fileName,
        const QString& dataMode, const QDateTime& date, const QString& ogName, const ColumnMapping& mapping,
        bool statsOnly = false) const;
    // The statistics back-fill: the stored master-data mapping, statistics only.
    QFuture<ImportResult> importStammdaten(const QByteArray& bytes, const QString& fileName, const QString& dataMode,
        const QDateTime& date, const QString& ogName) const;
    // Replaces the movements of the mode "og" with the file's rows, in one transaction.
    QFuture<ImportResult> importBewegungenWithMapping(
        const QByteArray& bytes, const QString& fileName, const ColumnMapping& mapping) const;

    static MembersCompanion mapStammdatenRow(const QStringList& headers, const QStringList& row, qint64 importRecordId,
        const ColumnMapping& mapping, const QString& dataMode);
    static MovementsCompanion mapBewegungenRow(
        const QStringList& headers, const QStringList& row, qint64 importRecordId, const ColumnMapping& mapping);

    // The runs themselves. The master-data import runs on a thread other than the database
    // worker and maps the rows while the worker stores them; the others run inside a
    // database job (`mapping` absent: read the stored one in the job).
    static ImportResult runStammdaten(AppDatabase& db, const QByteArray& bytes, const QString& fileName,
        const QString& dataMode, const QDateTime& date, const QString& ogName, const ColumnMapping& mapping);
    static ImportResult runStammdatenStatistics(Connection& c, const QByteArray& bytes, const QString& dataMode, const QDateTime& date, const QString& ogName,
        const std::optional<ColumnMapping>& mapping);
    static ImportResult runBewegungen(
        Connection& c, const QByteArray& bytes, const QString& fileName, const ColumnMapping& mapping);

private:
    QFuture<ImportResult> post(std::function<ImportResult(Connection&)> run) const;

    std::shared_ptr<AppDatabase> db_;
};

} // namespace velun
