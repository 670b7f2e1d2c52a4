#include "domain/services/export/jubilee_exporter.h"

#include "data/database/app_database.h"
#include "data/database/settings_access.h"
#include "domain/services/export/export_service.h"
#include "domain/services/export/exporter_base.h"
#include "domain/services/jubilee_service.h"
#include "member_fixtures.h"
#include "printed_text.h"
#include "python_tools.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace velun;
using namespace Qt::StringLiterals;

namespace {

JubileeMember jubilee(const QString& first, const QString& last, QDate date, int years,
                      const std::function<void(MemberData&)>& more = {})
{
    MemberData m{};
    m.firstName = first;
    m.lastName = last;
    m.entryDate = QDate(date.year() - years, date.month(), date.day()).startOfDay();
    if (more)
        more(m);
    return {m, years, date.startOfDay()};
}

pdf::PdfTheme theme()
{
    ExporterBase::setFontDirectoryForTesting(QStringLiteral(":/fonts"));
    return ExporterBase::pdfTheme().result();
}

QString writeTemp(const QByteArray& bytes, const QString& ext)
{
    static int n = 0;
    const QString path = test::freshDir(u"jubilee_export_%1"_s.arg(++n)) + u"/doc."_s + ext;
    test::writeFile(path, bytes);
    return path;
}

struct Tool {
    int exitCode = -1;
    QString out;
};

Tool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

QString pdfText(const QByteArray& pdf)
{
    const Tool t = run(u"pdftotext"_s, {u"-layout"_s, writeTemp(pdf, u"pdf"_s), u"-"_s});
    EXPECT_EQ(t.exitCode, 0) << t.out.toStdString();
    return t.out;
}

QStringList python(const QString& script, const QByteArray& bytes, const QString& ext)
{
    const test::PythonRun py = test::runPython({u"-c"_s, script, writeTemp(bytes, ext)});
    EXPECT_EQ(py.exitCode, 0) << py.err.constData();
    return QString::fromUtf8(py.out).trimmed().split(u'\n');
}

const QString workbookScript = uR"(
import sys
from openpyxl import load_workbook
wb = load_workbook(sys.argv[1])
print('sheets', wb.sheetnames)
ws = wb.worksheets[0]
for row in ws.iter_rows(values_only=True):
    print('|'.join('' if v is None else (type(v).__name__ + ':' + str(v)) for v in row))
h = ws['A1']
print('header', h.font.b, h.fill.fgColor.rgb)
)"_s;

// Per page: the field names in annotation order; then every field's value and max length.
const QString formScript = uR"(
import sys
from pypdf import PdfReader
r = PdfReader(sys.argv[1])
print('pages', len(r.pages), 'need', r.trailer['/Root']['/AcroForm'].get('/NeedAppearances'))
for i, p in enumerate(r.pages):
    print('page', i + 1, ' '.join(str(a.get_object()['/T']) for a in p.get('/Annots', [])))
for a in (a.get_object() for p in r.pages for a in p.get('/Annots', [])):
    v = a.get('/V')
    if v:
        print('value', a['/T'], '=', v)
    if '/MaxLen' in a:
        print('maxlen', a['/T'], a['/MaxLen'])
)"_s;

QStringList numberedRow(int r, bool withDate)
{
    const QString n0 = QString::number(4 * r), n1 = QString::number(4 * r + 1), n2 = QString::number(4 * r + 2),
                  n3 = QString::number(4 * r + 3);
    QStringList names{u"vorname_"_s + n0, u"name_"_s + n1};
    if (withDate)
        names << u"eintritt_"_s + n2 + u"_dm"_s << u"eintritt_"_s + n2 + u"_y"_s;
    else
        names << u"eintritt_"_s + n2;
    names << u"grund_"_s + n3;
    return names;
}

QString pageFields(int firstRow, int filledRows, int emptyRows)
{
    QStringList names;
    for (int r = 0; r < filledRows; ++r)
        names << numberedRow(firstRow + r, true);
    for (int r = 0; r < emptyRows; ++r)
        names << numberedRow(firstRow + filledRows + r, false);
    return names.join(u' ');
}

