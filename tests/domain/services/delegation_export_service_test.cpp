#include "domain/services/delegation_export_service.h"
#include "domain/services/export/exporter_base.h"
#include "formats/xlsx/xlsx_writer.h"
#include "mixed_members.h"
#include "ordinary_members.h"
#include "printed_text.h"
#include "python_tools.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <algorithm>

#include <gtest/gtest.h>

using namespace velun;
using namespace Qt::StringLiterals;
using velun::test::await;

namespace {

const QDateTime kNow(QDate(2025, 3, 7), QTime(14, 5, 9, 123));

MemberData member(const QString& id, const QString& last, const QString& first)
{
    MemberData m;
    m.memberId = id;
    m.lastName = last;
    m.firstName = first;
    return m;
}

PhoneCallRecordData call(const QString& member, const QDateTime& when, std::optional<QString> notes, bool reached = true)
{
    PhoneCallRecordData r;
    r.memberId = member;
    r.dataMode = u"og"_s;
    r.callDate = when;
    r.notes = std::move(notes);
    r.reached = reached;
    return r;
}

DelegateData delegate(const QString& name, std::optional<qint64> color)
{
    DelegateData d;
    d.id = 1;
    d.name = name;
    d.dataMode = u"og"_s;
    d.color = color;
    return d;
}

QByteArray exportJson(const PhoneCallRecordsByMember& calls, const DelegateData& d, const QString& by,
    const QList<DelegationExportField>& fields, const QList<MemberData>& members)
{
    const DelegationExportService service([] { return kNow; });
    return await(service.exportAsJson(calls, d, by, fields, members));
}

// The words of the PDF call list with every field, as poppler reads them back; none when
// pdftotext is missing.
QList<test::PdfWord> callListWords(const PhoneCallRecordsByMember& calls, const QList<MemberData>& members)
{
    using F = DelegationExportField;
    ExporterBase::setFontDirectoryForTesting(QStringLiteral(":/fonts"));
    const DelegationExportService service([] { return kNow; });
    const QByteArray pdf = await(service.exportAsPdf(calls, delegate(u"Vada Radozo"_s, std::nullopt), u"Velun Manager"_s,
        {F::name, F::mobile, F::landline, F::address, F::email, F::ogName, F::company, F::callNotes}, members));
    static int n = 0;
    const QString path = test::freshDir(u"delegation_pdf_%1"_s.arg(++n)) + u"/liste.pdf"_s;
    test::writeFile(path, pdf);
    return test::pdfWordBoxes(path);
}

} // namespace

TEST(DelegationExportJson, IsByteExactCompactUtf8)
{
    using F = DelegationExportField;
    MemberData a = member(u"1001"_s, u"Müller"_s, u"Jörg"_s);
    a.ogName = u"Nord-Süd"_s;
    MemberData b = member(u"1002"_s, u"Äbel"_s, u"Zoë"_s);
    MemberData c = member(u"1003"_s, u"Ohne"_s, u"Notiz"_s);
    c.ogName = u"West"_s;
    c.mobilePrivate = u"0170 9"_s; // not chosen, so not written
    PhoneCallRecordsByMember calls;
    // Newest first, as the cell holds them; a record without a note gives no text.
    calls[u"1002"_s] = {call(u"1002"_s, QDateTime(QDate(2025, 3, 2), QTime(18, 45)), u"Rückruf \"morgen\""_s),
        call(u"1002"_s, QDateTime(QDate(2025, 3, 1), QTime(9, 30)), std::nullopt)};
    calls[u"1003"_s] = {call(u"1003"_s, QDateTime(QDate(2025, 3, 1), QTime(9, 30)), u""_s, false)};
    // Chosen in this order; member keys still follow the declaration order.
    EXPECT_EQ(exportJson(calls, delegate(u"Vada Radozo"_s, 4280191205LL), u"OG Mitte"_s,
                  {F::name, F::callNotes, F::ogName}, {a, b, c}),
        test::readFile(test::fixturePath(u"delegation/call_list_notes.json"_s)));

    MemberData d = member(u"2001"_s, u"Berg"_s, u"Anna"_s);
    d.mobilePrivate = u"0170 1"_s;
    d.postalCode = u"10115"_s;
    d.city = u"Berlin"_s;
    d.emailPrivate = u"a@b.de"_s;
    d.company1 = u"Werk A"_s;
    EXPECT_EQ(exportJson({}, delegate(u"Ohne Farbe"_s, std::nullopt), u""_s,
                  {F::name, F::landline, F::mobile, F::address, F::email, F::company}, {d}),
        test::readFile(test::fixturePath(u"delegation/call_list_contact.json"_s)));
}

TEST(DelegationExportJson, ResultFileIsByteExactAndRefusedAsCallList)
{
    ImportedMember reached;
    reached.memberId = u"1001"_s;
    reached.lastName = u"Müller"_s;
    reached.firstName = u"Jörg"_s;
    reached.address = u"Weg 1, 10115 Berlin"_s;
    reached.ogName = u"Nord-Süd"_s;
    reached.company = u""_s;
    reached.callNotes = {u"01.03.2025 09:30: später"_s};
    reached.reached = true;
    ImportedMember nobody;
    nobody.notReached = true;
    DelegationCallList list;
    list.delegateName = u"Vada"_s;
    list.exportedBy = u"OG Mitte"_s;
    list.exportDate = u"07.03.2025 14:05"_s;
    list.entries = {reached, nobody};
    const QByteArray result = DelegationExportService::buildResultJson(list, QDateTime(QDate(2025, 3, 8), QTime(9, 0)));
    EXPECT_EQ(result, test::readFile(test::fixturePath(u"delegation/result.json"_s)));
    EXPECT_FALSE(DelegationExportService::parseDelegationJson(QString::fromUtf8(result)));

    // The saved state keeps the joined texts and the marks.
    const auto restored = DelegationExportService::decodeImportState(DelegationExportService::encodeImportState(list));
    ASSERT_TRUE(restored);
    // A missing company reads back as an empty text, as in any call list.
    QList<ImportedMember> expected = list.entries;
    expected[1].company = u""_s;
    EXPECT_EQ(restored->entries, expected);
    EXPECT_EQ(restored->exportDate, list.exportDate);
}

