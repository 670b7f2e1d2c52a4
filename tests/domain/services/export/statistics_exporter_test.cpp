#include "domain/services/export/statistics_exporter.h"

#include "core/errors/app_exception.h"
#include "python_tools.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace velun;
using namespace Qt::StringLiterals;

namespace {

quint32 crc32(const QByteArray& bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    const QByteArray body = type + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    return out + body + crc;
}

// A grey RGB picture of the given size, as the chart capture would give one.
QByteArray png(int width, int height)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(width), header.data());
    qToBigEndian<quint32>(quint32(height), header.data() + 4);
    header[8] = 8; // bits per channel
    header[9] = 2; // RGB
    QByteArray raw;
    for (int y = 0; y < height; ++y)
        raw += '\0' + QByteArray(width * 3, char(0xC0));
    const QByteArray zlib = qCompress(raw).mid(4); // Qt prefixes the length
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", {});
}

struct Tool {
    int exitCode = -1;
    QString out;
};

Tool run(const QString& program, QStringList args, const QByteArray& bytes)
{
    static int n = 0;
    const QString path = test::freshDir(u"statistik_%1"_s.arg(++n)) + u"/statistik.pdf"_s;
    test::writeFile(path, bytes);
    args.append(path);
    if (program == u"pdftotext"_s)
        args.append(u"-"_s);
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()) };
}

QByteArray document(const QByteArray& picture, const QStringList& lines, std::optional<QDate> start = {},
    std::optional<QDate> end = {})
{
    ExporterBase::setFontDirectoryForTesting(QStringLiteral(":/fonts"));
    return StatisticsExporter::buildPdf(ExporterBase::pdfTheme().result(), picture, u"Berufsgruppe"_s, start, end,
        lines, u"WB Mitgliederstatistik"_s, QDate(2025, 3, 7));
}

// The picture's resolution on the page as pdfimages reports it (x-ppi): 72 means one
// pixel per point.
double imagePpi(const QByteArray& pdf)
{
    const Tool list = run(u"pdfimages"_s, { u"-list"_s }, pdf);
    const QStringList rows = list.out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(rows.size(), 3) << list.out.toStdString(); // two header lines, one image
    if (rows.size() < 3)
        return 0;
    const QStringList cols = rows[2].split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    return cols.value(12).toDouble();
}

} // namespace

// One A4 landscape page that qpdf accepts, with the texts in order and the picture once.
TEST(StatisticsExporter, OneLandscapePageWithTextsAndPicture)
{
    const QByteArray bytes = document(png(900, 420), { u"Pflege"_s, u"Technik"_s }, QDate(2023, 1, 1), QDate(2024, 12, 31));
    ASSERT_TRUE(bytes.startsWith("%PDF"));

    const Tool info = run(u"pdfinfo"_s, {}, bytes);
    ASSERT_EQ(info.exitCode, 0) << "pdfinfo missing";
    EXPECT_TRUE(info.out.contains(QRegularExpression(u"Pages:\\s+1\\n"_s))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QRegularExpression(u"Page size:\\s+841\\.89 x 595\\.28 pts"_s))) << info.out.toStdString();
    EXPECT_EQ(run(u"qpdf"_s, { u"--check"_s }, bytes).exitCode, 0);

    const Tool text = run(u"pdftotext"_s, {}, bytes);
    const QStringList lines = text.out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), u"WB Mitgliederstatistik"_s);
    EXPECT_EQ(lines.value(1).simplified(), u"Aufschlüsselung: Berufsgruppe · 01.01.2023 – 31.12.2024"_s);
    EXPECT_EQ(lines.value(2), u"Linien: Pflege, Technik"_s);
    EXPECT_EQ(lines.value(3), u"Erstellt am 07.03.2025"_s);
}

// Without a period the whole period is named; without lines their row is left out.
TEST(StatisticsExporter, WholePeriodAndNoLines)
{
    EXPECT_EQ(StatisticsExporter::periodText({}, {}), u"Gesamter Zeitraum"_s);
    EXPECT_EQ(StatisticsExporter::periodText(QDate(2024, 1, 1), {}), u"Gesamter Zeitraum"_s);
    EXPECT_EQ(StatisticsExporter::periodText(QDate(2024, 1, 1), QDate(2024, 3, 31)), u"01.01.2024 – 31.03.2024"_s);

    const Tool text = run(u"pdftotext"_s, {}, document(png(600, 300), {}));
    ASSERT_EQ(text.exitCode, 0) << "pdftotext missing";
    const QStringList lines = text.out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(1).simplified(), u"Aufschlüsselung: Berufsgruppe · Gesamter Zeitraum"_s);
    EXPECT_FALSE(text.out.contains(u"Linien"_s));
    EXPECT_EQ(lines.value(2), u"Erstellt am 07.03.2025"_s);
}

// The picture keeps its proportions: a wide chart fills the width (and is lower), a tall one
// the height the texts leave; small pictures are scaled up, and the date stays at the bottom.
TEST(StatisticsExporter, PictureScaledToTheRoomLeft)
{
    const double width = 841.89 - 56;
    // Height of the page less the margins, the texts (line height 1.2) and the spaces.
    const double room = 595.28 - 56 - (20 + 11 + 9 + 8) * 1.2 - (4 + 12 + 8 + 4);
    struct Case {
        int w, h;
        double ppi;
    };
    const Case cases[] = {
        { 3000, 400, 72.0 * 3000 / width }, // wide: the width decides
        { 800, 600, 72.0 * 600 / room },    // tall: the height decides
        { 200, 100, 72.0 * 200 / width },   // small and wide: enlarged to the width
    };
    for (const Case& c : cases) {
        const QByteArray bytes = document(png(c.w, c.h), { u"Gesamt"_s });
        EXPECT_NEAR(imagePpi(bytes), c.ppi, 1.0) << c.w << "x" << c.h;
    }

    // The creation date ends at the bottom margin whatever the picture's shape; the screen's
    // chart is about three times as wide as high.
    for (const Case& c : { Case { 800, 600, 0 }, Case { 1500, 500, 0 }, Case { 3000, 400, 0 } }) {
        for (const QStringList& lines : { QStringList {}, QStringList { u"Gesamt"_s } }) {
            const Tool bbox = run(u"pdftotext"_s, { u"-bbox"_s }, document(png(c.w, c.h), lines));
            const QRegularExpressionMatch m
                = QRegularExpression(u"yMax=\"([0-9.]+)\">07\\.03\\.2025"_s).match(bbox.out);
            ASSERT_TRUE(m.hasMatch()) << bbox.out.toStdString();
            EXPECT_NEAR(m.captured(1).toDouble(), 595.28 - 28, 3.0) << c.w << "x" << c.h << " " << lines.size();
        }
    }
}

TEST(StatisticsExporter, BrokenPictureFails)
{
    ExporterBase::setFontDirectoryForTesting(QStringLiteral(":/fonts"));
    StatisticsExporter exporter;
    QFuture<QByteArray> f = exporter.buildChartPdf("kein Bild", u"Gesamt"_s, {}, {}, {}, u"Mitgliederstatistik"_s);
    EXPECT_THROW(f.waitForFinished(), ExportException);
    // A good picture through the same asynchronous road.
    f = exporter.buildChartPdf(png(10, 10), u"Gesamt"_s, {}, {}, {}, u"Mitgliederstatistik"_s);
    EXPECT_TRUE(f.result().startsWith("%PDF"));
}