const QString boxFields = u"cb_silber cb_gold cb_25 cb_40 cb_50 cb_60 cb_65 cb_70 cb_75 cb_80 cb_gew cb_hvausscheid "
                          "cb_antragnr ortsgruppe bezirk"_s;
const QString finalFields = u"erlaeuterungen schnellstmoeglich_check bis_zum_datum anschrift ort_1 datum_1 "
                            "unterschrift_1 anmerkungen ort_2 datum_2 unterschrift_2"_s;

QList<Formblatt21Row> formRows(int count)
{
    QList<Formblatt21Row> rows;
    for (int i = 0; i < count; ++i)
        rows.append(Formblatt21Row{u"Vor%1"_s.arg(i), u"Nach%1"_s.arg(i), u"0%1.03.1986"_s.arg(1 + i % 9),
                     u"Velun-Mitgliedschaft 40 Jahre"_s});
    return rows;
}

} // namespace

// The list groups by calendar month with the header on every page; contact falls back from
// mobile to landline to the union address; an empty year has no summary.
TEST(JubileeListPdf, MonthsContactsAndSummary)
{
    const QList<JubileeMember> rows{
        jubilee(u"Anna"_s, u"Früh"_s, {2026, 1, 10}, 25, [](MemberData& m) { m.mobilePrivate = u"0170 111"_s; }),
        jubilee(u"Bernd"_s, u"Festnetz"_s, {2026, 2, 3}, 40,
                [](MemberData& m) {
                    m.phonePrivate = u"030 222"_s;
                    m.emailAih = u"bernd@aih.example"_s;
                }),
        jubilee(u"Clara"_s, u"Mail"_s, {2026, 2, 20}, 50,
                [](MemberData& m) {
                    m.emailAih = u"clara@aih.example"_s;
                    m.emailPrivate = u"privat@example.org"_s;
                }),
        jubilee(u"Dora"_s, u"Nichts"_s, {2026, 11, 5}, 65, [](MemberData& m) { m.emailPrivate = u"dora@example.org"_s; }),
    };
    const QString text = pdfText(JubileeExporter::buildJubileesPdf(rows, 2026, theme(), {2026, 12, 13}));
    EXPECT_TRUE(text.contains(u"Jubilare 2026"_s));
    EXPECT_TRUE(text.contains(u"Erstellt am: 13.12.2026"_s));
    const qsizetype jan = text.indexOf(u"Januar"_s), feb = text.indexOf(u"Februar"_s), nov = text.indexOf(u"November"_s);
    EXPECT_TRUE(jan > 0 && jan < feb && feb < nov) << text.toStdString();
    EXPECT_FALSE(text.contains(u"März"_s));
    EXPECT_TRUE(text.contains(u"0170 111"_s));
    EXPECT_TRUE(text.contains(u"030 222"_s));
    EXPECT_FALSE(text.contains(u"bernd@"_s)); // a phone wins over the address
    EXPECT_TRUE(text.contains(u"clara"_s) && text.contains(u"@aih.example"_s));
    EXPECT_FALSE(text.contains(u"privat@"_s));
    EXPECT_FALSE(text.contains(u"dora@"_s)); // the private address is never printed
    EXPECT_TRUE(text.contains(u"20.02.2026"_s));
    EXPECT_TRUE(text.contains(u"Zusammenfassung: 4 Jubilare in 2026"_s));

    const QString empty = pdfText(JubileeExporter::buildJubileesPdf({}, 2027, theme(), {2027, 1, 2}));
    EXPECT_TRUE(empty.contains(u"Jubilare 2027"_s));
    EXPECT_TRUE(empty.contains(u"Keine Jubilare in diesem Jahr."_s));
    EXPECT_FALSE(empty.contains(u"Zusammenfassung"_s));
}

TEST(JubileeListPdf, HeaderRepeatsOnEveryPage)
{
    QList<JubileeMember> rows;
    for (int i = 0; i < 60; ++i)
        rows.append(jubilee(u"Vor%1"_s.arg(i), u"Nach%1"_s.arg(i), QDate(2026, 1 + i % 12, 1 + i % 28), 25));
    std::stable_sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.date < b.date; });
    const QString text = pdfText(JubileeExporter::buildJubileesPdf(rows, 2026, theme(), {2026, 5, 1}));
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GT(pages.size(), 2);
    for (const QString& page : pages) {
        if (page.trimmed().isEmpty())
            continue;
        EXPECT_TRUE(page.contains(u"Jubilare 2026"_s) && page.contains(u"Erstellt am: 01.05.2026"_s));
    }
}

