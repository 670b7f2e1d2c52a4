/*
 * Builds board, auditor, strike leader, member and call lists from made-up people and checks what
 * the finished PDF and xlsx bytes really show. Small builders supply the records, the exporters
 * turn them into bytes, and writeTemp puts those bytes on disk for outside tools: qpdf for
 * structure, the poppler programs for printed words, positions and fonts, and Python with openpyxl
 * for cells. The layout tests look at word boxes and broken lines rather than plain text. The font
 * directory and TMPDIR are shared by the whole process, so the font test, which changes both, sets
 * them back at its end.
 */
#include "domain/services/export/board_exporter.h"
#include "domain/services/delegation_export_service.h"
#include "domain/services/export/committee_exporter.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/export/exporter_base.h"
#include "domain/services/export/member_list_exporter.h"
#include "ordinary_members.h"
#include "printed_text.h"
#include "python_tools.h"
#include "qstring_printer.h"
#include "formats/pdf/pdf_hyphenation.h"
#include "test_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velun;
using namespace Qt::StringLiterals;

namespace {

// Sets the two names and nothing else; a test adds just the contact fields whose printing it wants
// to check.
MemberData person(const QString& first, const QString& last)
{
    MemberData m;
    m.firstName = first;
    m.lastName = last;
    return m;
}

// Local midnight, since the lists under test show dates without a time.
QDateTime at(int y, int mo, int d)
{
    return QDateTime(QDate(y, mo, d), QTime(0, 0));
}

// The counter gives each call a folder of its own, starting with office_lists_1, so a test can
// write several documents without one replacing another. The extension comes without its dot.
QString writeTemp(const QByteArray& bytes, const QString& ext)
{
    static int n = 0;
    const QString path = test::freshDir(u"office_lists_%1"_s.arg(++n)) + u"/list."_s + ext;
    test::writeFile(path, bytes);
    return path;
}

// Returns the text as laid out on the page: -layout keeps columns side by side by padding with
// blanks, and "-" sends the result to standard output. Callers that look for phrases collapse the
// padding with simplified(). The exit code is checked with EXPECT because ASSERT cannot be used in
// a function that returns a value.
QString pdfText(const QByteArray& bytes)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, writeTemp(bytes, u"pdf"_s), u"-"_s});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << "pdftotext missing";
    return QString::fromUtf8(p.readAllStandardOutput());
}