TEST(DelegationExportJson, VersionCheck)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {R"({"version":1,"members":[]})", true},
        {R"({"version":1.0})", true},
        {R"({"version":"1"})", false},
        {R"({"version":2})", false},
        {R"({"version":true})", false},
        {R"({"members":[]})", false},
        {R"([{"version":1}])", false},
        {R"({"version":1)", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DelegationExportService::parseDelegationJson(QString::fromUtf8(c.text)).has_value(), c.accepted) << c.text;
}

TEST(DelegationFileNames, SanitisedPerUtf16Unit)
{
    const QDate day(2025, 3, 7);
    EXPECT_EQ(DelegationExportService::callListFileName(u"og"_s, u"Vada Radozo"_s, day, u"json"_s),
        u"delegation_og_Vada_Radozo_20250307.json"_s);
    EXPECT_EQ(DelegationExportService::callListFileName(u"lf"_s, u"Jürgen/../x"_s, day, u"xlsx"_s),
        u"delegation_wb_J_rgen____x_20250307.xlsx"_s);
    EXPECT_EQ(DelegationExportService::sanitizeName(u" a-b_c 😀"_s), u"_a-b_c___"_s);
    EXPECT_EQ(DelegationExportService::resultFileName(std::nullopt, day), u"ergebnis_delegation_20250307.json"_s);
    EXPECT_EQ(DelegationExportService::resultFileName(u"Zoë"_s, day), u"ergebnis_Zo__20250307.json"_s);
}

TEST(DelegationCallListReading, JsonEntriesFollowTheReadingRules)
{
    const QString text = uR"({"version":1,"exportDate":"2025-03-07T14:05:09.123","exportedBy":null,
        "delegate":{"name":"Vada ","color":4280191205},"fields":["whatever"],"members":[
        {"memberId":"1","street":"Weg 1","postalCode":"10115","city":"Berlin","company":"Werk","location":"Nord"},
        {"memberId":"2","street":null,"postalCode":null,"city":"Berlin","address":"ignored","company":"","reached":null},
        {"address":"Am Markt 2, 12345 Stadt","callNotes":["a","b"],"reached":true,"notReached":true},
        {"address":"","location":"Nord","callNotes":null},
        {}]})"_s;
    const DelegationCallList list = DelegationExportService::readJsonCallList(text);
    EXPECT_EQ(list.delegateName, u"Vada "_s); // not trimmed on reading
    EXPECT_EQ(list.delegateColor, 4280191205LL);
    EXPECT_EQ(list.exportedBy, std::nullopt);
    EXPECT_EQ(list.exportDate, u"07.03.2025 14:05"_s);
    ASSERT_EQ(list.entries.size(), 5);
    EXPECT_EQ(list.entries[0].address, u"Weg 1, 10115 Berlin"_s);
    EXPECT_EQ(list.entries[0].company, u"Werk / Nord"_s);
    EXPECT_EQ(list.entries[1].address, u"Berlin"_s);
    EXPECT_EQ(list.entries[1].company, u""_s);
    EXPECT_EQ(list.entries[2].address, u"Am Markt 2, 12345 Stadt"_s);
    EXPECT_EQ(list.entries[2].callNotes, QStringList({u"a"_s, u"b"_s}));
    EXPECT_TRUE(list.entries[2].reached && list.entries[2].notReached);
    EXPECT_EQ(list.entries[3].address, std::nullopt);
    EXPECT_EQ(list.entries[3].company, u"Nord"_s);
    EXPECT_EQ(list.entries[4].displayName(), u"—"_s);
    EXPECT_EQ(list.entries[1].displayName(), u"2"_s);

    // A zone is converted to local time; anything unreadable leaves no date.
    const auto dateOf = [](const char* value) {
        return DelegationExportService::readJsonCallList(
            uR"({"version":1,"delegate":{},"members":[],"exportDate":)"_s + QString::fromUtf8(value) + u"}"_s)
            .exportDate;
    };
    const QDateTime utc(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(dateOf(R"("2025-06-01T12:00:00Z")"), utc.toLocalTime().toString(u"dd.MM.yyyy HH:mm"_s));
    EXPECT_EQ(dateOf(R"("2025-03-07T14:05:09.123456")"), u"07.03.2025 14:05"_s);
    EXPECT_EQ(dateOf(R"("gestern")"), std::nullopt);
    EXPECT_EQ(dateOf("20250307"), std::nullopt);
}

