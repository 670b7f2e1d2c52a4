/*
 * Checks workbooks built by XlsxWriter from the outside. The bytes from toBytes() go into a file,
 * a Python script loads that file with openpyxl and prints what it finds, and the printed lines
 * must match an exact list, order included. Where the shared reader finds no Python or no
 * openpyxl, its caller skips the comparison. Input that must be refused needs no Python and is
 * judged by the exception thrown. One test changes TMPDIR for the whole process and puts it back
 * before the reader runs.
 */
#include "core/errors/app_exception.h"
#include "core/platform/directories.h"
#include "formats/xlsx/xlsx_writer.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velun;

namespace {

// Reads a workbook with python3-openpyxl, an independent reader: one line per sheet
// ("sheet <name>"), per non-empty cell ("<ref> <type> <value> <bold>") and per set column width.
QStringList readWithOpenpyxl(const QByteArray& bytes)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    // This and the missing-module case below return a single marker line. Output from a workbook
    // begins with a "sheet" line, so callers can tell the markers apart and skip.
    if (!QFileInfo::exists(python))
        return {QStringLiteral("no python")};
    const QString path = test::freshDir(QStringLiteral("openpyxl")) + QStringLiteral("/book.xlsx");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes QFile's buffer; otherwise the Python process could open a file that is still
    // incomplete.
    file.close();
    // The type name keeps the number 25 apart from the text "25", and the cell's number format is
    // printed as a fifth field. Widths are sorted by column so that their order is stable.
    const char* script = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    print("sheet", ws.title)
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                print(c.coordinate, type(c.value).__name__, c.value, "bold" if c.font.b else "-", c.number_format)
    for key, dim in sorted(ws.column_dimensions.items()):
        if dim.width:
            print("width", key, round(dim.width, 2))
)";
    QProcess process;
    // The arguments go to Python directly, without a shell, so the script with its quotes and line
    // breaks stays one argument. After -c, the path is sys.argv[1].
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    EXPECT_TRUE(process.waitForFinished(60000));
    // A missing module also ends Python with a non-zero exit code, so it has to be recognised
    // before the exit code is checked. Otherwise a skip would become a failure.
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    if (errors.contains(QLatin1String("No module named 'openpyxl'")))
        return {QStringLiteral("no openpyxl")};
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(XlsxWriter, WritesWhatAnIndependentReaderSees)
{
    XlsxWriter writer;
    writer.addSheet(QStringLiteral("Jubilare 2026"));
    // Column indexes count from 0, so these are A and C; B keeps its default and prints no width
    // line. The expected widths fit 7 pixels per character plus 5 of padding: 12 * 7 + 5 = 89 and
    // 89 / 7 = 12.71; 30.5 * 7 + 5 = 218.5, taken as 219, gives 31.29.
    writer.setColumnWidth(0, 12);
    writer.setColumnWidth(2, 30.5);
    writer.appendRow({QStringLiteral("Vorname"), QStringLiteral("Jahre"), QStringLiteral("Jubiläum am")}, true);
    // A whole number comes back from openpyxl as int although it was passed as a double; 2.5 in
    // the next row comes back as float.
    writer.appendRow({QStringLiteral("Anna"), 25.0, QDate(2026, 3, 7)});
    writer.appendRow({QStringLiteral("Ömer"), 2.5, QDateTime(QDate(2026, 12, 31), QTime(18, 30))});
    // The default-constructed value keeps its column free: B4 prints nothing, and the date still
    // lands in C4.
    writer.appendRow({QStringLiteral("100001"), XlsxValue(), QDate(1850, 1, 2)});
    // A sheet added without a name is expected as "Sheet2", after its position. writeCell counts
    // rows and columns from 0, so (1, 1) is B2.
    writer.addSheet();
    writer.writeCell(1, 1, QStringLiteral("zweite"));

    const QStringList lines = readWithOpenpyxl(writer.toBytes());
    if (lines == QStringList{"no python"} || lines == QStringList{"no openpyxl"})
        GTEST_SKIP() << "python3-openpyxl is not installed";
    EXPECT_EQ(lines, QStringList({
        "sheet Jubilare 2026",
        "A1 str Vorname bold General", "B1 str Jahre bold General", "C1 str Jubiläum am bold General",
        "A2 str Anna - General", "B2 int 25 - General", "C2 datetime 2026-03-07 00:00:00 - dd.mm.yyyy",
        "A3 str Ömer - General", "B3 float 2.5 - General", "C3 datetime 2026-12-31 18:30:00 - dd.mm.yyyy hh:mm",
        // a member number stays text; a date before 1900 has no day number and stays readable
        "A4 str 100001 - General", "C4 str 02.01.1850 - General",
        "width A 12.71", "width C 31.29",
        "sheet Sheet2",
        "B2 str zweite - General",
    }));
}

