#include "domain/services/export/ehrenamt_exporter.h"
#include "python_tools.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include "velun_assets.h"

using namespace velun;

namespace {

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

QString write(const QByteArray& pdf, const QString& name)
{
    const QString path = test::freshDir(name) + "/form.pdf";
    test::writeFile(path, pdf);
    return path;
}

QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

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
    const QByteArray bytes = EhrenamtExporter::buildPdf(roboto(), "Kassierer", february(), "Vada", "Radozo", "OG Nord",
        QDate(2025, 3, 2), pngBase64(), std::nullopt, QStringLiteral("not base64 !"), false);
    const QString path = write(bytes, "ehrenamt-filled");
    const QString text = runTool("pdftotext", {"-layout", path, "-"});
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    for (const char* expected : {"Antrag auf Ehrenamtspauschale", "Radozo, Vada", "Februar 2025", "OG Nord", "Kassierer",
             "Tarifschulung „Köln“", "Nur markiert", "31.", "Gesamt: 3 Tage", "02.03.2025", "Reisekosten beantragt:",
             "(OG-Vorsitzender):", "Freigegeben (Bezirksvorsitzender):", "960 €", "F.7 – Formblatt 13"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains("Alt")); // the last entry of a day number counts
    const QString images = runTool("pdfimages", {"-list", path});
    EXPECT_GE(images.count(QStringLiteral(" image ")), 2) << images.toStdString(); // the logo and the signature
    const QString info = runTool("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();

    const QString script = R"(
import sys
from pypdf import PdfReader
r = PdfReader(sys.argv[1])
print(len(r.get_fields() or {}), '/AcroForm' in r.trailer['/Root'])
)";
    const test::PythonRun py = test::runPython({"-c", script, path});
    if (py.exitCode != -1) {
        ASSERT_EQ(py.exitCode, 0) << py.err.constData();
        EXPECT_EQ(QString::fromUtf8(py.out).trimmed(), "0 False");
    }
}

TEST(EhrenamtExporter, EditableFormHas97NamedFields)
{
    const QByteArray bytes = EhrenamtExporter::buildPdf(roboto(), "", february(), "", "Radozo", "", std::nullopt,
        std::nullopt, QDate(2025, 3, 5), pngBase64(), true);
    const QString path = write(bytes, "ehrenamt-editable");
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