TEST(DelegationCallListReading, MalformedFilesAreRefusedWithAMessage)
{
    const QString invalid = u"Ungültige Datei. Bitte eine Delegation-JSON- oder Excel-Datei wählen."_s;
    struct Case {
        const char* name;
        QString fileName;
        QByteArray bytes;
        QString message; // the whole message
        bool warning;    // refused as no call list, not as a broken one
    };
    const auto bad = [](const char* key) { return u"Ungültiger Wert für „%1“ in der Datei."_s.arg(QString::fromUtf8(key)); };
    const Case cases[] = {
        {"not JSON", u"a.json"_s, "Hallo", invalid, true},
        {"not UTF-8", u"a.json"_s, "{\"version\":1,\"x\":\"\xff\"}", invalid, true},
        {"wrong version", u"a.json"_s, R"({"version":2,"delegate":{},"members":[]})", invalid, true},
        {"version as text", u"a.json"_s, R"({"version":"1","delegate":{},"members":[]})", invalid, true},
        {"top level array", u"a.json"_s, R"([1])", invalid, true},
        {"no members", u"a.json"_s, R"({"version":1,"delegate":{}})", bad("members"), false},
        {"members not a list", u"a.json"_s, R"({"version":1,"delegate":{},"members":{}})", bad("members"), false},
        {"member not an object", u"a.json"_s, R"({"version":1,"delegate":{},"members":[1]})", bad("members"), false},
        {"no delegate", u"a.json"_s, R"({"version":1,"members":[]})", bad("delegate"), false},
        {"delegate not an object", u"a.json"_s, R"({"version":1,"delegate":"Vada","members":[]})", bad("delegate"), false},
        {"delegate name a number", u"a.json"_s, R"({"version":1,"delegate":{"name":7},"members":[]})", bad("name"), false},
        {"colour a fraction", u"a.json"_s, R"({"version":1,"delegate":{"color":1.5},"members":[]})", bad("color"), false},
        {"colour negative", u"a.json"_s, R"({"version":1,"delegate":{"color":-1},"members":[]})", bad("color"), false},
        {"colour past 32 bits", u"a.json"_s, R"({"version":1,"delegate":{"color":4294967296},"members":[]})", bad("color"), false},
        {"exportedBy a number", u"a.json"_s, R"({"version":1,"exportedBy":1,"delegate":{},"members":[]})", bad("exportedBy"), false},
        {"member number a number", u"a.json"_s, R"({"version":1,"delegate":{},"members":[{"memberId":1001}]})", bad("memberId"), false},
        {"notes not a list", u"a.json"_s, R"({"version":1,"delegate":{},"members":[{"callNotes":"x"}]})", bad("callNotes"), false},
        {"a note a number", u"a.json"_s, R"({"version":1,"delegate":{},"members":[{"callNotes":["x",2]}]})", bad("callNotes"), false},
        {"reached as text", u"a.json"_s, R"({"version":1,"delegate":{},"members":[{"reached":"ja"}]})", bad("reached"), false},
        {"too large", u"a.json"_s, QByteArray(DelegationExportService::maxFileBytes + 1, ' '),
            u"Die Datei ist zu groß (mehr als 64 MB)."_s, false},
        {"workbook that is JSON", u"a.XLSX"_s, R"({"version":1})", QString(), false},
    };
    for (const auto& c : cases) {
        try {
            DelegationExportService::readCallList(c.fileName, c.bytes);
            ADD_FAILURE() << c.name << ": read";
        } catch (const DelegationFileRefused& e) {
            EXPECT_TRUE(c.warning) << c.name;
            EXPECT_EQ(e.message(), c.message) << c.name;
        } catch (const AppException& e) {
            EXPECT_FALSE(c.warning) << c.name;
            if (!c.message.isEmpty()) {
                EXPECT_EQ(e.message(), c.message) << c.name;
            }
            EXPECT_FALSE(e.message().isEmpty()) << c.name;
        }
    }
}

