#include "core/errors/app_exception.h"
#include "formats/pdf/pdf_document.h"
#include "formats/pdf/pdf_hyphenation.h"
#include "printed_text.h"
#include "python_tools.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include "velun_assets.h"

using namespace velun;
using namespace Qt::StringLiterals;

namespace {

pdf::PdfTheme roboto()
{
    const QString dir = QStringLiteral(VELUN_ASSETS_DIR "/fonts/");
    return {dir + u"Roboto-Regular.ttf"_s, dir + u"Roboto-Bold.ttf"_s, dir + u"Roboto-Italic.ttf"_s};
}

struct Tool {
    int exitCode = -1;
    QString out;
};

// Runs one of poppler's or qpdf's programs on the bytes written to a file.
Tool run(const QString& program, QStringList args, const QByteArray& pdf)
{
    static int n = 0;
    const QString path = test::freshDir(u"pdf_%1"_s.arg(++n)) + u"/doc.pdf"_s;
    test::writeFile(path, pdf);
    args.append(path);
    if (program == u"pdftotext"_s)
        args.append(u"-"_s);
    QProcess p;
    p.start(program, args);
    Tool t;
    if (!p.waitForFinished(60000))
        return t;
    t.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    t.out = QString::fromUtf8(p.readAllStandardOutput());
    return t;
}

QString text(const QByteArray& pdf, QStringList args = {})
{
    return run(u"pdftotext"_s, args, pdf).out;
}

// A 2 x 1 pixel RGBA PNG, made once with Python's zlib and written out here.
const QByteArray tinyPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAADklEQVR4nGP4z8AAQg0AD3oDfnfpf5cAAAAASUVORK5CYII=");

} // namespace

// The independent readers see what a list needs: a clean file, the text in reading order with
// umlauts, bullets, dashes, German quotes and the euro sign, and the faces embedded as subsets.
TEST(PdfDocument, IndependentReadersSeeTextAndEmbeddedSubsets)
{
    pdf::PdfDocument doc(roboto());
    doc.beginSection(pdf::PageFormat::a4Portrait());
    doc.add(pdf::text(u"Größe – „Übung“ kostet 5 €"_s, {.size = 14, .face = pdf::FontFace::Bold}));
    doc.add(pdf::bullet(u"Erster Punkt"_s));
    doc.add(pdf::paragraph({{u"Kursiv "_s, pdf::TextStyle{}.italic()}, {u"unterstrichen"_s, pdf::TextStyle{}.underlined()}}));
    const QByteArray bytes = doc.toBytes();

    const Tool check = run(u"qpdf"_s, {u"--check"_s}, bytes);
    ASSERT_NE(check.exitCode, -1) << "qpdf missing";
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();

    const QString t = text(bytes);
    EXPECT_TRUE(t.contains(u"Größe – „Übung“ kostet 5 €"_s)) << t.toStdString();
    EXPECT_LT(t.indexOf(u"Größe"_s), t.indexOf(u"• Erster Punkt"_s)) << t.toStdString();
    EXPECT_LT(t.indexOf(u"Erster Punkt"_s), t.indexOf(u"Kursiv unterstrichen"_s)) << t.toStdString();

    const QString fonts = run(u"pdffonts"_s, {}, bytes).out;
    for (const char* face : {"Roboto-Regular", "Roboto-Bold", "Roboto-Italic"}) {
        static const QRegularExpression subset(u"^[A-Z]{6}\\+%1\\s+CID TrueType\\s+Identity-H\\s+yes\\s+yes\\s+yes"_s.arg(QLatin1String(face)),
                                               QRegularExpression::MultilineOption);
        EXPECT_TRUE(QRegularExpression(subset.pattern(), QRegularExpression::MultilineOption).match(fonts).hasMatch())
            << face << "\n" << fonts.toStdString();
    }
}