// qpdf must end normally with code 0. Its exit code for mere warnings is not 0 either, so a file
// that opens but draws a warning also fails.
bool qpdfClean(const QByteArray& bytes)
{
    QProcess p;
    p.start(u"qpdf"_s, {u"--check"_s, writeTemp(bytes, u"pdf"_s)});
    p.waitForFinished(60000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Every sheet as "# name", the header's fill and bold, then one line per row, cells joined by "|".
const QString dumpScript = uR"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    print('# ' + ws.title)
    a1 = ws['A1']
    print('fill', (a1.fill.fgColor.rgb or '')[-6:], 'bold', a1.font.b)
    for row in ws.iter_rows(values_only=True):
        print('|'.join('' if v is None else str(v) for v in row))
)"_s;

// Returns the printed lines of all sheets in one list, in workbook order. An empty cell becomes an
// empty string between bars, so the position of a value in its row stays visible. Trimming takes
// off the last line break; blanks inside the list, such as those around a first name, survive
// because the first line starts with "#". The fill shows the last six digits of the colour,
// without the alpha part in front.
QStringList workbook(const QByteArray& bytes)
{
    const test::PythonRun py = test::runPython({u"-c"_s, dumpScript, writeTemp(bytes, u"xlsx"_s)});
    EXPECT_EQ(py.exitCode, 0) << py.err.constData();
    return QString::fromUtf8(py.out).trimmed().split(u'\n');
}

// The font directory is set on every call, before the theme is asked for, so a test does not
// depend on what an earlier one left there. result() waits until the theme is ready.
pdf::PdfTheme theme()
{
    ExporterBase::setFontDirectoryForTesting(QStringLiteral(":/fonts"));
    return ExporterBase::pdfTheme().result();
}

// Two holders chosen to tell the rules apart. The chair's office began on 01.05.2022 but her board
// membership on 05.03.2018, and she has two phones and two e-mail addresses, so a test can see
// which one is printed. The second holder has no member record, which leaves only the ID 4711 to
// name him.
QList<BoardMemberWithDetails> sampleBoard()
{
    BoardMemberWithDetails chair;
    chair.boardMember.memberId = u"100"_s;
    chair.boardMember.position = u"Vorsitzende – Finanzen"_s;
    chair.boardMember.startDate = at(2022, 5, 1);
    chair.boardSince = at(2018, 3, 5);
    // The blanks around the first name are deliberate: the workbook test expects them unchanged in
    // the cell.
    MemberData m = person(u"  Anna "_s, u"Berger"_s);
    m.street = u"Hauptstr. 1"_s;
    m.postalCode = u"10115"_s;
    m.city = u"Berlin"_s;
    m.phonePrivate = u"030 123"_s;
    m.mobilePrivate = u"0170 555 66"_s;
    m.emailPrivate = u"anna@privat.example"_s;
    m.emailAih = u"anna@velun.example"_s;
    chair.member = m;

    BoardMemberWithDetails missing;
    missing.boardMember.memberId = u"4711"_s;
    missing.boardMember.position = u"Kassierer"_s;
    missing.boardMember.startDate = at(2020, 1, 1);
    missing.boardSince = at(2020, 1, 1);
    return {chair, missing};
}

// Offices by member ID, the current one first. An office without an end date prints as "seit", one
// with both dates as "bis", and the notes follow in brackets. The ID 4711 is present with an empty
// list, which must add no row to the history sheet.
BoardExporter::History sampleHistory()
{
    PositionHistoryData now;
    now.position = u"Vorsitzende"_s;
    now.startDate = at(2022, 5, 1);
    PositionHistoryData before;
    before.position = u"Schriftführerin"_s;
    before.startDate = at(2018, 3, 5);
    before.endDate = at(2022, 4, 30);
    before.notes = u"kommissarisch"_s;
    return {{u"100"_s, {now, before}}, {u"4711"_s, {}}};
}

} // namespace