// A month that runs over a page begins the next one with its name and "(Fortsetzung)" above
// the table's head; a page that begins with a new month shows that month's name alone.
TEST(JubileeListPdf, MonthRunningOverAPageRepeatsItsTitle)
{
    QList<JubileeMember> rows;
    QStringList monthOf; // by row number
    const std::pair<int, int> monthsAndCounts[] = {{1, 3}, {3, 40}, {4, 2}, {12, 30}};
    for (const auto& [month, count] : monthsAndCounts) {
        for (int i = 0; i < count; ++i) {
            const int n = int(rows.size());
            rows.append(jubilee(u"Vor%1"_s.arg(n), u"Nach%1"_s.arg(n), QDate(2026, month, 1 + i % 28), 25,
                                [](MemberData& m) { m.mobilePrivate = u"0170 123 4567"_s; }));
            monthOf.append(ExporterBase::formatMonth(QDate(2026, month, 1)));
        }
    }
    const QStringList pages = pdfText(JubileeExporter::buildJubileesPdf(rows, 2026, theme(), {2026, 5, 1}))
                                  .split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GT(pages.size(), 4);
    static const QRegularExpression rowName(u"\\bVor(\\d+)\\b"_s);
    int previousLast = -1;
    int continued = 0;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        QStringList lines = pages[p].split(u'\n', Qt::SkipEmptyParts);
        for (QString& l : lines)
            l = l.trimmed();
        lines.removeAll(QString());
        const qsizetype created = lines.indexOf(u"Erstellt am: 01.05.2026"_s);
        ASSERT_GE(created, 0) << "page " << p + 1;
        const QString first = lines.value(created + 1);
        QList<int> names;
        for (auto it = rowName.globalMatch(pages[p]); it.hasNext();)
            names.append(it.next().captured(1).toInt());
        if (!names.isEmpty() && previousLast >= 0 && monthOf[names.first()] == monthOf[previousLast]) {
            ++continued;
            EXPECT_EQ(first, monthOf[names.first()] + u" (Fortsetzung)"_s) << "page " << p + 1;
            EXPECT_TRUE(lines.value(created + 2).startsWith(u"Name"_s)) << "page " << p + 1;
        } else {
            EXPECT_FALSE(pages[p].contains(u"Fortsetzung"_s)) << "page " << p + 1;
        }
        if (!names.isEmpty())
            previousLast = names.last();
    }
    EXPECT_GE(continued, 3); // March over two page breaks, December over at least one
}

// openpyxl reads one sheet named after the year, the green bold header and "Jahre" as whole
// numbers; the e-mail prefers the union address, the phone the mobile.
TEST(JubileeWorkbook, ReadByOpenpyxl)
{
    if (!test::pythonHas(u"openpyxl"_s))
        GTEST_SKIP() << "python3-openpyxl missing";
    const QList<JubileeMember> rows{
        jubilee(u"Anna"_s, u"Früh"_s, {2026, 3, 10}, 25,
                [](MemberData& m) {
                    m.phonePrivate = u"030 1"_s;
                    m.emailPrivate = u"anna@example.org"_s;
                }),
        jubilee(u"Bernd"_s, u"Beide"_s, {2026, 7, 1}, 60,
                [](MemberData& m) {
                    m.mobilePrivate = u"0170 2"_s;
                    m.phonePrivate = u"030 2"_s;
                    m.emailAih = u"b@aih.example"_s;
                    m.emailPrivate = u"b@example.org"_s;
                }),
        jubilee(u"Carl"_s, u"Ohne"_s, {2026, 12, 31}, 40, [](MemberData& m) { m.entryDate.reset(); }),
    };
    const QStringList out = python(workbookScript, JubileeExporter::buildJubileesWorkbook(rows, 2026), u"xlsx"_s);
    ASSERT_EQ(out.size(), 6) << out.join(u'\n').toStdString();
    EXPECT_EQ(out[0], u"sheets ['Jubilare 2026']"_s);
    EXPECT_EQ(out[1], u"str:Monat|str:Vorname|str:Nachname|str:Jahre|str:Jubilaeum am|str:Eintrittsdatum|str:Telefon|str:Email"_s);
    EXPECT_EQ(out[2], u"str:März|str:Anna|str:Früh|int:25|str:10.03.2026|str:10.03.2001|str:030 1|str:anna@example.org"_s);
    EXPECT_EQ(out[3], u"str:Juli|str:Bernd|str:Beide|int:60|str:01.07.2026|str:01.07.1966|str:0170 2|str:b@aih.example"_s);
    EXPECT_EQ(out[4], u"str:Dezember|str:Carl|str:Ohne|int:40|str:31.12.2026|||"_s);
    EXPECT_EQ(out[5], u"header True FF4CAF50"_s);

    const QStringList empty = python(workbookScript, JubileeExporter::buildJubileesWorkbook({}, 2027), u"xlsx"_s);
    EXPECT_EQ(empty.value(0), u"sheets ['Jubilare 2027']"_s);
    EXPECT_EQ(empty.size(), 3); // sheets, the header row, the header style
}