// Without faces (missing, or a file that only looks like TrueType) every text is set in
// Helvetica and still reads back; a character no face has is no error.
TEST(PdfDocument, MissingOrBrokenFacesFallBackToHelvetica)
{
    const QString broken = test::freshDir(u"broken_font"_s) + u"/broken.ttf"_s;
    test::writeFile(broken, QByteArray("\x00\x01\x00\x00", 4) + QByteArray(200, 'x'));
    const pdf::PdfTheme themes[] = {{}, {u"/nonexistent/Roboto.ttf"_s, {}, {}}, {broken, broken, broken}};
    for (const auto& theme : themes) {
        pdf::PdfDocument doc(theme);
        doc.add(pdf::text(u"Straße – „Maß“ • 10 € 中"_s));
        doc.add(pdf::text(u"fett"_s, pdf::TextStyle{}.bold()));
        const QByteArray bytes = doc.toBytes();
        EXPECT_TRUE(text(bytes).contains(u"Straße – „Maß“ • 10 €"_s)) << theme.regularFontFile.toStdString();
        const QString fonts = run(u"pdffonts"_s, {}, bytes).out;
        EXPECT_TRUE(fonts.contains(u"Helvetica "_s)) << fonts.toStdString();
        EXPECT_TRUE(fonts.contains(u"Helvetica-Bold"_s)) << fonts.toStdString();
        EXPECT_FALSE(fonts.contains(u"Roboto"_s)) << fonts.toStdString();
    }
}

// A character that neither the theme's face nor Helvetica can draw prints as "?", so nothing
// vanishes unnoticed; joiners and variation selectors, which show nothing, are left out.
TEST(PdfDocument, CharactersWithoutAGlyphPrintAsQuestionMarks)
{
    for (const pdf::PdfTheme& theme : {roboto(), pdf::PdfTheme{}}) {
        pdf::PdfDocument doc(theme);
        doc.add(pdf::text(u"Li 李小龙 Zoë \U0001F3F3\uFE0F\u200D\U0001F308 Ende"_s));
        doc.add(pdf::text(u"中"_s, pdf::TextStyle{}.bold()));
        const QString t = text(doc.toBytes()).remove(u'\u200D'); // a face may have the joiner, drawn as nothing
        EXPECT_TRUE(t.contains(u"Li ??? Zoë ?? Ende\n?"_s)) << theme.regularFontFile.toStdString() << "\n"
                                                            << t.toStdString();
    }
}

// A long table flows over pages with its header row on each of them; rows keep their order
// and landscape pages have the A4 landscape size.
TEST(PdfDocument, TableRepeatsHeaderOnEveryPage)
{
    pdf::PdfDocument doc(roboto());
    doc.beginSection(pdf::PageFormat::a4Landscape(pdf::Insets::all(28)));
    doc.setFooter([](int page, int pages) {
        return pdf::Blocks{pdf::text(u"Seite %1 von %2"_s.arg(page).arg(pages), {.size = 8}, pdf::Align::Right)};
    });
    auto table = std::make_shared<pdf::PdfTable>(
        QList{pdf::ColumnWidth::intrinsic(), pdf::ColumnWidth::flex(2), pdf::ColumnWidth::flex(1)});
    table->addHeaderRow({pdf::TableCell::text(u"Nr."_s), pdf::TableCell::text(u"Nachname"_s),
                         pdf::TableCell::text(u"Ort"_s)},
                        pdf::Color::hex(u"#E0E0E0"));
    for (int i = 1; i <= 120; ++i)
        table->addRow({pdf::TableCell::text(u"R%1"_s.arg(i)), pdf::TableCell::text(u"Name\n%1"_s.arg(i)),
                       pdf::TableCell::text(u"Köln"_s)});
    doc.add(table);
    const QByteArray bytes = doc.toBytes();
    ASSERT_GT(doc.pageCount(), 2);

    const QString info = run(u"pdfinfo"_s, {}, bytes).out;
    EXPECT_TRUE(QRegularExpression(u"Page size:\\s+841.89 x 595.28 pts"_s).match(info).hasMatch()) << info.toStdString();
    int previous = 0;
    for (int page = 1; page <= doc.pageCount(); ++page) {
        const QString t = text(bytes, {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page)});
        EXPECT_EQ(t.count(u"Nachname"_s), 1) << "page " << page;
        EXPECT_TRUE(t.contains(u"Seite %1 von %2"_s.arg(page).arg(doc.pageCount()))) << t.toStdString();
        static const QRegularExpression rowNumber(u"\\bR(\\d+)\\b"_s);
        for (auto it = rowNumber.globalMatch(t); it.hasNext();) {
            const int n = it.next().captured(1).toInt();
            EXPECT_EQ(n, previous + 1) << "page " << page;
            previous = n;
        }
    }
    EXPECT_EQ(previous, 120);
}

