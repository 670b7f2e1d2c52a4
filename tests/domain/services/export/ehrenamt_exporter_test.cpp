/*
 * Builds the monthly Ehrenamt form, filled or editable, and reads the PDF back through poppler,
 * pypdf and qpdf. The month travels as a JSON list of days inside EhrenamtDocumentData, and
 * buildPdf turns it into table rows, marks and totals. The filled form must hold plain text and no
 * form fields, while the editable one must hold 97 fields named f0 to f96. Long values are checked
 * in both: they have to stay on one line in their cell and the form on one page. Where a needed
 * reading tool is absent, tests mostly skip rather than fail.
 */
#include "domain/models/ehrenamt_day.h"
#include "domain/services/ehrenamt_review_service.h"
#include "domain/services/export/ehrenamt_exporter.h"
#include "printed_text.h"
#include "python_tools.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <QMultiMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
#include "velun_assets.h"

using namespace velun;

namespace {

// The paths point to font files on disk, in the order regular, bold, italic.
pdf::PdfTheme roboto()
{
    const QString dir = QStringLiteral(VELUN_ASSETS_DIR "/fonts/");
    return {dir + "Roboto-Regular.ttf", dir + "Roboto-Bold.ttf", dir + "Roboto-Italic.ttf"};
}

// A 2 x 1 pixel RGBA PNG.
QString pngBase64()
{
    return QStringLiteral("iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAADklEQVR4nGP4z8AAQg0AD3oDfnfpf5cAAAAASUVORK5CYII=");
}

// The name picks the directory, so tests use different names. Where a loop reuses one, each PDF is
// read before the next is written.
QString write(const QByteArray& pdf, const QString& name)
{
    const QString path = test::freshDir(name) + "/form.pdf";
    test::writeFile(path, pdf);
    return path;
}

// Returns just the output and drops the exit code. A program that is missing or runs over 60
// seconds gives an empty string, which callers take as a reason to skip.
QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Words of the form "d07w12" (day 7, word 12) with the top edge pdftotext found for each.
QMultiMap<int, std::pair<int, double>> dayWords(const QString& path)
{
    QMultiMap<int, std::pair<int, double>> out;
    const QString html = runTool("pdftotext", {"-bbox", path, "-"});
    // Captures the top edge, the day and the word number. Both numbers need two digits right
    // before the closing tag, so a word cut short, such as "d07w1", is not counted.
    static const QRegularExpression word(R"re(<word xMin="[^"]*" yMin="([^"]*)"[^>]*>d(\d\d)w(\d\d)</word>)re");
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.insert(m.captured(2).toInt(), {m.captured(3).toInt(), m.captured(1).toDouble()});
    }
    return out;
}

// Covers the special cases of a day list: day 3 appears twice, day 7 has a category but no reason,
// and day 9 has a reason and a marker but no category.
EhrenamtDocumentData february()
{
    EhrenamtDocumentData d;
    d.year = 2025;
    d.month = 2;
    d.daysJson = QStringLiteral(R"([{"day":3,"category":"le4","reason":"Alt","marker":false},)"
                                R"({"day":3,"category":"gt4","reason":"Tarifschulung „Köln“","marker":false},)"
                                R"({"day":7,"category":"le4","reason":"","marker":false},)"
                                R"({"day":9,"category":null,"reason":"Nur markiert","marker":true}])");
    return d;
}

} // namespace

