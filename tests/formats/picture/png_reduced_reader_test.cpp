#include "formats/picture/png_reduced_reader.h"
#include "python_tools.h"
#include "test_support.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <zlib.h>

using namespace velun;
using namespace velun::test;

namespace {

QString makePictures()
{
    return fixturePath(QStringLiteral("tools/make_pictures.py"));
}

quint32 crc(const QByteArray& bytes)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

QByteArray chunk(const QByteArray& kind, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    out += kind + data;
    QByteArray sum(4, '\0');
    qToBigEndian<quint32>(crc(kind + data), sum.data());
    return out + sum;
}

} // namespace

// Every kind of PNG, reduced by 1, 2 and 5, against the means a separate PNG writer computed
// from the samples it wrote.
TEST(PngReducedReader, EveryKindAveragedAsItsWriterExpects)
{
    const QString dir = freshDir(QStringLiteral("png-cases"));
    const PythonRun made = runPython({makePictures(), QStringLiteral("cases"), dir});
    ASSERT_EQ(made.exitCode, 0) << made.err.constData();
    QFile list(dir + QStringLiteral("/cases.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    int count = 0;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 6)
            continue;
        ++count;
        const QString name = QString::fromLatin1(f[0]);
        const int factor = f[1].toInt();
        SCOPED_TRACE(line.toStdString());
        const auto reduced = readPngReduced(readFile(dir + u'/' + name + QStringLiteral(".png")), factor);
        ASSERT_TRUE(reduced);
        EXPECT_EQ(reduced->width, f[2].toInt());
        EXPECT_EQ(reduced->height, f[3].toInt());
        EXPECT_EQ(reduced->hasAlpha, f[4] == "1");
        EXPECT_EQ(reduced->gray, f[5] == "1");
        const QByteArray want = readFile(dir + u'/' + name + u'-' + QString::number(factor) + QStringLiteral(".argb"));
        ASSERT_EQ(qsizetype(reduced->pixels.size()) * 4, want.size());
        int wrong = 0;
        for (size_t i = 0; i < reduced->pixels.size(); ++i)
            wrong += reduced->pixels[i] != qFromLittleEndian<quint32>(want.constData() + i * 4);
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_EQ(count, 16 * 3);
}

// A PNG cut off or with a broken checksum in what makes its pixels is refused; damage outside
// them (a comment's checksum, bytes after the end) is not.
TEST(PngReducedReader, RefusesWhatEndsEarlyOrIsCorrupt)
{
    const QString dir = freshDir(QStringLiteral("png-damage"));
    ASSERT_EQ(runPython({makePictures(), QStringLiteral("cases"), dir}).exitCode, 0);
    const QByteArray png = readFile(dir + QStringLiteral("/rgb16.png"));
    const qsizetype idat = png.indexOf("IDAT") - 4;
    const qsizetype iend = png.indexOf("IEND") - 4;
    ASSERT_GT(idat, 0);
    ASSERT_GT(iend, idat);
    const auto flipped = [&](qsizetype at) {
        QByteArray b = png;
        b[at] = char(b[at] ^ 0x40);
        return b;
    };
    QByteArray badComment = chunk("tEXt", QByteArray("Comment\0Scan", 12));
    badComment[badComment.size() - 1] = char(badComment.back() ^ 1);
    // The zlib stream of half the rows, in a chunk whose checksum is right.
    const QByteArray head = png.left(idat);
    const QByteArray fewRows = head + chunk("IDAT", qCompress(QByteArray(23 / 2 * (1 + 37 * 6), '\0')).mid(4))
        + chunk("IEND", {});

    struct Case {
        const char* what;
        QByteArray bytes;
        bool taken;
    };
    const Case cases[] = {
        {"whole", png, true},
        {"bytes after the end", png + QByteArray(100, 'x'), true},
        {"a comment with a wrong checksum", head + badComment + png.mid(idat), true},
        {"the signature only", png.left(8), false},
        {"cut in the header", png.left(20), false},
        {"cut after the header", png.left(33), false},
        {"cut in the pixels", png.left((idat + iend) / 2), false},
        {"cut before the end chunk", png.left(iend), false},
        {"pixel data changed", flipped((idat + iend) / 2), false},
        {"pixel checksum changed", flipped(iend - 2), false},
        {"header checksum changed", flipped(30), false},
        {"too few rows in the data", fewRows, false},
        {"no PNG", QByteArray("GIF89a") + png.mid(6), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases)
        for (int factor : {1, 3})
            EXPECT_EQ(readPngReduced(c.bytes, factor).has_value(), c.taken) << c.what << ", factor " << factor;
}