namespace {

// Reads a workbook with python3-openpyxl: sheets, then per cell "<ref> <type> <value> <bold> <fill>".
QStringList readWithOpenpyxl(const QByteArray& bytes)
{
    if (!test::pythonHas(u"openpyxl"_s))
        return {u"no openpyxl"_s};
    const QString path = test::freshDir(u"delegation_openpyxl"_s) + u"/liste.xlsx"_s;
    test::writeFile(path, bytes);
    const char* script = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print("sheets", ",".join(wb.sheetnames))
for row in wb.worksheets[0].iter_rows():
    for c in row:
        if c.value is not None:
            fill = c.fill.fgColor.rgb if c.fill.fill_type == "solid" else "-"
            print(c.coordinate, type(c.value).__name__, c.value, "bold" if c.font.b else "-", fill)
)";
    const test::PythonRun run = test::runPython({u"-c"_s, QString::fromUtf8(script), path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(DelegationExportExcel, SixteenTextColumnsAsAnIndependentReaderSeesThem)
{
    MemberData a = member(u"0042"_s, u"Müller"_s, u"Jörg"_s);
    a.mobilePrivate = u"0170 1"_s;
    a.street = u"Weg 1"_s;
    a.postalCode = u"01067"_s;
    a.city = u"Dresden"_s;
    a.company1 = u"Werk"_s;
    PhoneCallRecordsByMember calls;
    calls[u"0042"_s] = {call(u"0042"_s, QDateTime(QDate(2025, 3, 2), QTime(18, 45)), u"a; b"_s),
        call(u"0042"_s, QDateTime(QDate(2025, 3, 1), QTime(9, 30)), u"c"_s)};
    const DelegationExportService service([] { return kNow; });
    const QByteArray book = await(service.exportAsExcel(calls, delegate(u"Vada"_s, std::nullopt), {a}));

    const QStringList lines = readWithOpenpyxl(book);
    if (lines == QStringList{u"no openpyxl"_s})
        GTEST_SKIP() << "python3-openpyxl is not installed";
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], u"sheets Anrufliste"_s);
    const QStringList headers{u"MitgliedsID"_s, u"Nachname"_s, u"Vorname"_s, u"Handy"_s, u"Festnetz"_s, u"Straße"_s,
        u"PLZ"_s, u"Ort"_s, u"E-Mail"_s, u"Ortsgruppe"_s, u"Betrieb"_s, u"Standort"_s, u"Delegierter"_s, u"Erreicht"_s,
        u"Nicht-Erreicht"_s, u"Anruf-Notizen"_s};
    QStringList expected{u"sheets Anrufliste"_s};
    for (int i = 0; i < headers.size(); ++i)
        expected.append(QString(QChar(u'A' + i)) + u"1 str "_s + headers[i] + u" bold FF00796B"_s);
    // Every value is text, the member number with its leading zero and the postal code too.
    expected += QStringList{u"A2 str 0042 - -"_s, u"B2 str Müller - -"_s, u"C2 str Jörg - -"_s,
        u"D2 str 0170 1 - -"_s, u"F2 str Weg 1 - -"_s, u"G2 str 01067 - -"_s, u"H2 str Dresden - -"_s,
        u"K2 str Werk - -"_s, u"M2 str Vada - -"_s, u"P2 str 02.03.2025 18:45: a; b; 01.03.2025 09:30: c - -"_s};
    EXPECT_EQ(lines, expected);

    // Read back: a note holding "; " comes back as two notes.
    const DelegationCallList list = DelegationExportService::readCallList(u"liste.xlsx"_s, book);
    EXPECT_TRUE(list.fromWorkbook);
    EXPECT_EQ(list.delegateName, u"Vada"_s);
    EXPECT_EQ(list.exportedBy, std::nullopt);
    ASSERT_EQ(list.entries.size(), 1);
    EXPECT_EQ(list.entries[0].memberId, u"0042"_s);
    EXPECT_EQ(list.entries[0].address, u"Weg 1, 01067 Dresden"_s);
    EXPECT_EQ(list.entries[0].company, u"Werk"_s);
    EXPECT_EQ(list.entries[0].callNotes,
        QStringList({u"02.03.2025 18:45: a"_s, u"b"_s, u"01.03.2025 09:30: c"_s}));
    EXPECT_FALSE(list.entries[0].reached || list.entries[0].notReached);
}

TEST(DelegationCallListReading, WorkbooksAreReadByColumnPosition)
{
    XlsxWriter w;
    w.addSheet(u"Andere"_s);
    w.appendRow({u"egal"_s});
    w.appendRow({4711.0, u" Berg "_s, XlsxValue(), XlsxValue(), u"030 1"_s, XlsxValue(), u"10115"_s, XlsxValue(),
        XlsxValue(), XlsxValue(), XlsxValue(), u"Nord"_s, u"  Vada  "_s, u"nein"_s, XlsxValue(), u"x; ; y"_s});
    w.appendRow({});
    w.appendRow({u"4712"_s, XlsxValue(), XlsxValue(), XlsxValue(), XlsxValue(), XlsxValue(), XlsxValue(), XlsxValue(),
        XlsxValue(), XlsxValue(), XlsxValue(), XlsxValue(), u"Andere"_s, u"x"_s, u"x"_s});
    const DelegationCallList list = DelegationExportService::readWorkbookCallList(w.toBytes());
    EXPECT_EQ(list.delegateName, u"Vada"_s);
    ASSERT_EQ(list.entries.size(), 3);
    const ImportedMember& first = list.entries[0];
    EXPECT_EQ(first.memberId, u"4711"_s);
    EXPECT_EQ(first.lastName, u"Berg"_s);
    EXPECT_EQ(first.landline, u"030 1"_s);
    EXPECT_EQ(first.address, u"10115"_s);
    EXPECT_EQ(first.company, u"Nord"_s);
    EXPECT_TRUE(first.reached); // any value marks, even "nein"
    EXPECT_FALSE(first.notReached);
    EXPECT_EQ(first.callNotes, QStringList({u"x"_s, u"y"_s}));
    EXPECT_EQ(list.entries[1], ImportedMember{}); // the empty row between
    EXPECT_TRUE(list.entries[2].reached && list.entries[2].notReached);

    XlsxWriter onlyHeader;
    onlyHeader.addSheet(u"Anrufliste"_s);
    onlyHeader.appendRow({u"MitgliedsID"_s});
    try {
        DelegationExportService::readCallList(u"a.xlsx"_s, onlyHeader.toBytes());
        ADD_FAILURE() << "read";
    } catch (const DelegationFileRefused& e) {
        EXPECT_EQ(e.message(), u"Keine Daten in der Excel-Datei gefunden."_s);
    }
}

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
};

ToolRun runTool(const QString& program, QStringList args, const QByteArray& pdf)
{
    const QString path = test::freshDir(u"delegation_pdf"_s) + u"/liste.pdf"_s;
    test::writeFile(path, pdf);
    args.append(path);
    if (program == u"pdftotext"_s)
        args.append(u"-"_s);
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

} // namespace

