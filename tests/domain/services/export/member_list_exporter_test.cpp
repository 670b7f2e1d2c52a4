#include "data/database/app_database.h"
#include "domain/services/auditor_service.h"
#include "domain/services/board_service.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/export/export_service.h"
#include "domain/services/export/member_list_exporter.h"
#include "domain/services/strike_leader_service.h"
#include "domain/services/xlsx_import_service.h"
#include "formats/pdf/pdf_hyphenation.h"
#include "member_fixtures.h"
#include "mixed_members.h"
#include "ordinary_members.h"
#include "printed_text.h"
#include "python_tools.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// Failure messages name QStrings as text.
static std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}

using namespace velun;
using namespace Qt::StringLiterals;
using velun::test::await;

namespace {

QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

MemberData anna()
{
    MemberData m;
    m.memberId = u"4711"_s;
    m.salutation = u"Liebe Anna"_s;
    m.lastName = u"Müller"_s;
    m.firstName = u"Anna"_s;
    m.street = u"Hauptstraße 1"_s;
    m.postalCode = u"50667"_s;
    m.city = u"Köln"_s;
    m.state = u"Deutschland"_s;
    m.birthDate = day(1980, 3, 1);
    m.gender = u"w"_s;
    m.famRs = u"ja"_s;
    m.sbv = u"1"_s;
    m.velunAppId = u"APP-9"_s;
    m.emailPrivate = u" anna.m@example.org"_s;
    m.emailAih = u"a.mueller@amt.example"_s;
    m.phonePrivate = u"0221 123 456"_s;
    m.mobilePrivate = u"0170 5555"_s;
    m.mobilePrivate2 = u"0160 9999"_s;
    m.company1 = u"Stadtwerke"_s;
    m.location1 = u"Werk Süd"_s;
    m.preferredLocation = u"Werk Nord"_s;
    m.workLocation = u"Köln"_s;
    m.activity = u"Technik"_s;
    m.entryDate = day(2001, 10, 15);
    m.exitDate = day(2030, 12, 31);
    m.mteSince = day(2010, 1, 2);
    m.recruiterLastName = u"Schmidt"_s;
    m.recruiterFirstName = u"Karl"_s;
    m.contributionGroup = u"B1"_s;
    m.ogName = u"OG Köln"_s;
    return m;
}

MemberData bare(const QString& id, const QString& first, const QString& last)
{
    MemberData m;
    m.memberId = id;
    m.firstName = first;
    m.lastName = last;
    return m;
}

QString writeTemp(const QString& name, const QByteArray& bytes)
{
    static int n = 0;
    const QString path = test::freshDir(u"member_list_%1"_s.arg(++n)) + u'/' + name;
    test::writeFile(path, bytes);
    return path;
}

struct ToolRun {
    int exitCode = -1;
    QString out;
};

ToolRun runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput())};
}

// Every sheet as openpyxl reads it: name, cell texts (None as ""), the header's fill and
// weight, and the kinds of the data cells.
const QString dumpScript = uR"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    rows = [["" if c.value is None else c.value for c in r] for r in ws.iter_rows()]
    head = [[c.fill.fill_type or "", c.fill.fgColor.rgb, bool(c.font.b)] for c in ws[1]]
    kinds = sorted({c.data_type for r in ws.iter_rows(min_row=2) for c in r if c.value is not None})
    out.append({"name": ws.title, "rows": rows, "head": head, "kinds": kinds})
print(json.dumps(out, ensure_ascii=False))
)"_s;

nlohmann::ordered_json readWorkbook(const QByteArray& bytes)
{
    const test::PythonRun py = test::runPython({u"-c"_s, dumpScript, writeTemp(u"liste.xlsx"_s, bytes)});
    if (py.exitCode != 0)
        ADD_FAILURE() << py.err.toStdString();
    return nlohmann::ordered_json::parse(py.out.toStdString());
}

std::vector<std::vector<std::string>> rowsOf(const nlohmann::ordered_json& sheet)
{
    std::vector<std::vector<std::string>> rows;
    for (const auto& r : sheet["rows"]) {
        std::vector<std::string> cells;
        for (const auto& c : r)
            cells.push_back(c.is_string() ? c.get<std::string>() : c.dump());
        rows.push_back(cells);
    }
    return rows;
}

ToolRun pdfText(const QByteArray& pdf)
{
    return runTool(u"pdftotext"_s, {writeTemp(u"liste.pdf"_s, pdf), u"-"_s});
}

QByteArray buildPdf(const QList<MemberData>& members, const QStringList& keys, const FieldLabels& labels)
{
    ExporterBase::setFontDirectoryForTesting(QStringLiteral(":/fonts"));
    return MemberListExporter::buildMembersPdf(members, keys, labels, ExporterBase::pdfTheme().result(),
                                               QDate(2025, 3, 7));
}

} // namespace