// Wrapping: a line feed always breaks, a no-break space never does, and a word wider than the
// column is cut rather than overflowing.
TEST(PdfDocument, WrapsAtBlanksButNeverAtNoBreakSpaces)
{
    pdf::PdfDocument doc(roboto());
    auto table = std::make_shared<pdf::PdfTable>(QList{pdf::ColumnWidth::fixed(95), pdf::ColumnWidth::flex()});
    table->addRow({pdf::TableCell::text(u"0171\u00a0123\u00a04567"_s), pdf::TableCell::text(u"a"_s)});
    table->addRow({pdf::TableCell::text(u"eins zwei drei vier fünf"_s), pdf::TableCell::text(u"b"_s)});
    table->addRow({pdf::TableCell::text(u"oben\nunten"_s), pdf::TableCell::text(u"c"_s)});
    doc.add(table);
    const QString t = text(doc.toBytes(), {u"-layout"_s});
    EXPECT_TRUE(t.contains(u"0171 123 4567"_s)) << t.toStdString();
    EXPECT_FALSE(t.contains(u"eins zwei drei vier fünf"_s)) << t.toStdString();
    EXPECT_TRUE(QRegularExpression(u"oben[^\\n]*\\n\\s*unten"_s).match(t).hasMatch()) << t.toStdString();
}

// Automatic columns share the room as their texts need it: a long column gets more than a
// short one, so the same rows need fewer pages than with equal shares.
TEST(PdfDocument, AutomaticColumnsShareTheRoomAsTheirTextsNeedIt)
{
    const auto pages = [](pdf::ColumnWidth width) {
        pdf::PdfDocument doc(roboto());
        doc.beginSection(pdf::PageFormat::a4Portrait(pdf::Insets::all(150)));
        auto table = std::make_shared<pdf::PdfTable>(QList{width, width, width});
        for (int i = 0; i < 120; ++i)
            table->addRow({pdf::TableCell::text(u"w"_s), pdf::TableCell::text(u"Am Langen Graben %1"_s.arg(i)),
                           pdf::TableCell::text(u"vorname.nachname.%1@gewerkschaft-beispiel.example"_s.arg(i))});
        doc.add(table);
        const QByteArray bytes = doc.toBytes();
        return std::pair{doc.pageCount(), text(bytes, {u"-layout"_s})};
    };
    const auto [shared, sharedText] = pages(pdf::ColumnWidth::automatic());
    const auto [equal, equalText] = pages(pdf::ColumnWidth::flex());
    EXPECT_LT(shared, equal);
    EXPECT_EQ(sharedText.count(u"Am Langen"_s), 120) << sharedText.toStdString();
}