TEST(DelegationExportPdf, BlocksOfThirtyWithTheHeaderOnEveryPage)
{
    using F = DelegationExportField;
    ExporterBase::setFontDirectoryForTesting(QStringLiteral(":/fonts"));
    QList<MemberData> members;
    for (int i = 1; i <= 31; ++i) {
        MemberData m = member(QString::number(1000 + i), u"Nachname%1"_s.arg(i, 2, 10, QChar(u'0')), u"Vorname"_s);
        m.ogName = u"Süd"_s;
        members.append(m);
    }
    PhoneCallRecordsByMember calls;
    calls[u"1001"_s] = {call(u"1001"_s, QDateTime(QDate(2025, 3, 2), QTime(18, 45)), u"Rückruf"_s)};
    const DelegationExportService service([] { return kNow; });
    const QByteArray pdf = await(service.exportAsPdf(
        calls, delegate(u"Vada Radozo"_s, std::nullopt), u"Velun Manager"_s, {F::name, F::callNotes, F::ogName}, members));

    const ToolRun check = runTool(u"qpdf"_s, {u"--check"_s}, pdf);
    ASSERT_NE(check.exitCode, -1) << "qpdf missing";
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    const ToolRun text = runTool(u"pdftotext"_s, {u"-layout"_s}, pdf);
    ASSERT_EQ(text.exitCode, 0);
    const QStringList pages = text.out.split(u'\f', Qt::SkipEmptyParts);
    // Thirty rows of at least 28 points overflow one page, so the first block takes two pages
    // (its header row repeated); the second block starts on a page of its own.
    ASSERT_EQ(pages.size(), 3);
    for (const QString& page : pages) {
        EXPECT_TRUE(page.contains(u"Anrufliste für: Vada Radozo"_s)) << page.toStdString();
        // pdftotext closes up the blanks around the bars.
        EXPECT_TRUE(QRegularExpression(u"Erstellt von: Velun Manager +\\| +Datum: 07\\.03\\.2025 +\\| +31 Mitglieder"_s)
                        .match(page)
                        .hasMatch())
            << page.toStdString();
        // The columns in declaration order: name, OG, notes.
        EXPECT_TRUE(QRegularExpression(u"Name +OG +Notizen"_s).match(page).hasMatch()) << page.toStdString();
    }
    EXPECT_TRUE(pages[0].contains(u"Nachname01, Vorname"_s));
    EXPECT_TRUE(pages[1].contains(u"Nachname30, Vorname"_s));
    EXPECT_FALSE(pages[1].contains(u"Nachname31"_s));
    EXPECT_TRUE(pages[2].contains(u"Nachname31, Vorname"_s));
    EXPECT_FALSE(pages[2].contains(u"Nachname30"_s));
    EXPECT_TRUE(pages[0].contains(u"02.03.2025: Rückruf"_s)); // the date without time
}

// With every field chosen, phones stand whole on one line and an e-mail address breaks only
// after a point or hyphen or before its "@", as in the member list.
TEST(DelegationExportPdf, PhonesWholeAndAddressesBrokenOnlyAtTheirPoints)
{
    MemberData m = member(u"40012345"_s, u"Brandtner-Wollersheim-Obermaier"_s, u"Alexandra"_s);
    m.phonePrivate = u"02043 1234567"_s;
    m.mobilePrivate = u"0171 23456789"_s;
    m.emailPrivate = u"alexandra.brandtner-wollersheim@gewerkschaftsbund-beispiel.example"_s;
    m.street = u"Friedrich-Ebert-Straße 112"_s;
    m.postalCode = u"45468"_s;
    m.city = u"Mülheim an der Ruhr"_s;
    m.ogName = u"OG Mülheim-Styrum"_s;
    m.company1 = u"Universitätsklinikum Essen"_s;
    m.location1 = u"Hauptverwaltung"_s;
    const QList<test::PdfWord> words = callListWords({}, {m});
    if (words.isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    const QStringList lines = test::printedLines(words);
    for (const QString& whole : {u"02043 1234567"_s, u"0171 23456789"_s, u"45468"_s, u"112"_s})
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(whole); }))
            << whole.toStdString() << "\n" << lines.join(u" | ").toStdString();
    // The address: its pieces in order, each ending where an address may break.
    const QString email = *m.emailPrivate;
    qsizetype at = 0;
    for (const test::PdfWord& w : words) {
        if (at >= email.size() || !email.mid(at).startsWith(w.text))
            continue;
        const qsizetype end = at + w.text.size();
        const bool breakable = end == email.size() || email[end - 1] == u'.' || email[end - 1] == u'-' || email[end] == u'@';
        EXPECT_TRUE(breakable) << "broken after \"" << w.text.toStdString() << "\"";
        at = end;
    }
    EXPECT_EQ(at, email.size()) << lines.join(u" | ").toStdString();
}

namespace {

// The last round's list: 40 ordinary members with phones of several lengths, some calls, one
// member whose surname has 40 letters (in the e-mail address too) and one with an e-mail
// address of 100 characters, those two last.
const QString kLongSurname = u"Wolfeschlegelsteinhausenbergerdorffschmi"_s;
const QString kLongMail =
    u"ingeborgmariahildegardbrandtnerwollersheimobermaierpostfachdienst@gewerkschaftsbund-beispiel.example"_s;

QList<MemberData> lastRoundList(PhoneCallRecordsByMember& calls)
{
    QList<MemberData> members = test::ordinaryMembers(40);
    for (qsizetype i = 0; i < members.size(); ++i) {
        MemberData& m = members[i];
        if (i % 3 == 0)
            m.phonePrivate = u"030 901 23 %1"_s.arg(400 + i);
        if (i % 4 == 1)
            m.mobilePrivate = u"0162 28504%1"_s.arg(10 + i);
        if (i % 5 == 2)
            m.street = u"Rheinuferpromenade %1"_s.arg(100 + i);
        if (i % 6 == 0)
            calls[m.memberId] = {call(m.memberId, QDateTime(QDate(2025, 3, 2), QTime(18, 45)), u"Rückruf erbeten"_s)};
    }
    MemberData longName = members[3];
    longName.memberId = u"49999991"_s;
    longName.lastName = kLongSurname;
    longName.emailPrivate = u"hubert."_s + kLongSurname.toLower() + u"@example.org"_s;
    MemberData longMail = members[5];
    longMail.memberId = u"49999992"_s;
    longMail.emailPrivate = kLongMail;
    members << longName << longMail;
    return members;
}

} // namespace

