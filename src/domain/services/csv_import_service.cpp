#include "domain/services/csv_import_service.h"

#include "core/errors/app_exception.h"
#include "core/utils/off_thread.h"
#include "core/utils/white_space_trim.h"
#include "data/database/app_database.h"
#include "data/database/import_history.h"
#include "data/database/settings_access.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/import/column_lookup.h"
#include "formats/csv/csv_reader.h"
#include "domain/services/import/import_notes.h"
#include "domain/services/import/import_value_rules.h"
#include "domain/services/import/member_row_mapper.h"
#include "domain/services/member_import_run.h"

#include <QRegularExpression>

#include <variant>

namespace velun {

namespace {

const QString emptyFileMessage = QStringLiteral("CSV-Datei ist leer");
const QString noDataMessage = QStringLiteral("CSV-Datei enthaelt keine Daten");
const QString importFailedPrefix = QStringLiteral("Fehler beim Importieren: ");

const std::pair<ColumnMapping, ColumnMapping>& defaultMappings()
{
    static const std::pair<ColumnMapping, ColumnMapping> defaults {
        ColumnMappingService::defaultStammdatenMapping(), ColumnMappingService::defaultBewegungenMapping()
    };
    return defaults;
}

// The column names a member or movement file may hold: the mapping's, and the defaults of
// both kinds, which the union's exports use. The reader picks encoding and separator by them.
QStringList expectedHeaders(const ColumnMapping& mapping)
{
    QStringList names;
    for (const ColumnMapping* m : { &mapping, &defaultMappings().first, &defaultMappings().second }) {
        for (const ColumnMapping::Entry& e : *m)
            names << e.second;
    }
    return names;
}

QStringList headerRow(const CsvTable& table)
{
    CsvRow cells;
    table.row(0, cells);
    QStringList headers;
    headers.reserve(qsizetype(cells.cells().size()));
    for (QStringView cell : cells.cells())
        headers << trimWhiteSpace(cell).toString();
    return headers;
}

// A row that repeats the header row (two exports glued together, the second one's mark
// included) is no member. Trailing empty cells do not count on either side.
bool repeatsHeader(RowView cells, const QStringList& headers)
{
    qsizetype used = headers.size();
    while (used > 0 && headers.at(used - 1).isEmpty())
        --used;
    qsizetype count = qsizetype(cells.size());
    while (count > 0 && trimWhiteSpace(cells[count - 1]).isEmpty())
        --count;
    if (count != used)
        return false;
    for (qsizetype i = 0; i < count; ++i) {
        if (trimWhiteSpace(cells[i]) != headers.at(i))
            return false;
    }
    return true;
}

// The data rows (after the header) to import, and the rows skipped as repeated headers.
struct DataRows {
    QList<qsizetype> rows;
    QList<qsizetype> repeatedHeaders;
};

DataRows dataRows(const CsvTable& table, const QStringList& headers)
{
    DataRows found;
    found.rows.reserve(table.rowCount());
    // Most member rows show at a glance that their first cell is no header text.
    const QString& first = headers.value(0);
    bool plainFirst = !first.isEmpty();
    for (QChar c : first)
        plainFirst = plainFirst && c.unicode() < 0x80 && c != table.separator() && c != u'"';
    const QByteArray firstText = plainFirst ? first.toLatin1() : QByteArray();
    CsvRow cells;
    for (qsizetype i = 1; i < table.rowCount(); ++i) {
        const bool sure = table.surelyHoldsText(i);
        if (sure && plainFirst && !table.firstCellMayHold(i, QLatin1StringView(firstText))) {
            found.rows << i;
            continue;
        }
        table.row(i, cells);
        if (!sure && ImportValueRules::isBlankRow(cells.cells()))
            continue;
        if (repeatsHeader(cells.cells(), headers))
            found.repeatedHeaders << i;
        else
            found.rows << i;
    }
    return found;
}

// What the result tells beyond the count: where characters were unreadable, which lines
// were skipped.
QStringList importNotes(const CsvTable& table, const DataRows& rows)
{
    QStringList notes;
    const CsvTable::Encoding encoding = table.encoding();
    if (encoding != CsvTable::Encoding::Utf8 && encoding != CsvTable::Encoding::RepairedUtf8)
        notes << QStringLiteral("Zeichensatz der Datei: ") + CsvTable::encodingName(encoding);
    if (!table.repairedRows().isEmpty())
        notes << ImportNotes::replacedCharacters(table.repairedRows());
    if (!rows.repeatedHeaders.isEmpty())
        notes << QStringLiteral("Wiederholte Kopfzeile übersprungen: ") + ImportNotes::rowsLabel(rows.repeatedHeaders);
    return notes;
}

// Maps data rows by position, reusing one row buffer.
template <class Mapper> class RowMapping {
public:
    RowMapping(const CsvTable& table, const Mapper& mapper)
        : table_(table)
        , mapper_(mapper)
    {
    }
    template <class... Args> auto operator()(qsizetype row, Args&&... args)
    {
        table_.row(row, cells_);
        return mapper_.map(cells_.cells(), std::forward<Args>(args)...);
    }

private:
    const CsvTable& table_;
    const Mapper& mapper_;
    CsvRow cells_;
};

QString failureText()
{
    return importFailedPrefix + errorText(std::current_exception());
}

// Columns of the movement fields, looked up once per file.
class MovementRowMapper {
public:
    MovementRowMapper(const QStringList& headers, const ColumnMapping& mapping)
        : lookup_(headers, mapping, ImportFileKind::Csv)
    {
        for (int i = 0; i < fieldCount; ++i)
            columns_[i] = lookup_.column(QLatin1String(keys[i]));
    }