TEST(Formblatt21, RowsOfThePeriod)
{
    const QList<JubileeMember> all{
        jubilee(u"Vor"_s, u"Juni"_s, {2024, 6, 30}, 25),
        jubilee(u"Anfang"_s, u"Juli"_s, {2024, 7, 1}, 40),
        jubilee(u"Ende"_s, u"Juni"_s, {2025, 6, 30}, 65),
        jubilee(u"Nach"_s, u"Juli"_s, {2025, 7, 1}, 50),
    };
    const QList<Formblatt21Row> rows = JubileeExporter::formblatt21Rows(all, {2024, 7, 1}, {2025, 6, 30});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (Formblatt21Row{u"Anfang"_s, u"Juli"_s, u"01.07.1984"_s, u"Velun-Mitgliedschaft 40 Jahre"_s}));
    EXPECT_EQ(rows[1].reason, u"Velun-Mitgliedschaft 65 Jahre"_s);
}

// Field names and numbers of the form read back by pypdf, for no row (one data page), 21 rows
// (a second page without table header) and 45 rows (three data pages); every variant ends
// with the page of explanations and signatures, and qpdf finds nothing wrong.
TEST(Formblatt21, FieldsPagesAndValues)
{
    if (!test::pythonHas(u"pypdf"_s))
        GTEST_SKIP() << "python3-pypdf missing";
    struct Case {
        int rows;
        QStringList pages;
    };
    const Case cases[] = {
        {0, {boxFields + u' ' + pageFields(0, 0, 20), finalFields}},
        {21, {boxFields + u' ' + pageFields(0, 20, 0), pageFields(20, 1, 19), finalFields}},
        {45, {boxFields + u' ' + pageFields(0, 20, 0), pageFields(20, 20, 0), pageFields(40, 5, 15), finalFields}},
    };
    for (const Case& c : cases) {
        const QByteArray pdf = JubileeExporter::buildFormblatt21Pdf(formRows(c.rows), u"Düsseldorf"_s, QString(), theme());
        const QStringList out = python(formScript, pdf, u"pdf"_s);
        EXPECT_EQ(out.value(0), u"pages %1 need True"_s.arg(c.pages.size())) << c.rows;
        for (qsizetype p = 0; p < c.pages.size(); ++p)
            EXPECT_EQ(out.value(1 + p), u"page %1 %2"_s.arg(p + 1).arg(c.pages[p])) << c.rows;
        EXPECT_TRUE(out.contains(u"value ortsgruppe = Düsseldorf"_s)) << c.rows;
        EXPECT_FALSE(out.join(u'\n').contains(u"value bezirk"_s));
        EXPECT_TRUE(out.contains(u"maxlen erlaeuterungen 1000"_s));
        EXPECT_TRUE(out.contains(u"maxlen anschrift 500"_s));
        EXPECT_TRUE(out.contains(u"maxlen anmerkungen 1000"_s));
        if (c.rows == 45) {
            EXPECT_TRUE(out.contains(u"value vorname_176 = Vor44"_s));
            EXPECT_TRUE(out.contains(u"value name_177 = Nach44"_s));
            EXPECT_TRUE(out.contains(u"value eintritt_178_dm = 09.03."_s));
            EXPECT_TRUE(out.contains(u"value eintritt_178_y = 1986"_s));
            EXPECT_TRUE(out.contains(u"value grund_179 = Velun-Mitgliedschaft 40 Jahre"_s));
        }
        const Tool check = run(u"qpdf"_s, {u"--check"_s, writeTemp(pdf, u"pdf"_s)});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    }
}

