/*
 * Reads member workbooks and imports them into the database. The bytes are decrypted if needed and
 * parsed, the headings of the first sheet are checked against the column mapping, and the rows are
 * then mapped in batches. The batches either become back-filled statistics or go to a
 * MemberImportRun, whose plan carries callbacks for movements, role sheets and settings. The work
 * runs off the calling thread. Opening a workbook and reading its headers throw on failure,
 * whereas an import turns its failures into an error result.
 */
#include "domain/services/xlsx_import_service.h"

#include "core/errors/app_exception.h"
#include "core/utils/off_thread.h"
#include "core/utils/white_space_trim.h"
#include "data/database/app_database.h"
#include "data/database/import_history.h"
#include "data/database/import_support.h"
#include "data/database/settings_access.h"
#include "data/database/tables/import_records_table.h"
#include "data/database/tables/members_table.h"
#include "data/database/tables/movements_table.h"
#include "domain/services/import/import_notes.h"
#include "domain/services/import/import_value_rules.h"
#include "domain/services/import/member_row_mapper.h"
#include "formats/office_crypto/office_crypto.h"
#include "domain/services/import/role_assignment_import.h"
#include "formats/xlsx/xlsx_read_exception.h"
#include "formats/xlsx/xlsx_reader.h"
#include "formats/zip/zip_password.h"
#include "domain/services/member_import_run.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace velun {

namespace {

// The role sheets are found by these names; the member sheet is the first sheet, whatever it is
// called.
const QString boardSheet = QStringLiteral("Vorstand");
const QString factionSheet = QStringLiteral("Fraktionsmitglieder");
const QString auditorSheet = QStringLiteral("Kassenpruefer");
const QString strikeLeaderSheet = QStringLiteral("Streikleiter");

const QString noSheetsMessage = QStringLiteral("XLSX-Datei enthaelt keine Tabellen");
const QString noDataMessage = QStringLiteral("XLSX-Datei enthaelt keine Daten");
// Put before failures of decrypting, of reading the stored mapping and of the import run. Parse
// failures and failed checks go out without it, as they are full messages of their own.
const QString importFailedPrefix = QStringLiteral("Fehler beim Importieren: ");

// A sheet with 250 data rows is handed on as 100, 100 and 50.
constexpr int batchSize = 100;

// An empty password counts as none.
bool hasPassword(const std::optional<QString>& password)
{
    return password && !password->isEmpty();
}

// A row whose cells are all blank after trimming; most rows answer at their first cell.
bool isBlankRow(const XlsxRow& row)
{
    for (const XlsxCell& cell : row.cells()) {
        if (!trimWhiteSpace(cell.text()).isEmpty())
            return false;
    }
    return true;
}

bool hasMalformedText(const XlsxRow& row)
{
    for (const XlsxCell& cell : row.cells()) {
        if (cell.hasMalformedText())
            return true;
    }
    return false;
}

// The member sheet is streamed: it is read through once here, counting its data rows, and
// once more row by row while the import runs, so it is never held whole.
XlsxWorkbook parseExcel(const QByteArray& bytes, const std::optional<QString>& password)
{
    try {
        // The predicate picks the rows to count: everything below the header that is not blank. It
        // has to match the filter in runImport's mapRows, because the count is stored as the
        // number of records of the import.
        return XlsxReader::openStreamed(bytes, [](int index, const XlsxRow& row) { return index > 0 && !isBlankRow(row); });
    } catch (const XlsxReadException& e) {
        switch (e.kind()) {
        case XlsxReadException::Kind::NotXlsxPackage:
            // The same failure is worded in two ways: with a password given, the likely cause is a
            // wrong one; without, that the file needs one.
            throw ImportException(hasPassword(password)
                    ? QStringLiteral("Die Datei konnte nicht entschlüsselt werden. Möglicherweise ist das Passwort falsch.")
                    : QStringLiteral("Die Datei kann nicht gelesen werden. Möglicherweise ist sie passwortgeschützt. "
                                     "Bitte \"Passwortgeschützt\" aktivieren und das Passwort eingeben."));
        case XlsxReadException::Kind::UnsupportedNumberFormat:
            throw ImportException(QStringLiteral(
                "Die Datei enthält ein nicht unterstütztes Zahlenformat. Bitte die Datei in Excel öffnen, einmal "
                "speichern (Strg+S / Cmd+S) und erneut importieren."));
        case XlsxReadException::Kind::Malformed:
            // Rethrown as it is, so the reader's own text reaches the caller.
            throw;
        }
        throw;
    }
}

// The cell of the leftmost column headed `header`, cleaned like a member value.
std::optional<QString> cellByHeader(const QStringList& headers, const QStringList& row, const QString& header)
{
    // indexOf finds the first match, hence the leftmost column. A row can be shorter than the
    // header row, since its texts reach only as far as its own columns, so the column is checked
    // against the row too.
    const qsizetype column = headers.indexOf(header);
    if (column < 0 || column >= row.size())
        return std::nullopt;
    return ImportValueRules::cellValue(row.at(column), ImportFileKind::Workbook);
}

QDateTime dateOrNow(const std::optional<QString>& text)
{
    // A missing or unreadable date does not stop the row; the office is entered with the current
    // time.
    if (text) {
        if (const std::optional<QDateTime> d = ImportValueRules::isoDate(*text))
            return *d;
    }
    return QDateTime::currentDateTime();
}

qint64 sortOrder(const std::optional<QString>& text)
{
    if (!text)
        return 0;
    bool ok = false;
    const qint64 v = text->toLongLong(&ok, 10);
    // "3" gives 3, while "3a" or an absent value gives 0.
    return ok ? v : 0;
}

// Reads the role sheets inside the import's transaction: every row makes sure its person is
// a member (an existing member of the mode stays as it is), then enters the office.
class RoleSheetReader {
public:
    // The connection, the mapping and the data mode are kept as references, so they must outlive
    // the reader. The import creates it as a temporary inside one callback, where they do.
    RoleSheetReader(Connection& c, const ColumnMapping& mapping, const QString& dataMode, qint64 importRecordId)
        : c_(c)
        , mapping_(mapping)
        , dataMode_(dataMode)
        , importRecordId_(importRecordId)
    {
    }