TEST(MemberListExporter, FieldValuesOfEveryKey)
{
    EXPECT_EQ(MemberListExporter::fieldKeys().size(), 29);
    const MemberData m = anna();
    const MemberData b = bare(u"12"_s, u"Ben"_s, u"Bauer"_s);
    struct Case {
        const char* key;
        QString value;    // of anna()
        QString pdf;      // of anna() in a PDF cell
    };
    const Case cases[] = {
        {"memberId", u"4711"_s, u"4711"_s},
        {"salutation", u"Liebe Anna"_s, u"Liebe Anna"_s},
        {"birthDate", u"01.03.1980"_s, u"01.03.1980"_s},
        {"emailPrivate", u" anna.m@example.org"_s, u"anna.m@example.org"_s}, // stored untrimmed
        {"emailAih", u"a.mueller@amt.example"_s, u"a.mueller@amt.example"_s},
        {"phonePrivate", u"0221 123 456"_s, u"0221\u00a0123\u00a0456"_s},
        {"mobilePrivate", u"0170 5555"_s, u"0170\u00a05555"_s},
        {"entryDate", u"15.10.2001"_s, u"15.10.2001"_s},
        {"exitDate", u"31.12.2030"_s, u"31.12.2030"_s},
        {"mteSince", u"02.01.2010"_s, u"02.01.2010"_s},
        {"ogName", u"OG Köln"_s, u"OG Köln"_s},
        {"mobilePrivate2", QString(), QString()}, // never exported
        {"contributionGroupSince", QString(), QString()},
        {"nonsense", QString(), QString()},
    };
    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(MemberListExporter::memberFieldValue(m, key), c.value) << c.key;
        EXPECT_EQ(MemberListExporter::pdfCellValue(m, key), c.pdf) << c.key;
    }
    // Every key of a member without optional fields is empty but the three it always has.
    for (const QString& key : MemberListExporter::fieldKeys()) {
        const QString v = MemberListExporter::memberFieldValue(b, key);
        if (key == u"memberId" || key == u"lastName" || key == u"firstName")
            EXPECT_FALSE(v.isEmpty()) << key;
        else
            EXPECT_EQ(v, QString()) << key;
        EXPECT_FALSE(MemberListExporter::memberFieldValue(m, key).isEmpty()) << "anna has every field: " << key;
    }
}

// The workbook as openpyxl reads it: sheet order, titles (a key without one under its own
// name), every cell as text, the green bold header, a holder without member row, and empty
// role sheets left out.
TEST(MemberListExporter, WorkbookWithRoleSheetsReadByOpenpyxl)
{
    if (!test::pythonHas(u"openpyxl"_s))
        GTEST_SKIP() << "python3-openpyxl missing";
    const QStringList keys{u"memberId"_s, u"lastName"_s, u"firstName"_s, u"birthDate"_s, u"exitDate"_s,
                           u"phonePrivate"_s};
    const ColumnMapping titles{{u"memberId"_s, u"iD"_s}, {u"lastName"_s, u"Nachname"_s},
                               {u"firstName"_s, u"Vorname"_s}, {u"birthDate"_s, u"Geburtsdatum_ttmmjjj"_s},
                               {u"phonePrivate"_s, u"Telefon_privat"_s}};
    const QList<MemberData> members{anna(), bare(u"12"_s, u"Ben"_s, u"Bauer"_s)};
    const QList<RoleExportSheet> sheets{
        {u"Vorstand"_s,
         {u"#Position"_s, u"#ImAmtSeit"_s, u"#Sort"_s},
         {{anna(), u"4711"_s, {u"Vorsitz"_s, u"2021-03-01T00:00:00.000"_s, u"1"_s}},
          {std::nullopt, u"9999"_s, {u"Kasse"_s, u"2022-05-04T10:30:00.000"_s, u"2"_s}}}},
        {u"Kassenpruefer"_s, {u"#GewaehltAm"_s, u"#Sort"_s}, {}},
        {u"Streikleiter"_s, {u"#Notiz"_s, u"#Sort"_s}, {{bare(u"77"_s, u"Cem"_s, u"Cakir"_s), u"77"_s, {QString(), u"1"_s}}}},
    };
    const auto book = readWorkbook(MemberListExporter().exportMembersToExcelWithRoles(members, keys, titles, sheets));

    ASSERT_EQ(book.size(), 3u);
    EXPECT_EQ(book[0]["name"], "Mitglieder");
    EXPECT_EQ(book[1]["name"], "Vorstand");
    EXPECT_EQ(book[2]["name"], "Streikleiter");
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(rowsOf(book[0]), (Rows{
        {"iD", "Nachname", "Vorname", "Geburtsdatum_ttmmjjj", "exitDate", "Telefon_privat"},
        {"4711", "Müller", "Anna", "01.03.1980", "31.12.2030", "0221 123 456"},
        {"12", "Bauer", "Ben", "", "", ""},
    }));
    EXPECT_EQ(rowsOf(book[1]), (Rows{
        {"iD", "Nachname", "Vorname", "Geburtsdatum_ttmmjjj", "exitDate", "Telefon_privat", "#Position", "#ImAmtSeit", "#Sort"},
        {"4711", "Müller", "Anna", "01.03.1980", "31.12.2030", "0221 123 456", "Vorsitz", "2021-03-01T00:00:00.000", "1"},
        {"9999", "", "", "", "", "", "Kasse", "2022-05-04T10:30:00.000", "2"},
    }));
    EXPECT_EQ(rowsOf(book[2])[1], (std::vector<std::string>{"77", "Cakir", "Cem", "", "", "", "", "1"}));
    for (const auto& sheet : book) {
        for (const auto& h : sheet["head"]) {
            EXPECT_EQ(h[0], "solid");
            EXPECT_EQ(h[1], "FF4CAF50");
            EXPECT_EQ(h[2], true);
        }
        EXPECT_EQ(sheet["kinds"], nlohmann::ordered_json::array({"s"})) << "dates and numbers are text cells";
    }

    // No members and only empty role sheets: "Mitglieder" alone, with its header row.
    const auto empty = readWorkbook(MemberListExporter().exportMembersToExcelWithRoles(
        {}, keys, titles, {{u"Vorstand"_s, {u"#Position"_s}, {}}}));
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(rowsOf(empty[0]).size(), 1u);
    EXPECT_EQ(readWorkbook(MemberListExporter().exportMembersToExcel(members, {u"lastName"_s}, {}))[0]["rows"],
              nlohmann::ordered_json::parse(R"([["lastName"], ["Müller"], ["Bauer"]])"));
}