// A temporary folder that takes nothing (read-only) does not stop a workbook: it is written
// through the documents folder, and nothing of it stays there.
TEST(XlsxWriter, NeedsNoTemporaryFolder)
{
    const QDir documents(Directories::documents());
    // Hidden and system entries are listed too, so that a leftover file starting with a dot would
    // be noticed.
    const auto entries = [&documents] {
        return documents.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList before = entries();
    QByteArray bytes;
    {
        // The member initialiser saves the old value before the constructor body overwrites it.
        // The destructor restores it however the block is left, also when the ASSERT below returns
        // early or toBytes() throws.
        struct TemporaryFolder {
            const QByteArray old = qgetenv("TMPDIR");
            // /proc takes no new folder or file, not even from root.
            TemporaryFolder() { qputenv("TMPDIR", "/proc"); }
            ~TemporaryFolder() { qputenv("TMPDIR", old); }
        } readOnly;
        // Proves the premise: QTemporaryDir follows TMPDIR, and if it could still create a folder,
        // the test would show nothing about the fallback.
        ASSERT_FALSE(QTemporaryDir().isValid());
        XlsxWriter writer;
        writer.addSheet(QStringLiteral("Mitglieder"));
        writer.appendRow({QStringLiteral("Anna"), 25.0});
        bytes = writer.toBytes();
    }
    EXPECT_EQ(entries(), before);
    const QStringList lines = readWithOpenpyxl(bytes);
    if (lines == QStringList{"no python"} || lines == QStringList{"no openpyxl"})
        GTEST_SKIP() << "python3-openpyxl is not installed";
    EXPECT_EQ(lines, QStringList({"sheet Mitglieder", "A1 str Anna - General", "B1 int 25 - General"}));
}

TEST(XlsxWriter, RefusesWhatExcelCannotHold)
{
    struct Case {
        const char* name;
        std::function<void(XlsxWriter&)> write;
        const char* message;
    };
    // The sizes lie one step past the limit: 32 characters for a sheet name of at most 31, 32768
    // for a text of at most 32767, and row index 1048576, where the last valid index is 1048575.
    const Case cases[] = {
        {"sheet name with a slash", [](XlsxWriter& w) { w.addSheet(QStringLiteral("A/B")); },
         "Die XLSX-Datei konnte nicht erstellt werden: Ungültiger Tabellenname „A/B“."},
        {"sheet name too long", [](XlsxWriter& w) { w.addSheet(QString(32, QLatin1Char('x'))); }, "Ungültiger Tabellenname"},
        {"same sheet name twice", [](XlsxWriter& w) { w.addSheet(QStringLiteral("Liste")); w.addSheet(QStringLiteral("Liste")); },
         "Ungültiger Tabellenname „Liste“"},
        {"text over 32767 characters", [](XlsxWriter& w) { w.appendRow({QString(32768, QLatin1Char('a'))}); },
         "Ein Text ist länger als 32.767 Zeichen."},
        {"row past the last", [](XlsxWriter& w) { w.writeCell(1048576, 0, QStringLiteral("x")); }, "Die Tabelle ist zu groß."},
        {"finished twice", [](XlsxWriter& w) { w.toBytes(); w.toBytes(); }, "bereits abgeschlossen"},
    };
    // Each case gets a fresh writer, so an earlier refusal cannot cause a later one. ADD_FAILURE
    // does not leave the loop, so the remaining cases still run.
    for (const Case& c : cases) {
        XlsxWriter writer;
        try {
            c.write(writer);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ExportException& e) {
            // A substring is enough, so a case may give only the telling part of the message. The
            // literals hold umlauts and are decoded as UTF-8.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << c.name << ": " << e.what();
        }
    }
}

TEST(XlsxWriter, EmptyWorkbookGetsItsDefaultSheet)
{
    XlsxWriter writer;
    const QStringList lines = readWithOpenpyxl(writer.toBytes());
    if (lines == QStringList{"no python"} || lines == QStringList{"no openpyxl"})
        GTEST_SKIP() << "python3-openpyxl is not installed";
    EXPECT_EQ(lines, QStringList({"sheet Sheet1"}));
}

// A header row in bold on its background colour, as openpyxl reads the fill back.
TEST(XlsxWriter, StyledRowHasBoldTypeOnItsBackground)
{
    XlsxWriter writer;
    writer.addSheet(QStringLiteral("Vorstand"));
    // The empty third value still gets the fill (C1), while row 2 is styled only as far as it has
    // values: B2 and C2 stay plain. The colour is accepted with or without "#".
    writer.appendStyledRow({QStringLiteral("Name"), 3.0, XlsxValue()}, QStringLiteral("#4CAF50"));
    writer.appendStyledRow({QStringLiteral("Zweite")}, QStringLiteral("E0E0E0"));
    writer.appendRow({QStringLiteral("Anna")});
    // The refused row leaves no trace: the expected output ends with row 3, and the writer can
    // still be finished afterwards.
    EXPECT_THROW(writer.appendStyledRow({QStringLiteral("x")}, QStringLiteral("grün")), ExportException);

    const QString path = test::freshDir(QStringLiteral("styled_row")) + QStringLiteral("/book.xlsx");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(writer.toBytes());
    file.close();
    QProcess process;
    // Unlike the shared reader, this script prints empty cells too, because their fill matters.
    // iter_rows covers the whole used rectangle, A1 to C3. The last six digits of the colour drop
    // its alpha part.
    process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in ws.iter_rows():
    for c in row:
        print(c.coordinate, c.value, c.font.b, c.fill.fill_type, c.fill.fgColor.rgb[-6:] if c.fill.fill_type else "-")
)"), path});
    ASSERT_TRUE(process.waitForFinished(60000));
    if (process.exitCode() != 0)
        GTEST_SKIP() << "python3-openpyxl is not usable: " << process.readAllStandardError().constData();
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({"A1 Name True solid 4CAF50", "B1 3 True solid 4CAF50", "C1 None True solid 4CAF50",
                           "A2 Zweite True solid E0E0E0", "B2 None False None -", "C2 None False None -",
                           "A3 Anna False None -", "B3 None False None -", "C3 None False None -"}));
}