    MovementsCompanion map(RowView row, qint64 importRecordId) const
    {
        auto value = [&](Field f) { return lookup_.value(row, columns_[f]); };
        auto date = [&](Field f) { return lookup_.date(row, columns_[f]); };
        MovementsCompanion m;
        m.memberId = value(MemberId).value_or(QString());
        m.lastName = value(LastName).value_or(QString());
        m.firstName = value(FirstName).value_or(QString());
        m.memberTableId = Value<qint64>::null();
        m.street = value(Street);
        m.postalCode = value(PostalCode);
        m.city = value(City);
        m.birthDate = date(BirthDate);
        m.emailPrivate = value(EmailPrivate);
        m.phonePrivate = value(PhonePrivate);
        m.mobilePrivate = value(MobilePrivate);
        m.entryDate = date(EntryDate);
        m.exitDate = date(ExitDate);
        m.deathDate = date(DeathDate);
        m.exitReason = value(ExitReason);
        const auto active = value(IsActive);
        m.isActive = active && (*active == u"1" || active->compare(u"ja", Qt::CaseInsensitive) == 0);
        m.fromOg = value(FromOg);
        m.toOg = value(ToOg);
        m.company1 = value(Company1);
        m.location1 = value(Location1);
        m.recruiterLastName = value(RecruiterLastName);
        m.recruiterFirstName = value(RecruiterFirstName);
        m.velunAppRegistrationNr = value(RegistrationNr);
        // Classified from the values as read: an exit date that is no readable date still
        // makes an exit.
        if (value(ExitDate))
            m.movementType = QStringLiteral("exit");
        else if (value(FromOg) && value(ToOg))
            m.movementType = QStringLiteral("og_change");
        else
            m.movementType = QStringLiteral("entry");
        m.dataMode = QStringLiteral("og");
        m.importRecordId = importRecordId;
        return m;
    }

private:
    enum Field {
        MemberId,
        LastName,
        FirstName,
        Street,
        PostalCode,
        City,
        BirthDate,
        EmailPrivate,
        PhonePrivate,
        MobilePrivate,
        EntryDate,
        ExitDate,
        DeathDate,
        ExitReason,
        IsActive,
        FromOg,
        ToOg,
        Company1,
        Location1,
        RecruiterLastName,
        RecruiterFirstName,
        RegistrationNr,
        fieldCount
    };
    static constexpr const char* keys[fieldCount]
        = { "memberId", "lastName", "firstName", "street", "postalCode", "city", "birthDate", "emailPrivate",
              "phonePrivate", "mobilePrivate", "entryDate", "exitDate", "deathDate", "exitReason", "isActive", "fromOg",
              "toOg", "company1", "location1", "recruiterLastName", "recruiterFirstName", "velunAppRegistrationNr" };

    ColumnLookup lookup_;
    int columns_[fieldCount];
};

} // namespace

CsvImportService::CsvImportService(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db))
{
}

QString CsvImportService::decodeCsvBytes(const QByteArray& bytes)
{
    return CsvReader::decode(bytes, expectedHeaders({}));
}