// The PDF list through qpdf and pdftotext: head, column labels (a key without one under its
// own name), cells, the address broken before its "@", the total.
TEST(MemberListExporter, PdfListReadBack)
{
    const FieldLabels labels = ColumnMappingService::stammdatenFieldLabels();
    const QStringList keys{u"memberId"_s, u"lastName"_s, u"firstName"_s, u"birthDate"_s, u"emailPrivate"_s,
                           u"phonePrivate"_s, u"exitDate"_s};
    const QByteArray pdf = buildPdf({anna(), bare(u"12"_s, u"Ben"_s, u"Bauer"_s)}, keys, labels);
    const ToolRun text = pdfText(pdf);
    if (text.exitCode < 0)
        GTEST_SKIP() << "pdftotext missing";
    ASSERT_EQ(text.exitCode, 0);
    for (const QString& expected : {u"Mitgliederliste"_s, u"Erstellt am: 07.03.2025 \u2022 2 Mitglieder"_s,
                                    u"Mitglieds-ID"_s, u"Nachname"_s, u"Geburtsdatum"_s, u"E-Mail (privat)"_s,
                                    u"Telefon (privat)"_s, u"exitDate"_s, u"Müller"_s, u"01.03.1980"_s,
                                    u"31.12.2030"_s, u"Bauer"_s, u"Gesamt: 2 Mitglieder"_s})
        EXPECT_TRUE(text.out.simplified().contains(expected)) << expected << "\n" << text.out;
    EXPECT_TRUE(text.out.contains(u"anna.m@example.org"_s)) << "whole where the column is wide enough\n" << text.out;
    EXPECT_FALSE(text.out.contains(u"Stadtwerke"_s)) << "only the chosen columns";
    EXPECT_EQ(runTool(u"qpdf"_s, {u"--check"_s, writeTemp(u"liste.pdf"_s, pdf)}).exitCode, 0);

    const ToolRun empty = pdfText(buildPdf({}, keys, labels));
    ASSERT_EQ(empty.exitCode, 0);
    for (const QString& expected : {u"Erstellt am: 07.03.2025 \u2022 0 Mitglieder"_s, u"Keine Mitglieder vorhanden."_s,
                                    u"Gesamt: 0 Mitglieder"_s})
        EXPECT_TRUE(empty.out.simplified().contains(expected)) << expected << "\n" << empty.out;
    EXPECT_FALSE(empty.out.contains(u"Mitglieds-ID"_s)) << "no table without members";
}

namespace {

struct OfficeStore {
    explicit OfficeStore(const QString& name)
        : db(std::make_shared<AppDatabase>(test::freshDir(name) + u"/m.sqlite"_s))
        , boards(std::make_shared<BoardService>(db))
        , auditors(std::make_shared<AuditorService>(db))
        , strikeLeaders(std::make_shared<StrikeLeaderService>(db))
        , service(ExportServices{.auditors = auditors, .boards = boards, .strikeLeaders = strikeLeaders})
    {
    }
    QList<MemberData> members(const QString& mode = u"og"_s)
    {
        return await(db->run([mode](Connection& c) {
            return c.select<MembersTable>({.where = u"data_mode = ?"_s, .params = {mode}, .orderBy = u"member_id"_s});
        }));
    }
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<BoardService> boards;
    std::shared_ptr<AuditorService> auditors;
    std::shared_ptr<StrikeLeaderService> strikeLeaders;
    ExportService service;
};

MembersCompanion companionOf(const MemberData& m, const QString& mode)
{
    return test::memberRow(m.memberId, m.firstName, m.lastName, [&](MembersCompanion& c) {
        c.street = m.street;
        c.postalCode = m.postalCode;
        c.city = m.city;
        c.birthDate = m.birthDate;
        c.gender = m.gender;
        c.emailPrivate = m.emailPrivate;
        c.phonePrivate = m.phonePrivate;
        c.mobilePrivate = m.mobilePrivate;
        c.company1 = m.company1;
        c.activity = m.activity;
        c.entryDate = m.entryDate;
        c.mteSince = m.mteSince;
        c.contributionGroup = m.contributionGroup;
        c.dataMode = mode;
    });
}

} // namespace

