#pragma once

#include "domain/models/ordered_text_map.h"
#include "domain/models/xlsx_import_result.h"
#include "domain/services/column_mapping_service.h"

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
class XlsxRow;
class XlsxSheet;
class XlsxWorkbook;

// A workbook decrypted and read once, handed from the column check to the import.
using OpenedWorkbook = std::shared_ptr<const XlsxWorkbook>;

// Imports the member sheet (the first sheet) of a workbook into one data mode: decrypts
// Office-encrypted files and password ZIP containers, replaces the mode's members and
// movements in one transaction, can enter office holders from role sheets, and records the
// import. Decryption and reading run on a pool thread, the statements on the database worker.
class XlsxImportService {
public:
    explicit XlsxImportService(std::shared_ptr<AppDatabase> db);

    // Never fails: every failure comes back as an error result. `password` counts only when
    // present and not empty.
    QFuture<XlsxImportResult> importXlsxWithMapping(const QByteArray& bytes, const QString& fileName,
        const QString& ogName, const QDateTime& date, const QString& dataMode, bool importRoles,
        const ColumnMapping& mapping, const std::optional<QString>& password, bool statsOnly = false);
    // The same on a workbook opened before (see open()).
    QFuture<XlsxImportResult> importXlsxWithMapping(const OpenedWorkbook& workbook, const QString& fileName,
        const QString& ogName, const QDateTime& date, const QString& dataMode, bool importRoles,
        const ColumnMapping& mapping);
    // The statistics back-fill: built-in "lf" default or the stored workbook mapping, no
    // password, no role sheets, nothing but statistics rows written.
    QFuture<XlsxImportResult> importXlsx(const QByteArray& bytes, const QString& fileName, const QString& ogName,
        const QDateTime& date, const QString& dataMode);

    // Decrypts and reads the workbook on a pool thread, once for a whole import flow (the key
    // derivation alone can take seconds); fails with the message of the opening.
    static QFuture<OpenedWorkbook> open(const QByteArray& bytes, const std::optional<QString>& password);
    // Row 1 of the first sheet, each cell trimmed; fails with an ImportException.
    QFuture<QStringList> extractHeaders(const QByteArray& bytes, const std::optional<QString>& password);
    static QStringList extractHeaders(const XlsxWorkbook& workbook);
    // Whether the workbook has a role sheet; false on any failure.
    QFuture<bool> hasRoleSheets(const QByteArray& bytes, const std::optional<QString>& password);
    static bool hasRoleSheets(const XlsxWorkbook& workbook);
    // One exit movement per member of the mode with an exit date; yields their number.
    QFuture<qint64> createExitMovementsFromMembers(const QString& dataMode);
    static qint64 createExitMovementsFromMembers(Connection& c, const QString& dataMode);

    // The opening steps, synchronous (callers run them off the user-interface thread).
    static QByteArray decryptIfNeeded(const QByteArray& bytes, const std::optional<QString>& password);
    static XlsxWorkbook openWorkbook(const QByteArray& bytes, const std::optional<QString>& password);
    static QStringList headerRow(const XlsxSheet& sheet);
    // Cell texts of a row by column position; absent cells are empty texts.
    static QStringList rowTexts(const XlsxRow& row);
    static bool validateHeaders(const QStringList& headers, const ColumnMapping& mapping);

private:
    static XlsxImportResult runImport(AppDatabase* db, const QByteArray& bytes, const QString& fileName,
        const QString& ogName, const QDateTime& date, const QString& dataMode, bool importRoles,
        const ColumnMapping& mapping, const std::optional<QString>& password, bool statsOnly);
    static XlsxImportResult runImport(AppDatabase* db, const XlsxWorkbook& workbook, const QString& fileName,
        const QString& ogName, const QDateTime& date, const QString& dataMode, bool importRoles,
        const ColumnMapping& mapping, bool statsOnly);

    std::shared_ptr<AppDatabase> db_;
    ColumnMappingService mappings_;
};

} // namespace velun