TEST(EhrenamtExporter, FilledFormReadsBack)
{
    // After the office, the month, the names and the group come a date with its signature picture,
    // then a second such pair. Here the second pair has no date and a text that is not base64, and
    // the form must still come out complete.
    const QByteArray bytes = EhrenamtExporter::buildPdf(roboto(), "Kassierer", february(), "Vada", "Radozo", "OG Nord",
        QDate(2025, 3, 2), pngBase64(), std::nullopt, QStringLiteral("not base64 !"), false);
    const QString path = write(bytes, "ehrenamt-filled");
    const QString text = runTool("pdftotext", {"-layout", path, "-"});
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    // The total is 2 because day 3 counts once, day 7 counts, and day 9 has no category. Row "31."
    // is expected although February is shorter, so the table has the same rows in each month.
    for (const char* expected : {"Antrag auf Ehrenamtspauschale", "Radozo, Vada", "Februar 2025", "OG Nord", "Kassierer",
             "Tarifschulung „Köln“", "Nur markiert", "31.", "Gesamt: 2 Tage", "02.03.2025", "Reisekosten beantragt:",
             "(OG-Vorsitzender):", "Freigegeben (Bezirksvorsitzender):", "960 €", "F.7 – Formblatt 13"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains("Alt")); // the last entry of a day number counts
    const QString images = runTool("pdfimages", {"-list", path});
    // Counts the rows pdfimages lists with the type image; transparency masks are listed under
    // another type and do not add to the number.
    EXPECT_GE(images.count(QStringLiteral(" image ")), 2) << images.toStdString(); // the logo and the signature
    const QString info = runTool("pdfinfo", {path});
    // The line end after the 1 keeps a form of 10 or more pages from matching.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();

    const QString script = R"(
import sys
from pypdf import PdfReader
r = PdfReader(sys.argv[1])
print(len(r.get_fields() or {}), '/AcroForm' in r.trailer['/Root'])
)";
    const test::PythonRun py = test::runPython({"-c", script, path});
    // An exit code of -1 stands for a Python that could not be run, and then just this part is
    // left out. Any other code except 0 fails the test.
    if (py.exitCode != -1) {
        ASSERT_EQ(py.exitCode, 0) << py.err.constData();
        // No fields and no AcroForm entry at all: the filled form cannot be edited in a viewer.
        EXPECT_EQ(QString::fromUtf8(py.out).trimmed(), "0 False");
    }
}

TEST(EhrenamtExporter, EditableFormHas97NamedFields)
{
    // The empty first name must not leave a comma behind, so f0 reads "Radozo". The second date
    // and picture are given here too, and the count stays at 97, so they add no fields.
    const QByteArray bytes = EhrenamtExporter::buildPdf(roboto(), "", february(), "", "Radozo", "", std::nullopt,
        std::nullopt, QDate(2025, 3, 5), pngBase64(), true);
    const QString path = write(bytes, "ehrenamt-editable");
    // Names are sorted by their number, since sorting them as text would put f10 before f2.
    const QString script = R"(
import sys
from pypdf import PdfReader
r = PdfReader(sys.argv[1])
fields = r.get_fields()
names = sorted(fields, key=lambda n: int(n[1:]))
print(len(names), names[0], names[-1])
print(r.trailer['/Root']['/AcroForm'].get('/NeedAppearances'))
for n in ['f0', 'f1', 'f3', 'f10', 'f11', 'f12', 'f22', 'f23', 'f29', 'f94']:
    print(n, repr(fields[n].get('/V')))
)";
    const test::PythonRun py = test::runPython({"-c", script, path});
    if (py.exitCode == -1)
        GTEST_SKIP() << "no /usr/bin/python3";
    ASSERT_EQ(py.exitCode, 0) << py.err.constData();
    // Fields f0 to f3 are name, month, group and office, then each day d has three: reason
    // f(3d+1), up to four hours f(3d+2), more than four f(3d+3). Day 3 therefore fills f10 and
    // f12, day 7 fills f23, and day 31 ends at f96, which makes 4 + 31 * 3 = 97.
    EXPECT_EQ(QString::fromUtf8(py.out), "97 f0 f96\n"
                                         "True\n"
                                         "f0 'Radozo'\n"
                                         "f1 'Februar 2025'\n"
                                         "f3 ''\n"
                                         "f10 'Tarifschulung „Köln“'\n"
                                         "f11 ''\n"
                                         "f12 '1'\n"
                                         "f22 ''\n"
                                         "f23 '1'\n"
                                         "f29 ''\n"
                                         "f94 ''\n");
}

