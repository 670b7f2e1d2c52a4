/*
 * Builds Formblatt PDFs from made-up boards and reads them back with outside tools, so the checks
 * see what a reader of the finished form sees. A board goes through formblatt to bytes, the bytes
 * go to a temporary file, and pypdf, pdftotext or qpdf reports on it. Data the board holds is
 * expected as printed text, and gaps are expected as named, fillable fields numbered through the
 * whole form. Each test builds its own board and changes single entries of it to open a gap or to
 * lengthen a value.
 */
#include "domain/services/export/board_exporter.h"
#include "domain/services/export/exporter_base.h"
#include "printed_text.h"
#include "python_tools.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace velun;
using namespace Qt::StringLiterals;

namespace {

// Nearly every value carries n, so printed text can be traced to its holder: holder(12) gives "Amt
// 12" and "Nachname12, Vorname12". With the default, all seven columns of the row have data, so
// the row brings no field into the form.
BoardMemberWithDetails holder(int n, bool complete = true)
{
    BoardMemberWithDetails h;
    h.boardMember.memberId = QString::number(1000 + n);
    h.boardMember.position = u"Amt %1"_s.arg(n);
    MemberData m;
    m.lastName = u"Nachname%1"_s.arg(n);
    m.firstName = u"Vorname%1"_s.arg(n);
    if (complete) {
        m.street = u"Weg %1"_s.arg(n);
        m.postalCode = u"10115"_s;
        m.city = u"Berlin"_s;
        m.phonePrivate = u"030 %1"_s.arg(n);
        m.mobilePrivate = u"0170 %1"_s.arg(n);
        m.emailPrivate = u"p%1@example.org"_s.arg(n);
    }
    h.member = m;
    return h;
}

QList<BoardMemberWithDetails> board(int count)
{
    QList<BoardMemberWithDetails> b;
    for (int i = 1; i <= count; ++i)
        b.append(holder(i));
    return b;
}

// The order in FormblattArgs is bezirk, datum, ortsgruppe: the defaults read back as bezirk =
// Mitte, datum = 07.03.2025 and ortsgruppe = Berlin.
QByteArray formblatt(const QList<BoardMemberWithDetails>& b, const BoardExporter::FormblattArgs& args = {u"Mitte"_s, u"07.03.2025"_s, u"Berlin"_s})
{
    // Set before the theme is requested, and on each call, so a test that is run alone does not
    // depend on another one having set it.
    ExporterBase::setFontDirectoryForTesting(QStringLiteral(":/fonts"));
    return BoardExporter::buildFormblattPdf(b, args, ExporterBase::pdfTheme().result(), QDate(2025, 3, 7));
}

struct Tool {
    // Stays -1 when the program did not start or did not finish, so a comparison with 0 fails then
    // too.
    int exitCode = -1;
    QString out;
};

QString writeTemp(const QByteArray& bytes)
{
    // Counts up so that each call names another directory. The bytes of the 25-holder board, for
    // example, are written three times, once for each tool that reads them.
    static int n = 0;
    const QString path = test::freshDir(u"formblatt_%1"_s.arg(++n)) + u"/form.pdf"_s;
    test::writeFile(path, bytes);
    return path;
}

Tool run(const QString& program, QStringList args, const QByteArray& bytes)
{
    // The file follows the options, as the tools expect; for pdftotext a further "-" sends the
    // text to standard output instead of a file beside the PDF.
    args.append(writeTemp(bytes));
    if (program == u"pdftotext"_s)
        args.append(u"-"_s);
    QProcess p;
    p.start(program, args);
    // False both for a program that cannot be started and for one still running after 60 seconds.
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

// Per page: the field names in the order of the page's annotations, and the header values.
const QString fieldScript = uR"(
import sys
from pypdf import PdfReader
r = PdfReader(sys.argv[1])
print('pages', len(r.pages), 'need', r.trailer['/Root']['/AcroForm'].get('/NeedAppearances'))
for i, p in enumerate(r.pages):
    names = []
    for a in p.get('/Annots', []):
        f = a.get_object()
        names.append(str(f['/T']))
    print('page', i + 1, ' '.join(names))
fields = r.get_fields()
for k in ('ortsgruppe', 'bezirk', 'datum'):
    print(k, '=', fields[k].get('/V') if k in fields else 'MISSING')
)"_s;

QStringList readFields(const QByteArray& bytes)
{
    const test::PythonRun py = test::runPython({u"-c"_s, fieldScript, writeTemp(bytes)});
    EXPECT_EQ(py.exitCode, 0) << py.err.constData();
    // Only the ends of the whole output are trimmed. A page without fields prints as "page 2 "
    // with a blank at the end, and that blank survives because the header values follow it.
    return QString::fromUtf8(py.out).trimmed().split(u'\n');
}

// The number runs on across columns and rows rather than starting again in each row: emptyRows(0,
// 2) gives amt_0, name_1 up to email_6, then amt_7 up to email_13.
QStringList emptyRows(int from, int rows)
{
    QStringList names;
    const QStringList keys{u"amt"_s, u"name"_s, u"strasse"_s, u"plzort"_s, u"telefon"_s, u"handy"_s, u"email"_s};
    for (int r = 0; r < rows; ++r)
        for (const QString& k : keys)
            names.append(k + u'_' + QString::number(from++));
    return names;
}

QString headerFields() { return u"ortsgruppe bezirk datum"_s; }

} // namespace