TEST(MemberExportService, RoleSheetsFollowTheFlagsAndTheMode)
{
    OfficeStore s(u"member_roles"_s);
    test::insertMembers(*s.db, {companionOf(anna(), u"og"_s), companionOf(bare(u"5"_s, u"Eva"_s, u"Ernst"_s), u"og"_s),
                                companionOf(bare(u"6"_s, u"Fritz"_s, u"Frank"_s), u"lf"_s)});
    await(s.boards->addBoardMember(u"4711"_s, u"Vorsitz"_s, day(2021, 3, 1), u"og"_s));
    await(s.boards->addBoardMember(u"9999"_s, u"Kasse"_s, QDateTime(QDate(2022, 5, 4), QTime(10, 30)), u"og"_s));
    await(s.boards->addBoardMember(u"6"_s, u"Fraktion"_s, day(2020, 1, 1), u"lf"_s));
    await(s.auditors->addAuditor(u"5"_s, day(2023, 6, 7)));
    await(s.strikeLeaders->addStrikeLeader(u"5"_s, std::nullopt));

    const QList<RoleExportSheet> og = await(s.service.collectRoleSheets(u"og"_s, true, true, true));
    ASSERT_EQ(og.size(), 3);
    EXPECT_EQ(og[0].sheetName, u"Vorstand"_s);
    ASSERT_EQ(og[0].rows.size(), 2);
    EXPECT_EQ(og[0].rows[0].member->lastName, u"Müller"_s);
    EXPECT_EQ(og[0].rows[0].extraCells, (QStringList{u"Vorsitz"_s, u"2021-03-01T00:00:00.000"_s, u"1"_s}));
    EXPECT_FALSE(og[0].rows[1].member.has_value());
    EXPECT_EQ(og[0].rows[1].memberId, u"9999"_s);
    EXPECT_EQ(og[0].rows[1].extraCells, (QStringList{u"Kasse"_s, u"2022-05-04T10:30:00.000"_s, u"2"_s}));
    EXPECT_EQ(og[1].sheetName, u"Kassenpruefer"_s);
    EXPECT_EQ(og[1].extraHeaders, (QStringList{u"#GewaehltAm"_s, u"#Sort"_s}));
    EXPECT_EQ(og[1].rows[0].extraCells, (QStringList{u"2023-06-07T00:00:00.000"_s, u"1"_s}));
    EXPECT_EQ(og[2].sheetName, u"Streikleiter"_s);
    EXPECT_EQ(og[2].rows[0].extraCells, (QStringList{QString(), u"1"_s})) << "no note: an empty cell";

    // lf knows only its board, under its own name, whatever the other flags say.
    const QList<RoleExportSheet> lf = await(s.service.collectRoleSheets(u"lf"_s, true, true, true));
    ASSERT_EQ(lf.size(), 1);
    EXPECT_EQ(lf[0].sheetName, u"Fraktionsmitglieder"_s);
    ASSERT_EQ(lf[0].rows.size(), 1);
    EXPECT_EQ(lf[0].rows[0].memberId, u"6"_s);
    EXPECT_TRUE(await(s.service.collectRoleSheets(u"lf"_s, true, false, true)).isEmpty());
    const QList<RoleExportSheet> onlyLeaders = await(s.service.collectRoleSheets(u"og"_s, false, false, true));
    ASSERT_EQ(onlyLeaders.size(), 1);
    EXPECT_EQ(onlyLeaders[0].sheetName, u"Streikleiter"_s);
}

// A workbook written with role sheets imports into an empty store through the member import
// with the same members, board, auditors and strike leaders.
TEST(MemberExportService, WorkbookWithRolesImportsBackIntoAnEmptyStore)
{
    OfficeStore from(u"member_roundtrip_from"_s);
    MemberData first = anna();
    first.emailPrivate = u"anna.m@example.org"_s; // the import trims, the export does not
    MemberData second = first;
    second.memberId = u"4712"_s;
    second.firstName = u"Bernd"_s;
    second.birthDate.reset();
    second.emailPrivate.reset();
    test::insertMembers(*from.db, {companionOf(first, u"og"_s), companionOf(second, u"og"_s),
                                   companionOf(bare(u"5"_s, u"Eva"_s, u"Ernst"_s), u"og"_s)});
    await(from.boards->addBoardMember(u"4711"_s, u"Vorsitz"_s, day(2021, 3, 1), u"og"_s));
    await(from.boards->addBoardMember(u"4712"_s, u"Kasse"_s, QDateTime(QDate(2022, 5, 4), QTime(10, 30)), u"og"_s));
    await(from.auditors->addAuditor(u"5"_s, day(2023, 6, 7)));
    await(from.strikeLeaders->addStrikeLeader(u"4712"_s, u"Tor 2"_s));

    const ColumnMapping mapping = ColumnMappingService::defaultStammdatenMapping();
    const QList<MemberData> exported = from.members();
    const QByteArray bytes = await(from.service.exportMembersToExcelWithRoles(
        exported, MemberListExporter::fieldKeys(), mapping, u"og"_s, true, true, true));

    OfficeStore to(u"member_roundtrip_to"_s);
    XlsxImportService import(to.db);
    const XlsxImportResult result = await(import.importXlsxWithMapping(
        bytes, u"mitglieder_og_2025-03-07.xlsx"_s, u"OG Köln"_s, day(2025, 3, 7), u"og"_s, true, mapping, std::nullopt));
    ASSERT_TRUE(result.success) << result.errorMessage.value_or(QString());

    const QList<MemberData> imported = to.members();
    ASSERT_EQ(imported.size(), exported.size());
    for (qsizetype i = 0; i < exported.size(); ++i) {
        for (const QString& key : mapping.keys())
            EXPECT_EQ(MemberListExporter::memberFieldValue(imported[i], key),
                      MemberListExporter::memberFieldValue(exported[i], key))
                << exported[i].memberId << " " << key;
    }

    auto offices = [](OfficeStore& s) {
        QStringList out;
        for (const auto& b : await(s.boards->getActiveBoardMembersWithDetails(u"og"_s)))
            out << u"B %1 %2 %3 %4"_s.arg(b.boardMember.memberId, b.boardMember.position,
                                          b.boardMember.startDate.toString(Qt::ISODate))
                       .arg(b.boardMember.sortOrder);
        for (const auto& a : await(s.auditors->getActiveAuditorsWithDetails()))
            out << u"A %1 %2 %3"_s.arg(a.auditor.memberId, a.auditor.electedDate.toString(Qt::ISODate))
                       .arg(a.auditor.sortOrder);
        for (const auto& l : await(s.strikeLeaders->getActiveStrikeLeaders()))
            out << u"S %1 %2 %3"_s.arg(l.strikeLeader.memberId, l.strikeLeader.notes.value_or(u"-"_s))
                       .arg(l.strikeLeader.sortOrder);
        return out;
    };
    const QStringList expected = offices(from);
    EXPECT_EQ(expected.size(), 4);
    EXPECT_EQ(offices(to), expected);
}

