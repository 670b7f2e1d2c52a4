#include "formats/xlsx/xlsx_writer.h"
#include "formats/xlsx/xlsx_package.h"
#include "formats/xlsx/xlsx_reader.h"
#include "qstring_printer.h"
#include "test_support.h"
#include "zip_fixtures.h"

#include <QFile>

#include <gtest/gtest.h>
#include <zip.h>

using namespace velun;
using velun::test::makeWorkbook;
using velun::test::makeZip;

namespace {

QByteArray fixture(const char* name)
{
    QFile f(test::fixturePath(QStringLiteral("xlsx/") + QLatin1String(name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

QString columnName(std::uint32_t column)
{
    QString letters;
    for (std::uint32_t c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(char16_t(u'A' + (c - 1) % 26)));
    return letters;
}

// Every cell of a sheet as "B3=text", row by row: compact to compare and to read in a failure.
QStringList cellsOf(const XlsxSheet& sheet)
{
    QStringList out;
    for (int r = 0; r < sheet.rowCount(); ++r)
        for (const XlsxCell& c : sheet.row(r).cells())
            out << columnName(c.column) + QString::number(r + 1) + QLatin1Char('=') + c.text();
    return out;
}

QByteArray repeated(const char* xml, int times)
{
    return QByteArray(xml).repeated(times);
}

QStringList sheetNames(const XlsxWorkbook& workbook)
{
    QStringList names;
    for (const auto& s : workbook.sheets())
        names << s.name();
    return names;
}

XlsxCellKind kindAt(const XlsxSheet& sheet, int row, int column)
{
    const XlsxCell* cell = sheet.row(row).cell(column);
    EXPECT_NE(cell, nullptr) << row << "/" << column;
    return cell ? cell->kind : XlsxCellKind::Text;
}

} // namespace

TEST(XlsxReader, ReadsTheValuesOfAnOpenpyxlWorkbook)
{
    const XlsxWorkbook workbook = XlsxReader::read(fixture("openpyxl_types.xlsx"));
    EXPECT_EQ(sheetNames(workbook), QStringList({"Mitglieder", "Zeta", "Alpha"}));
    EXPECT_FALSE(workbook.uses1904Dates());

    const XlsxSheet& sheet = workbook.sheets().front();
    EXPECT_EQ(sheet.rowCount(), 9);
    EXPECT_EQ(cellsOf(sheet), QStringList({
        "A1=Nr", "B1=Name", "C1=Geburt", "D1=Zeitpunkt", "E1=Aktiv", "F1=Betrag",
        // inline strings, a real date and date-time cell, a boolean, a decimal
        "A2=100001", "B2=Müller", "C2=1985-03-07T00:00:00.000Z", "D2=2024-01-15T13:45:30.000Z", "E2=true", "F2=12.5",
        // 2.0 is whole; 1900-01-01 and 1900-03-01 lie on both sides of the fictitious 29 February 1900
        "A3=2", "B3=  mit Leerzeichen  ", "C3=1900-01-01T00:00:00.000Z", "D3=1900-03-01T06:00:00.000Z", "E3=false", "F3=0.1",
        "E5=nur E",
        "A6=12345678901234570000", "B6=1e+21", "C6=-3.25", "D6=1e-07", "E6=0.3333333333333333", "F6=0",
        // built-in format 14, a custom date-time, a quoted "Tage" (no date), elapsed hours
        "A7=1985-03-07T00:00:00.000Z", "B7=1985-03-07T12:00:00.000Z", "C7=31113", "D7=1899-12-31T18:00:00.000Z",
        "A9=Ende",
    }));
    EXPECT_EQ(kindAt(sheet, 1, 0), XlsxCellKind::Number);
    EXPECT_EQ(kindAt(sheet, 1, 2), XlsxCellKind::Date);
    EXPECT_EQ(kindAt(sheet, 1, 4), XlsxCellKind::Boolean);
    EXPECT_EQ(kindAt(sheet, 6, 2), XlsxCellKind::Number);

    // Sparse rows: a missing row is empty, a missing cell is absent, a row ends at its last value.
    EXPECT_TRUE(sheet.row(3).isEmpty());
    EXPECT_EQ(sheet.row(4).cell(0), nullptr);
    EXPECT_EQ(sheet.row(4).columnCount(), 5);
    EXPECT_TRUE(sheet.row(9).isEmpty()); // past the end
    EXPECT_TRUE(sheet.row(-1).isEmpty());

    EXPECT_EQ(cellsOf(*workbook.sheet("Zeta")), QStringList({"A1=in Zeta"}));
    EXPECT_EQ(cellsOf(*workbook.sheet("Alpha")), QStringList({"B2=in Alpha"}));
    EXPECT_EQ(workbook.sheet("alpha"), nullptr); // names are case-sensitive
}

TEST(XlsxReader, ReadsDatesOfThe1904System)
{
    const XlsxWorkbook workbook = XlsxReader::read(fixture("openpyxl_1904.xlsx"));
    EXPECT_TRUE(workbook.uses1904Dates());
    EXPECT_EQ(cellsOf(workbook.sheets().front()), QStringList({
        "A1=1985-03-07T00:00:00.000Z", "A2=2000-01-01T06:30:00.000Z", "A3=1904-01-01T00:00:00.000Z", "A4=42",
    }));
}

TEST(XlsxReader, FollowsTheRelationshipsAndReadsEveryKindOfCell)
{
    const XlsxWorkbook workbook = XlsxReader::read(fixture("handmade_parts.xlsx"));
    // workbook order, not the order of the sheet parts
    EXPECT_EQ(sheetNames(workbook), QStringList({"Vorstand", "Mitglieder", "Kassenpruefer"}));
    EXPECT_EQ(cellsOf(workbook.sheets()[0]), QStringList({"A1=#Position", "A2=Vorsitz"}));
    EXPECT_EQ(workbook.sheets()[2].rowCount(), 0);

    const XlsxSheet& sheet = workbook.sheets()[1];
    EXPECT_EQ(cellsOf(sheet), QStringList({
        // shared strings: plain, rich runs without the phonetic hint, escaped control character
        // and entities, an escaped "_x", a lone space
        "A1=Mitgliedsnummer", "B1=Fett und normal", "C1=Zeile\r\nneu & <gut>", "D1=_x0041_ bleibt", "E1= ",
        // quoted "Nr. " is no date; [$-407]dd/mm/yyyy is; a cached formula text; the error
        // cell and the formula without a result are absent
        "A2=4711", "B2=1985-03-07T00:00:00.000Z", "C2=4711x", "E2=true",
        // cells without references follow each other; text format "@" keeps a number a number
        "A3=ohne Bezug", "B3=1", "C3=2024-02-29T10:15:00.000Z", "D3=1000", "E3=2023-03-15T06:00:00.000Z",
        "B4=rich inline",
        // cells out of order come back sorted
        "A6=-12.5", "F6=false",
    }));
    // A styled row without values does not count as used.
    EXPECT_EQ(sheet.rowCount(), 6);
    EXPECT_EQ(kindAt(sheet, 2, 2), XlsxCellKind::Date);
}

TEST(XlsxReader, ReadsWhatTheWriterWrote)
{
    XlsxWriter writer;
    writer.addSheet();
    writer.appendRow({QStringLiteral("Nr"), QStringLiteral("Straße"), QStringLiteral("Geburt")}, true);
    writer.appendRow({QStringLiteral("100001"), QStringLiteral("Hauptstraße 1"), QDate(1985, 3, 7)});
    writer.appendRow({42.0, QString(), QDateTime(QDate(2024, 1, 15), QTime(13, 45))});
    writer.appendRow({-7.5, QStringLiteral("mit\x1A" "Steuer_x0041_zeichen\x0B"), QDate(1900, 2, 28)});
    writer.appendRow({QStringLiteral("Müller"), QStringLiteral("Müller"), QDate(1900, 3, 1)}); // one shared string twice
    writer.addSheet(QStringLiteral("Vorstand"));
    writer.writeCell(2, 3, QStringLiteral("#Sort"));
    const XlsxWorkbook workbook = XlsxReader::read(writer.toBytes());

    EXPECT_EQ(sheetNames(workbook), QStringList({"Sheet1", "Vorstand"}));
    EXPECT_EQ(cellsOf(workbook.sheets()[0]), QStringList({
        "A1=Nr", "B1=Straße", "C1=Geburt",
        "A2=100001", "B2=Hauptstraße 1", "C2=1985-03-07T00:00:00.000Z",
        "A3=42", "C3=2024-01-15T13:45:00.000Z", // the empty text is no value
        "A4=-7.5", QStringLiteral("B4=mit\x1A" "Steuer_x0041_zeichen\x0B"), "C4=1900-02-28T00:00:00.000Z",
        "A5=Müller", "B5=Müller", "C5=1900-03-01T00:00:00.000Z",
    }));
    EXPECT_EQ(kindAt(workbook.sheets()[0], 1, 0), XlsxCellKind::Text); // written as text, read as text
    EXPECT_EQ(cellsOf(workbook.sheets()[1]), QStringList({"D3=#Sort"}));
}

TEST(XlsxReader, ReadsIsoDateCells)
{
    const XlsxWorkbook workbook = XlsxReader::read(makeWorkbook(
        R"(<row r="1"><c t="d"><v>2024-02-29</v></c><c t="d"><v>2024-03-31T02:30:00</v></c>)"
        R"(<c t="d"><v>2024-02-29T10:15:00+02:00</v></c><c t="d"><v>2024-02-29T10:15:00.123Z</v></c>)"
        R"(<c t="d"><v>morgen</v></c><c t="d"><v></v></c></row>)"));
    const XlsxSheet& sheet = workbook.sheets().front();
    EXPECT_EQ(cellsOf(sheet), QStringList({
        "A1=2024-02-29T00:00:00.000Z",
        "B1=2024-03-31T02:30:00.000Z", // a stamp without zone is taken as written, whatever the local clock does
        "C1=2024-02-29T08:15:00.000Z", "D1=2024-02-29T10:15:00.123Z",
        "E1=morgen", // not a date: its text
    }));
    EXPECT_EQ(kindAt(sheet, 0, 0), XlsxCellKind::Date);
    EXPECT_EQ(kindAt(sheet, 0, 4), XlsxCellKind::Text);
}

TEST(XlsxReader, KeepsFarCellsSparse)
{
    const XlsxWorkbook workbook = XlsxReader::read(makeWorkbook(
        R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="1048576"><c r="XFD1048576"><v>2</v></c></row>)"));
    const XlsxSheet& sheet = workbook.sheets().front();
    EXPECT_EQ(sheet.rowCount(), 1048576);
    EXPECT_TRUE(sheet.row(500000).isEmpty());
    ASSERT_NE(sheet.row(1048575).cell(16383), nullptr);
    EXPECT_EQ(sheet.row(1048575).cell(16383)->text(), "2");
    EXPECT_EQ(sheet.row(1048575).columnCount(), 16384);
}

TEST(XlsxReader, LaterDuplicateCellWins)
{
    const XlsxWorkbook workbook = XlsxReader::read(makeWorkbook(
        R"(<row r="2"><c r="B2"><v>1</v></c></row><row r="1"><c r="A1"><v>2</v></c></row><row r="2"><c r="B2"><v>3</v></c><c r="A2"><v>4</v></c></row>)"));
    EXPECT_EQ(cellsOf(workbook.sheets().front()), QStringList({"A1=2", "A2=4", "B2=3"}));
}

namespace {

// Several parse pieces, with a namespace prefix and row ends the piece search must find.
QByteArray largePrefixedSheet()
{
    QByteArray rows;
    for (int r = 1; r <= 40000; ++r)
        rows += "<x:row r=\"" + QByteArray::number(r) + "\" ><x:c r=\"A" + QByteArray::number(r)
                + "\" t=\"inlineStr\"><x:is><x:t>Zeile " + QByteArray::number(r) + "</x:t></x:is></x:c></x:row >\n";
    return R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>)" + rows
           + "</x:sheetData></x:worksheet>";
}

QByteArray utf16Le(const QByteArray& utf8)
{
    const QString text = QString::fromUtf8(utf8);
    return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The cells of the first sheet as forEachRow hands them on, in the form of cellsOf.
QStringList streamedCellsOf(const XlsxWorkbook& workbook)
{
    QStringList out;
    int last = -1;
    workbook.forEachRow(workbook.sheets().front(), [&](int r, const XlsxRow& row) {
        EXPECT_GT(r, last);
        last = r;
        for (const XlsxCell& c : row.cells())
            out << columnName(c.column) + QString::number(r + 1) + QLatin1Char('=') + c.text();
    });
    return out;
}

} // namespace

TEST(XlsxReader, SplitsLargeSheetsIntoPiecesWithoutLosingRows)
{
    const QByteArray sheet = largePrefixedSheet();
    ASSERT_GT(sheet.size(), 2 << 20);
    const XlsxWorkbook workbook = XlsxReader::read(makeWorkbook({}, {{"xl/worksheets/sheet1.xml", sheet}}));
    const XlsxSheet& s = workbook.sheets().front();
    ASSERT_EQ(s.rowCount(), 40000);
    for (int r = 0; r < 40000; ++r)
        ASSERT_EQ(s.row(r).cell(0)->text(), QStringLiteral("Zeile %1").arg(r + 1));
}

TEST(XlsxReader, StreamedFirstSheetHandsOnTheRowsOfAWholeRead)
{
    const QByteArray utf8Sheet = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>Größe</t></is></c></row><row r="2"><c r="B2"><v>7</v></c></row></sheetData></worksheet>)";
    struct Case {
        const char* name;
        QByteArray bytes;
        bool streamed; // rows out of order are read whole
    };
    const Case cases[] = {
        {"openpyxl workbook", fixture("openpyxl_types.xlsx"), true},
        {"large sheet with prefix", makeWorkbook({}, {{"xl/worksheets/sheet1.xml", largePrefixedSheet()}}), true},
        {"UTF-16 sheet", makeWorkbook({}, {{"xl/worksheets/sheet1.xml", utf16Le(utf8Sheet)}}), true},
        {"far cells", makeWorkbook(R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="1048576"><c r="XFD1048576"><v>2</v></c></row>)"), true},
        {"cells of a row out of order, a later duplicate winning",
         makeWorkbook(R"(<row r="1"><c r="C1"><v>1</v></c><c r="A1"><v>2</v></c><c r="C1"><v>3</v></c></row><row r="3"><c r="B3" t="inlineStr"><is><t>x</t></is></c></row>)"), true},
        {"a cell of the next row inside a row", makeWorkbook(R"(<row r="1"><c r="A1"><v>1</v></c><c r="A2"><v>2</v></c></row><row r="2"><c r="B2"><v>3</v></c></row>)"), true},
        {"blank rows and a sheet without first row", makeWorkbook(R"(<row r="2"><c r="A2" t="inlineStr"><is><t> </t></is></c></row><row r="5"><c r="A5"><v>5</v></c></row>)"), true},
        {"rows out of order", makeWorkbook(R"(<row r="2"><c r="B2"><v>1</v></c></row><row r="1"><c r="A1"><v>2</v></c></row><row r="2"><c r="B2"><v>3</v></c><c r="A2"><v>4</v></c></row>)"), false},
        {"an earlier row's cell inside a row", makeWorkbook(R"(<row r="2"><c r="B2"><v>1</v></c><c r="A1"><v>2</v></c></row>)"), false},
    };
    for (const Case& c : cases) {
        const XlsxWorkbook whole = XlsxReader::read(c.bytes);
        const XlsxWorkbook streamed = XlsxReader::openStreamed(c.bytes, [](int index, const XlsxRow& row) {
            return index > 0 && row.cell(0) != nullptr;
        });
        const XlsxSheet& expected = whole.sheets().front();
        const XlsxSheet& sheet = streamed.sheets().front();
        EXPECT_EQ(sheet.isStreamed(), c.streamed) << c.name;
        EXPECT_EQ(sheet.rowCount(), expected.rowCount()) << c.name;
        EXPECT_EQ(streamedCellsOf(streamed), cellsOf(expected)) << c.name;
        EXPECT_EQ(streamedCellsOf(whole), cellsOf(expected)) << c.name;
        EXPECT_EQ(sheet.row(0).columnCount(), expected.row(0).columnCount()) << c.name;
        for (const XlsxCell& cell : expected.row(0).cells())
            EXPECT_EQ(sheet.row(0).cell(int(cell.column))->text(), cell.text()) << c.name;
        qint64 counted = 0;
        for (int r = 1; r < expected.rowCount(); ++r)
            counted += expected.row(r).cell(0) != nullptr;
        EXPECT_EQ(sheet.countedRows(), counted) << c.name;
        // The other sheets are read whole.
        for (std::size_t i = 1; i < whole.sheets().size(); ++i) {
            EXPECT_FALSE(streamed.sheets()[i].isStreamed());
            EXPECT_EQ(cellsOf(streamed.sheets()[i]), cellsOf(whole.sheets()[i])) << c.name;
        }
    }
    const XlsxWorkbook utf16 = XlsxReader::read(makeWorkbook({}, {{"xl/worksheets/sheet1.xml", utf16Le(utf8Sheet)}}));
    EXPECT_EQ(cellsOf(utf16.sheets().front()), QStringList({"A1=Größe", "B2=7"}));
}

TEST(XlsxReader, FindsTheRowsWhereverTheUnpackedChunksEnd)
{
    // The start and end tags of the sheet data and of rows fall across chunk ends.
    const QByteArray small = R"(<?xml version="1.0"?><x:worksheet xmlns:x="urn:x"><x:dimension ref="A1"/><x:sheetData><x:row r="1"><x:c r="A1"><x:v>1</x:v></x:c></x:row><x:row r="2"/><x:row r="3"><x:c r="A3"><x:v>3</x:v></x:c></x:row></x:sheetData><x:sheetDataExtra/></x:worksheet>)";
    struct Case {
        const char* name;
        QByteArray sheet;
        QList<qint64> chunks;
        int rows;
    };
    const Case cases[] = {
        {"small with prefix", small, {1, 2, 3, 5, 11, 64}, 3},
        {"small in UTF-16", utf16Le(small), {1, 3, 7, 64}, 3},
        {"empty sheet data", R"(<worksheet><sheetData/></worksheet>)", {1, 4}, 0},
        {"no sheet data", R"(<worksheet><cols/></worksheet>)", {1, 4}, 0},
        {"large with prefix", largePrefixedSheet(), {4099, 65537}, 40000},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = makeWorkbook({}, {{"xl/worksheets/sheet1.xml", c.sheet}});
        for (const qint64 chunk : c.chunks) {
            xlsx::Package package(bytes, chunk);
            QList<int> rows;
            xlsx::forEachItem(package, QStringLiteral("xl/worksheets/sheet1.xml"), XlsxReader::maxSheetPartBytes,
                              "sheetData", "row", [&](const pugi::xml_node& row) { rows << row.attribute("r").as_int(); });
            ASSERT_EQ(rows.size(), c.rows) << c.name << ", chunk " << chunk;
            for (int i = 0; i < c.rows; ++i)
                ASSERT_EQ(rows[i], i + 1) << c.name << ", chunk " << chunk;
        }
    }
}

namespace {

// The central directory's uncompressed size of the first entry named `name`, set to `size`:
// what a ZIP bomb's header claims.
QByteArray withDeclaredSize(QByteArray zip, const QByteArray& name, quint32 size)
{
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        const int nameLength = uchar(zip[at + 28]) | (uchar(zip[at + 29]) << 8);
        if (zip.mid(at + 46, nameLength) == name) {
            for (int i = 0; i < 4; ++i)
                zip[at + 24 + i] = char((size >> (8 * i)) & 0xFF);
            return zip;
        }
    }
    ADD_FAILURE() << "no entry " << name.constData();
    return zip;
}

} // namespace

TEST(XlsxReader, RefusesMalformedInputWithAClearMessage)
{
    using K = XlsxReadException::Kind;
    QByteArray random(3000, Qt::Uninitialized);
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    const QByteArray plain = makeWorkbook(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");

    struct Case {
        const char* name;
        QByteArray bytes;
        K kind;
        const char* message; // a part of the message
    };
    const Case cases[] = {
        {"empty bytes", QByteArray(), K::NotXlsxPackage, "Die Datei ist keine XLSX-Arbeitsmappe."},
        {"random bytes", random, K::NotXlsxPackage, "keine XLSX-Arbeitsmappe"},
        {"a ZIP without workbook", makeZip({{"readme.txt", "hallo"}}), K::NotXlsxPackage, "keine XLSX-Arbeitsmappe"},
        {"a document that is no workbook",
         makeWorkbook({}, {{"xl/workbook.xml", R"(<document xmlns="urn:x"><body/></document>)"}}), K::NotXlsxPackage,
         "keine XLSX-Arbeitsmappe"},
        {"an encrypted ZIP", makeZip({{"xl/workbook.xml", "<workbook/>"}}, ZIP_EM_AES_256, "geheim"),
         K::NotXlsxPackage, "verschlüsselt"},
        {"broken workbook XML", makeWorkbook({}, {{"xl/workbook.xml", "<workbook><sheets><sheet"}}), K::Malformed,
         "Die Arbeitsmappe ist beschädigt: Der Teil „xl/workbook.xml“ ist kein gültiges XML."},
        {"broken sheet XML", makeWorkbook(R"(<row r="1"><c r="A1"><v>1</v></row>)"), K::Malformed,
         "„xl/worksheets/sheet1.xml“ ist kein gültiges XML"},
        {"sheet XML cut short", makeWorkbook({}, {{"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\">"}}),
         K::Malformed, "„xl/worksheets/sheet1.xml“ ist unvollständig"},
        {"sheet relationship pointing nowhere",
         makeWorkbook({}, {{"xl/_rels/workbook.xml.rels",
                            R"(<Relationships><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/nirgends.xml"/></Relationships>)"}}),
         K::Malformed, "Die Tabelle „Tabelle1“ fehlt."},
        {"sheet without relationships", makeWorkbook({}, {{"xl/_rels/workbook.xml.rels", QByteArray()}}), K::Malformed,
         "Die Tabelle „Tabelle1“ fehlt."},
        {"column past XFD", makeWorkbook(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"), K::Malformed,
         "Ungültiger Zellbezug „XFE1“ in der Tabelle „Tabelle1“."},
        {"row past 1048576", makeWorkbook(R"(<row r="1"><c r="A1048577"><v>1</v></c></row>)"), K::Malformed,
         "Ungültiger Zellbezug „A1048577“"},
        {"absurd reference", makeWorkbook(R"(<row r="1"><c r="AAAAAAAAAA99999999999999999999"><v>1</v></c></row>)"),
         K::Malformed, "Ungültiger Zellbezug"},
        {"reference without row", makeWorkbook(R"(<row r="1"><c r="B"><v>1</v></c></row>)"), K::Malformed,
         "Ungültiger Zellbezug „B“"},
        {"row number zero", makeWorkbook(R"(<row r="0"><c><v>1</v></c></row>)"), K::Malformed,
         "Ungültige Zeilennummer „0“"},
        {"row number too large", makeWorkbook(R"(<row r="99999999999999999999"><c><v>1</v></c></row>)"), K::Malformed,
         "Ungültige Zeilennummer"},
        {"cells without reference past XFD",
         makeWorkbook("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>"), K::Malformed,
         "mehr als 16384 Spalten"},
        {"missing shared string", makeWorkbook(R"(<row r="1"><c r="B1" t="s"><v>3</v></c></row>)"), K::Malformed,
         "Die Zelle B1 der Tabelle „Tabelle1“ verweist auf einen fehlenden Text."},
        {"number format the file does not define",
         makeWorkbook(R"(<row r="4"><c r="C4" s="1"><v>31113</v></c></row>)",
                      {{"xl/styles.xml", R"(<styleSheet><cellXfs><xf numFmtId="0"/><xf numFmtId="200"/></cellXfs></styleSheet>)"}}),
         K::UnsupportedNumberFormat, "Die Zelle C4 der Tabelle „Tabelle1“ verwendet ein unbekanntes Zahlenformat (numFmtId 200)."},
        // A small file may unpack to 16 MB, and hold 100000 cells, at most.
        {"part larger than its bound", withDeclaredSize(plain, "xl/worksheets/sheet1.xml", 0x20000000), K::Malformed,
         "Die Arbeitsmappe ist zu groß: Sie enthält entpackt mehr als 16 MB."},
        {"small file unpacking to much XML", makeWorkbook(repeated(R"(<row><c t="inlineStr"><is><t>x</t></is></c></row>)", 500'000)),
         K::Malformed, "Die Arbeitsmappe ist zu groß: Sie enthält entpackt mehr als 16 MB."},
        {"small file with many cells", makeWorkbook(repeated(R"(<row><c><v>1</v></c><c><v>2</v></c></row>)", 60'000)),
         K::Malformed, "Die Arbeitsmappe ist zu groß: Sie enthält mehr als 100000 gefüllte Zellen."},
    };
    for (const Case& c : cases) {
        for (const bool streamed : {false, true}) {
            try {
                if (streamed)
                    XlsxReader::openStreamed(c.bytes);
                else
                    XlsxReader::read(c.bytes);
                ADD_FAILURE() << c.name << ": no error";
            } catch (const XlsxReadException& e) {
                EXPECT_EQ(e.kind(), c.kind) << c.name << ": " << e.what();
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << c.name << ": " << e.what();
            }
        }
    }
}

TEST(XlsxReader, ToleratesWhatWritersLeaveOut)
{
    // No package relationships, no styles, no shared strings: the usual places still work; a
    // text cell in an unknown number format is no number and needs no format.
    const XlsxWorkbook workbook = XlsxReader::read(makeWorkbook(
        R"(<row><c t="inlineStr" s="7"><is><t>a</t></is></c><c s="99"><v>5</v></c></row>)",
        {{"_rels/.rels", QByteArray()}}));
    EXPECT_EQ(cellsOf(workbook.sheets().front()), QStringList({"A1=a", "B1=5"}));
}