// Names of many languages read as they are written in the form's fields: in the file's own
// field pictures and where a viewer draws the fields anew (as the form asks it to), with the
// fields' face embedded; the field values keep every letter.
TEST(Formblatt21, NamesReadAsWrittenInTheFields)
{
    const QString reason = u"Velun-Mitgliedschaft 25 Jahre"_s;
    const QList<Formblatt21Row> rows{
        {u"Gülşen"_s, u"Şahin"_s, u"01.04.2001"_s, reason},
        {u"Małgorzata"_s, u"Brzęczyszczykiewicz"_s, u"15.09.2001"_s, reason},
        {u"İlkay"_s, u"Öztürk-Łukasiewicz"_s, QString(), reason},
    };
    const QByteArray pdf = JubileeExporter::buildFormblatt21Pdf(rows, u"OG Gelsenkirchen-Buer"_s, u"Westfalen"_s, theme());
    const test::PdfFormReading form = test::readPdfForm(writeTemp(pdf, u"pdf"_s));
    if (!form.complete)
        GTEST_SKIP() << "pypdf or poppler-utils missing";
    for (const Formblatt21Row& r : rows) {
        for (const QString& name : {r.firstName, r.lastName}) {
            EXPECT_TRUE(form.ownPicturesText.contains(name)) << name.toStdString() << "\n" << form.ownPicturesText.toStdString();
            EXPECT_TRUE(form.redrawnText.contains(name)) << name.toStdString() << "\n" << form.redrawnText.toStdString();
        }
    }
    EXPECT_EQ(form.values.value(u"vorname_0"_s), u"Gülşen"_s);
    EXPECT_EQ(form.values.value(u"name_1"_s), u"Şahin"_s);
    EXPECT_EQ(form.values.value(u"vorname_4"_s), u"Małgorzata"_s);
    EXPECT_EQ(form.values.value(u"name_5"_s), u"Brzęczyszczykiewicz"_s);
    EXPECT_EQ(form.values.value(u"vorname_8"_s), u"İlkay"_s);
    EXPECT_EQ(form.values.value(u"name_9"_s), u"Öztürk-Łukasiewicz"_s);
    EXPECT_TRUE(form.fontsNotEmbedded.isEmpty()) << form.fonts.toStdString();
    EXPECT_FALSE(form.fonts.contains(u"Helvetica"_s)) << form.fonts.toStdString();
}