// A call list of 40 ordinary members with every field, one member whose surname has 40 letters
// (in the e-mail address too) and one with an e-mail address of 100 characters: every phone,
// postcode, name, street and town of the others stands whole on one line, and only the two long
// values break inside.
TEST(DelegationExportPdf, OneLongValueBreaksOnlyItsOwnCell)
{
    PhoneCallRecordsByMember calls;
    const QList<MemberData> members = lastRoundList(calls);
    ASSERT_EQ(kLongSurname.size(), 40);
    ASSERT_EQ(kLongMail.size(), 100);
    const QString surname = kLongSurname, mail = kLongMail;

    const QList<test::PdfWord> words = callListWords(calls, members);
    if (words.isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    const QStringList lines = test::printedLines(words);
    const QHash<QString, int> found = test::printedAtoms(words);

    QHash<QString, int> expected, phones;
    for (const MemberData& m : members) {
        const QString name = (m.lastName == surname ? QString() : m.lastName + u", "_s) + m.firstName;
        for (const QString& value : {name, m.street.value_or(QString()), m.postalCode.value_or(QString()),
                                     m.city.value_or(QString())})
            for (const QString& a : test::atomsOf(value))
                ++expected[a];
        for (const auto& phone : {m.mobilePrivate, m.phonePrivate})
            if (phone)
                ++phones[*phone];
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_GE(found.value(it.key()), it.value()) << it.key().toStdString() << " broken";
    for (auto it = phones.cbegin(); it != phones.cend(); ++it)
        EXPECT_EQ(lines.count(it.key()), it.value()) << it.key().toStdString() << " broken\n"
                                                     << lines.join(u" | ").toStdString();
    // The long values are cut to their column, letters in order, nothing lost; the surname at
    // its syllables. (The address's last line may hold its "@" and domain as well.)
    for (const QString& value : {surname + u',', mail.left(mail.indexOf(u'@'))}) {
        EXPECT_EQ(found.value(value), 0) << value.toStdString();
        const QString printed = test::cellTextOf(words, value);
        EXPECT_TRUE(printed.startsWith(value)) << printed.toStdString();
    }
}

// The call list in its blocks of thirty with every field, at one set of widths worked out from
// all its rows: every phone number, postcode, date and ordinary name stands whole on one line,
// a field of two numbers breaks only between them, and the columns start at the same places on
// every page. The last round's list once its members carry their group's name, with a long
// landline number and a field of two numbers; and 300 members, one with a long e-mail address
// and the next with a long landline number, late in the list.
TEST(DelegationExportPdf, NumbersWholeAtOneSetOfWidthsOnEveryPage)
{
    const QString twoNumbers = u"0231 1234567 / 0171 9876543"_s;
    const QString longLandline = u"+49 (0) 171 / 123 456 789"_s;
    PhoneCallRecordsByMember lastRoundCalls;
    QList<MemberData> lastRound = lastRoundList(lastRoundCalls);
    for (MemberData& m : lastRound)
        m.ogName = u"OG Herne"_s;
    // In the second block, with the surname and the e-mail address that must break.
    lastRound[31].phonePrivate = u"02324 901391"_s;
    lastRound[34].phonePrivate = u"02305 427584"_s;
    lastRound[37].phonePrivate = u"02305 965911"_s;
    lastRound[35].phonePrivate = twoNumbers;
    lastRound[36].phonePrivate = longLandline;

    PhoneCallRecordsByMember manyCalls;
    QList<MemberData> many = test::ordinaryMembers(300);
    for (qsizetype i = 0; i < many.size(); ++i) {
        if (i % 7 == 3)
            many[i].phonePrivate = u"0%1 %2"_s.arg(2300 + i % 70).arg(418740 + i * 3);
        if (i % 9 == 0)
            manyCalls[many[i].memberId] = {call(many[i].memberId, QDateTime(QDate(2025, 3, 2), QTime(9, 5)), u"AB"_s)};
    }
    many[250].emailPrivate = kLongMail;
    many[251].phonePrivate = longLandline;
    many[120].mobilePrivate = twoNumbers;

    struct Case {
        const char* name;
        const QList<MemberData>& members;
        const PhoneCallRecordsByMember& calls;
    };
    const Case cases[] = {
        {"the last round's 40 members of OG Herne", lastRound, lastRoundCalls},
        {"300 members, a long e-mail address and a long landline", many, manyCalls},
    };
    const QStringList heads{u"Name"_s, u"Handy"_s, u"Festnetz"_s, u"Adresse"_s, u"E-Mail"_s, u"OG"_s, u"Betrieb"_s,
                            u"Notizen"_s};
    static const QRegularExpression between(u"\\s*[/,;]\\s+(?=[+0(])"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<test::PdfWord> words = callListWords(c.calls, c.members);
        if (words.isEmpty())
            GTEST_SKIP() << "pdftotext missing";
        const QStringList lines = test::printedLines(words);
        const QHash<QString, int> found = test::printedAtoms(words);
        const auto dump = [&] { return lines.join(u" | ").toStdString(); };

        // Names (but the surname of 40 letters), streets, postcodes, towns and call dates whole.
        QHash<QString, int> expected;
        QHash<QString, QHash<QString, int>> numbers; // per number, the fields it stands in
        for (const MemberData& m : c.members) {
            const QString name = (m.lastName == kLongSurname ? QString() : m.lastName + u", "_s) + m.firstName;
            for (const QString& value : {name, m.street.value_or(QString()), m.postalCode.value_or(QString()),
                                         m.city.value_or(QString())})
                for (const QString& a : test::atomsOf(value))
                    ++expected[a];
            if (c.calls.contains(m.memberId))
                ++expected[u"02.03.2025:"_s];
            for (const auto& phone : {m.mobilePrivate, m.phonePrivate})
                if (phone)
                    for (const QString& number : phone->split(between))
                        ++numbers[number][*phone];
        }
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_GE(found.value(it.key()), it.value()) << it.key().toStdString() << " broken\n" << dump();
        // Every number on one line: alone, before the "/" that parts it from the next, or with
        // the whole field.
        for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
            const QString& number = it.key();
            int wanted = 0, whole = 0;
            for (auto f = it.value().cbegin(); f != it.value().cend(); ++f) {
                wanted += f.value();
                whole += int(lines.count(f.key()));
            }
            whole += int(lines.count(number)) + int(lines.count(number + u" /"_s));
            EXPECT_GE(whole, wanted) << number.toStdString() << " broken\n" << dump();
        }

        // One set of widths: the head's columns start at the same places on every page.
        QMap<int, QMap<QString, double>> starts;
        for (const test::PdfWord& w : words)
            if (heads.contains(w.text) && !starts[w.page].contains(w.text))
                starts[w.page].insert(w.text, w.xMin);
        ASSERT_GT(starts.size(), 2);
        for (auto it = starts.cbegin(); it != starts.cend(); ++it) {
            EXPECT_EQ(it.value().keys(), starts.first().keys()) << "page " << it.key() + 1;
            for (auto h = it.value().cbegin(); h != it.value().cend(); ++h)
                EXPECT_NEAR(h.value(), starts.first().value(h.key()), 0.01) << h.key().toStdString() << " on page "
                                                                               << it.key() + 1;
        }
    }
}

namespace {

// How often `number` stands whole on the printed lines, not as a part of a longer number.
int wholeOnLines(const QStringList& lines, const QString& number)
{
    const QRegularExpression whole(u"(?<![0-9])"_s + QRegularExpression::escape(number) + u"(?![0-9])"_s);
    int n = 0;
    for (const QString& line : lines)
        n += int(line.count(whole));
    return n;
}

// The pieces of the printed words, split where an e-mail address may break.
QHash<QString, int> printedAddressPieces(const QList<test::PdfWord>& words)
{
    QHash<QString, int> found;
    for (const test::PdfWord& w : words)
        for (const QString& piece : test::atomsOf(w.text, true))
            ++found[piece];
    return found;
}

} // namespace

// The call list of a mixed group with every field, at 30 and 300 members: names of many
// languages, phone fields written every way, long e-mail addresses and companies, call notes
// with numbers. Every word of every name and every single number of a phone field (one of two,
// without the note after it) stands whole on one line, as does every number in a note; the
// e-mail addresses break only after a point or hyphen or before the "@", and the group's name
// only at its syllables, never with a letter cut off ("Ress" over "e").
TEST(DelegationExportPdf, MixedGroupKeepsNamesAndNumbersWhole)
{
    static const QRegularExpression noteNumber(u"0171 \\d{7}"_s);
    for (const int count : {30, 300}) {
        SCOPED_TRACE(count);
        const QList<MemberData> members = test::mixedMembers(count);
        const PhoneCallRecordsByMember calls = test::mixedCalls(members);
        const QList<test::PdfWord> words = callListWords(calls, members);
        if (words.isEmpty())
            GTEST_SKIP() << "pdftotext missing";
        const QStringList lines = test::printedLines(words);
        const QHash<QString, int> found = test::printedAtoms(words);
        const auto dump = [&] { return lines.join(u" | ").toStdString(); };

        QHash<QString, int> nameWords, numbers, addressPieces;
        for (int i = 0; i < count; ++i) {
            const MemberData& m = members[i];
            for (const QString& a : test::atomsOf(m.lastName + u", "_s + m.firstName))
                ++nameWords[a];
            for (const test::WrittenPhone& phone : {test::mixedLandline(i), test::mixedMobile(i)})
                for (const QString& number : phone.numbers)
                    ++numbers[number];
            for (const PhoneCallRecordData& r : calls.value(m.memberId))
                if (const auto n = noteNumber.match(r.notes.value_or(QString())); n.hasMatch())
                    ++numbers[n.captured()];
            if (m.emailPrivate)
                for (const QString& piece : test::atomsOf(*m.emailPrivate, true))
                    ++addressPieces[piece];
        }
        ASSERT_GT(nameWords.size(), 30);
        for (auto it = nameWords.cbegin(); it != nameWords.cend(); ++it)
            EXPECT_GE(found.value(it.key()), it.value()) << it.key().toStdString() << " broken\n" << dump();
        for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
            EXPECT_GE(wholeOnLines(lines, it.key()), it.value()) << it.key().toStdString() << " broken\n" << dump();

        // The words of the E-Mail column: between the head's "E-Mail" and "OG".
        double from = 0, to = 0;
        for (const test::PdfWord& w : words) {
            if (w.page == 0 && w.text == u"E-Mail"_s)
                from = w.xMin;
            if (w.page == 0 && w.text == u"OG"_s && from > 0 && to == 0)
                to = w.xMin;
        }
        EXPECT_LT(from, to) << "no head \"E-Mail\" before \"OG\" on the first page\n" << dump();
        QList<test::PdfWord> column;
        for (const test::PdfWord& w : words)
            if (w.xMin >= from - 0.5 && w.xMin < to - 0.5)
                column.append(w);
        const QHash<QString, int> pieces = printedAddressPieces(column);
        for (auto it = addressPieces.cbegin(); it != addressPieces.cend() && from < to; ++it)
            EXPECT_GE(pieces.value(it.key()), it.value()) << it.key().toStdString() << " broken\n" << dump();
        EXPECT_GE(found.value(u"Resse"_s), count) << dump();
    }
}

namespace {

// The call list with all eight fields of a mixed group of `count` members, each of its group
// `group` (none: og mode, whose member file has no group column).
QList<test::PdfWord> groupCallList(int count, const std::optional<QString>& group)
{
    QList<MemberData> members = test::mixedMembers(count);
    for (MemberData& m : members)
        m.ogName = group;
    return callListWords(test::mixedCalls(members), members);
}

// Per page, the words of the head's line (that of the page's first "Name"), left to right.
QMap<int, QList<test::PdfWord>> headLines(const QList<test::PdfWord>& words)
{
    QMap<int, double> top;
    for (const test::PdfWord& w : words)
        if (w.text == u"Name"_s && !top.contains(w.page))
            top.insert(w.page, w.yMin);
    QMap<int, QList<test::PdfWord>> lines;
    for (const test::PdfWord& w : words)
        if (top.contains(w.page) && std::abs(w.yMin - top.value(w.page)) < 1)
            lines[w.page].append(w);
    for (auto& line : lines)
        std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.xMin < b.xMin; });
    return lines;
}