QStringList CsvImportService::extractStammdatenHeaders(const QByteArray& bytes)
{
    return extractStammdatenHeaders(bytes, {});
}

QStringList CsvImportService::extractStammdatenHeaders(const QByteArray& bytes, const ColumnMapping& mapping)
{
    const CsvTable table = CsvReader::readBytes(bytes, expectedHeaders(mapping));
    if (table.isEmpty())
        throw ImportException(emptyFileMessage);
    return headerRow(table);
}

QString CsvImportService::describeFirstLine(const QString& line, const ColumnMapping& mapping)
{
    // Whatever the file or the mapping holds, the message shows no control character.
    auto visible = [](QString text) {
        for (QChar& c : text) {
            if (c.category() == QChar::Other_Control)
                c = u' ';
        }
        return text;
    };
    constexpr qsizetype shown = 80;
    QString text = trimWhiteSpace(visible(line.left(shown + 1))).toString();
    if (text.size() > shown)
        text = text.left(shown) + u'…';
    QStringList required;
    for (const QString& field : ColumnMappingService::requiredFields()) {
        if (const auto header = mapping.value(field))
            required << u'„' + visible(*header) + u'“';
    }
    QString described = text.isEmpty() ? QStringLiteral("Die erste Zeile der Datei ist leer")
                                       : QStringLiteral("Die erste Zeile der Datei lautet „") + text + u'“';
    if (required.isEmpty())
        return described + u'.';
    const QString last = required.takeLast();
    const QString names = required.isEmpty() ? last : required.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
    return described + QStringLiteral("; erwartet werden die Spalten ") + names
        + QStringLiteral(", getrennt durch Semikolon, Komma oder Tabulator.");
}

bool CsvImportService::validateStammdatenHeaders(const QStringList& headers, const ColumnMapping& mapping)
{
    for (const QString& field : ColumnMappingService::requiredFields()) {
        const auto header = mapping.value(field);
        if (!header || !headers.contains(*header))
            return false;
    }
    return true;
}

std::optional<ImportMetadata> CsvImportService::parseFileName(const QString& fileName)
{
    QString rest = fileName;
    const QString lower = fileName.toLower();
    for (const QLatin1String ending : { QLatin1String(".csv"), QLatin1String(".xlsx"), QLatin1String(".xls") }) {
        if (lower.endsWith(ending)) {
            rest.chop(ending.size());
            break;
        }
    }
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{8})_(.+)_all$"));
    const QRegularExpressionMatch m = pattern.match(rest);
    if (!m.hasMatch())
        return std::nullopt;
    const QStringView digits = m.capturedView(1);
    const QDateTime date = ImportValueRules::localMidnight(
        digits.sliced(0, 4).toLongLong(), digits.sliced(4, 2).toLongLong(), digits.sliced(6, 2).toLongLong());
    if (!date.isValid())
        return std::nullopt;
    return ImportMetadata { m.captured(2), date };
}

MembersCompanion CsvImportService::mapStammdatenRow(const QStringList& headers, const QStringList& row,
    qint64 importRecordId, const ColumnMapping& mapping, const QString& dataMode)
{
    return MemberRowMapper(headers, mapping, dataMode, ImportFileKind::Csv)
        .map(row, importRecordId, QDateTime::currentDateTime());
}

MovementsCompanion CsvImportService::mapBewegungenRow(
    const QStringList& headers, const QStringList& row, qint64 importRecordId, const ColumnMapping& mapping)
{
    const QList<QStringView> cells(row.begin(), row.end());
    return MovementRowMapper(headers, mapping).map(RowView(cells), importRecordId);
}