// Fields: each has a name, value, maximum length and its own appearance stream, the form's
// /DR holds the fonts their /DA name (the embedded face for text, ZapfDingbats for ticks), and
// /NeedAppearances is set when asked for.
TEST(PdfDocument, FormFieldsReadBackInPypdf)
{
    pdf::PdfDocument doc(roboto());
    doc.add(pdf::textField({.name = u"ortsgruppe"_s, .value = u"OG Köln-Süd"_s, .width = 200, .maxLength = 40}));
    doc.add(pdf::row({{pdf::ColumnWidth::fixed(12), pdf::checkBox({.name = u"fahrt"_s, .checked = true})},
                      {pdf::ColumnWidth::flex(), pdf::text(u"Fahrtkosten"_s)}},
                     4));
    doc.add(pdf::checkBox({.name = u"leer"_s}));
    doc.setNeedAppearances(true);
    const QByteArray bytes = doc.toBytes();

    const QString path = test::freshDir(u"pdf_fields"_s) + u"/form.pdf"_s;
    test::writeFile(path, bytes);
    const QString script = uR"(
import sys
from pypdf import PdfReader
r = PdfReader(sys.argv[1])
form = r.trailer['/Root']['/AcroForm']
print('need', form.get('/NeedAppearances'))
fonts = form['/DR']['/Font']
face = lambda f: str(f.get_object()['/BaseFont']).lstrip('/').split('+')[-1]
print('dr', sorted(face(f) for f in fonts.values()))
for a in r.pages[0]['/Annots']:
    f = a.get_object()
    da = f['/DA'].split()
    print(f['/T'], f.get('/V'), f.get('/MaxLen'), '/N' in f['/AP'], face(fonts[da[0]]), ' '.join(da[1:]))
)"_s;
    const test::PythonRun py = test::runPython({u"-c"_s, script, path});
    if (py.exitCode == -1)
        GTEST_SKIP() << "no /usr/bin/python3";
    ASSERT_EQ(py.exitCode, 0) << py.err.constData();
    EXPECT_EQ(QString::fromUtf8(py.out), u"need True\n"
                                         "dr ['Roboto-Regular', 'ZapfDingbats']\n"
                                         "ortsgruppe OG Köln-Süd 40 True Roboto-Regular 10 Tf 0 g\n"
                                         "fahrt /Yes None True ZapfDingbats 0 Tf 0 g\n"
                                         "leer /Off None True ZapfDingbats 0 Tf 0 g\n"_s);
    EXPECT_EQ(run(u"qpdf"_s, {u"--check"_s}, bytes).exitCode, 0);
}

// A field's value prints in the embedded face, in the file's own picture and where a viewer
// draws the field anew; a character no embedded face has prints as "?" there, as in running
// text, and without faces the fields fall back to Helvetica. The values keep every character.
TEST(PdfDocument, FieldValuesPrintInTheEmbeddedFace)
{
    struct Case {
        pdf::PdfTheme theme;
        QString value, ownPicture, redrawn;
    };
    const Case cases[] = {
        {roboto(), u"Nguyễn Thị Ánh, Ştefan Dvořák"_s, u"Nguyễn Thị Ánh, Ştefan Dvořák"_s, u"Nguyễn Thị Ánh, Ştefan Dvořák"_s},
        {roboto(), u"Nour محمد Zoë"_s, u"Nour ???? Zoë"_s, u"Nour"_s},
        {pdf::PdfTheme{}, u"Şahin Müller"_s, u"?ahin Müller"_s, u"Müller"_s},
    };
    for (const Case& c : cases) {
        pdf::PdfDocument doc(c.theme);
        doc.add(pdf::textField({.name = u"name"_s, .value = c.value, .width = 300}));
        doc.setNeedAppearances(true);
        const QString path = test::freshDir(u"pdf_field_faces"_s) + u"/form.pdf"_s;
        test::writeFile(path, doc.toBytes());
        const test::PdfFormReading form = test::readPdfForm(path);
        if (!form.complete)
            GTEST_SKIP() << "pypdf or poppler-utils missing";
        EXPECT_TRUE(form.ownPicturesText.contains(c.ownPicture)) << form.ownPicturesText.toStdString();
        EXPECT_TRUE(form.redrawnText.contains(c.redrawn)) << form.redrawnText.toStdString();
        EXPECT_EQ(form.values.value(u"name"_s), c.value);
        EXPECT_EQ(form.fontsNotEmbedded.isEmpty(), !c.theme.regularFontFile.isEmpty()) << form.fonts.toStdString();
    }
}