// Field names and their numbering for boards of 0, 3, 20 and 25 holders; every holder is
// printed, and more than twenty flow onto further pages.
TEST(BoardFormblatt, FieldNumberingAcrossPages)
{
    if (!test::pythonHas(u"pypdf"_s))
        GTEST_SKIP() << "python3-pypdf missing";

    {
        const QStringList out = readFields(formblatt({}));
        // value() yields an empty string past the end, so a script that printed nothing fails the
        // comparison instead of crashing the test.
        EXPECT_EQ(out.value(0), u"pages 1 need True"_s);
        // An empty board still gets ten blank rows, which makes 70 row fields from amt_0 to
        // email_69 after the three header fields.
        EXPECT_EQ(out.value(1), u"page 1 "_s + headerFields() + u' ' + emptyRows(0, 10).join(u' '));
        EXPECT_TRUE(out.contains(u"ortsgruppe = Berlin"_s)) << out.join(u'\n').toStdString();
        EXPECT_TRUE(out.contains(u"bezirk = Mitte"_s));
        EXPECT_TRUE(out.contains(u"datum = 07.03.2025"_s));
    }
    {
        // The first lacks only the mobile number: handy_0, then the empty rows from amt_1.
        QList<BoardMemberWithDetails> b = board(3);
        b[0].member->mobilePrivate.reset();
        const QStringList out = readFields(formblatt(b));
        EXPECT_EQ(out.value(0), u"pages 1 need True"_s);
        // Three holders are filled up to ten rows, so seven blank ones follow: 49 fields, amt_1 to
        // email_49.
        EXPECT_EQ(out.value(1),
                  u"page 1 "_s + headerFields() + u" handy_0 "_s + emptyRows(1, 7).join(u' '));
    }
    {
        // Twenty complete holders leave neither gaps nor blank rows, so the second page exists but
        // carries no field.
        const QStringList out = readFields(formblatt(board(20)));
        EXPECT_EQ(out.value(0), u"pages 2 need True"_s);
        EXPECT_EQ(out.value(1), u"page 1 "_s + headerFields());
        EXPECT_EQ(out.value(2), u"page 2 "_s);
    }
    {
        // A holder without a member row and one with neither postcode nor city.
        QList<BoardMemberWithDetails> b = board(25);
        b[11].member.reset();
        b[21].member->postalCode.reset();
        b[21].member->city.reset();
        const QByteArray bytes = formblatt(b);
        const QStringList out = readFields(bytes);
        // The checks below index the list directly, so its length has to be certain first.
        ASSERT_GE(out.size(), 3);
        EXPECT_TRUE(out[0].startsWith(u"pages "_s)) << out[0].toStdString();
        EXPECT_GE(out[0].section(u' ', 1, 1).toInt(), 2) << out.join(u'\n').toStdString();
        EXPECT_EQ(out[1], u"page 1 "_s + headerFields());
        QStringList later;
        // Gathers the fields of all pages after the first, so the check does not depend on which
        // page a row lands on. Section 2 onwards drops the word "page" and the page number.
        for (qsizetype i = 2; i < out.size() && out[i].startsWith(u"page "_s); ++i)
            later += out[i].section(u' ', 2).split(u' ', Qt::SkipEmptyParts);
        // Index 11 is holder 12: the office is printed and the other six columns become fields 0
        // to 5. Index 21 is holder 22, where only the joint postcode and city column is open, so
        // it takes number 6.
        EXPECT_EQ(later, (QStringList{u"name_0"_s, u"strasse_1"_s, u"plzort_2"_s, u"telefon_3"_s, u"handy_4"_s,
                                      u"email_5"_s, u"plzort_6"_s}));

        const Tool text = run(u"pdftotext"_s, {u"-layout"_s}, bytes);
        ASSERT_EQ(text.exitCode, 0);
        for (int i = 1; i <= 25; ++i) {
            // The blank or line end after the number keeps "Amt 1" from being found in "Amt 10".
            EXPECT_TRUE(text.out.contains(u"Amt %1 "_s.arg(i)) || text.out.contains(u"Amt %1\n"_s.arg(i))) << i;
            if (i != 12) {
                EXPECT_TRUE(text.out.contains(u"Nachname%1, Vorname%1"_s.arg(i))) << i;
            }
        }
        EXPECT_EQ(run(u"qpdf"_s, {u"--check"_s}, bytes).exitCode, 0);
    }
    {
        // Rows that do not fit the second page go on under a repeated header row.
        const QByteArray bytes = formblatt(board(60));
        EXPECT_GE(readFields(bytes).value(0).section(u' ', 1, 1).toInt(), 3);
        const Tool text = run(u"pdftotext"_s, {}, bytes);
        for (int i = 1; i <= 60; ++i)
            EXPECT_TRUE(text.out.contains(u"Nachname%1, Vorname%1"_s.arg(i))) << i;
    }
}