    void importAll(const XlsxWorkbook& workbook)
    {
        const XlsxSheet* board = workbook.sheet(boardSheet);
        // The faction sheet is read only when there is no board sheet; if a workbook has both,
        // only the board sheet counts.
        if (!board)
            board = workbook.sheet(factionSheet);
        readSheet(workbook, board, [&](const QStringList& h, const QStringList& row, const QString& memberId) {
            // The "#" headings are fixed names looked up directly in the row, apart from the
            // column mapping, which serves only the person's member fields. A missing position
            // becomes empty text.
            RoleAssignmentImport::replaceBoardMember(c_, dataMode_, memberId,
                cellByHeader(h, row, QStringLiteral("#Position")).value_or(QString()),
                sortOrder(cellByHeader(h, row, QStringLiteral("#Sort"))),
                dateOrNow(cellByHeader(h, row, QStringLiteral("#ImAmtSeit"))));
        });
        readSheet(workbook, workbook.sheet(auditorSheet), [&](const QStringList& h, const QStringList& row, const QString& memberId) {
            RoleAssignmentImport::replaceAuditor(c_, dateOrNow(cellByHeader(h, row, QStringLiteral("#GewaehltAm"))),
                memberId, sortOrder(cellByHeader(h, row, QStringLiteral("#Sort"))),
                RoleAssignmentImport::AuditRecords::MoveToNewRow);
        });
        readSheet(workbook, workbook.sheet(strikeLeaderSheet),
            [&](const QStringList& h, const QStringList& row, const QString& memberId) {
                // The note is passed on as an optional, so a missing one stays absent instead of
                // becoming empty text.
                RoleAssignmentImport::replaceStrikeLeader(c_, memberId, cellByHeader(h, row, QStringLiteral("#Notiz")),
                    sortOrder(cellByHeader(h, row, QStringLiteral("#Sort"))));
            });
    }

private:
    // Shared by all role sheets: it does the work on the person and calls `assign` with the
    // headers, the row's texts and the member number, so that each sheet adds only its own office.
    template <class Assign> void readSheet(const XlsxWorkbook& workbook, const XlsxSheet* sheet, Assign assign)
    {
        // A missing sheet, or one with nothing but its header row, is skipped without an error.
        if (!sheet || sheet->rowCount() < 2)
            return;
        const QStringList headers = XlsxImportService::headerRow(*sheet);
        const MemberRowMapper mapper(headers, mapping_, dataMode_, ImportFileKind::Workbook);
        workbook.forEachRow(*sheet, [&](int index, const XlsxRow& cells) {
            if (index == 0)
                return;
            const QStringList row = XlsxImportService::rowTexts(cells);
            if (ImportValueRules::isBlankRow(row))
                return;
            const MembersCompanion member = mapper.map(row, importRecordId_, QDateTime::currentDateTime());
            // Without a member number the office could not be tied to a person, so the row is
            // passed over.
            if (!member.memberId.hasValue() || member.memberId.value().isEmpty())
                return;
            // Someone listed on several role sheets gets here once per row; an insert that
            // collides with a stored member is ignored.
            c_.insertOrIgnore<MembersTable>(member);
            assign(headers, row, member.memberId.value());
        });
    }