const QString kWorksUnit = u"R.9.3 / Mitteldeutschland"_s;

} // namespace

// The call list with all eight fields of a mixed group of 60 and 300 members, as og mode has it
// (no group column in the member file: every cell under "OG" empty) and as WB mode has it (the
// works unit with its region under "OG"): on every page the eight head words stand whole on one
// line, each in a place of its own, in the columns' order.
TEST(DelegationExportPdf, EveryHeadWordWholeInItsOwnColumn)
{
    const QStringList heads{u"Name"_s, u"Handy"_s, u"Festnetz"_s, u"Adresse"_s, u"E-Mail"_s, u"OG"_s, u"Betrieb"_s,
                            u"Notizen"_s};
    for (const std::optional<QString>& group : {std::optional<QString>(), std::optional(kWorksUnit)}) {
        for (const int count : {60, 300}) {
            SCOPED_TRACE(std::string(group ? "WB, " : "og, ") + std::to_string(count) + " members");
            const QList<test::PdfWord> words = groupCallList(count, group);
            if (words.isEmpty())
                GTEST_SKIP() << "pdftotext missing";
            const QMap<int, QList<test::PdfWord>> lines = headLines(words);
            ASSERT_GE(lines.size(), count / 30);
            for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
                const QList<test::PdfWord>& line = it.value();
                QStringList texts;
                for (const test::PdfWord& w : line)
                    texts << w.text;
                EXPECT_EQ(texts.join(u" | "_s), heads.join(u" | "_s)) << "page " << it.key() + 1;
                for (qsizetype i = 0; i + 1 < line.size(); ++i)
                    EXPECT_LT(line[i].xMax, line[i + 1].xMin) << line[i].text.toStdString() << " and "
                                                              << line[i + 1].text.toStdString() << " on page "
                                                              << it.key() + 1;
            }
        }
    }
}