// The editable form spells a name as it is written: in its own field pictures, where a
// viewer draws the fields anew, and in the field's value; the fields' face is embedded.
TEST(EhrenamtExporter, EditableFormSpellsNamesAsWritten)
{
    // Letters such as ł, ş and ğ are missing from the Windows Latin encoding often used with the
    // standard PDF fonts, so these names come out right only with a face and an encoding that
    // cover them.
    const QByteArray bytes = EhrenamtExporter::buildPdf(roboto(), "Kassiererin", february(), "Małgorzata",
        "Öztürk-Łukasiewicz", "OG Gülşen-Şahin", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
    const test::PdfFormReading form = test::readPdfForm(write(bytes, "ehrenamt-names"));
    if (!form.complete)
        GTEST_SKIP() << "pypdf or poppler-utils missing";
    for (const QString& text : {QStringLiteral("Öztürk-Łukasiewicz, Małgorzata"), QStringLiteral("OG Gülşen-Şahin")}) {
        // Two readings are needed because a viewer may show the stored picture or draw the value
        // anew with the form's font, and either could lose a letter by itself.
        EXPECT_TRUE(form.ownPicturesText.contains(text)) << text.toStdString() << "\n" << form.ownPicturesText.toStdString();
        EXPECT_TRUE(form.redrawnText.contains(text)) << text.toStdString() << "\n" << form.redrawnText.toStdString();
    }
    EXPECT_EQ(form.values.value("f0"), "Öztürk-Łukasiewicz, Małgorzata");
    EXPECT_EQ(form.values.value("f2"), "OG Gülşen-Şahin");
    EXPECT_TRUE(form.fontsNotEmbedded.isEmpty()) << form.fonts.toStdString();
    // Helvetica is one of the standard fonts a PDF may name without embedding, so its presence
    // would mean some text still relies on the viewer's own face.
    EXPECT_FALSE(form.fonts.contains("Helvetica")) << form.fonts.toStdString();
}

// In the editable form a long name, group, office or reason stands whole inside its field,
// drawn just small enough, in the field's own picture and where a viewer draws it anew; what
// fits keeps the form's 8 pt, and the values stay as written.
TEST(EhrenamtExporter, EditableFormDrawsLongValuesWholeInTheirFields)
{
    EhrenamtDocumentData month;
    month.year = 2025;
    month.month = 3;
    // Day 4 puts its long reason into f13 and its mark into f15; day 5 puts a short reason into
    // f16 and its mark into f17.
    month.daysJson = QStringLiteral(R"([{"day":4,"category":"gt4","reason":"Tarifverhandlung der Länder in )"
                                    R"(Gelsenkirchen-Buer mit Vorbereitung der Streikleitung, Hin- und Rückfahrt","marker":false},)"
                                    R"({"day":5,"category":"le4","reason":"Sprechstunde","marker":false}])");
    const QByteArray bytes = EhrenamtExporter::buildPdf(roboto(), "Stellvertretende Vorsitzende und Schriftführerin",
        month, "Thị Thu Hương", "Nguyễn-Brzęczyszczykiewicz", "OG Gelsenkirchen-Buer-Resse", std::nullopt,
        std::nullopt, std::nullopt, std::nullopt, true);
    const QString path = write(bytes, "ehrenamt-long-values");
    const QList<test::PdfFieldDrawing> fields = test::readFieldDrawings(path);
    if (fields.isEmpty())
        GTEST_SKIP() << "pypdf or poppler-utils missing";
    const QStringList faults = test::fieldsNotDrawnWhole(fields);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();

    QHash<QString, test::PdfFieldDrawing> byName;
    for (const auto& f : fields) {
        byName.insert(f.name, f);
        // Both sizes must agree, so that a value does not jump in size when the viewer replaces
        // the stored picture.
        EXPECT_EQ(f.defaultSize, f.pictureSize) << f.name.toStdString();
        // Holds for the values chosen here; the longer double names in the next test are expected
        // to go below 6.
        EXPECT_GE(f.defaultSize, 6) << f.name.toStdString();
    }
    EXPECT_EQ(byName.value("f0").value, "Nguyễn-Brzęczyszczykiewicz, Thị Thu Hương");
    EXPECT_EQ(byName.value("f3").value, "Stellvertretende Vorsitzende und Schriftführerin");
    EXPECT_LT(byName.value("f0").defaultSize, 8);
    EXPECT_LT(byName.value("f3").defaultSize, 8);
    EXPECT_LT(byName.value("f13").defaultSize, 8);
    // Month, group, the mark of day 4 and the short reason and mark of day 5 all fit, so shrinking
    // is decided for each field and not for the whole form.
    for (const char* fitting : {"f1", "f2", "f15", "f16", "f17"})
        EXPECT_EQ(byName.value(fitting).defaultSize, 8) << fitting;
    // The helper from test is named in full because the runTool above returns only the output, and
    // here the exit code is what counts.
    EXPECT_EQ(test::runTool("/usr/bin/qpdf", {"--check", path}).exitCode, 0);
}