namespace {

// The words pdftotext finds, in reading order.
QStringList pdfWords(const QByteArray& pdf)
{
    const ToolRun bbox = runTool(u"pdftotext"_s, {u"-bbox"_s, writeTemp(u"liste.pdf"_s, pdf), u"-"_s});
    QStringList words;
    static const QRegularExpression word(u"<word [^>]*>([^<]*)</word>"_s);
    for (auto it = word.globalMatch(bbox.out); it.hasNext();)
        words << it.next().captured(1).replace(u"&amp;"_s, u"&"_s).replace(u"&lt;"_s, u"<"_s);
    return words;
}

} // namespace

// With all 29 columns (the export screen's default) member numbers, dates and postcodes stay
// whole.
TEST(MemberListExporter, PdfWithEveryColumnKeepsNumbersAndDatesWhole)
{
    MemberData a = anna();
    a.memberId = u"40000017"_s;
    a.firstName = u"Alexandra"_s;
    a.lastName = u"Müller-Lüdenscheidt"_s;
    MemberData b = bare(u"40000018"_s, u"Maximilian"_s, u"Schwarzenberger"_s);
    b.birthDate = day(1999, 12, 24);
    const QByteArray pdf = buildPdf({a, b}, MemberListExporter::fieldKeys(), ColumnMappingService::stammdatenFieldLabels());
    const QStringList words = pdfWords(pdf);
    if (words.isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    for (const QString& whole : {u"40000017"_s, u"40000018"_s, u"01.03.1980"_s, u"24.12.1999"_s, u"50667"_s})
        EXPECT_TRUE(words.contains(whole)) << whole << "\n" << words.join(u' ');
    EXPECT_EQ(runTool(u"qpdf"_s, {u"--check"_s, writeTemp(u"liste.pdf"_s, pdf)}).exitCode, 0);
}

// Without the German dictionary installed the list hyphenates with the machine compiled into
// the program: a job wider than its column breaks at the dictionary's points.
TEST(MemberListExporter, HyphenatesWithoutAnInstalledDictionary)
{
    if (!QFile::exists(u":/hyphenation/hyph_de_DE.states"_s))
        GTEST_SKIP() << "built without hyphen-de";
    pdf::setHyphenationDictionaryForTesting(u"/nonexistent/hyph_de_DE.dic"_s, test::freshDir(u"no_dictionary"_s));
    const QStringList words = pdfWords(buildPdf(test::ordinaryMembers(30), MemberListExporter::fieldKeys(),
                                                ColumnMappingService::stammdatenFieldLabels()));
    pdf::setHyphenationDictionaryForTesting(u"/usr/share/hyphen/hyph_de_DE.dic"_s);
    if (words.isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    const QString job = u"Verwaltungsfachangestellte"_s;
    EXPECT_TRUE(std::any_of(words.begin(), words.end(), [&](const QString& w) {
        return w.size() > 4 && w.endsWith(u'-') && job.startsWith(w.chopped(1));
    })) << words.join(u' ');
}

// A character no embedded font can draw is printed as "?": the member stays visible.
TEST(MemberListExporter, CharactersWithoutAGlyphPrintAsQuestionMarks)
{
    MemberData li = bare(u"77"_s, u"李小龙"_s, u"Li"_s);
    li.city = u"Zoë 🙂"_s;
    const QByteArray pdf = buildPdf({li}, {u"memberId"_s, u"firstName"_s, u"lastName"_s, u"city"_s},
                                    ColumnMappingService::stammdatenFieldLabels());
    const QStringList words = pdfWords(pdf);
    if (words.isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    EXPECT_TRUE(words.contains(u"???"_s)) << words.join(u' ');
    EXPECT_TRUE(words.contains(u"Zoë"_s)) << words.join(u' ');
    EXPECT_TRUE(words.contains(u"?"_s)) << words.join(u' ');
}


namespace {

int letters(const QString& s)
{
    int n = 0;
    for (const QChar c : s)
        n += c.isLetter();
    return n;
}

struct PrintedList {
    QList<test::PdfWord> words;
    QStringList texts; // no-break spaces as blanks
    int pages = 0;
};

PrintedList printList(const QList<MemberData>& members, const QStringList& keys, const FieldLabels& labels)
{
    PrintedList p;
    const QByteArray pdf = buildPdf(members, keys, labels);
    p.words = test::pdfWordBoxes(writeTemp(u"liste.pdf"_s, pdf));
    for (const test::PdfWord& w : p.words) {
        p.texts << QString(w.text).replace(QChar(0xA0), u' ');
        p.pages = std::max(p.pages, w.page + 1);
    }
    return p;
}

// Ordinary members as the WB mode prints them: a few formal salutations that hold a long name
// among short ones, so that the column is no wider than the short ones need.
QList<MemberData> withSalutations(QList<MemberData> members)
{
    const QStringList names{u"Kleinschmidt"_s, u"Schwarzenberger"_s, u"Rosenkranzberger"_s};
    for (qsizetype i = 0; i < members.size(); ++i)
        members[i].salutation = i % 5 == 0 ? u"Sehr geehrte Frau Dr. "_s + names[(i / 5) % names.size()]
                                           : (i % 2 ? u"Liebe "_s : u"Lieber "_s) + members[i].firstName;
    return members;
}

} // namespace

// 300 ordinary members with all 29 columns, with 15 and with 8, in both modes, and with one
// street of 250 letters, read back with poppler's word boxes: what a reader looks up (names,
// salutations, streets, towns, numbers, dates, phones, app ids) stands whole on one line, no word
// is cut into pieces of one or two letters, a key printed as a head breaks only where a capital
// starts a new part, and when the columns do not fit side by side the table comes in parts, each
// run of members on consecutive pages at the same heights, the member number and the names
// leading every part at the same widths. The absurd street breaks in its own cell alone.
TEST(MemberListExporter, PdfOfOrdinaryMembersKeepsWhatAReaderLooksUpWhole)
{
    const QList<MemberData> ordinary = test::ordinaryMembers(300);
    QList<MemberData> absurd = ordinary;
    const QString street250 = u"Rheinuferpromenadenweg"_s.repeated(12).left(250);
    absurd[150].street = street250;
    const QStringList all = MemberListExporter::fieldKeys();
    const QStringList eight{u"memberId"_s, u"lastName"_s, u"firstName"_s, u"street"_s, u"postalCode"_s,
                            u"city"_s, u"emailPrivate"_s, u"mobilePrivate"_s};
    const QSet<QString> whole{u"memberId"_s, u"salutation"_s, u"lastName"_s, u"firstName"_s, u"street"_s,
                              u"postalCode"_s, u"city"_s, u"state"_s, u"birthDate"_s, u"velunAppId"_s,
                              u"phonePrivate"_s, u"mobilePrivate"_s, u"workLocation"_s, u"entryDate"_s,
                              u"exitDate"_s, u"mteSince"_s, u"recruiterLastName"_s, u"recruiterFirstName"_s};
    const QSet<QString> leads{u"memberId"_s, u"lastName"_s, u"firstName"_s};
    const FieldLabels og = ColumnMappingService::stammdatenFieldLabels();
    const FieldLabels lf = ColumnMappingService::listenfuehrerFieldLabels();
    const QList<MemberData> salutations = withSalutations(ordinary);
    struct Case {
        const char* name;
        const QList<MemberData>& members;
        QStringList keys;
        const FieldLabels& labels;
        int maxPages;
        bool parts;
    };
    // A list that cut words took 77, 22 and 17 pages.
    const Case cases[] = {
        {"29 columns", ordinary, all, og, 60, true},
        {"15 columns", ordinary, all.mid(0, 15), og, 22, false},
        {"8 columns", ordinary, eight, og, 17, false},
        {"29 columns, WB", salutations, all, lf, 60, true},
        {"29 columns, a street of 250 letters", absurd, all, og, 60, true},
        {"8 columns, a street of 250 letters", absurd, eight, og, 17, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<MemberData>& members = c.members;
        const FieldLabels& labels = c.labels;
        const PrintedList p = printList(members, c.keys, labels);
        if (p.words.isEmpty())
            GTEST_SKIP() << "pdftotext missing";
        const auto dump = [&] { return p.texts.mid(0, 500).join(u' '); };
        EXPECT_LE(p.pages, c.maxPages);

        // The part of every page from its head line, "... 300 Mitglieder  •  Teil N von M".
        std::vector<int> part(std::size_t(p.pages), 0), parts(std::size_t(p.pages), 0);
        for (qsizetype i = 0; i + 3 < p.words.size(); ++i)
            if (p.texts[i] == u"Teil" && p.texts[i + 2] == u"von" && p.texts[i - 1] == u"\u2022"
                && p.texts[i - 2] == u"Mitglieder") {
                part[std::size_t(p.words[i].page)] = p.texts[i + 1].toInt();
                parts[std::size_t(p.words[i].page)] = p.texts[i + 3].toInt();
            }
        const int m = *std::max_element(parts.begin(), parts.end());
        EXPECT_EQ(m > 1, c.parts) << "parts: " << m;

        // Member numbers: where each stands, page by page.
        QHash<QString, int> isMember;
        for (const MemberData& member : members)
            isMember.insert(member.memberId, 0);
        std::vector<QMap<QString, double>> rows(std::size_t(p.pages));
        for (const test::PdfWord& w : p.words)
            if (isMember.contains(w.text)) {
                ++isMember[w.text];
                rows[std::size_t(w.page)].insert(w.text, w.yMin);
            }
        for (auto it = isMember.cbegin(); it != isMember.cend(); ++it)
            EXPECT_EQ(it.value(), std::max(m, 1)) << "member number " << it.key() << " whole once per part\n" << dump();
        if (m > 1) {
            // Runs of pages: parts 1 to M in turn, each with the same members at the same heights.
            int page = 0;
            while (page < p.pages && !rows[std::size_t(page)].isEmpty()) {
                for (int k = 0; k < m; ++k) {
                    ASSERT_LT(page + k, p.pages);
                    EXPECT_EQ(part[std::size_t(page + k)], k + 1) << "page " << page + k + 1;
                    EXPECT_EQ(parts[std::size_t(page + k)], m) << "page " << page + k + 1;
                    EXPECT_EQ(rows[std::size_t(page + k)].keys(), rows[std::size_t(page)].keys()) << "page " << page + k + 1;
                    for (auto it = rows[std::size_t(page)].cbegin(); it != rows[std::size_t(page)].cend(); ++it)
                        EXPECT_NEAR(rows[std::size_t(page + k)].value(it.key()), it.value(), 0.5)
                            << it.key() << " on page " << page + k + 1;
                }
                page += m;
            }
            EXPECT_GE(page, p.pages - 1) << "pages after the last run";

            // The leads as wide in every part: the member number's column up to the next column,
            // the last name's up to the first name.
            QHash<QString, const MemberData*> byId;
            for (const MemberData& member : members)
                byId.insert(member.memberId, &member);
            QHash<QString, QList<std::pair<double, double>>> leadWidths;
            for (const test::PdfWord& id : p.words) {
                const MemberData* member = byId.value(id.text);
                if (!member)
                    continue;
                QList<const test::PdfWord*> line;
                for (const test::PdfWord& w : p.words)
                    if (w.page == id.page && std::abs(w.yMin - id.yMin) < 0.5 && w.xMin > id.xMin + 1)
                        line << &w;
                std::sort(line.begin(), line.end(), [](const auto* a, const auto* b) { return a->xMin < b->xMin; });
                // The first name's first line right after the last name's.
                qsizetype first = 1;
                while (first < line.size()
                       && !(member->firstName.startsWith(line[first]->text) && member->lastName.startsWith(line[first - 1]->text)))
                    ++first;
                ASSERT_LT(first, line.size()) << id.text << " on page " << id.page + 1;
                leadWidths[id.text] << std::pair{line.front()->xMin - id.xMin, line[first]->xMin - line[first - 1]->xMin};
            }
            for (auto it = leadWidths.cbegin(); it != leadWidths.cend(); ++it)
                for (const auto& [idWidth, lastWidth] : it.value()) {
                    EXPECT_NEAR(idWidth, it.value().front().first, 0.5) << it.key();
                    EXPECT_NEAR(lastWidth, it.value().front().second, 0.5) << it.key();
                }
        } else {
            EXPECT_FALSE(p.texts.contains(u"Teil"_s)) << "no parts, no part in the head line";
        }

        // The total after the last member, on the last page.
        const qsizetype total = p.texts.indexOf(u"Gesamt:"_s);
        ASSERT_GE(total, 0) << dump();
        ASSERT_LT(total + 2, p.texts.size());
        EXPECT_EQ(p.texts.mid(total, 3).join(u' '), u"Gesamt: 300 Mitglieder"_s);
        EXPECT_EQ(p.words[total].page, p.pages - 1);
        for (const test::PdfWord& w : p.words) {
            if (w.page == p.pages - 1 && isMember.contains(w.text)) {
                EXPECT_LT(w.yMin, p.words[total].yMin) << w.text;
            }
        }

        // Whole: every atom of the looked-up columns as often as the members have it, leading
        // columns once in every part; phones whole on one line.
        QHash<QString, int> expected;
        QStringList phones;
        QSet<QString> known; // every atom a cell, head or page head may print
        for (const QString& key : c.keys)
            for (const QString& a : test::atomsOf(labels.value(key, key), false))
                known << a;
        for (const QString& t : {u"Mitgliederliste Erstellt am: 07.03.2025 \u2022 300 Mitglieder Teil von Gesamt:"_s})
            for (const QString& a : test::atomsOf(t, false))
                known << a;
        for (const MemberData& member : members)
            for (const QString& key : c.keys) {
                const QString v = MemberListExporter::pdfCellValue(member, key);
                const bool email = key.startsWith(u"email");
                if (v == street250)
                    continue; // breaks inside, checked below
                for (const QString& a : test::atomsOf(v, email)) {
                    known << a;
                    if (whole.contains(key))
                        expected[a] += leads.contains(key) ? std::max(m, 1) : 1;
                }
                if (key.startsWith(u"phone") || key.startsWith(u"mobile"))
                    if (!v.isEmpty())
                        phones << QString(v).replace(QChar(0xA0), u' ');
            }
        const QHash<QString, int> found = test::printedAtoms(p.words);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_GE(found.value(it.key()), it.value()) << it.key() << " broken\n" << dump();
        for (const QString& phone : phones)
            EXPECT_GE(found.value(phone), 1) << phone << " broken";

        // No word cut into pieces of one or two letters: what is no atom of any text is a piece
        // of a hyphenated word, and each piece keeps three letters at least.
        for (const QString& t : p.texts) {
            for (const QString& a : test::atomsOf(t, false)) {
                if (known.contains(a))
                    continue;
                // A line of an e-mail address holds its pieces between points and hyphens.
                for (const QString& e : test::atomsOf(a, true)) {
                    if (known.contains(e))
                        continue;
                    QString piece = e;
                    if (piece.endsWith(u'-'))
                        piece.chop(1);
                    EXPECT_GE(letters(piece), 3) << "piece \"" << e << "\" of \"" << t << "\"\n" << dump();
                }
            }
        }

        // A key without a label, printed as its column's head: on the first page of its part in
        // lines that end where a capital starts a part of three letters or more, with no hyphen.
        for (const QString& key : c.keys) {
            if (labels.contains(key))
                continue;
            const QStringList lines = test::cellLinesOf(p.words, key);
            EXPECT_EQ(lines.join(QString()), key) << lines.join(u" / ");
            qsizetype at = 0;
            for (const QString& line : lines) {
                EXPECT_GE(letters(line), 3) << key << ": " << lines.join(u" / ");
                EXPECT_TRUE(at == 0 || (key[at].isUpper() && key[at - 1].isLower())) << key << ": " << lines.join(u" / ");
                at += line.size();
            }
        }

        // The street of 250 letters stands in its own cell, broken into lines of the column.
        if (&members == &absurd) {
            const QStringList lines = test::cellLinesOf(p.words, street250);
            EXPECT_EQ(test::cellTextOf(p.words, street250), street250);
            EXPECT_GT(lines.size(), 1);
        }
    }
}

// 300 ordinary members as a member file of one state brings them: "NRW" under "Bundesland/Staat",
// "ja" and "nein" under "Familienrechtsschutz", the AIH address and the exit date empty in every
// row. Columns that narrow must not keep a head of more lines than the width needs: the head of
// every part, read back from poppler's word boxes (the lines between the page head and the
// first member), stands in no more lines than the bound, and the list takes no more pages.
TEST(MemberListExporter, ShortAndEmptyColumnsKeepTheHeadLow)
{
    QList<MemberData> members = test::ordinaryMembers(300);
    for (MemberData& m : members) {
        m.state = u"NRW"_s;
        m.emailAih.reset();
        m.exitDate.reset();
    }
    const QStringList all = MemberListExporter::fieldKeys();
    const FieldLabels& og = ColumnMappingService::stammdatenFieldLabels();
    const FieldLabels& lf = ColumnMappingService::listenfuehrerFieldLabels();
    struct Case {
        const char* name;
        QStringList keys;
        const FieldLabels& labels;
        int headLines, pages;
    };
    // A layout that left the short columns at their narrowest took 4 lines and 19 pages for 15
    // columns, 52 pages for 29. The empty AIH column of 15 takes no room beyond its head's words:
    // a head of three lines would take the rows' room, and four lines fill no more pages.
    const Case cases[] = {
        {"15 columns", all.mid(0, 15), og, 4, 18},
        {"15 columns, WB", all.mid(0, 15), lf, 4, 18},
        {"29 columns", all, og, 4, 48},
        {"29 columns, WB", all, lf, 4, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintedList p = printList(members, c.keys, c.labels);
        if (p.words.isEmpty())
            GTEST_SKIP() << "pdftotext missing";
        EXPECT_LE(p.pages, c.pages);
        const bool parts = p.texts.contains(u"Teil"_s);
        for (int page = 0; page < (parts ? 2 : 1); ++page) {
            double below = 0, above = std::numeric_limits<double>::max();
            for (const test::PdfWord& w : p.words) {
                if (w.page != page)
                    continue;
                if (w.text == u"Erstellt")
                    below = w.yMax;
                else if (w.text.size() == 8 && w.text.startsWith(u"400"))
                    above = std::min(above, w.yMin);
            }
            QSet<int> lines;
            QStringList head;
            for (const test::PdfWord& w : p.words)
                if (w.page == page && w.yMin > below && w.yMin < above - 1) {
                    lines.insert(int(std::lround(w.yMin * 2)));
                    head << w.text;
                }
            EXPECT_LE(lines.size(), c.headLines) << "page " << page + 1 << ": " << head.join(u' ');
        }
    }
}

// A member more never makes the list shorter: the 29 and the 15 columns of a mixed group, from
// 40 to 80 members (the first 51 once took 12 pages, the first 56 only 8).
TEST(MemberListExporter, AMemberMoreNeverTakesFewerPages)
{
    const QList<MemberData> group = test::mixedMembers(80);
    const FieldLabels& labels = ColumnMappingService::stammdatenFieldLabels();
    const QStringList all = MemberListExporter::fieldKeys();
    for (const QStringList& keys : {all, all.mid(0, 15)}) {
        SCOPED_TRACE(keys.size());
        int before = 0;
        QStringList counts;
        for (int n = 40; n <= 80; ++n) {
            const QByteArray pdf = buildPdf(group.first(n), keys, labels);
            const int pages = int(pdf.count("/Type/Page") - pdf.count("/Type/Pages"));
            counts << u"%1: %2"_s.arg(n).arg(pages);
            EXPECT_GE(pages, before) << n << " members\n" << counts.join(u", "_s);
            before = pages;
        }
    }
}

// Member lists of 8 and of all 29 columns (those in parts) around the counts whose last rows
// fill a page exactly: no page holds the page head and "Gesamt" alone; the total stands under
// the last rows.
TEST(MemberListExporter, TotalStaysWithTheLastRows)
{
    static const QRegularExpression memberId(u"\\b4\\d{7}\\b"_s);
    const FieldLabels& labels = ColumnMappingService::stammdatenFieldLabels();
    const QStringList eight{u"memberId"_s, u"lastName"_s, u"firstName"_s, u"street"_s, u"postalCode"_s,
                            u"city"_s, u"emailPrivate"_s, u"mobilePrivate"_s};
    const auto pagesOf = [&](int count, const QStringList& keys) {
        const ToolRun text = pdfText(buildPdf(test::ordinaryMembers(count), keys, labels));
        EXPECT_EQ(text.exitCode, 0);
        return text.out.split(u'\f', Qt::SkipEmptyParts);
    };
    for (const QStringList& keys : {eight, MemberListExporter::fieldKeys()}) {
        SCOPED_TRACE(keys.size());
        // How many rows the first pages of a long list hold: the counts to try lie around these.
        const QStringList longList = pagesOf(120, keys);
        ASSERT_GT(longList.size(), 2);
        // (A list in parts shows the same rows on the pages of its parts.)
        QList<int> filled;
        QSet<QString> seen;
        for (qsizetype p = 0; p < longList.size() && filled.size() < 2; ++p) {
            for (auto it = memberId.globalMatch(longList[p]); it.hasNext();)
                seen.insert(it.next().captured());
            if (filled.isEmpty() || filled.last() != int(seen.size()))
                filled << int(seen.size());
        }
        ASSERT_EQ(filled.size(), 2);
        for (const int full : filled) {
            for (int count = full - 2; count <= full + 2; ++count) {
                const QStringList pages = pagesOf(count, keys);
                ASSERT_FALSE(pages.isEmpty());
                EXPECT_TRUE(pages.last().contains(u"Gesamt: %1 Mitglieder"_s.arg(count))) << count;
                for (qsizetype p = 0; p < pages.size(); ++p)
                    EXPECT_TRUE(pages[p].contains(memberId))
                        << count << " members: page " << p + 1 << " of " << pages.size() << " without a row:\n"
                        << pages[p];
            }
        }
    }
}