// Long names of many languages stand whole inside their fields, drawn just small enough where
// they must be, in the file's own pictures and where a viewer draws the fields anew; what fits
// keeps the form's size, and every value stays as written.
TEST(Formblatt21, LongNamesStandWholeInTheirFields)
{
    const QString reason = u"Velun-Mitgliedschaft 25 Jahre"_s;
    const QList<Formblatt21Row> rows{
        {u"Anna-Katharina Elisabeth"_s, u"Schwarzenberger-Hohenzollern-Wittelsbach"_s, u"01.04.1999"_s, reason},
        {u"Anna-Lena Maria Theresia"_s, u"Hohenzollern-Sigmaringen-Wittgenstein"_s, u"03.05.1999"_s, reason},
        {u"Thị Thu Hương"_s, u"Nguyễn-Brzęczyszczykiewicz"_s, u"15.09.1999"_s, reason},
        {u"Małgorzata Bożena"_s, u"Wiśniewska-Brzęczyszczykiewicz"_s, u"02.01.1999"_s, reason},
        {u"Gülşen İpek"_s, u"Kahramanmaraşlıoğlu-Öztürk"_s, u"30.06.1999"_s, reason},
        {u"Αικατερίνη"_s, u"Παπαδοπούλου-Χατζηγεωργίου"_s, u"11.11.1999"_s, u"Velun-Mitgliedschaft 40 Jahre"_s},
        {u"Hans"_s, u"Müller"_s, u"01.01.1999"_s, reason},
    };
    const QByteArray pdf = JubileeExporter::buildFormblatt21Pdf(rows, u"OG Gelsenkirchen-Buer-Resse"_s,
                                                                u"Nordrhein-Westfalen"_s, theme());
    const QString path = writeTemp(pdf, u"pdf"_s);
    const QList<test::PdfFieldDrawing> fields = test::readFieldDrawings(path);
    if (fields.isEmpty())
        GTEST_SKIP() << "pypdf or poppler-utils missing";
    QHash<QString, test::PdfFieldDrawing> byName;
    for (const auto& f : fields)
        byName.insert(f.name, f);
    ASSERT_EQ(byName.size(), 2 + rows.size() * 5);
    // Even the longest double names stand whole, below 6 pt where they must.
    const QStringList faults = test::fieldsNotDrawnWhole(fields);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    EXPECT_LT(byName.value(u"name_1"_s).defaultSize, 6);
    EXPECT_LT(byName.value(u"name_5"_s).defaultSize, 6);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QString n = QString::number(4 * r);
        EXPECT_EQ(byName.value(u"vorname_"_s + n).value, rows[r].firstName);
        EXPECT_EQ(byName.value(u"name_"_s + QString::number(4 * r + 1)).value, rows[r].lastName);
    }
    for (const auto& f : fields) {
        EXPECT_EQ(f.defaultSize, f.pictureSize) << f.name.toStdString();
        EXPECT_GE(f.defaultSize, 4) << f.name.toStdString();
    }
    EXPECT_LT(byName.value(u"vorname_0"_s).defaultSize, 10);
    EXPECT_LT(byName.value(u"name_9"_s).defaultSize, 10);
    EXPECT_EQ(byName.value(u"vorname_24"_s).defaultSize, 10);
    EXPECT_EQ(byName.value(u"name_25"_s).defaultSize, 10);
    EXPECT_EQ(byName.value(u"ortsgruppe"_s).defaultSize, 10);
    EXPECT_EQ(byName.value(u"eintritt_2_dm"_s).defaultSize, 8);
    EXPECT_EQ(byName.value(u"eintritt_2_y"_s).defaultSize, 8);
    EXPECT_EQ(run(u"qpdf"_s, {u"--check"_s, path}).exitCode, 0);
}

// Through the store: the form takes only standard jubilees of the og data set in the period,
// whatever the stored options; the lists take the whole year with the options.
TEST(JubileeExports, ReadTheOgStore)
{
    if (!test::pythonHas(u"openpyxl"_s) || !test::pythonHas(u"pypdf"_s))
        GTEST_SKIP() << "python modules missing";
    test::CellsFixture cells(u"jubilee_exports_store"_s);
    auto db = cells.db();
    auto entry = [](int y, int m, int d, const QString& mode = u"og"_s) {
        return [=](MembersCompanion& c) {
            c.entryDate = QDate(y, m, d).startOfDay();
            c.dataMode = mode;
        };
    };
    test::insertMembers(*db, {
        test::memberRow(u"1"_s, u"Silber"_s, u"Fünfundzwanzig"_s, entry(2000, 3, 1)), // 2025: 25
        test::memberRow(u"2"_s, u"Dreißig"_s, u"Zusatz"_s, entry(1995, 7, 1)),         // 2025: 30, custom year
        test::memberRow(u"3"_s, u"Fünfundsechzig"_s, u"Alt"_s, entry(1961, 2, 1)),    // 2026: 65
        test::memberRow(u"4"_s, u"Wahl"_s, u"Betrieb"_s, entry(2001, 5, 1, u"lf"_s)),  // lf: never listed
    });
    test::await(db->run([](Connection& c) {
        SettingsCompanion s;
        s.jubileeCustomYear = 30;
        SettingsAccess::updateSettings(c, s);
    }));
    ExportService service(ExportServices{.jubilees = std::make_shared<JubileeService>(db)});
    ExporterBase::setFontDirectoryForTesting(QStringLiteral(":/fonts"));

    const QStringList book = python(workbookScript, service.exportJubileesToExcel(2025).result(), u"xlsx"_s);
    ASSERT_EQ(book.size(), 5) << book.join(u'\n').toStdString();
    EXPECT_TRUE(book[2].contains(u"Fünfundzwanzig"_s));
    EXPECT_TRUE(book[3].contains(u"Zusatz|int:30"_s));

    const QStringList form = python(
        formScript, service.exportFormblatt21Pdf(u"OG"_s, u"Bezirk"_s, {2025, 1, 1}, {2026, 2, 1}).result(), u"pdf"_s);
    EXPECT_TRUE(form.contains(u"value name_1 = Fünfundzwanzig"_s)) << form.join(u'\n').toStdString();
    EXPECT_TRUE(form.contains(u"value grund_7 = Velun-Mitgliedschaft 65 Jahre"_s));
    EXPECT_FALSE(form.join(u'\n').contains(u"Zusatz"_s));
    EXPECT_FALSE(form.join(u'\n').contains(u"Betrieb"_s));
    EXPECT_TRUE(form.contains(u"value bezirk = Bezirk"_s));

    EXPECT_THROW(ExportService().exportJubileesToPdf(2025).result(), ExportException);
}