// Three documents from the same builder: all columns with history, the name column alone, and an
// empty board.
TEST(BoardLists, PdfWithColumnsHistoryAndMissingMember)
{
    BoardExporter::ListOptions all;
    all.includeHistory = true;
    const QByteArray bytes = BoardExporter::buildBoardPdf(sampleBoard(), sampleHistory(), all, theme(), QDate(2025, 3, 7));
    EXPECT_TRUE(qpdfClean(bytes));
    const QString text = pdfText(bytes);
    // simplified() turns every run of white space, line breaks and no-break spaces included, into
    // one blank, so phrases that wrap in a cell can still be found. The raw text is kept for the
    // phone check and for failure messages.
    const QString flat = text.simplified();
    // The date is looked for as "05.03." and "2018", and the address as "anna" and
    // "@velun.example", so the test passes whether or not a narrow column breaks them. The 2018
    // date shows that this column takes boardSince, not the start of the current office.
    for (const QString& s : {u"Vorstandsmitglieder"_s, u"Stand: 07.03.2025"_s, u"Name"_s, u"Position"_s,
                             u"Im Amt seit"_s, u"Adresse"_s, u"Telefon"_s, u"Email"_s, u"Anna"_s, u"Berger"_s,
                             u"Vorsitzende - Finanzen"_s, u"05.03."_s, u"2018"_s, u"Hauptstr. 1"_s, u"10115 Berlin"_s,
                             u"anna"_s, u"@velun.example"_s, u"4711 (Nicht gefunden)"_s,
                             u"Gesamt: 2 Vorstandsmitglieder"_s, u"Ämter-Historie"_s,
                             u"seit 01.05.2022: Vorsitzende"_s,
                             u"05.03.2018 bis 30.04.2022: Schriftführerin (kommissarisch)"_s})
        EXPECT_TRUE(flat.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(flat.contains(u"–"_s)) << "the dash is printed plain";
    // The number may be printed with no-break spaces, found in the raw text, or with plain blanks,
    // found in the flattened text. Either way it is the mobile number that is shown.
    EXPECT_TRUE(text.contains(u"0170 555 66"_s.replace(u' ', QChar(0xA0))) || flat.contains(u"0170 555 66"_s));
    // With both addresses stored, the private one must stay out of the list.
    EXPECT_FALSE(flat.contains(u"privat.example"_s));

    // Only the name column; a history asked for but empty adds nothing.
    BoardExporter::ListOptions none{.includeAddress = false, .includeEmail = false, .includeHistory = true,
                                    .includePhone = false, .includePosition = false, .includeSince = false};
    // includeHistory is on here but the history map is empty, so a missing heading shows that the
    // data decides as well as the option.
    const QString bare = pdfText(BoardExporter::buildBoardPdf(sampleBoard(), {}, none, theme(), QDate(2025, 3, 7)))
                             .simplified();
    EXPECT_TRUE(bare.contains(u"Name"_s));
    for (const QString& s : {u"Position"_s, u"Adresse"_s, u"Telefon"_s, u"Ämter-Historie"_s})
        EXPECT_FALSE(bare.contains(s)) << s.toStdString();

    // Without holders the notice takes the place of the table, and no total is printed even with
    // all options on.
    const QByteArray empty = BoardExporter::buildBoardPdf({}, {}, all, theme(), QDate(2025, 3, 7));
    const QString emptyText = pdfText(empty).simplified();
    EXPECT_TRUE(emptyText.contains(u"Keine Vorstandsmitglieder vorhanden."_s));
    EXPECT_FALSE(emptyText.contains(u"Gesamt"_s));
}

// A board of twelve with ordinary names, addresses and phones (one with an extension and the
// country code), one holder with an e-mail address of 100 characters and one with a position of
// 95 letters: every name, phone, postcode, street and town stands whole on one line, and only the
// long position breaks inside.
TEST(BoardLists, OneLongValueBreaksOnlyItsOwnCell)
{
    const QStringList positions{u"Vorsitzende"_s, u"Stellvertretender Vorsitzender"_s, u"Kassiererin"_s,
                                u"Schriftführer"_s, u"Jugendvertreterin"_s, u"Beisitzer"_s};
    // The word has 91 letters, so two of them cut at 95 give the whole word followed by "Orts":
    // one unbroken run with no blank to wrap at.
    const QString position = u"Ortsgruppenvorstandsmitgliederbetreuungsbeauftragtenstellvertreterinnenausschussvorsitzende"_s
                                 .repeated(2).left(95);
    const QString mail = u"ingeborgmariahildegardbrandtnerwollersheimobermaierpostfachdienst@gewerkschaftsbund-beispiel.example"_s;
    // The column widths depend on this length, so an edit to the address stops the test here.
    ASSERT_EQ(mail.size(), 100);
    QList<BoardMemberWithDetails> board;
    const QList<MemberData> members = test::ordinaryMembers(12);
    for (qsizetype i = 0; i < members.size(); ++i) {
        BoardMemberWithDetails h;
        h.boardMember.memberId = members[i].memberId;
        // Holder 4 alone gets the long position; the others go through the six ordinary ones in
        // turn, so holder 7, who gets the long address, is positions[1].
        h.boardMember.position = i == 4 ? position : positions[i % positions.size()];
        h.boardSince = at(2010 + int(i), 3, 5);
        h.member = members[i];
        // True for holders 2, 6 and 10, whose numbers then end in -12, -16 and -20.
        if (i % 4 == 2)
            h.member->mobilePrivate = u"+49 (0) 2043 1234567-%1"_s.arg(10 + i);
        if (i == 7)
            h.member->emailAih = mail;
        board.append(h);
    }
    const QByteArray bytes = BoardExporter::buildBoardPdf(board, {}, {}, theme(), QDate(2025, 3, 7));
    EXPECT_TRUE(qpdfClean(bytes));
    const QList<test::PdfWord> words = test::pdfWordBoxes(writeTemp(bytes, u"pdf"_s));
    ASSERT_FALSE(words.isEmpty()) << "pdftotext missing";
    const QStringList lines = test::printedLines(words);
    // Counts how often each piece of text stands whole in the print. A value broken over two lines
    // is missing from the counts, and that is what the comparisons below rely on.
    const QHash<QString, int> found = test::printedAtoms(words);
    // expected counts repeats: if two holders share a town, it must be found twice.
    QHash<QString, int> expected, phones;
    for (const BoardMemberWithDetails& h : board) {
        const MemberData& m = *h.member;
        for (const QString& value : {m.firstName, m.lastName, m.street.value_or(QString()),
                                     m.postalCode.value_or(QString()), m.city.value_or(QString())})
            for (const QString& a : test::atomsOf(value))
                ++expected[a];
        // The number comes from the exporter's own choice of phone, so the test need not repeat
        // that rule. Holders without one are left out.
        if (!ExporterBase::listPhone(m).isEmpty())
            ++phones[ExporterBase::listPhone(m)];
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_GE(found.value(it.key()), it.value()) << it.key().toStdString() << " broken";
    for (auto it = phones.cbegin(); it != phones.cend(); ++it)
        EXPECT_EQ(lines.count(it.key()), it.value()) << it.key().toStdString() << " broken\n"
                                                     << lines.join(u" | ").toStdString();
    // The position breaks at its syllables; the address, which the other columns leave room
    // for, stands whole.
    EXPECT_EQ(found.value(position), 0);
    // The address is compared up to the "@" only, which is the part without a natural place to
    // break.
    for (const QString& value : {position, mail.left(mail.indexOf(u'@'))})
        EXPECT_EQ(test::cellTextOf(words, value), value);
}

// The office history after boards of 1 to 30 holders, so that it begins at every height of a
// page: its heading stands on the page of the first holder's name and first office, and every
// holder's name on the page of its first office, never alone at a page's foot.
TEST(BoardLists, HistoryHeadingsStayWithTheirFirstLines)
{
    BoardExporter::ListOptions options;
    options.includeHistory = true;
    const QList<MemberData> members = test::ordinaryMembers(30);
    // Each further holder moves the start of the history down the page, so some counts put it
    // right at a page's foot, where a heading could be left behind.
    for (qsizetype count = 1; count <= members.size(); ++count) {
        SCOPED_TRACE(count);
        QList<BoardMemberWithDetails> board;
        BoardExporter::History history;
        for (qsizetype i = 0; i < count; ++i) {
            BoardMemberWithDetails h;
            h.boardMember.memberId = members[i].memberId;
            h.boardMember.position = u"Beisitzer"_s;
            h.boardSince = at(2010 + int(i % 10), 3, 5);
            h.member = members[i];
            board.append(h);
            PositionHistoryData office;
            office.position = u"Beisitzer"_s;
            office.startDate = at(2010 + int(i % 10), 3, 5);
            // One open office per holder, so after the heading each holder gives exactly one
            // "seit". The count at the end of the loop depends on this.
            history.insert(h.boardMember.memberId, {office});
        }
        const QByteArray bytes = BoardExporter::buildBoardPdf(board, history, options, theme(), QDate(2025, 3, 7));
        const QList<test::PdfWord> words = test::pdfWordBoxes(writeTemp(bytes, u"pdf"_s));
        ASSERT_FALSE(words.isEmpty()) << "pdftotext missing";
        // The search for offices starts from this word, because the table above has a "seit" of
        // its own in the column title "Im Amt seit".
        const auto heading = std::find_if(words.begin(), words.end(),
                                          [](const test::PdfWord& w) { return w.text == u"Ämter-Historie"_s; });
        ASSERT_NE(heading, words.end());
        // After the heading: per holder its name (bold, above) and its office, "seit 05.03.2010: Beisitzer".
        int holders = 0;
        for (auto w = heading; w != words.end(); ++w) {
            if (w->text != u"seit"_s)
                continue;
            // Walks back from "seit" towards the heading and stops at the first word that lies
            // more than one unit higher or on another page. Words on the same line are passed
            // over. The word found is the end of whatever was printed just above the office,
            // normally the holder's name.
            const auto name = std::find_if(std::make_reverse_iterator(w), std::make_reverse_iterator(heading),
                                           [&](const test::PdfWord& n) { return n.yMax < w->yMin - 1 || n.page != w->page; });
            ASSERT_NE(name, std::make_reverse_iterator(heading));
            // If the office opened a new page, the word found is still on the previous one and the
            // pages differ.
            EXPECT_EQ(name->page, w->page) << "the name above office " << holders + 1 << " on the page before it";
            // Only the first holder is tied to the heading; later ones may follow on other pages.
            if (holders++ == 0) {
                EXPECT_EQ(heading->page, w->page) << "the heading alone at the foot of a page";
            }
        }
        // Catches a holder whose office was not printed, which the loop alone would pass over in
        // silence.
        EXPECT_EQ(holders, count);
    }
}

// A town of 138 letters and a company of 80 without a blank, too wide for their columns in a
// delegate's call list, break at the dictionary's hyphenation points, each line of their cells
// but the last ending in a hyphen where the dictionary allows one.
TEST(CallLists, OverWideWordsBreakAtTheirSyllables)
{
    const QString town = u"Hohenfriedbergwaldsiedlungsgenossenschaftsdorf"_s.repeated(3);
    const QString company = u"Verkehrsgesellschaftsbetriebsratsvorsitzendenstellvertreterinnenwahlausschuss"_s.left(80);
    MemberData m = test::ordinaryMembers(1).front();
    m.postalCode.reset(); // the town begins its line
    m.city = town;
    m.company1 = company;
    using F = DelegationExportField;
    // The clock is passed in, so the service sees the same moment on every run.
    const DelegationExportService service([] { return QDateTime(QDate(2025, 3, 7), QTime(9, 0)); });
    DelegateData delegate;
    delegate.name = u"Vada Radozo"_s;
    // A single member carries both long words, so one document serves both cases below. Eight
    // columns leave each of them little width.
    const QByteArray calls = service
                                 .exportAsPdf({}, delegate, u"Velun Manager"_s,
                                              {F::name, F::mobile, F::landline, F::address, F::email, F::ogName,
                                               F::company, F::callNotes},
                                              {m})
                                 .result();
    // The document is held by reference, so it must outlive the table of cases; calls does, as a
    // local of the same test.
    struct Case {
        const char* list;
        const QByteArray& pdf;
        QString value;
    };
    const Case cases[] = {{"call list, town", calls, town},
                          {"call list, company", calls, company}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const QList<test::PdfWord> words = test::pdfWordBoxes(writeTemp(c.pdf, u"pdf"_s));
        ASSERT_FALSE(words.isEmpty()) << "pdftotext missing";
        const QStringList lines = test::cellLinesOf(words, c.value);
        // The text put together from the cell's lines must equal the value, so the hyphens added
        // at the breaks may not count as part of it.
        EXPECT_EQ(test::cellTextOf(words, c.value), c.value) << lines.join(u" / ").toStdString();
        // With a single line the loop below would check nothing and the test would pass without a
        // break.
        ASSERT_GT(lines.size(), 1) << lines.join(u" / ").toStdString();
        const std::vector<int> points = pdf::hyphenationPoints(c.value);
        // Offset in the unbroken value reached by the lines so far. If the first line were
        // "Hohenfriedberg-", its size of 15 less the hyphen gives 14, and 14 must be among the
        // points; a next line "waldsiedlungs-" adds 13 and gives 27.
        qsizetype at = 0;
        // Stops before the last line, which ends the word and so carries no hyphen.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].endsWith(u'-')) << lines.join(u" / ").toStdString();
            at += lines[i].size() - 1;
            EXPECT_NE(std::find(points.begin(), points.end(), int(at)), points.end()) << lines.join(u" / ").toStdString();
        }
    }
}

// Compares the complete dump, so an extra row, sheet or column fails as well as a missing one. The
// holder without a member record has his ID in the last name column, and with his empty office
// list he has no row on the history sheet.
TEST(BoardLists, WorkbookSheetsAndHistory)
{
    if (!test::pythonHas(u"openpyxl"_s))
        GTEST_SKIP() << "python3-openpyxl missing";
    BoardExporter::ListOptions all;
    all.includeHistory = true;
    const QStringList out = workbook(BoardExporter::buildBoardWorkbook(sampleBoard(), sampleHistory(), all));
    const QStringList expected{
        u"# Vorstand"_s,
        u"fill 4CAF50 bold True"_s,
        u"Vorname|Nachname|Position|Im Amt seit|Strasse|PLZ|Ort|Telefon|Email"_s,
        // The current office's start, not the board-since date; the dash stays as stored.
        u"  Anna |Berger|Vorsitzende – Finanzen|01.05.2022|Hauptstr. 1|10115|Berlin|0170 555 66|anna@velun.example"_s,
        u"|4711|Kassierer|01.01.2020|||||"_s,
        u"# Aemter-Historie"_s,
        u"fill 4CAF50 bold True"_s,
        u"Vorname|Nachname|Amt/Position|Von|Bis|Notiz"_s,
        u"  Anna |Berger|Vorsitzende|01.05.2022||"_s,
        u"  Anna |Berger|Schriftführerin|05.03.2018|30.04.2022|kommissarisch"_s,
    };
    EXPECT_EQ(out, expected);

    // With every optional column off, the two name columns remain. The empty history leaves out
    // its whole sheet, although it was asked for.
    BoardExporter::ListOptions none{.includeAddress = false, .includeEmail = false, .includeHistory = true,
                                    .includePhone = false, .includePosition = false, .includeSince = false};
    EXPECT_EQ(workbook(BoardExporter::buildBoardWorkbook({}, {}, none)),
              (QStringList{u"# Vorstand"_s, u"fill 4CAF50 bold True"_s, u"Vorname|Nachname"_s}));
}

// One auditor with a member record and two audits, one with neither. The PDF prints a card for
// each, the workbook a row.
TEST(CommitteeLists, AuditorCardsAndWorkbook)
{
    AuditorWithDetails a;
    a.auditor.memberId = u"200"_s;
    a.auditor.electedDate = at(2023, 6, 15);
    MemberData m = person(u"Jonas"_s, u"Klein"_s);
    m.phonePrivate = u""_s; // present but empty: the line stays, with nothing after it
    m.emailPrivate = u"jonas@example.org"_s;
    a.member = m;
    AuditRecordData r1;
    r1.auditDate = at(2024, 2, 1);
    r1.notes = u"ohne Beanstandung"_s;
    AuditRecordData r2;
    r2.auditDate = at(2023, 9, 1);
    // Both outputs are expected to keep this order, newest first.
    a.auditRecords = {r1, r2};
    AuditorWithDetails orphan;
    orphan.auditor.memberId = u"999"_s;
    orphan.auditor.electedDate = at(2021, 1, 2);

    const QByteArray pdf = CommitteeExporter::buildAuditorsPdf({a, orphan}, theme(), QDate(2025, 3, 7));
    EXPECT_TRUE(qpdfClean(pdf));
    const QString flat = pdfText(pdf).simplified();
    for (const QString& s : {u"Kassenprufer"_s, u"Stand: 07.03.2025"_s, u"Jonas"_s, u"Klein"_s,
                             u"Gewaehlt am: 15.06.2023"_s, u"Telefon:"_s, u"Email: jonas@example.org"_s,
                             u"Pruefungsdaten:"_s, u"- 01.02.2024: ohne Beanstandung"_s, u"- 01.09.2023"_s,
                             u"999 (Nicht gefunden)"_s, u"Gewaehlt am: 02.01.2021"_s, u"Gesamt: 2 Kassenprufer"_s})
        EXPECT_TRUE(flat.contains(s)) << s.toStdString() << "\n" << flat.toStdString();
    // Jonas's number is empty but present and keeps its line; the second auditor has no member
    // record and gets none. A second line would mean that the two cases are treated alike.
    EXPECT_EQ(flat.count(u"Telefon:"_s), 1);
    EXPECT_TRUE(pdfText(CommitteeExporter::buildAuditorsPdf({}, theme(), QDate(2025, 3, 7)))
                    .contains(u"Keine Kassenprufer vorhanden."_s));

    // Placed after the PDF checks, so those still run where openpyxl is not installed.
    if (!test::pythonHas(u"openpyxl"_s))
        GTEST_SKIP() << "python3-openpyxl missing";
    // The audits share one cell as dates joined by commas, without their notes, and "-" stands for
    // no audits. An empty phone and a missing one look the same here.
    EXPECT_EQ(workbook(CommitteeExporter::buildAuditorsWorkbook({a, orphan})),
              (QStringList{u"# Kassenprufer"_s, u"fill 009688 bold True"_s,
                           u"Vorname|Nachname|Gewaehlt am|Pruefungsdaten|Telefon|Email"_s,
                           u"Jonas|Klein|15.06.2023|01.02.2024, 01.09.2023||jonas@example.org"_s,
                           u"|999|02.01.2021|-||"_s}));
}

// Three cases for the contact: a mobile number and an e-mail address, an address alone, and no
// member record at all.
TEST(CommitteeLists, StrikeLeaderTableAndWorkbook)
{
    StrikeLeaderWithDetails mobile;
    mobile.strikeLeader.memberId = u"1"_s;
    mobile.strikeLeader.notes = u"Standort Nord"_s;
    MemberData m1 = person(u"Eva"_s, u"Lang"_s);
    m1.mobilePrivate = u"0171 22 33"_s;
    m1.emailPrivate = u"eva@example.org"_s;
    mobile.member = m1;
    StrikeLeaderWithDetails mailOnly;
    mailOnly.strikeLeader.memberId = u"2"_s;
    // Empty here and unset for the third leader; both must give an empty cell in the workbook.
    mailOnly.strikeLeader.notes = u""_s;
    MemberData m2 = person(u"Tom"_s, u"Roth"_s);
    m2.emailAih = u"tom@velun.example"_s;
    mailOnly.member = m2;
    StrikeLeaderWithDetails unknown;
    unknown.strikeLeader.memberId = u"77"_s;

    const QByteArray pdf = CommitteeExporter::buildStrikeLeadersPdf({mobile, mailOnly, unknown}, theme(),
                                                                    QDate(2025, 3, 7));
    EXPECT_TRUE(qpdfClean(pdf));
    const QString flat = pdfText(pdf).simplified();
    for (const QString& s : {u"Streikleiter"_s, u"Name"_s, u"Notizen"_s, u"Kontakt"_s, u"Standort Nord"_s,
                             u"tom@velun.example"_s, u"Unbekannt (77)"_s, u"Gesamt: 3 Streikleiter"_s})
        EXPECT_TRUE(flat.contains(s)) << s.toStdString() << "\n" << flat.toStdString();
    // The PDF has one contact column and the mobile number wins over the address; Tom, who has no
    // number, is shown with his address instead. The workbook below has a column for each, so
    // there Eva's address does appear.
    EXPECT_FALSE(flat.contains(u"eva@example.org"_s)) << "a mobile number is the only contact";
    EXPECT_TRUE(pdfText(CommitteeExporter::buildStrikeLeadersPdf({}, theme(), QDate(2025, 3, 7)))
                    .contains(u"Keine Streikleiter vorhanden."_s));

    if (!test::pythonHas(u"openpyxl"_s))
        GTEST_SKIP() << "python3-openpyxl missing";
    EXPECT_EQ(workbook(CommitteeExporter::buildStrikeLeadersWorkbook({mobile, mailOnly, unknown})),
              (QStringList{u"# Streikleiter"_s, u"fill FF5722 bold True"_s, u"Vorname|Nachname|Notizen|Telefon|Email"_s,
                           u"Eva|Lang|Standort Nord|0171 22 33|eva@example.org"_s, u"Tom|Roth|||tom@velun.example"_s,
                           u"|77|||"_s}));
}

// The PDF fonts come from the program itself and are embedded from memory: with no temporary
// folder to be had, a member list and a call list still embed every face they use and print
// Turkish and Polish names right. Without the faces, a name Helvetica cannot print stops the
// document, and the message says why.
TEST(OfficeLists, PdfFontsNeedNoTemporaryFolder)
{
    // Kept so that the last line of the test can put it back.
    const QByteArray tmpdir = qgetenv("TMPDIR");
    // /proc takes no new folder or file, not even from root, as a read-only file system; a
    // missing folder would not do, as Qt then takes the root folder instead.
    qputenv("TMPDIR", "/proc");
    // Makes sure that the setting took effect. If a temporary folder could still be made, the test
    // would pass without proving anything.
    ASSERT_FALSE(QTemporaryDir().isValid());

    // Each of the six names holds a letter that the built-in Helvetica cannot print, so none can
    // come out right without an embedded face.
    const QList<MemberData> members {person(u"Ayşe"_s, u"Yılmaz"_s), person(u"Małgorzata"_s, u"Brzęczyszczykiewicz"_s),
                                     person(u"Łukasz"_s, u"Żółkiewski"_s)};
    const QStringList names {u"Ayşe"_s, u"Yılmaz"_s, u"Małgorzata"_s, u"Brzęczyszczykiewicz"_s, u"Łukasz"_s,
                             u"Żółkiewski"_s};
    const FieldLabels& labels = ColumnMappingService::stammdatenFieldLabels();
    const QStringList keys {u"firstName"_s, u"lastName"_s, u"city"_s};
    DelegateData delegate;
    delegate.name = u"Gülşen Şahin"_s;
    const DelegationExportService calls([] { return QDateTime(QDate(2025, 3, 7), QTime(9, 0)); });
    using F = DelegationExportField;
    // Starts both exports afresh on each call and returns their futures, so the same input runs
    // once with the faces and once without.
    const auto write = [&] {
        return std::pair {MemberListExporter().exportMembersToPdf(members, keys, labels),
                          calls.exportAsPdf({}, delegate, u"Velun Manager"_s, {F::name, F::mobile}, members)};
    };

    ExporterBase::setFontDirectoryForTesting(u":/fonts"_s);
    auto [memberList, callList] = write();
    const std::pair<const char*, QByteArray> documents[] = {{"member list", memberList.result()},
                                                            {"call list", callList.result()}};
    for (const auto& [what, pdf] : documents) {
        SCOPED_TRACE(what);
        const QString path = writeTemp(pdf, u"pdf"_s);
        const test::PythonRun fonts = test::runTool(u"/usr/bin/pdffonts"_s, {path});
        // The first two lines of pdffonts are the column titles and the dashes below them.
        const QStringList lines = QString::fromUtf8(fonts.out).split(u'\n', Qt::SkipEmptyParts).mid(2);
        ASSERT_FALSE(lines.isEmpty()) << "poppler-utils missing";
        for (const QString& line : lines) {
            // name, type, encoding, then "emb sub uni object generation".
            const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
            ASSERT_GE(columns.size(), 5) << line.toStdString();
            // Counted from the end because a font type such as "CID TrueType" contains a blank and
            // shifts the columns before it. The last five are always emb, sub, uni and the two
            // object numbers, so this one is emb.
            EXPECT_EQ(columns[columns.size() - 5], u"yes"_s) << line.toStdString();
        }
        const QString text = QString::fromUtf8(test::runTool(u"/usr/bin/pdftotext"_s, {path, u"-"_s}).out);
        for (const QString& name : names)
            EXPECT_TRUE(text.contains(name)) << name.toStdString() << "\n" << text.toStdString();
    }

    // A new, empty folder stands for a program whose faces cannot be loaded.
    ExporterBase::setFontDirectoryForTesting(test::freshDir(u"office_lists_no_fonts"_s));
    std::tie(memberList, callList) = write();
    // Each future has its own try block, so a failure in the member list does not hide the result
    // of the call list.
    for (QFuture<QByteArray>* future : {&memberList, &callList}) {
        try {
            // An exception thrown during the export is kept in the future and thrown again here.
            future->result();
            ADD_FAILURE() << "a document without its fonts was written";
        } catch (const ExportException& e) {
            // The first letter Helvetica lacks is named: the order of the rows decides which.
            static const QRegularExpression reason(u"^Das PDF wurde nicht erstellt: Die eingebaute Schrift konnte "
                                                   u"nicht geladen werden, und ohne sie lässt sich „[şıęłŁŻ]“ nicht "
                                                   u"drucken\\.$"_s);
            // The bracket in the pattern accepts one letter, the first unprintable one of
            // whichever name comes first: ş for Ayşe, ı for Yılmaz, ł for Małgorzata, ę for
            // Brzęczyszczykiewicz, Ł for Łukasz and Ż for Żółkiewski.
            EXPECT_TRUE(reason.match(QString::fromUtf8(e.what())).hasMatch()) << e.what();
        }
    }
    // The directory is a setting of the whole process, and the empty folder would otherwise stay
    // in force for tests that run later.
    ExporterBase::setFontDirectoryForTesting(u":/fonts"_s);
    qputenv("TMPDIR", tmpdir);
}
