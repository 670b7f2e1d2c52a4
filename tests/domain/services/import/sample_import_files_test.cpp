/*
 * Generates the downloadable example files from a column mapping, then reads them back by
 * different routes to prove that they are valid input for the importers. The CSV bytes go through
 * CsvReader and the workbook bytes through XlsxReader and a Python library. After that, both
 * formats are imported into a new SQLite database, whose member rows are queried. The same mapping
 * has to serve for building and importing, since the headings come from it. The tests share no
 * state, and each import gets a database directory of its own.
 */
#include "data/database/app_database.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/csv_import_service.h"
#include "formats/csv/csv_reader.h"
#include "formats/xlsx/xlsx_reader.h"
#include "domain/services/xlsx_import_service.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace velun;
using velun::test::await;

TEST(SampleImportFiles, CsvSamplesHaveTheMappingsShape)
{
    // `what` labels a failure message with the mapping at fault, and `cells` is the expected
    // number of columns in every row, heading included.
    struct Case {
        const char* what;
        ColumnMapping mapping;
        int cells;
    };
    for (const Case& c : { Case { "Stammdaten", ColumnMappingService::defaultStammdatenMapping(), 25 },
             Case { "Bewegungen", ColumnMappingService::defaultBewegungenMapping(), 22 } }) {
        // Three rows joined by CRLF contain two separators and no line break at the end, hence the
        // count of 2 below.
        const QByteArray bytes = ColumnMappingService::buildSampleCsv(c.mapping);
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << c.what;
        EXPECT_FALSE(bytes.endsWith('\n')) << c.what;
        EXPECT_EQ(bytes.count("\r\n"), 2) << c.what;
        const QList<QStringList> rows = CsvReader::readRows(CsvReader::decode(bytes));
        // Has to be an ASSERT, because rows[1] and rows[2] are indexed below and would be out of
        // range in a shorter file.
        ASSERT_EQ(rows.size(), 3) << c.what;
        for (const QStringList& row : rows)
            EXPECT_EQ(row.size(), c.cells) << c.what;
        EXPECT_EQ(rows[1].at(0), QStringLiteral("100001"));
        EXPECT_EQ(rows[2].at(0), QStringLiteral("100002"));
    }
    const QByteArray st = ColumnMappingService::buildSampleCsv(ColumnMappingService::defaultStammdatenMapping());
    EXPECT_TRUE(st.contains(QStringLiteral("Straße").toUtf8()));

    // Bewegungen: isActive filled, dates empty.
    const ColumnMapping bw = ColumnMappingService::defaultBewegungenMapping();
    // sampleRows() gives the data without the heading, so index 0 here corresponds to index 1 in
    // the parsed CSV above.
    const QList<QStringList> bwRows = ColumnMappingService::sampleRows(bw);
    // Cells follow the order of the mapping, so `i` must advance for each entry, matched or not,
    // to stay on the column of the current field.
    qsizetype i = 0;
    for (const auto& entry : bw) {
        if (entry.first == QLatin1String("isActive")) {
            EXPECT_EQ(bwRows[0].at(i), QStringLiteral("1"));
        }
        if (entry.first.endsWith(QLatin1String("Date"))) {
            EXPECT_TRUE(bwRows[0].at(i).isEmpty()) << entry.first.toStdString();
        }
        ++i;
    }

    // A heading containing the separator is quoted, and inner quotes are doubled: Name "kurz"
    // becomes "Name ""kurz""". Splitting at the CR of the first CRLF isolates the heading line.
    const ColumnMapping odd { { "memberId", "iD;Nr" }, { "lastName", "Name \"kurz\"" } };
    EXPECT_EQ(ColumnMappingService::buildSampleCsv(odd).split('\r').first(), QByteArray("\"iD;Nr\";\"Name \"\"kurz\"\"\""));
}

TEST(SampleImportFiles, FileNameIsTodaysDate)
{
    // On 1 March 2026 the CSV name would be 20260301_Beispiel_all.csv.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(ColumnMappingService::sampleFileName(QStringLiteral("csv")), today + QStringLiteral("_Beispiel_all.csv"));
    EXPECT_EQ(ColumnMappingService::sampleFileName(QStringLiteral("xlsx")), today + QStringLiteral("_Beispiel_all.xlsx"));
}

