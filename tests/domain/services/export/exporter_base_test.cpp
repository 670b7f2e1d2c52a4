/*
 * Checks helpers for PDF export: German date texts, the theme with its font files, and the form
 * flag that asks a viewer to draw the fields itself. Fonts are looked at from two sides, as paths
 * in the theme and as the faces pdffonts finds in a finished document. The font directory and the
 * loaded faces are shared by the whole process, so a test sets the directory before it asks for a
 * theme, and the one that uses incomplete folders puts the compiled-in faces back at its end.
 */
#include "domain/services/export/exporter_base.h"
#include "python_tools.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include "velun_assets.h"

using namespace velun;
using namespace Qt::StringLiterals;

namespace {

const QString assets = QStringLiteral(":/fonts");

// Sets one line each in regular, bold and italic, so that all three faces are used in the
// document, and returns the table pdffonts prints for it.
QString fontsOf(const pdf::PdfTheme& theme)
{
    pdf::PdfDocument doc(theme);
    doc.add(pdf::text(u"normal"_s));
    doc.add(pdf::text(u"fett"_s, pdf::TextStyle{}.bold()));
    doc.add(pdf::text(u"kursiv"_s, pdf::TextStyle{}.italic()));
    const QString path = test::freshDir(u"exporter_fonts"_s) + u"/doc.pdf"_s;
    test::writeFile(path, doc.toBytes());
    QProcess p;
    p.start(u"pdffonts"_s, {path});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(ExporterBase, DatesAndGermanMonths)
{
    // A one-digit day and month show that both are padded with a zero.
    EXPECT_EQ(ExporterBase::formatDate(QDate(2024, 3, 5)), u"05.03.2024"_s);
    EXPECT_EQ(ExporterBase::formatMonth(QDate(2024, 3, 5)), u"März"_s);
    EXPECT_EQ(ExporterBase::formatMonth(QDate(2024, 12, 1)), u"Dezember"_s);
}

// The faces load once; loading stops at the first missing file and is not tried again, and
// without the regular face every document is set in Helvetica.
TEST(ExporterBase, FontsLoadOnceAndStopAtTheFirstFailure)
{
    const QString dir = test::freshDir(u"fonts_partial"_s);
    QFile::copy(assets + u"/Roboto-Regular.ttf"_s, dir + u"/Roboto-Regular.ttf"_s);
    QFile::copy(assets + u"/Roboto-Italic.ttf"_s, dir + u"/Roboto-Italic.ttf"_s); // bold is missing
    // Setting a directory also drops the faces loaded before; otherwise the later steps of this
    // test would still see those of the first folder.
    ExporterBase::setFontDirectoryForTesting(dir);
    pdf::PdfTheme theme = ExporterBase::pdfTheme().result();
    EXPECT_FALSE(theme.regularFontFile.isEmpty());
    EXPECT_TRUE(theme.boldFontFile.isEmpty());
    EXPECT_TRUE(theme.italicFontFile.isEmpty()); // not loaded after the bold one failed
    ASSERT_TRUE(ExporterBase::cachedFont().has_value());
    EXPECT_FALSE(ExporterBase::cachedBoldFont().has_value());
    // The fallback works face by face: the regular one is embedded from its file, while bold and
    // italic drop to the matching Helvetica cuts.
    const QString fonts = fontsOf(theme);
    EXPECT_TRUE(fonts.contains(u"Roboto-Regular"_s)) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(u"Helvetica-Bold"_s)) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(u"Helvetica-Oblique"_s)) << fonts.toStdString();

    // The bold file appearing later changes nothing in this run.
    QFile::copy(assets + u"/Roboto-Bold.ttf"_s, dir + u"/Roboto-Bold.ttf"_s);
    EXPECT_TRUE(ExporterBase::pdfTheme().result().boldFontFile.isEmpty());

    ExporterBase::setFontDirectoryForTesting(test::freshDir(u"fonts_none"_s));
    theme = ExporterBase::pdfTheme().result();
    EXPECT_TRUE(theme.regularFontFile.isEmpty());
    EXPECT_FALSE(fontsOf(theme).contains(u"Roboto"_s));

    ExporterBase::setFontDirectoryForTesting(assets);
    theme = ExporterBase::pdfTheme().result();
    // The italic face loads last, so a path here means the two before it were found as well.
    EXPECT_FALSE(theme.italicFontFile.isEmpty());
}

// The faces come from the program itself, not from the folder it was built in, and every face
// with its letters beyond Latin-1 lands in the document.
TEST(ExporterBase, CompiledInFacesServeEveryDocument)
{
    ExporterBase::setFontDirectoryForTesting(u":/fonts"_s);
    const pdf::PdfTheme theme = ExporterBase::pdfTheme().result();
    for (const QString& file : {theme.regularFontFile, theme.boldFontFile, theme.italicFontFile})
        EXPECT_FALSE(file.startsWith(QStringLiteral(VELUN_ASSETS_DIR))) << file.toStdString();
    const QString fonts = fontsOf(theme);
    // Matches a row such as "ABCDEF+Roboto-Bold CID TrueType Identity-H yes": the plus sign ends
    // the tag of an embedded subset, and the first "yes" is the column for embedding.
    for (const char* face : {"Roboto-Regular", "Roboto-Bold", "Roboto-Italic"})
        EXPECT_TRUE(QRegularExpression(u"\\+%1 +CID TrueType +Identity-H +yes"_s.arg(QLatin1String(face))).match(fonts).hasMatch())
            << fonts.toStdString();
    EXPECT_FALSE(fonts.contains(u"Helvetica"_s)) << fonts.toStdString();

    pdf::PdfDocument doc(theme);
    // The first letter is U+0141, while Latin-1 ends at U+00FF. pdftotext gives it back only if
    // the document maps its glyphs to Unicode.
    doc.add(pdf::text(u"Łukasiewicz"_s));
    const QString path = test::freshDir(u"exporter_letters"_s) + u"/doc.pdf"_s;
    test::writeFile(path, doc.toBytes());
    QProcess p;
    p.start(u"pdftotext"_s, {path, u"-"_s});
    p.waitForFinished();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), u"Łukasiewicz"_s);
}

TEST(ExporterBase, NeedAppearancesOnADocumentWithoutFields)
{
    pdf::PdfDocument doc;
    // The document never gets a field, so the /AcroForm dictionary has to come from this call.
    // Without it the script below stops with a KeyError and prints no "True".
    ExporterBase::enableNeedAppearances(doc);
    doc.add(pdf::text(u"x"_s));
    const QString path = test::freshDir(u"need_appearances"_s) + u"/doc.pdf"_s;
    test::writeFile(path, doc.toBytes());
    const test::PythonRun py = test::runPython(
        {u"-c"_s, u"import sys\nfrom pypdf import PdfReader\nprint(PdfReader(sys.argv[1]).trailer['/Root']['/AcroForm']['/NeedAppearances'])"_s, path});
    if (py.exitCode == -1)
        GTEST_SKIP() << "no /usr/bin/python3";
    EXPECT_EQ(py.out.trimmed(), "True") << py.err.constData();
}
