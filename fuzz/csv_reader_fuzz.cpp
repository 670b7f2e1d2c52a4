// Fuzzes the reading of separated exports: decoding (UTF-8, UTF-8 with broken sequences
// replaced, Windows-1252, Mac Roman, UTF-16 by its mark), the choice of ";", "," or TAB by the
// expected column names, the row reader with its line ends (LF, CR LF, CR, a mark inside a
// line) and its tolerated broken quoting, the header row, the member and movement row
// mappings with their date rules, and the file-name rule.
#include "core/errors/app_exception.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/csv_import_service.h"
#include "formats/csv/csv_reader.h"
#include "formats/text/lenient_utf8.h"
#include "domain/services/import/import_value_rules.h"

#include <QCoreApplication>

#include <algorithm>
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

// The column names of both kinds of file: they decide encoding and separator.
const QStringList& expectedHeaders()
{
    static const QStringList names = [] {
        QStringList all;
        for (const ColumnMapping& m :
            { ColumnMappingService::defaultStammdatenMapping(), ColumnMappingService::defaultBewegungenMapping() }) {
            for (const ColumnMapping::Entry& e : m)
                all << e.second;
        }
        return all;
    }();
    return names;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = CsvReader::decode(bytes, expectedHeaders());
    const CsvTable fromBytes = CsvReader::readBytes(bytes, expectedHeaders());
    const char16_t separator = fromBytes.separator();
    check(separator == u';' || separator == u',' || separator == u'\t');
    const CsvTable table = CsvReader::read(text, separator);
    // Nothing comes out of a text of byte-order marks alone, and every other text gives at
    // least a row.
    const bool onlyMarks = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() == 0xFEFF; });
    check(table.isEmpty() == onlyMarks);

    // The list form agrees with the views.
    const QList<QStringList> rows = CsvReader::readRows(text, separator);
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
    check(fromBytes.rowCount() == table.rowCount());
    const QList<qsizetype>& repaired = fromBytes.repairedRows();
    const CsvTable::Encoding encoding = fromBytes.encoding();
    check(repaired.isEmpty() || encoding != CsvTable::Encoding::Utf8);
    for (qsizetype i = 0; i < repaired.size(); ++i)
        check(repaired[i] >= 0 && repaired[i] < fromBytes.rowCount() && (i == 0 || repaired[i - 1] < repaired[i]));
    // A code page's letters are never control characters.
    const bool codePage = encoding == CsvTable::Encoding::Windows1252 || encoding == CsvTable::Encoding::MacRoman;
    for (qsizetype r = 0; r < fromBytes.rowCount(); ++r) {
        check(fromBytes.rowTexts(r) == rows[r]);
        check(!fromBytes.surelyHoldsText(r) || !ImportValueRules::isBlankRow(rows[r]));
        for (const QString& cell : rows[r])
            check(!codePage || std::none_of(cell.cbegin(), cell.cend(), [](QChar c) { return c.unicode() >= 0x80 && c.unicode() < 0xA0; }));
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
    if (!CsvImportService::validateStammdatenHeaders(headers, own) && !fromBytes.isEmpty()) {
        // What the refusal says of the first line holds no control character.
        const QString said = CsvImportService::describeFirstLine(fromBytes.lineText(0), own);
        check(std::none_of(said.cbegin(), said.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }));
    }
    CsvImportService::parseFileName(text.left(200));
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}