TEST(SampleImportFiles, WorkbookSampleHoldsTextsAndImportsAgain)
{
    const ColumnMapping mapping = ColumnMappingService::defaultStammdatenMapping();
    const QByteArray bytes = ColumnMappingService::buildSampleXlsx(mapping);
    const XlsxWorkbook wb = XlsxReader::read(bytes);
    ASSERT_EQ(wb.sheets().size(), 1u);
    EXPECT_EQ(wb.sheets().front().name(), QStringLiteral("Sheet1"));
    EXPECT_EQ(wb.sheets().front().rowCount(), 3);
    // Rows and cells count from 0: row 0 is the heading, so this is the member number of the first
    // example person.
    const XlsxCell* id = wb.sheets().front().row(1).cell(0);
    ASSERT_NE(id, nullptr);
    // Stored as a number, the member number could lose leading zeros or be reformatted, so the
    // cell kind is checked as well as its content.
    EXPECT_EQ(id->kind, XlsxCellKind::Text);
    EXPECT_EQ(id->text(), QStringLiteral("100001"));

    auto db = std::make_shared<AppDatabase>(test::freshDir(QStringLiteral("sample_xlsx")) + QStringLiteral("/m.sqlite"));
    XlsxImportService service(db);
    // Group name and date are passed explicitly here. Role sheets are switched on, but the sample
    // has a single sheet, so both members come from that one.
    const XlsxImportResult r = await(service.importXlsxWithMapping(bytes,
        ColumnMappingService::sampleFileName(QStringLiteral("xlsx")), QStringLiteral("Beispiel"),
        QDateTime(QDate::currentDate(), QTime(0, 0)), QStringLiteral("og"), true, mapping, std::nullopt));
    ASSERT_TRUE(r.success) << r.errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(r.memberCount, 2);
    const auto rows = await(db->run([](Connection& c) {
        return c.query(QStringLiteral("SELECT member_id, mobile_private, fam_rs, location1 FROM members ORDER BY member_id")).rows;
    }));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("100001"));
    // The leading zero and the blank survive only if the phone number stays text from the writer
    // through to the database.
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("0151 1234567"));
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("1"));
    EXPECT_EQ(rows[1][3].toString(), QStringLiteral("Kassel Hbf"));
}

TEST(SampleImportFiles, AnIndependentReaderSeesTextCells)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python))
        GTEST_SKIP() << "python3 is not installed";
    // The script runs in another process and needs a real file; closing it before the start
    // flushes the buffered bytes to disk.
    const QString path = test::freshDir(QStringLiteral("sample_openpyxl")) + QStringLiteral("/sample.xlsx");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ColumnMappingService::buildSampleXlsx(ColumnMappingService::defaultStammdatenMapping()));
    file.close();
    // openpyxl counts rows and columns from 1, so rows 2 and 3 are the two example persons. With
    // -c, sys.argv[1] is the first argument after the script.
    const char* script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(ws.title, ws.max_row, ws.max_column)
for r in (2, 3):
    print(type(ws.cell(r, 1).value).__name__, ws.cell(r, 1).value, ws.cell(r, 2).value)
)";
    QProcess process;
    process.start(python, { QStringLiteral("-c"), QString::fromUtf8(script), path });
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // Must come before the exit code check: a failed import of the module also ends Python with a
    // non-zero code, which would count as a failure instead of a skip.
    if (errors.contains(QLatin1String("No module named 'openpyxl'")))
        GTEST_SKIP() << "python3-openpyxl is not installed";
    ASSERT_EQ(process.exitCode(), 0) << errors.toStdString();
    // The newline after the last print would otherwise give a fourth, empty entry.
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // The trailing blank ends the row count, so 30 rows would not match; the column count after it
    // is left open.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Sheet1 3 "))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("str 100001 Mustermann"));
    EXPECT_EQ(lines[2], QStringLiteral("str 100002 Musterfrau"));
}

TEST(SampleImportFiles, CsvSampleImportsAgainUnderItsOwnName)
{
    const ColumnMapping mapping = ColumnMappingService::defaultStammdatenMapping();
    const QString name = ColumnMappingService::sampleFileName(QStringLiteral("csv"));
    // The generated name must satisfy the importer's own parser, which takes the date from the
    // front and the group name from the middle part. Both are then handed to the import below.
    const auto meta = CsvImportService::parseFileName(name);
    ASSERT_TRUE(meta.has_value());
    EXPECT_EQ(meta->ogName, QStringLiteral("Beispiel"));
    EXPECT_EQ(meta->date.date(), QDate::currentDate());

    auto db = std::make_shared<AppDatabase>(test::freshDir(QStringLiteral("sample_csv")) + QStringLiteral("/m.sqlite"));
    CsvImportService service(db);
    const ImportResult r = await(service.importStammdatenWithMapping(
        ColumnMappingService::buildSampleCsv(mapping), name, QStringLiteral("og"), meta->date, meta->ogName, mapping));
    ASSERT_TRUE(r.success) << r.errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(r.recordCount, 2);
    const auto rows = await(db->run([](Connection& c) {
        return c.query(QStringLiteral("SELECT member_id, street FROM members ORDER BY member_id")).rows;
    }));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("100001"));
    // The ß shows that the encoding written by the sample builder is the one the import decodes.
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("Bahnhofstraße 12"));
}
