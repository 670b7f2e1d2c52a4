// Fuzzes the reading of semicolon-separated exports: decoding (UTF-8, UTF-8 with broken
// sequences replaced, or Latin-1), the row reader with its line ends (LF, CR LF, CR) and its
// tolerated broken quoting, the header row, the member and movement row
// mappings with their date rules, and the file-name rule.
#include "core/errors/app_exception.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/csv_import_service.h"
#include "formats/csv/csv_reader.h"
#include "formats/text/lenient_utf8.h"
#include "domain/services/import/import_value_rules.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

using namespace velun;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = CsvReader::decode(bytes);
    const CsvTable table = CsvReader::read(text);
    // Nothing comes out of an empty text, and every non-empty text gives at least a row.
    check(table.isEmpty() == text.isEmpty());

    // The list form agrees with the views.
    const QList<QStringList> rows = CsvReader::readRows(text);
    check(rows.size() == table.rowCount());
    qsizetype cellChars = 0;
    for (qsizetype r = 0; r < table.rowCount(); ++r) {
        check(rows[r] == table.rowTexts(r));
        for (const QString& cell : rows[r])
            cellChars += cell.size();
    }
    // Quotes and separators only ever take characters away.
    check(cellChars <= text.size());

    // One replacement character for each malformed sequence, none invented: the others are
    // those the bytes hold as written.
    const QString lenient = lenientUtf8::decode(bytes);
    check(lenient.size() <= bytes.size());
    const lenientUtf8::Census census = lenientUtf8::census(bytes);
    check(census.malformed == census.malformedAt.size());
    check(lenient.count(QChar(0xFFFD)) == census.malformed + bytes.count("\xEF\xBF\xBD"));

    // Reading the bytes row by row gives the rows of the decoded text.
    const CsvTable fromBytes = CsvReader::readBytes(bytes);
    check(fromBytes.rowCount() == table.rowCount());
    const QList<qsizetype>& repaired = fromBytes.repairedRows();
    check(repaired.isEmpty() || fromBytes.encoding() == CsvTable::Encoding::RepairedUtf8);
    for (qsizetype i = 0; i < repaired.size(); ++i)
        check(repaired[i] >= 0 && repaired[i] < fromBytes.rowCount() && (i == 0 || repaired[i - 1] < repaired[i]));
    for (qsizetype r = 0; r < fromBytes.rowCount(); ++r) {
        check(fromBytes.rowTexts(r) == rows[r]);
        check(!fromBytes.surelyHoldsText(r) || !ImportValueRules::isBlankRow(rows[r]));
    }

    QStringList headers;
    try {
        headers = CsvImportService::extractStammdatenHeaders(bytes);
        check(!table.isEmpty());
    } catch (const ImportException&) {
        check(table.isEmpty());
    }
    // The file's own headers as mapping, so the rows are really read.
    ColumnMapping own;
    const QStringList keys = ColumnMappingService::defaultStammdatenMapping().keys()
        + ColumnMappingService::defaultBewegungenMapping().keys();
    for (qsizetype i = 0; i < headers.size() && i < keys.size(); ++i)
        own.insert(keys[i], headers[i]);
    for (qsizetype r = 1; r < rows.size() && r < 64; ++r) {
        CsvImportService::mapStammdatenRow(headers, rows[r], 1, own, QStringLiteral("og"));
        CsvImportService::mapBewegungenRow(headers, rows[r], 1, own);
        for (const QString& cell : rows[r]) {
            ImportValueRules::workbookDate(ImportValueRules::cellValue(cell, ImportFileKind::Workbook));
            ImportValueRules::famRs(ImportValueRules::cellValue(cell));
        }
    }
    CsvImportService::validateStammdatenHeaders(headers, own);
    CsvImportService::parseFileName(text.left(200));
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}