// A year of 84 jubilees, seven a month, read back with poppler's word boxes: each page runs on
// to its bottom margin, less at most what the next month's name, the table's head and its first
// row need together; a month's name always stands on the page of its first row.
TEST(JubileeListPdf, PagesFillToTheBottom)
{
    const QStringList first{u"Anna"_s, u"Hans-Joachim"_s, u"Fatma"_s, u"Maximilian"_s, u"Elisabeth"_s, u"Jürgen"_s};
    const QStringList last{u"Müller"_s, u"Schwarzenberger"_s, u"Özdemir"_s, u"Brandtner-Wollersheim"_s, u"Koch"_s};
    QList<JubileeMember> rows;
    for (int month = 1; month <= 12; ++month)
        for (int k = 0; k < 7; ++k) {
            const int i = month * 7 + k;
            rows.append(jubilee(first[i % first.size()], last[i % last.size()], QDate(2026, month, 1 + k * 4), 25 + 15 * (i % 3),
                                [i](MemberData& m) {
                                    if (i % 3)
                                        m.mobilePrivate = u"0171 %1"_s.arg(2000000 + i);
                                    else
                                        m.emailAih = u"mitglied%1@velun-nrw.de"_s.arg(i);
                                }));
        }
    const QList<test::PdfWord> words
        = test::pdfWordBoxes(writeTemp(JubileeExporter::buildJubileesPdf(rows, 2026, theme(), {2027, 1, 5}), u"pdf"_s));
    if (words.isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    const double bottom = 595.28 - 56.69; // A4 landscape, 2 cm margin
    // The next month's name with its space (16 + 19.2 + 8), the head (12 + 12), a row of a name
    // on two lines (24 + 12), and below the last text of a page its cell's space and border.
    const double nextMonthNeeds = 43.2 + 24 + 36 + 8;
    static const QRegularExpression date(u"^\\d\\d\\.\\d\\d\\.2026$"_s);
    QMap<int, int> rowsPerPage;
    QMap<int, double> lowest;
    const QLocale german(QLocale::German);
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << german.standaloneMonthName(m);
    for (const test::PdfWord& w : words) {
        if (date.match(w.text).hasMatch())
            ++rowsPerPage[w.page];
        if (!w.text.startsWith(u"Zusammenfassung"_s))
            lowest[w.page] = std::max(lowest.value(w.page), w.yMax);
    }
    int total = 0;
    for (const int n : rowsPerPage)
        total += n;
    EXPECT_EQ(total, 84);
    const int pages = int(lowest.size());
    // 84 rows of 36 points and twelve months' names and heads of 67 points under a page head of
    // 61 points: 3,828 points on pages of 482, and on most further pages 27 points more for the
    // name of the month that runs on to it.
    EXPECT_LE(pages, 11);
    for (int p = 0; p + 1 < pages; ++p)
        EXPECT_GT(lowest.value(p), bottom - nextMonthNeeds) << "page " << p + 1 << " ends early";
    // A month's name is followed on its page by at least one of its rows.
    for (const test::PdfWord& w : words) {
        if (!months.contains(w.text))
            continue;
        bool rowBelow = false;
        for (const test::PdfWord& d : words)
            rowBelow = rowBelow || (d.page == w.page && d.yMin > w.yMax && date.match(d.text).hasMatch());
        EXPECT_TRUE(rowBelow) << w.text.toStdString() << " alone at the end of page " << w.page + 1;
    }
}

// Months whose widest names and contacts differ: the head's columns stand at the same places
// in every month's table, on every page.
TEST(JubileeListPdf, ColumnsStandAtTheSamePlacesInEveryMonth)
{
    const QStringList first{u"Anna"_s, u"Maria-Magdalena Theresia"_s, u"Jo"_s, u"Sigríður"_s, u"Ayşe Nur"_s, u"Lê"_s};
    const QStringList last{u"Koch"_s, u"Brzęczyszczykiewicz"_s, u"Lê"_s, u"Guðmundsdóttir"_s, u"Ünal"_s, u"Ho"_s};
    QList<JubileeMember> rows;
    for (int month = 1; month <= 6; ++month)
        for (int k = 0; k < 5; ++k)
            rows.append(jubilee(first[month - 1], last[month - 1], QDate(2026, month, 1 + k * 5), 10 + 15 * k,
                                [month, k](MemberData& m) {
                                    if (month % 2)
                                        m.mobilePrivate = u"0171 %1"_s.arg(2000000 + month * 10 + k);
                                    else
                                        m.emailAih = u"mitglied%1@velun-nordrhein-westfalen.de"_s.arg(month * 100 + k);
                                }));
    const QList<test::PdfWord> words
        = test::pdfWordBoxes(writeTemp(JubileeExporter::buildJubileesPdf(rows, 2026, theme(), {2026, 1, 5}), u"pdf"_s));
    if (words.isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    QMap<QString, QList<double>> starts;
    for (const test::PdfWord& w : words)
        if (w.text == u"Jubilaeum"_s || w.text == u"Jahre"_s || w.text == u"Kontakt"_s)
            starts[w.text].append(w.xMin);
    ASSERT_GE(starts.value(u"Jubilaeum"_s).size(), 6);
    for (auto it = starts.cbegin(); it != starts.cend(); ++it)
        for (const double x : it.value())
            EXPECT_NEAR(x, it.value().first(), 0.01) << it.key().toStdString();
}

// Jubilee lists around the counts whose last rows fill a page exactly: no page holds the page
// head and the summary alone; it stands under the last rows.
TEST(JubileeListPdf, SummaryStaysWithTheLastRows)
{
    static const QRegularExpression date(u"\\b\\d\\d\\.\\d\\d\\.2026\\b"_s);
    // One month, so that a list one row longer only adds a row.
    const auto listOf = [](int count) {
        QList<JubileeMember> rows;
        for (int i = 0; i < count; ++i)
            rows.append(jubilee(u"Vor%1"_s.arg(i), u"Nach%1"_s.arg(i), QDate(2026, 3, 1 + i % 28),
                                25 + 15 * (i % 3), [i](MemberData& m) { m.mobilePrivate = u"0171 %1"_s.arg(2000000 + i); }));
        return rows;
    };
    const auto pagesOf = [&](int count) {
        return pdfText(JubileeExporter::buildJubileesPdf(listOf(count), 2026, theme(), {2026, 5, 1}))
            .split(u'\f', Qt::SkipEmptyParts);
    };
    const QStringList longList = pagesOf(60);
    ASSERT_GT(longList.size(), 2);
    const int firstPage = int(longList[0].count(date)) - 1; // "Erstellt am" is no row
    for (int count = firstPage - 2; count <= firstPage + 2; ++count) {
        const QStringList pages = pagesOf(count);
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_TRUE(pages.last().contains(u"Zusammenfassung: %1 Jubilare"_s.arg(count))) << count;
        for (qsizetype p = 0; p < pages.size(); ++p)
            EXPECT_GE(pages[p].count(date), 2) << count << " jubilees: page " << p + 1 << " of " << pages.size()
                                               << " without a row:\n"
                                               << pages[p].toStdString();
    }
}