// A value wider than its field is drawn just small enough to end at the field's inner edge,
// down to 4 pt, in the field's own picture and in its /DA, so poppler draws it alike when it
// draws the field anew; a value that fits and an empty field keep the field's size, a
// multi-line field its lines. The values stay as they are.
TEST(PdfDocument, ValuesWiderThanTheirFieldAreDrawnSmaller)
{
    struct Case {
        const char16_t* value;
        double size;     // of the field
        double expected; // 0: smaller than the field's size, larger than 4 pt
    };
    const Case cases[] = {
        {u"Anna Müller", 10, 10},
        {u"Nguyễn-Brzęczyszczykiewicz, Thị Thu Hương", 10, 0},
        {u"Παπαδοπούλου-Χατζηγεωργίου, Αικατερίνη", 8, 0},
        {u"Kahramanmaraşlıoğlu-Wiśniewska-Schwarzenberger-Hohenzollern-Sigmaringen-Wittgenstein, Gülşen İpek", 10, 4},
        {u"", 10, 10},
    };
    pdf::PdfDocument doc(roboto());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        doc.add(pdf::textField({.name = u"f%1"_s.arg(i), .value = QString::fromUtf16(cases[i].value), .width = 150,
                                .fontSize = cases[i].size}));
        doc.add(pdf::spacer(6));
    }
    doc.add(pdf::textField({.name = u"lines"_s, .value = u"Erste Zeile, die länger ist als ihr Feld breit\nzweite"_s,
                            .width = 150, .height = 40, .multiline = true}));
    doc.setNeedAppearances(true);
    const QString path = test::freshDir(u"pdf_field_sizes"_s) + u"/form.pdf"_s;
    test::writeFile(path, doc.toBytes());
    const QList<test::PdfFieldDrawing> fields = test::readFieldDrawings(path);
    if (fields.isEmpty())
        GTEST_SKIP() << "pypdf or poppler-utils missing";
    ASSERT_EQ(fields.size(), 5);

    for (std::size_t i = 0; i + 1 < std::size(cases); ++i) {
        const test::PdfFieldDrawing& f = fields[qsizetype(i)];
        const Case& c = cases[i];
        ASSERT_EQ(f.name, u"f%1"_s.arg(i));
        EXPECT_EQ(f.value, QString::fromUtf16(c.value));
        EXPECT_EQ(f.defaultSize, f.pictureSize) << f.name.toStdString();
        if (c.expected > 0) {
            EXPECT_EQ(f.defaultSize, c.expected) << f.name.toStdString();
            continue;
        }
        EXPECT_LT(f.defaultSize, c.size) << f.name.toStdString();
        EXPECT_GT(f.defaultSize, 4) << f.name.toStdString();
        // Just small enough: the text ends within a few tenths of a point before the inner edge.
        for (const auto* words : {&f.redrawn, &f.ownPicture}) {
            ASSERT_FALSE(words->isEmpty()) << f.name.toStdString();
            EXPECT_GT(words->last().xMax, f.xMax - 2 - 0.5) << f.name.toStdString();
        }
    }
    // What fits stands whole in its field; what does not fit even at 4 pt is drawn at 4 pt.
    const QStringList faults = test::fieldsNotDrawnWhole(fields.mid(0, 3));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    EXPECT_EQ(fields[4].name, u"lines"_s);
    EXPECT_EQ(fields[4].defaultSize, 10);

    // The empty field's /DA keeps the field's size for what is typed into it.
    const test::PythonRun py = test::runPython({u"-c"_s, uR"(import sys
from pypdf import PdfReader
for a in PdfReader(sys.argv[1]).pages[0]['/Annots']:
    if a.get_object()['/T'] == 'f4':
        print(a.get_object()['/DA'].split()[1:])
)"_s, path});
    EXPECT_EQ(QString::fromUtf8(py.out).trimmed(), u"['10', 'Tf', '0', 'g']"_s) << py.err.constData();
}