// The longest double names with several first names stand whole in the name field, below 6 pt
// where they must, in the field's own picture and where a viewer draws it anew.
TEST(EhrenamtExporter, EditableFormDrawsLongDoubleNamesWhole)
{
    struct Case {
        const char* first;
        const char* last;
    };
    // Joined as "last, first" these come to 63 and 66 characters, against 41 for the name in the
    // test before, which stays at 6 pt or more.
    const Case cases[] = {
        {"Anna-Lena Maria Theresia", "Hohenzollern-Sigmaringen-Wittgenstein"},
        {"Anna-Katharina Elisabeth", "Schwarzenberger-Hohenzollern-Wittelsbach"},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = EhrenamtExporter::buildPdf(roboto(), "Kassiererin", february(), c.first, c.last,
            "OG Nord", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
        const QList<test::PdfFieldDrawing> fields = test::readFieldDrawings(write(bytes, "ehrenamt-double-names"));
        if (fields.isEmpty())
            GTEST_SKIP() << "pypdf or poppler-utils missing";
        const QStringList faults = test::fieldsNotDrawnWhole(fields);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        // The checks below read the first entry as the name field, so its place is made certain
        // before.
        ASSERT_EQ(fields.first().name, "f0");
        EXPECT_EQ(fields.first().value, QString::fromUtf8(c.last) + ", " + QString::fromUtf8(c.first));
        EXPECT_LT(fields.first().defaultSize, 6) << c.last;
        EXPECT_EQ(fields.first().defaultSize, fields.first().pictureSize) << c.last;
    }
}

// In the filled form a long name, office or reason is drawn smaller, as a field's value is,
// and reads back whole on one line inside its cell; what fits keeps the form's size.
TEST(EhrenamtExporter, FilledFormDrawsLongValuesWhole)
{
    EhrenamtDocumentData month;
    month.year = 2025;
    month.month = 3;
    const QString reason = QStringLiteral("Vorbereitung der Mitgliederversammlung und Nachbereitung der "
                                          "Tarifkommission in Łódź");
    // Each entry is day, category, reason and marker. Day 12 has the reason that must shrink, day
    // 13 one that fits.
    month.daysJson = EhrenamtDay::encodeList({{12, EhrenamtCategory::ueberVier, reason, false},
        {13, EhrenamtCategory::bisVier, QStringLiteral("Sprechstunde"), false}});
    const QString office = QStringLiteral("Beisitzer für Arbeitsschutz und betriebliches Gesundheitsmanagement");
    const QByteArray bytes = EhrenamtExporter::buildPdf(roboto(), office, month, "Anna-Lena Maria Theresia",
        "Hohenzollern-Sigmaringen-Wittgenstein", "OG Nord", QDate(2025, 4, 1), std::nullopt, std::nullopt,
        std::nullopt, false);
    const QString path = write(bytes, "ehrenamt-filled-long");
    const QList<test::PdfWord> words = test::pdfWordBoxes(path);
    if (words.isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    const QStringList lines = test::printedLines(words);
    for (const QString& whole : {QStringLiteral("Hohenzollern-Sigmaringen-Wittgenstein, Anna-Lena Maria Theresia"), office,
             reason, QStringLiteral("Sprechstunde"), QStringLiteral("März 2025")})
        EXPECT_TRUE(lines.contains(whole)) << whole.toStdString() << "\n" << lines.join('\n').toStdString();
    // Each stands inside its cell: left of the next column's label or mark.
    const auto wordAt = [&](const QString& text) {
        // Takes the first word with this text, so the words asked for below have to be ones that
        // identify their cell. A word that is not found gives an empty PdfWord.
        const auto it = std::find_if(words.begin(), words.end(), [&](const test::PdfWord& w) { return w.text == text; });
        return it == words.end() ? test::PdfWord{} : *it;
    };
    // The last word of each long value is measured, as it reaches furthest to the right:
    // "Theresia" ends the name and "Łódź" the reason.
    EXPECT_LT(wordAt("Theresia").xMax, wordAt("Monat/Jahr").xMin);
    EXPECT_LT(wordAt("Łódź").xMax, wordAt("Bis").xMin);
    // An A4 page is 595 points wide, so the office has to end left of x = 567.
    EXPECT_LT(wordAt("Gesundheitsmanagement").xMax, 595 - 28);
    EXPECT_LT(wordAt("Sprechstunde").yMax - wordAt("Sprechstunde").yMin,
        1.5 * (wordAt("März").yMax - wordAt("März").yMin)); // what fits keeps its size
    const QString info = runTool("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
}

TEST(EhrenamtExporter, LongReasonsStayOnOneLineAndTheFormOnOnePage)
{
    // 31 days, each with a reason of 230 characters: "d01w01 d01w02 ..." (day, word).
    EhrenamtDocumentData month;
    month.year = 2025;
    month.month = 1;
    QList<EhrenamtDay> days;
    QStringList reasons;
    for (int d = 1; d <= 31; ++d) {
        QStringList words;
        // 33 words of 6 characters and 32 blanks make exactly 230 characters, so the cut to 230
        // loses nothing. The padding to two digits is what dayWords looks for.
        for (int w = 1; w <= 33; ++w)
            words << QStringLiteral("d%1w%2").arg(d, 2, 10, QLatin1Char('0')).arg(w, 2, 10, QLatin1Char('0'));
        reasons << words.join(' ').left(230);
        // Odd days get up to four hours and even days more, so both columns are in use and all 31
        // days count in the total.
        days.append({d, d % 2 ? EhrenamtCategory::bisVier : EhrenamtCategory::ueberVier, reasons.last(), false});
    }
    month.daysJson = EhrenamtDay::encodeList(days);
    // Has no blank at which it could wrap, and stands in for office, both names and group at once.
    const QString longText = QString(120, QLatin1Char('X'));

    for (const bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "editable" : "filled");
        const QByteArray bytes = EhrenamtExporter::buildPdf(roboto(), longText, month, longText, longText, longText,
            QDate(2025, 2, 1), pngBase64(), QDate(2025, 2, 3), pngBase64(), editable);
        const QString path = write(bytes, editable ? "ehrenamt-long-editable" : "ehrenamt-long-filled");
        const QString info = runTool("pdfinfo", {path});
        if (info.isEmpty())
            GTEST_SKIP() << "poppler-utils missing";
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
        QProcess qpdf;
        qpdf.start("qpdf", {"--check", path});
        // Without qpdf, or after a timeout, this check is passed over and the rest of the test
        // goes on.
        if (qpdf.waitForFinished(60000)) {
            EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardOutput().toStdString();
        }
        // The note and the footer under the signatures are on the page too.
        const QString text = runTool("pdftotext", {"-layout", path, "-"});
        EXPECT_TRUE(text.contains("Freigegeben (Bezirksvorsitzender):"));
        EXPECT_TRUE(text.contains("960 €"));
        EXPECT_TRUE(text.contains("F.7 – Formblatt 13"));
        EXPECT_TRUE(text.contains("Gesamt: 31 Tage"));
    }

    // Filled: every reason on one line, cut where the cell ends, from its first word on.
    const QByteArray filled = EhrenamtExporter::buildPdf(roboto(), longText, month, longText, longText, longText,
        QDate(2025, 2, 1), std::nullopt, std::nullopt, std::nullopt, false);
    const auto words = dayWords(write(filled, "ehrenamt-long-lines"));
    double previousTop = 0;
    for (int d = 1; d <= 31; ++d) {
        const QList<std::pair<int, double>> shown = words.values(d);
        // Stops here when too few words were found, which also keeps the set below from being
        // empty when its first element is read.
        ASSERT_GE(shown.size(), 10) << "day " << d;
        EXPECT_LT(shown.size(), 33) << "day " << d; // cut, not wrapped
        QSet<double> tops;
        QSet<int> numbers;
        for (const auto& [number, top] : shown) {
            tops.insert(top);
            numbers.insert(number);
        }
        // One shared top edge means one line; a wrapped reason would bring a second.
        EXPECT_EQ(tops.size(), 1) << "day " << d;
        // The words shown must be 1 up to their count with no hole, so the text is cut at its end
        // and not at its start or middle. A set is used because the map does not return them in
        // reading order.
        for (int w = 1; w <= shown.size(); ++w)
            EXPECT_TRUE(numbers.contains(w)) << "day " << d << " word " << w;
        // The top edge is measured from the top of the page, so a growing value means the days
        // follow one another downwards.
        EXPECT_GT(*tops.begin(), previousTop) << "day " << d;
        previousTop = *tops.begin();
    }

    // Editable: each field holds its whole value and is one 11-point line.
    const QByteArray editable = EhrenamtExporter::buildPdf(roboto(), longText, month, longText, longText, longText,
        QDate(2025, 2, 1), std::nullopt, std::nullopt, std::nullopt, true);
    const QString path = write(editable, "ehrenamt-long-fields");
    // Bit 4096 of the field flags marks a multi-line text field, and none may have it. The rounded
    // heights are gathered in a set, so a single printed 11.0 means all fields are equally high.
    // The last loop reads the reason of each day from f(3d+1).
    const QString script = R"(
import sys
from pypdf import PdfReader
r = PdfReader(sys.argv[1])
fields = r.get_fields()
print(len(r.pages), len(fields), len(r.pages[0]['/Annots']))
heights = set()
for a in r.pages[0]['/Annots']:
    a = a.get_object()
    heights.add(round(float(a['/Rect'][3]) - float(a['/Rect'][1]), 2))
    assert not int(a.get('/Ff', 0)) & 4096, a['/T']
print(sorted(heights))
for d in range(1, 32):
    print(fields['f%d' % (3 * d + 1)].get('/V'))
)";
    const test::PythonRun py = test::runPython({"-c", script, path});
    if (py.exitCode == -1)
        GTEST_SKIP() << "no /usr/bin/python3";
    ASSERT_EQ(py.exitCode, 0) << py.err.constData();
    // One page, 97 fields and 97 annotations, so one annotation for each field. The reasons are
    // expected at their full 230 characters: only the drawing may be limited by the cell, not the
    // value.
    EXPECT_EQ(QString::fromUtf8(py.out), "1 97 97\n[11.0]\n" + reasons.join('\n') + "\n");
}

TEST(EhrenamtExporter, TotalsCountTheRowsShown)
{
    // A review file whose day list repeats day 4 and holds a day 35 and a day 0.
    const QString file = QStringLiteral(R"({"version":1,"type":"ehrenamt_review","document":{"year":2025,"month":3,)"
                                        R"("firstName":"Vada","lastName":"Radozo","daysJson":)")
        + QString::fromStdString(nlohmann::json(std::string(
              R"([{"day":4,"category":"le4","reason":"Sitzung","marker":false},)"
              R"({"day":4,"category":"le4","reason":"Sitzung","marker":false},)"
              R"({"day":35,"category":"gt4","reason":"Zu weit","marker":false},)"
              R"({"day":0,"category":"le4","reason":"Null","marker":false},)"
              R"({"day":10,"category":"gt4","reason":"Streik","marker":false}])")).dump())
        + QStringLiteral("}}");
    const auto application = EhrenamtReviewService::parseReviewJson(file);
    // Checked before the value is used, since the month is copied out of it.
    ASSERT_TRUE(application.has_value());
    EhrenamtDocumentData month;
    month.year = application->year;
    month.month = application->month;
    month.daysJson = application->daysJson;
    const QByteArray bytes = EhrenamtExporter::buildPdf(roboto(), "", month, "Vada", "Radozo", "", QDate(2025, 4, 1),
        std::nullopt, std::nullopt, std::nullopt, false);
    const QString text = runTool("pdftotext", {"-layout", write(bytes, "ehrenamt-totals"), "-"});
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    // Marks in the rows: day 4 up to four hours, day 10 more; the totals say the same.
    static const QRegularExpression markedRow(R"(^[ \t]*\d+\.[ \t]+\S[^\n]*[ \t]1[ \t]*$)", QRegularExpression::MultilineOption);
    int marked = 0;
    // Matches rows that start with a day number and a full stop, go on with a reason and end in a
    // mark of 1. The totals row starts with "Gesamt" and so is not counted.
    for (auto it = markedRow.globalMatch(text); it.hasNext(); it.next())
        ++marked;
    EXPECT_EQ(marked, 2) << text.toStdString();
    EXPECT_FALSE(text.contains("Zu weit"));
    EXPECT_FALSE(text.contains("Null"));
    static const QRegularExpression totals(R"(Gesamt: (\d+) Tage\s+(\d+)\s+(\d+))");
    const auto m = totals.match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    // Two days in all, one in each column: the repeated day 4 counts once, and days 0 and 35 are
    // neither shown nor added.
    EXPECT_EQ(m.captured(1), "2");
    EXPECT_EQ(m.captured(2), "1");
    EXPECT_EQ(m.captured(3), "1");
}