    Connection& c_;
    const ColumnMapping& mapping_;
    const QString& dataMode_;
    qint64 importRecordId_;
};

qint64 countMembers(Connection& c, const QString& dataMode)
{
    // COUNT(*) returns one row even when nothing matches, so the first cell can be read without a
    // check.
    return c.query(QStringLiteral("SELECT COUNT(*) FROM members WHERE data_mode = ?"), { dataMode })
        .rows.at(0)
        .at(0)
        .toLongLong();
}

} // namespace

// `db` has been moved from by the time `mappings_` is set up, so that member is built from `db_`.
// This needs `db_` to be declared before `mappings_`, as members are initialised in the order of
// their declaration.
XlsxImportService::XlsxImportService(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db))
    , mappings_(db_)
{
}

QByteArray XlsxImportService::decryptIfNeeded(const QByteArray& bytes, const std::optional<QString>& password)
{
    // Two kinds of protection are told apart: an encrypted Office file is recognised by its bytes
    // and needs a password, or the call throws. Any other file goes through the ZIP decryption
    // when a password was given and is returned unchanged when not.
    if (office_crypto::isEncryptedOfficeFile(bytes)) {
        if (!hasPassword(password))
            throw ImportException(QStringLiteral("Die Datei ist passwortgeschützt. Bitte \"Passwortgeschützt\" "
                                                 "aktivieren und das Passwort eingeben."));
        return office_crypto::decryptOfficeFile(bytes, *password);
    }
    if (hasPassword(password))
        return ZipPassword::decryptXlsxBytes(bytes, *password);
    return bytes;
}

XlsxWorkbook XlsxImportService::openWorkbook(const QByteArray& bytes, const std::optional<QString>& password)
{
    // The parser gets the password only to choose the wording of its error; the bytes are
    // decrypted by then.
    return parseExcel(decryptIfNeeded(bytes, password), password);
}

QStringList XlsxImportService::rowTexts(const XlsxRow& row)
{
    // Sized by the row's column count and filled by column number, so gaps stay empty and later
    // cells keep their place: cells in columns 0 and 3 of four give "x", "", "", "y".
    QStringList texts(row.columnCount());
    for (const XlsxCell& cell : row.cells())
        texts[cell.column] = cell.text();
    return texts;
}

QStringList XlsxImportService::headerRow(const XlsxSheet& sheet)
{
    QStringList headers = rowTexts(sheet.row(0));
    // The same rule as the text file's headers: "Nachname" after a byte-order mark is found.
    for (QString& h : headers)
        h = trimWhiteSpace(h).toString();
    return headers;
}

bool XlsxImportService::validateHeaders(const QStringList& headers, const ColumnMapping& mapping)
{
    // Each required field needs a mapping entry that is not empty and whose heading occurs in the
    // sheet. The comparison is exact, including case.
    for (const QString& key : ColumnMappingService::requiredFields()) {
        const std::optional<QString> header = mapping.value(key);
        if (!header || header->isEmpty() || !headers.contains(*header))
            return false;
    }
    return true;
}

QFuture<OpenedWorkbook> XlsxImportService::open(const QByteArray& bytes, const std::optional<QString>& password)
{
    // The parsed workbook sits behind a shared pointer, so the headers, the role sheet test and
    // the import can all use it without parsing the file again.
    return runOffThread([bytes, password] { return OpenedWorkbook(std::make_shared<XlsxWorkbook>(openWorkbook(bytes, password))); });
}

QStringList XlsxImportService::extractHeaders(const XlsxWorkbook& workbook)
{
    // A workbook without sheets and a first sheet without rows are reported with different
    // messages.
    if (workbook.sheets().empty())
        throw ImportException(noSheetsMessage);
    const XlsxSheet& sheet = workbook.sheets().front();
    if (sheet.rowCount() < 1)
        throw ImportException(noDataMessage);
    return headerRow(sheet);
}