// A PNG is drawn once however often it is placed, scaled into its box; one that does not
// decode is an error only where the document needs it.
TEST(PdfDocument, ImagesScaleIntoTheirBoxAndBadPngsFollowTheirRule)
{
    int w = 0, h = 0;
    ASSERT_TRUE(pdf::pngSize(tinyPng, w, h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);

    pdf::PdfDocument doc(roboto());
    doc.add(pdf::image({.png = tinyPng, .maxWidth = 100, .maxHeight = 20}));
    doc.add(pdf::image({.png = tinyPng, .maxWidth = 100, .maxHeight = 20, .align = pdf::Align::Right}));
    doc.add(pdf::image({.png = "kein Bild", .maxWidth = 100, .required = false}));
    const QByteArray bytes = doc.toBytes();
    const QString list = run(u"pdfimages"_s, {u"-list"_s}, bytes).out;
    // One image object (with its soft mask for the alpha channel), drawn twice.
    static const QRegularExpression drawn(u"^\\s+1\\s+\\d+\\s+image\\s+2\\s+1\\s.*?\\s(\\d+)\\s+0\\s"_s, QRegularExpression::MultilineOption);
    QStringList objects;
    for (auto it = drawn.globalMatch(list); it.hasNext();)
        objects.append(it.next().captured(1));
    EXPECT_EQ(objects.size(), 2) << list.toStdString();
    EXPECT_EQ(objects.value(0), objects.value(1)) << list.toStdString();
    EXPECT_EQ(list.count(u" smask "_s), 2) << list.toStdString();

    pdf::PdfDocument bad(roboto());
    bad.add(pdf::image({.png = tinyPng.left(40), .maxWidth = 100}));
    EXPECT_THROW(bad.toBytes(), ExportException);
}

// fillSpacer puts what follows at the page's bottom; the page stays one page.
TEST(PdfDocument, FillSpacerPushesTheRestDown)
{
    pdf::PdfDocument doc(roboto());
    doc.beginSection(pdf::PageFormat::a4Portrait(pdf::Insets::all(40)));
    doc.add(pdf::text(u"Oben"_s));
    doc.add(pdf::fillSpacer());
    doc.add(pdf::text(u"Unterschrift"_s));
    const QByteArray bytes = doc.toBytes();
    EXPECT_EQ(doc.pageCount(), 1);
    const QString bbox = text(bytes, {u"-bbox"_s});
    const QRegularExpression word(u"yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">Unterschrift<"_s);
    const auto m = word.match(bbox);
    ASSERT_TRUE(m.hasMatch()) << bbox.toStdString();
    EXPECT_NEAR(m.captured(2).toDouble(), 841.89 - 40, 4);
}

// A group's table that runs over a page begins every further page with the group's
// continuation title above the repeated head; a table that moves to the next page before its
// first row is no continuation, and what follows the table is no longer part of the group.
TEST(PdfDocument, ContinuedGroupRepeatsItsTitleOnFurtherPages)
{
    struct Case {
        const char* what;
        double spaceAbove;      // before the table on its first page
        bool firstPageHasTitle; // the head and first row still fit on page 1
    };
    const Case cases[] = {
        {"starts at the top", 0, true},
        {"starts too low for its head and first row", 720, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pdf::PdfDocument doc(roboto());
        doc.beginSection(pdf::PageFormat::a4Portrait(pdf::Insets::all(40)));
        doc.setHeader({pdf::text(u"Kopfzeile"_s)});
        doc.add(pdf::text(u"Vorher"_s));
        doc.add(pdf::spacer(c.spaceAbove));
        auto table = std::make_shared<pdf::PdfTable>(QList{pdf::ColumnWidth::intrinsic(), pdf::ColumnWidth::flex()});
        table->addHeaderRow({pdf::TableCell::text(u"Nr."_s), pdf::TableCell::text(u"Spalte"_s)});
        for (int i = 1; i <= 80; ++i)
            table->addRow({pdf::TableCell::text(u"R%1"_s.arg(i)), pdf::TableCell::text(u"Zeile\nzwei"_s)});
        doc.add(pdf::continued(table, {pdf::text(u"Gruppe (Fortsetzung)"_s), pdf::spacer(4)}));
        doc.add(pdf::pageBreak());
        doc.add(pdf::text(u"Danach"_s));
        const QByteArray bytes = doc.toBytes();
        ASSERT_GT(doc.pageCount(), 3);

        const int tableStart = c.firstPageHasTitle ? 1 : 2;
        for (int page = 1; page <= doc.pageCount(); ++page) {
            const QStringList lines = text(bytes, {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page)})
                                          .split(u'\n', Qt::SkipEmptyParts);
            ASSERT_GE(lines.size(), 2) << "page " << page;
            EXPECT_EQ(lines[0], u"Kopfzeile"_s) << "page " << page;
            const bool continues = page > tableStart && page < doc.pageCount();
            if (continues) {
                EXPECT_EQ(lines[1], u"Gruppe (Fortsetzung)"_s) << "page " << page;
                EXPECT_EQ(lines.value(2), u"Nr."_s) << "page " << page;
            } else {
                EXPECT_NE(lines[1], u"Gruppe (Fortsetzung)"_s) << "page " << page;
            }
            EXPECT_EQ(lines.join(u'\n').count(u"Fortsetzung"_s), continues ? 1 : 0) << "page " << page;
        }
        const QString last = text(bytes, {u"-f"_s, QString::number(doc.pageCount())});
        EXPECT_TRUE(last.contains(u"Danach"_s)) << last.toStdString();
    }
}

// The German dictionary's points, three letters at least from either end; none without the
// dictionary or for a word it cannot spell.
TEST(PdfHyphenation, PointsOfTheGermanDictionary)
{
    if (!pdf::hyphenationAvailable())
        GTEST_SKIP() << "hyphen-de missing";
    struct Case {
        const char16_t* word;
        std::vector<int> points;
    };
    const Case cases[] = {
        {u"Recklinghausen", {4, 8, 11}},                            // Reck-ling-hau-sen
        {u"Familienrechtsschutz", {4, 8, 14}},                      // Fami-lien-rechts-schutz
        {u"Schwerbehindertenvertretung", {6, 8, 11, 14, 17, 20, 23}}, // Schwer-be-hin-der-ten-ver-tre-tung
        {u"Mülheim", {3}},
        {u"VERWALTUNG", {3, 6}},
        {u"Kasse", {}},
        {u"Geschlecht", {}},
        {u"Przyłęcki", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pdf::hyphenationPoints(QString::fromUtf16(c.word)), c.points) << QString::fromUtf16(c.word).toStdString();

    // Which dictionary hyphenates: the machine compiled into the program (when this program
    // carries it) stands in for a missing German file; an installed file of other patterns wins.
    const QString dir = test::freshDir(u"hyphenation_files"_s);
    test::writeFile(dir + u"/hyph_de_DE.dic"_s, "ISO8859-1\nc1k\n");
    const bool compiled = QFile::exists(u":/hyphenation/hyph_de_DE.states"_s);
    struct File {
        QString path;
        bool available;
        std::vector<int> points;
    };
    const File files[] = {
        {u"/nonexistent/hyph_de_DE.dic"_s, compiled, compiled ? std::vector<int>{4, 8, 11} : std::vector<int>{}},
        {u"/nonexistent/hyph_xx_XX.dic"_s, false, {}},
        {dir + u"/hyph_de_DE.dic"_s, true, {3}}, // "Rec-klinghausen"
        {u"/usr/share/hyphen/hyph_de_DE.dic"_s, true, {4, 8, 11}},
    };
    for (const File& f : files) {
        pdf::setHyphenationDictionaryForTesting(f.path, dir);
        EXPECT_EQ(pdf::hyphenationAvailable(), f.available) << f.path.toStdString();
        EXPECT_EQ(pdf::hyphenationPoints(u"Recklinghausen"_s), f.points) << f.path.toStdString();
    }
}

// Lines end where the text's kind allows: compounds after their hyphens, numbers never, e-mail
// addresses after a point or hyphen or before the "@", keys between their parts, other words at
// the dictionary's points.
TEST(PdfText, WordsBreakWhereTheirKindAllows)
{
    struct Case {
        QString text;
        pdf::WordBreaks breaks;
        double width;
        QStringList lines;
    };
    const bool dictionary = pdf::hyphenationAvailable();
    const QList<Case> cases{
        {u"Brandtner-Wollersheim-Obermaier"_s, pdf::WordBreaks::Compounds, 70,
         {u"Brandtner-"_s, u"Wollersheim-"_s, u"Obermaier"_s}},
        {u"VA-000145 Mülheim-Styrum"_s, pdf::WordBreaks::Compounds, 60, {u"VA-000145"_s, u"Mülheim-"_s, u"Styrum"_s}},
        {u"01.03.1980 Bundesland/Staat"_s, pdf::WordBreaks::Compounds, 60, {u"01.03.1980"_s, u"Bundesland/"_s, u"Staat"_s}},
        {u"maria.schulze-hagenbeck@t-online.de"_s, pdf::WordBreaks::Email, 60,
         {u"maria."_s, u"schulze-"_s, u"hagenbeck"_s, u"@t-online.de"_s}},
        {u"Verwaltungsfachangestellte"_s, pdf::WordBreaks::Hyphenated, 60,
         dictionary ? QStringList{u"Verwaltungs-"_s, u"fachange-"_s, u"stellte"_s} : QStringList{}},
        // The word fits, but not with the hyphen that joins it to the next: it breaks at a point.
        {u"Gesundheits- und Krankenpfleger"_s, pdf::WordBreaks::Hyphenated, 57,
         dictionary ? QStringList{u"Gesund-"_s, u"heits- und"_s, u"Krankenpfle-"_s, u"ger"_s} : QStringList{}},
        // Of two points closer than three letters the line takes the one that fits: three lines
        // where the first of them alone gave "Schwer-" / "behinder-" / "tenvertre-" / "tung".
        {u"Schwerbehindertenvertretung"_s, pdf::WordBreaks::Hyphenated, 52,
         dictionary ? QStringList{u"Schwerbe-"_s, u"hinderten-"_s, u"vertretung"_s} : QStringList{}},
        // An e-mail address in a note breaks as an address, never at a syllable or a letter.
        {u"Neu: gewerkschaftsmitglied@t-online.de"_s, pdf::WordBreaks::Hyphenated, 110,
         {u"Neu:"_s, u"gewerkschaftsmitglied"_s, u"@t-online.de"_s}},
        {u"Rückruf an brzeczyszczykiewicz@web.de"_s, pdf::WordBreaks::Ordinary, 100,
         {u"Rückruf an"_s, u"brzeczyszczykiewicz"_s, u"@web.de"_s}},
        // A key printed as a head: only where a capital starts a part of three letters or more.
        {u"phonePrivate"_s, pdf::WordBreaks::Identifier, 40, {u"phone"_s, u"Private"_s}},
        {u"velunAppId"_s, pdf::WordBreaks::Identifier, 35, {u"velun"_s, u"AppId"_s}},
        {u"contributionGroup"_s, pdf::WordBreaks::Identifier, 60, {u"contribution"_s, u"Group"_s}},
        {u"mteSince"_s, pdf::WordBreaks::Identifier, 25, {u"mte"_s, u"Since"_s}},
    };
    for (const Case& c : cases) {
        if (c.lines.isEmpty())
            continue;
        pdf::PdfDocument doc(roboto());
        doc.beginSection({c.width + 20, 300, pdf::Insets::all(10)});
        doc.add(pdf::text(c.text, {.size = 10, .breaks = c.breaks}));
        // Word boxes, as pdftotext's text would join a word hyphenated at the line's end.
        const QString path = test::freshDir(u"pdf_breaks"_s) + u"/doc.pdf"_s;
        test::writeFile(path, doc.toBytes());
        QStringList lines;
        double y = -1;
        for (const test::PdfWord& w : test::pdfWordBoxes(path)) {
            if (std::abs(w.yMin - y) > 1)
                lines << QString();
            else
                lines.last() += u' ';
            lines.last() += w.text;
            y = w.yMin;
        }
        EXPECT_EQ(lines, c.lines) << c.text.toStdString();
    }
}