// The WB call list of a mixed group of 60 and 300 members, all of the works unit "R.9.3 /
// Mitteldeutschland": the group's name breaks only at its blanks and at the syllables of
// "Mit-tel-deutsch-land", never with a letter cut off ("deuts" over "chland").
TEST(DelegationExportPdf, GroupNameBreaksOnlyAtItsSyllables)
{
    // What the name may print as: its words, and "Mitteldeutschland" in pieces between its
    // syllables, a hyphen after each piece but the last.
    QSet<QString> allowed{u"R.9.3"_s, u"/"_s};
    const QString word = u"Mitteldeutschland"_s;
    const QList<int> cuts{0, 3, 6, 13, int(word.size())};
    for (qsizetype a = 0; a + 1 < cuts.size(); ++a)
        for (qsizetype b = a + 1; b < cuts.size(); ++b)
            allowed.insert(word.mid(cuts[a], cuts[b] - cuts[a]) + (b + 1 < cuts.size() ? u"-"_s : u""_s));
    for (const int count : {60, 300}) {
        SCOPED_TRACE(count);
        const QList<test::PdfWord> words = groupCallList(count, kWorksUnit);
        if (words.isEmpty())
            GTEST_SKIP() << "pdftotext missing";
        const QMap<int, QList<test::PdfWord>> lines = headLines(words);
        // The words of the OG column: below the head, between its "OG" and "Betrieb".
        int pieces = 0;
        for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
            double from = 0, to = 0, below = 0;
            for (const test::PdfWord& w : it.value()) {
                below = w.yMax;
                if (w.text == u"OG"_s)
                    from = w.xMin;
                if (w.text == u"Betrieb"_s)
                    to = w.xMin;
            }
            ASSERT_LT(from, to) << "page " << it.key() + 1;
            for (const test::PdfWord& w : words) {
                if (w.page != it.key() || w.yMin < below || w.xMin < from - 0.5 || w.xMin >= to - 0.5)
                    continue;
                ++pieces;
                EXPECT_TRUE(allowed.contains(w.text)) << "\"" << w.text.toStdString() << "\" on page " << w.page + 1;
            }
        }
        EXPECT_GE(pieces, 3 * count);
    }
}