QFuture<QStringList> XlsxImportService::extractHeaders(const QByteArray& bytes, const std::optional<QString>& password)
{
    return runOffThread([bytes, password] { return extractHeaders(openWorkbook(bytes, password)); });
}

bool XlsxImportService::hasRoleSheets(const XlsxWorkbook& workbook)
{
    // One of the four sheets is enough, even if it turns out to hold no rows.
    for (const QString& name : { boardSheet, factionSheet, auditorSheet, strikeLeaderSheet }) {
        if (workbook.sheet(name))
            return true;
    }
    return false;
}

QFuture<bool> XlsxImportService::hasRoleSheets(const QByteArray& bytes, const std::optional<QString>& password)
{
    return runOffThread([bytes, password] {
        // A file that cannot be opened, for instance for want of a password, answers false here
        // instead of failing the future.
        try {
            return hasRoleSheets(openWorkbook(bytes, password));
        } catch (...) {
            return false;
        }
    });
}

qint64 XlsxImportService::createExitMovementsFromMembers(Connection& c, const QString& dataMode)
{
    // Inserts a movement for each member of the mode with an exit date, without looking for
    // existing ones, so a second call would add them again. The import therefore removes the
    // mode's movements earlier in its run.
    const QList<MemberData> members = c.select<MembersTable>(
        SelectQuery { QStringLiteral("data_mode = ? AND exit_date IS NOT NULL"), { dataMode } });
    for (const MemberData& m : members) {
        MovementsCompanion mv;
        mv.movementType = QStringLiteral("exit");
        mv.dataMode = dataMode;
        // Two references to the person are kept: the id of the row in the members table and the
        // member number. The other fields are copies of the member's values at this moment.
        mv.memberTableId = m.id;
        mv.memberId = m.memberId;
        mv.lastName = m.lastName;
        mv.firstName = m.firstName;
        mv.street = m.street;
        mv.postalCode = m.postalCode;
        mv.city = m.city;
        mv.birthDate = m.birthDate;
        mv.emailPrivate = m.emailPrivate;
        mv.phonePrivate = m.phonePrivate;
        mv.mobilePrivate = m.mobilePrivate;
        mv.exitDate = m.exitDate;
        mv.company1 = m.company1;
        mv.location1 = m.location1;
        mv.isActive = false;
        c.insert<MovementsTable>(mv);
    }
    return members.size();
}

QFuture<qint64> XlsxImportService::createExitMovementsFromMembers(const QString& dataMode)
{
    // For callers outside a database job; the import calls the other overload on its own
    // connection, so its movements belong to the same transaction.
    return db_->run([dataMode](Connection& c) { return createExitMovementsFromMembers(c, dataMode); });
}

QFuture<XlsxImportResult> XlsxImportService::importXlsx(const QByteArray& bytes, const QString& fileName,
    const QString& ogName, const QDateTime& date, const QString& dataMode)
{
    // The "lf" mode uses a built-in mapping, so nothing has to be read first. Both paths pass true
    // for statsOnly: this entry point writes statistics and leaves the members as they are.
    if (dataMode == QLatin1String("lf"))
        return importXlsxWithMapping(bytes, fileName, ogName, date, dataMode, false,
            ColumnMappingService::defaultListenfuehrerMapping(), std::nullopt, true);
    // Copies of the members are captured instead of `this`, so the job does not depend on the
    // service still existing when it runs.
    std::shared_ptr<AppDatabase> db = db_;
    const ColumnMappingService mappings = mappings_;
    return runOffThread([=] {
        ColumnMapping mapping;
        try {
            // result() blocks until the stored mapping has been read, which is why this happens
            // off the calling thread. It also rethrows a failure of that read, which the catch
            // turns into an error result.
            mapping = mappings.getXlsxMapping().result();
        } catch (const std::exception& e) {
            return XlsxImportResult::error(importFailedPrefix + errorText(e));
        }
        return runImport(db.get(), bytes, fileName, ogName, date, dataMode, false, mapping, std::nullopt, true);
    });
}