namespace {

// The refusal of a file that lacks a required column: with what its first line holds where
// the file lacks a column the mapping names. A mapping that names none for a required field
// is no fault of the file.
ImportResult headerRefusal(
    const QString& message, const CsvTable& table, const QStringList& headers, const ColumnMapping& mapping)
{
    for (const QString& field : ColumnMappingService::requiredFields()) {
        const auto header = mapping.value(field);
        if (header && !headers.contains(*header))
            return ImportResult::error(message + u' ' + CsvImportService::describeFirstLine(table.lineText(0), mapping));
    }
    return ImportResult::error(message);
}

// A master-data file read and checked: its rows, the header row and the non-blank data rows.
struct StammdatenFile {
    CsvTable table;
    QStringList headers;
    QList<qsizetype> dataRows;
    QStringList notes;
};

// The file's rows, or the refusal when it cannot be imported.
std::variant<StammdatenFile, ImportResult> readStammdaten(const QByteArray& bytes, const ColumnMapping& mapping)
{
    StammdatenFile file { CsvReader::readBytes(bytes, expectedHeaders(mapping)), {}, {}, {} };
    if (file.table.isEmpty())
        return ImportResult::error(emptyFileMessage);
    file.headers = headerRow(file.table);
    if (!CsvImportService::validateStammdatenHeaders(file.headers, mapping))
        return headerRefusal(QStringLiteral("Ungültige CSV-Kopfzeilen. Stellen Sie sicher, dass alle erforderlichen "
                                            "Felder vorhanden sind."),
            file.table, file.headers, mapping);
    DataRows rows = dataRows(file.table, file.headers);
    // A header without members is no delivery: replacing the members with it would delete
    // them all.
    if (rows.rows.isEmpty())
        return ImportResult::error(noDataMessage);
    file.notes = importNotes(file.table, rows);
    file.dataRows = std::move(rows.rows);
    return file;
}

} // namespace

ImportResult CsvImportService::runStammdaten(AppDatabase& db, const QByteArray& bytes, const QString& fileName,
    const QString& dataMode, const QDateTime& date, const QString& ogName, const ColumnMapping& mapping)
{
    try {
        auto read = readStammdaten(bytes, mapping);
        if (const ImportResult* refused = std::get_if<ImportResult>(&read))
            return *refused;
        const StammdatenFile& file = std::get<StammdatenFile>(read);
        const MemberRowMapper mapper(file.headers, mapping, dataMode, ImportFileKind::Csv);

        MemberImportPlan plan;
        plan.importType = ImportType::stammdaten;
        plan.fileName = fileName;
        plan.ogName = ogName;
        plan.dataDate = date;
        plan.dataMode = dataMode;
        plan.recordCount = file.dataRows.size();
        // The first successful import names the group; later ones leave the name alone. Inside
        // the transaction, so a failing write takes the members back with it.
        plan.beforeSuccess = [&](Connection& t, qint64) {
            const SettingsData settings = SettingsAccess::getSettings(t);
            if (!settings.ogName || settings.ogName->isEmpty()) {
                SettingsCompanion name;
                name.ogName = ogName;
                SettingsAccess::updateSettings(t, name);
            }
        };
        // The rows are mapped a batch at a time, on this thread (and, with cores to spare, up to
        // two more) while the transaction takes its snapshots and inserts the batches
        // handed over before.
        auto mapRows = [&](qint64 recordId, qsizetype first, qsizetype count) {
            RowMapping<MemberRowMapper> mapRow(file.table, mapper);
            QList<MembersCompanion> batch;
            batch.reserve(count);
            // Stored in whole seconds: one reading per batch is as good as one per row.
            const QDateTime importedAt = QDateTime::currentDateTimeUtc();
            for (qsizetype i = first; i < first + count; ++i) {
                MembersCompanion m = mapRow(file.dataRows.at(i), recordId, importedAt);
                // What the columns' defaults would say, without SQLite working out the time
                // twice for every row.
                m.createdAt = importedAt;
                m.updatedAt = importedAt;
                batch.append(std::move(m));
            }
            return batch;
        };
        const MemberImportOutcome outcome
            = MemberImportRun::runMappedInParallel(db, plan, file.dataRows.size(), mapRows);
        ImportResult result = ImportResult::ok(ogName, file.dataRows.size(), outcome.sbvConflicts);
        result.notes = file.notes;
        return result;
    } catch (...) {
        return ImportResult::error(failureText());
    }
}