TEST(BoardFormblatt, TextsOfTheForm)
{
    QList<BoardMemberWithDetails> b = board(11);
    b[0].member->emailAih = u"aih@velun.example"_s;
    const QByteArray bytes = formblatt(b);
    const Tool text = run(u"pdftotext"_s, {}, bytes);
    ASSERT_EQ(text.exitCode, 0) << "pdftotext missing";
    // Turns line breaks into single blanks, so sentences that wrap on the page can still be found
    // whole.
    const QString flat = text.out.simplified();
    for (const QString& s : {u"Gewerkschaft Velun"_s, u"Zusammensetzung des Bezirks- / Ortsgruppen-Vorstandes*"_s,
                             u"Ortsgruppe:"_s, u"Amtsbezeichnung*"_s, u"PLZ/Wohnort"_s, u"10115 Berlin"_s,
                             u"aih@velun.example"_s, u"*Nichtzutreffendes streichen!"_s, u"Stand: März 2025"_s,
                             u"F.7 - Formblatt 20"_s, u"(z.B. Beisitzer \"Beamtenangelegenheiten\")."_s,
                             u"jede einzelne Änderung in der Zusammensetzung des Vorstandes sofort zu melden."_s})
        EXPECT_TRUE(flat.contains(s)) << s.toStdString();
    // The emailAih address takes the place of the private one for the first holder, while the
    // second keeps the private one. Holder 11 cannot match by accident, since "p11@" does not
    // contain "p1@".
    EXPECT_FALSE(flat.contains(u"p1@example.org"_s));
    EXPECT_TRUE(flat.contains(u"p2@example.org"_s));
    EXPECT_EQ(run(u"qpdf"_s, {u"--check"_s}, bytes).exitCode, 0);
}

// Two numbers in one phone field break only between them, whatever parts them, in both phone
// columns, as the board list breaks them: read back by poppler, each single number stands
// whole on a line of its cell.
TEST(BoardFormblatt, TwoNumbersInAPhoneFieldBreakOnlyBetweenThem)
{
    const QStringList separators{u" / "_s, u", "_s, u"; "_s, u" oder "_s};
    const QStringList numbers{u"0231 1234567"_s, u"0171 9876543"_s, u"0160 5550123"_s, u"+49 171 2223334"_s};
    QList<BoardMemberWithDetails> b;
    for (const QString& separator : separators) {
        BoardMemberWithDetails h = holder(int(b.size()) + 1);
        h.member->phonePrivate = numbers[0] + separator + numbers[1];
        h.member->mobilePrivate = numbers[2] + separator + numbers[3];
        b.append(h);
    }
    const QList<test::PdfWord> words = test::pdfWordBoxes(writeTemp(formblatt(b)));
    if (words.isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    const QStringList lines = test::printedLines(words);
    for (const QString& number : numbers) {
        // Each number occurs once per holder, so with four separators it must be found whole on
        // four lines. One broken inside would lower the count.
        const auto whole = std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(number); });
        EXPECT_EQ(whole, separators.size()) << number.toStdString() << "\n" << lines.join(u'\n').toStdString();
    }
}

// The header fields draw a long value just small enough to stand whole inside the field, in
// their own pictures and where a viewer draws them anew; what fits keeps 10 pt.
TEST(BoardFormblatt, HeaderFieldsDrawLongValuesWhole)
{
    const QString path = writeTemp(formblatt(board(3), {u"Nordrhein-Westfalen"_s, u"Donnerstag, 07.03.2025"_s,
                                                        u"OG Gelsenkirchen-Buer-Resse und Gelsenkirchen-Hassel-Westerholt"_s}));
    const QList<test::PdfFieldDrawing> fields = test::readFieldDrawings(path);
    if (fields.isEmpty())
        GTEST_SKIP() << "pypdf or poppler-utils missing";
    const QStringList faults = test::fieldsNotDrawnWhole(fields);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    // A board of three has blank rows with fields as well, yet the reading is expected to list
    // just the three header fields.
    ASSERT_EQ(fields.size(), 3);
    QHash<QString, double> sizes;
    for (const auto& f : fields) {
        sizes.insert(f.name, f.defaultSize);
        // The size a viewer uses to redraw the field must equal the one in the stored picture, or
        // the text would change size once the field is edited.
        EXPECT_EQ(f.defaultSize, f.pictureSize) << f.name.toStdString();
    }
    EXPECT_LT(sizes.value(u"ortsgruppe"_s), 10);
    EXPECT_EQ(sizes.value(u"bezirk"_s), 10);
    EXPECT_LT(sizes.value(u"datum"_s), 10);
    EXPECT_GE(sizes.value(u"datum"_s), 6);
}