XlsxImportResult XlsxImportService::runImport(AppDatabase* db, const QByteArray& bytes, const QString& fileName,
    const QString& ogName, const QDateTime& date, const QString& dataMode, bool importRoles,
    const ColumnMapping& mapping, const std::optional<QString>& password, bool statsOnly)
{
    // An optional, so that the workbook can be created inside the block and used after it.
    std::optional<XlsxWorkbook> parsed;
    {
        QByteArray plain;
        try {
            plain = decryptIfNeeded(bytes, password);
        } catch (const std::exception& e) {
            return XlsxImportResult::error(importFailedPrefix + errorText(e));
        }
        try {
            parsed.emplace(parseExcel(plain, password));
        } catch (const std::exception& e) {
            // No prefix here, unlike for decryption above.
            return XlsxImportResult::error(errorText(e));
        }
    } // the file's bytes are no longer needed
    return runImport(db, *parsed, fileName, ogName, date, dataMode, importRoles, mapping, statsOnly);
}

XlsxImportResult XlsxImportService::runImport(AppDatabase* db, const XlsxWorkbook& workbook, const QString& fileName,
    const QString& ogName, const QDateTime& date, const QString& dataMode, bool importRoles,
    const ColumnMapping& mapping, bool statsOnly)
{
    {
        // The checks up to the headers return before anything is written to the database.
        if (workbook.sheets().empty())
            return XlsxImportResult::error(noSheetsMessage);
        const XlsxSheet& sheet = workbook.sheets().front();
        // A single row can only be the header, so it counts as no data.
        if (sheet.rowCount() < 2)
            return XlsxImportResult::error(noDataMessage);
        const QStringList headers = headerRow(sheet);
        if (!validateHeaders(headers, mapping))
            return XlsxImportResult::error(QStringLiteral("Fehlende Pflichtfelder: iD, Nachname, Vorname"));

        const MemberRowMapper mapper(headers, mapping, dataMode, ImportFileKind::Workbook);
        // The data rows (not blank), as counted when the workbook was opened.
        const qint64 dataRows = sheet.isStreamed() ? sheet.countedRows() : [&] {
            qint64 n = 0;
            // The condition adds 0 or 1: a header followed by two filled rows, a blank one and
            // another filled one gives 3.
            workbook.forEachRow(sheet, [&n](int index, const XlsxRow& row) { n += index > 0 && !isBlankRow(row); });
            return n;
        }();
        // Insert sets in batches of 100, each handed on as soon as it is mapped while the sheet
        // is read row by row; one clock reading per batch, since reading the local time per
        // row costs a time-zone file check each.
        QList<qsizetype> repairedRows;
        // Used by both kinds of import, which differ in the record id and in the sink. The sink
        // returns false when it wants no more batches.
        auto mapRows = [&](qint64 recordId, const MemberImportRun::BatchSink& hand) {
            // The row callback returns nothing and so cannot ask forEachRow to stop; throwing this
            // local type is the way out of the loop, and it is caught right behind it.
            struct RunEnded {};
            QList<MembersCompanion> batch;
            QDateTime now;
            try {
                workbook.forEachRow(sheet, [&](int index, const XlsxRow& row) {
                    if (index == 0 || isBlankRow(row))
                        return;
                    // Remembered by sheet index, where the header is 0, for the note added to the
                    // result after a successful run.
                    if (hasMalformedText(row))
                        repairedRows << index;
                    if (batch.isEmpty()) {
                        batch.reserve(batchSize);
                        now = QDateTime::currentDateTime();
                    }
                    batch.append(mapper.map(rowTexts(row), recordId, now));
                    // std::exchange leaves an empty list behind, and that is what makes the next
                    // row reserve space and read the clock again.
                    if (batch.size() == batchSize && !hand(std::exchange(batch, {})))
                        throw RunEnded{};
                });
            } catch (const RunEnded&) {
                return; // the run failed; its failure is what counts
            }
            // The remaining rows, fewer than a full batch. The answer is ignored because there is
            // nothing left to stop.
            if (!batch.isEmpty())
                hand(std::move(batch));
        };

        try {
            if (statsOnly) {
                QList<MembersCompanion> companions;
                companions.reserve(qsizetype(dataRows));
                // Record id 0, because this path creates no import record. The rows are collected
                // in full, as the back-fill takes them in one list.
                mapRows(0, [&companions](QList<MembersCompanion>&& batch) {
                    companions.append(std::move(batch));
                    return true;
                });
                // Waiting means that success is reported only once the write is done; an exception
                // held by the future is rethrown here and ends in the catch below.
                db->writeBackfillFromCompanions(date, dataMode, companions).waitForFinished();
                return XlsxImportResult::ok(ogName, companions.size());
            }

            MemberImportPlan plan;
            plan.importType = dataMode == QLatin1String("lf") ? ImportType::lfXlsx : ImportType::xlsx;
            plan.fileName = fileName;
            plan.ogName = ogName;
            plan.dataDate = date;
            plan.dataMode = dataMode;
            plan.recordCount = dataRows;
            // The callbacks of this plan capture local variables by reference, so they have to run
            // before runMappedAlongside returns. This one clears the mode's movements, which for
            // "lf" are built again from the new members in beforeSuccess.
            plan.afterMembersDeleted = [&](Connection& c) {
                c.remove<MovementsTable>(QStringLiteral("data_mode = ?"), { dataMode });
            };
            // Filled by beforeSuccess and reported to the user instead of dataRows: 250 member
            // rows plus two people found only on role sheets can give 252.
            qint64 memberCount = 0;
            // Before the change log, so a member found only on a role sheet is not logged as
            // removed.
            if (importRoles) {
                plan.beforeChangeLog = [&](Connection& c, qint64 recordId) {
                    RoleSheetReader(c, mapping, dataMode, recordId).importAll(workbook);
                };
            }
            plan.beforeSuccess = [&](Connection& c, qint64) {
                // Settings and exit movements commit with the members, so a failure leaves
                // neither half done.
                SettingsCompanion settings;
                // For "lf" only the name is stored, and the exit movements are derived from the
                // members just written, so this has to come after all inserts. Otherwise the
                // settings also record the import mode and the date of the data.
                if (dataMode == QLatin1String("lf")) {
                    settings.lfWahlbetrieb = ogName;
                    SettingsAccess::updateSettings(c, settings);
                    createExitMovementsFromMembers(c, dataMode);
                } else {
                    settings.ogName = ogName;
                    settings.importMode = QStringLiteral("xlsx");
                    settings.xlsxOgName = ogName;
                    settings.xlsxDataDate = date;
                    SettingsAccess::updateSettings(c, settings);
                }
                memberCount = countMembers(c, dataMode); // role-sheet members included
            };
            // The rows are mapped on this thread while the transaction takes its snapshots
            // and deletes the old members.
            const MemberImportOutcome outcome = MemberImportRun::runMappedAlongside(*db, plan, mapRows);
            XlsxImportResult result = XlsxImportResult::ok(ogName, memberCount, outcome.sbvConflicts);
            // Damaged characters do not fail the import; the rows concerned are named in a note.
            if (!repairedRows.isEmpty())
                result.notes << ImportNotes::replacedCharacters(repairedRows);
            return result;
        } catch (const std::exception& e) {
            return XlsxImportResult::error(importFailedPrefix + errorText(e));
        } catch (...) {
            // Covers exceptions not derived from std::exception, so that these too come back as an
            // error result.
            return XlsxImportResult::error(importFailedPrefix + QStringLiteral("Unbekannter Fehler"));
        }
    }
}