ImportResult CsvImportService::runStammdatenStatistics(Connection& c, const QByteArray& bytes,
    const QString& dataMode, const QDateTime& date, const QString& ogName,
    const std::optional<ColumnMapping>& givenMapping)
{
    try {
        const ColumnMapping mapping = givenMapping
            ? *givenMapping
            : ColumnMappingService::readMapping(c, ColumnMappingService::Kind::Stammdaten);
        auto read = readStammdaten(bytes, mapping);
        if (const ImportResult* refused = std::get_if<ImportResult>(&read))
            return *refused;
        const StammdatenFile& file = std::get<StammdatenFile>(read);
        const MemberRowMapper mapper(file.headers, mapping, dataMode, ImportFileKind::Csv);
        RowMapping<MemberRowMapper> mapRow(file.table, mapper);
        QList<MembersCompanion> members;
        members.reserve(file.dataRows.size());
        const QDateTime now = QDateTime::currentDateTime();
        for (qsizetype i : file.dataRows)
            members << mapRow(i, 0, now);
        MemberImportRun::writeBackfill(c, date, dataMode, members);
        ImportResult result = ImportResult::ok(ogName, file.dataRows.size());
        result.notes = file.notes;
        return result;
    } catch (...) {
        return ImportResult::error(failureText());
    }
}

ImportResult CsvImportService::runBewegungen(
    Connection& c, const QByteArray& bytes, const QString& fileName, const ColumnMapping& mapping)
{
    qint64 recordId = 0;
    try {
        const CsvTable table = CsvReader::readBytes(bytes, expectedHeaders(mapping));
        if (table.isEmpty())
            return ImportResult::error(emptyFileMessage);
        const QStringList headers = headerRow(table);
        if (!validateBewegungenHeaders(headers, mapping))
            return headerRefusal(QStringLiteral("Ungültige CSV-Kopfzeilen für Bewegungen."), table, headers, mapping);

        const DataRows rows = dataRows(table, headers);
        const QList<qsizetype>& dataRows = rows.rows;
        // A header without movements is no delivery either (a cut-off download, a wrong
        // export): replacing the movements with it would delete them all.
        if (dataRows.isEmpty())
            return ImportResult::error(noDataMessage);
        const MovementRowMapper mapper(headers, mapping);
        RowMapping<MovementRowMapper> mapRow(table, mapper);
        recordId = MemberImportRun::insertImportRecord(c, ImportType::bewegungen, fileName, std::nullopt,
            QDateTime::currentDateTime(), dataRows.size(), QStringLiteral("og"));
        // One transaction, so a failure part-way keeps the old movements.
        c.transaction([&](Connection& t) {
            t.remove<MovementsTable>(QStringLiteral("\"data_mode\" = ?"), { QStringLiteral("og") });
            MemberImportRun::insertInBatches<MovementsTable>(
                t, dataRows.size(), [&](qsizetype i) { return mapRow(dataRows.at(i), recordId); });
            MemberImportRun::markSuccess(t, recordId);
        });
        ImportResult result = ImportResult::ok(QString(), dataRows.size());
        result.notes = importNotes(table, rows);
        return result;
    } catch (...) {
        const QString message = failureText();
        if (recordId > 0)
            MemberImportRun::markError(c, recordId, errorText(std::current_exception()));
        return ImportResult::error(message);
    }
}

QFuture<ImportResult> CsvImportService::post(std::function<ImportResult(Connection&)> run) const
{
    // A database that cannot be opened fails the job before the run gets to catch anything.
    return recoverOffThread(db_->run(std::move(run)),
        [](const std::exception& e) { return ImportResult::error(importFailedPrefix + errorText(e)); });
}

QFuture<ImportResult> CsvImportService::importStammdatenWithMapping(const QByteArray& bytes, const QString& fileName,
    const QString& dataMode, const QDateTime& date, const QString& ogName, const ColumnMapping& mapping,
    bool statsOnly) const
{
    if (statsOnly) {
        return post([=](Connection& c) {
            return runStammdatenStatistics(c, bytes, dataMode, date, ogName, mapping);
        });
    }
    std::shared_ptr<AppDatabase> db = db_;
    return runOffThread([=] { return runStammdaten(*db, bytes, fileName, dataMode, date, ogName, mapping); });
}

QFuture<ImportResult> CsvImportService::importStammdaten(const QByteArray& bytes, const QString& fileName,
    const QString& dataMode, const QDateTime& date, const QString& ogName) const
{
    Q_UNUSED(fileName) // a back-fill leaves no import record to name the file in
    return post([=](Connection& c) {
        return runStammdatenStatistics(c, bytes, dataMode, date, ogName, std::nullopt);
    });
}

QFuture<ImportResult> CsvImportService::importBewegungenWithMapping(
    const QByteArray& bytes, const QString& fileName, const ColumnMapping& mapping) const
{
    return post([=](Connection& c) { return runBewegungen(c, bytes, fileName, mapping); });
}

} // namespace velun