QFuture<XlsxImportResult> XlsxImportService::importXlsxWithMapping(const OpenedWorkbook& workbook,
    const QString& fileName, const QString& ogName, const QDateTime& date, const QString& dataMode, bool importRoles,
    const ColumnMapping& mapping)
{
    std::shared_ptr<AppDatabase> db = db_;
    return runOffThread([=] {
        // The captured copy of the opened workbook shares the parsed one and keeps it alive during
        // the import. Likewise the captured shared pointer keeps the database alive while
        // runImport works with a plain pointer.
        return runImport(db.get(), *workbook, fileName, ogName, date, dataMode, importRoles, mapping, false);
    });
}

QFuture<XlsxImportResult> XlsxImportService::importXlsxWithMapping(const QByteArray& bytes, const QString& fileName,
    const QString& ogName, const QDateTime& date, const QString& dataMode, bool importRoles,
    const ColumnMapping& mapping, const std::optional<QString>& password, bool statsOnly)
{
    std::shared_ptr<AppDatabase> db = db_;
    return runOffThread([=] {
        // Starts from the raw bytes, so decrypting and parsing are part of this job and their
        // failures arrive as error results too.
        return runImport(db.get(), bytes, fileName, ogName, date, dataMode, importRoles, mapping, password, statsOnly);
    });
}

} // namespace velun
