#include "formats/picture/picture_metadata.h"
#include "formats/picture/png_reduced_reader.h"
#include "python_tools.h"
#include "test_support.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace velun;
using namespace velun::test;

namespace {

// A picture of the kind, written by a separate PNG writer: 300 x 100 pixels, and beside them
// `megabytes` of the kind's metadata.
QByteArray madePng(const QString& dir, const char* kind, double megabytes)
{
    const QString path = dir + u'/' + QLatin1String(kind) + QStringLiteral(".png");
    const PythonRun run = runPython({fixturePath(QStringLiteral("tools/make_pictures.py")), QStringLiteral("metadata"),
        path, QLatin1String(kind), QString::number(megabytes)});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    return readFile(path);
}

QByteArray segment(quint8 marker, const QByteArray& payload)
{
    QByteArray out("\xff");
    out += char(marker);
    QByteArray length(2, '\0');
    qToBigEndian<quint16>(quint16(payload.size() + 2), length.data());
    return out + length + payload;
}

} // namespace

TEST(PictureMetadata, APngKeepsItsPixelChunksAlone)
{
    const QString dir = freshDir(QStringLiteral("png-metadata"));
    const QByteArray plain = madePng(dir, "none", 0);
    ASSERT_FALSE(plain.isEmpty());
    struct Case {
        const char* kind;
        double megabytes;
        qsizetype allowance;
        bool beyondPixels;
    };
    const Case cases[] = {
        {"text", 1, 4096, true},
        {"ztext", 1, 4096, true},
        {"itext", 1, 4096, true},
        {"icc", 1, 4096, true},
        {"exif", 1, 4096, true},
        {"private", 1, 4096, true},
        {"trailing", 1, 4096, true},
        {"text", 0.001, 4096, false}, // a short comment, within what an ordinary PNG carries
        {"text", 0.001, 0, true},
        {"none", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.megabytes));
        const QByteArray file = madePng(dir, c.kind, c.megabytes);
        QByteArray png = file;
        EXPECT_EQ(dropPngMetadata(png, c.allowance), c.beyondPixels);
        // The chunks that stay are the pixels' own, as the writer wrote them.
        EXPECT_EQ(png, c.beyondPixels ? plain : file);
        EXPECT_LE(png.capacity(), plain.size() * 2) << "the memory of what was dropped is given back";
    }

    // Image data longer than its pixels unpacked: nothing to drop, yet more than the pixels need.
    QByteArray padded = madePng(dir, "padded", 1);
    const QByteArray before = padded;
    EXPECT_TRUE(dropPngMetadata(padded, 4096));
    EXPECT_EQ(padded, before);

    // Cut off in its image data: the text before it goes, the rest stays for the reader to refuse.
    const QByteArray text = madePng(dir, "text", 0.5);
    QByteArray cut = text.left(text.size() - 1000);
    EXPECT_TRUE(dropPngMetadata(cut, 4096));
    EXPECT_EQ(cut, plain.left(plain.size() - 1000));
    EXPECT_FALSE(readPngReduced(cut, 1));

    // No PNG at all.
    QByteArray other("GIF89a and more");
    EXPECT_FALSE(dropPngMetadata(other));
    EXPECT_EQ(other, QByteArray("GIF89a and more"));
}

TEST(PictureMetadata, AJpegKeepsWhatDrawsIt)
{
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const QByteArray plain = readFile(fixturePath(
            progressive ? QStringLiteral("pictures/signature_progressive.jpg") : QStringLiteral("pictures/signature.jpg")));
        ASSERT_TRUE(plain.startsWith("\xff\xd8"));
        const QByteArray exif = segment(0xE1, QByteArray("Exif\0\0MM\0\x2a\0\0\0\x08\0\0", 16));
        const QByteArray big(60000, 'x');
        // Where a camera or an editor puts them: after the start, between the scans, at the end.
        const qsizetype secondScan = plain.indexOf("\xff\xda", plain.indexOf("\xff\xda") + 2);
        QByteArray loaded = plain.left(2) + exif + segment(0xFE, "Kommentar")
            + segment(0xE2, QByteArray("ICC_PROFILE\0", 12) + big)
            + segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + big) + segment(0xE1, exif.mid(4))
            + segment(0xED, QByteArray("Photoshop 3.0\0", 14) + big) + "\x12\x34"
            + plain.mid(2, (progressive ? secondScan : plain.size() - 2) - 2);
        if (progressive)
            loaded += segment(0xFE, big) + plain.mid(secondScan, plain.size() - 2 - secondScan);
        loaded += segment(0xFE, big) + plain.right(2) + "trailing bytes";
        dropJpegMetadata(loaded);
        EXPECT_EQ(loaded, plain.left(2) + exif + plain.mid(2));
    }

    // Cut off in a comment after its pixels: the comment before them goes, the cut rest stays.
    const QByteArray plain = readFile(fixturePath(QStringLiteral("pictures/signature.jpg")));
    const QByteArray cutRest = QByteArray("\xff\xfe\x10\x00" "abc", 7);
    QByteArray cut = plain.left(2) + segment(0xFE, "Kommentar") + plain.mid(2, plain.size() - 4) + cutRest;
    dropJpegMetadata(cut);
    EXPECT_EQ(cut, plain.left(plain.size() - 2) + cutRest);
}

namespace {

QByteArray riffChunk(const char* type, const QByteArray& payload)
{
    QByteArray length(4, '\0');
    qToLittleEndian<quint32>(quint32(payload.size()), length.data());
    return QByteArray(type, 4) + length + payload + (payload.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}

QByteArray riff(const QByteArray& chunks)
{
    QByteArray length(4, '\0');
    qToLittleEndian<quint32>(quint32(chunks.size() + 4), length.data());
    return "RIFF" + length + "WEBP" + chunks;
}

QByteArray extendedHeader(quint8 flags)
{
    return riffChunk("VP8X", QByteArray(1, char(flags)) + QByteArray(3, '\0') + QByteArray("\x2b\x01\x00\x63\x00\x00", 6));
}

} // namespace

TEST(PictureMetadata, AWebpKeepsItsFramesAlone)
{
    const QByteArray alpha = riffChunk("ALPH", QByteArray(301, 'a'));
    const QByteArray frame = riffChunk("VP8 ", QByteArray(1000, 'f'));
    const QByteArray big(1 << 20, 'm');
    QByteArray webp = riff(extendedHeader(0x20 | 0x10 | 0x08 | 0x04) + riffChunk("ICCP", big) + alpha + frame
        + riffChunk("EXIF", big) + riffChunk("XMP ", big.left(999)) + riffChunk("prvt", big)) + "trailing";
    dropWebpMetadata(webp);
    EXPECT_EQ(webp, riff(extendedHeader(0x10) + alpha + frame));

    // A simple WebP carries nothing beside its frame.
    const QByteArray simple = riff(frame);
    QByteArray same = simple;
    dropWebpMetadata(same);
    EXPECT_EQ(same, simple);

    // Cut off in its frame: the profile before it goes, the rest stays for the reader to refuse.
    QByteArray cut = riff(extendedHeader(0x20) + riffChunk("ICCP", big) + frame).chopped(100);
    dropWebpMetadata(cut);
    const QByteArray whole = riff(extendedHeader(0) + frame);
    EXPECT_EQ(cut.mid(8), whole.mid(8).chopped(100));
    EXPECT_EQ(qFromLittleEndian<quint32>(cut.constData() + 4), quint32(whole.size() - 8)) << "the size it was written with";
}

namespace {

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), length.data());
    return length + QByteArray(type, 4) + data + QByteArray(4, '\0'); // the checksum is not read
}

QByteArray deflated(const QByteArray& data)
{
    return qCompress(data).mid(4); // without Qt's length in front: a zlib stream
}

QByteArray pngWith(const QByteArray& chunks)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(1, header.data());
    qToBigEndian<quint32>(1, header.data() + 4);
    header[8] = 8;
    header[9] = 2;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + chunks + pngChunk("IDAT", deflated("\0\0\0\0"))
        + pngChunk("IEND", {});
}

QByteArray iccPart(int number, int of, const QByteArray& part)
{
    return segment(0xE2, QByteArray("ICC_PROFILE\0", 12) + char(number) + char(of) + part);
}

QByteArray jpegWith(const QByteArray& segments)
{
    return QByteArray("\xff\xd8", 2) + segment(0xE0, QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14)) + segments
        + segment(0xDA, QByteArray(10, '\0')) + QByteArray("\x12\x34\xff\xd9", 4);
}

} // namespace

// The colour profile a picture carries, read whole before its metadata is dropped, or not at all
// when it is broken, cut off or too large to be a real one.
TEST(PictureMetadata, TheColourProfileIsReadWholeOrNotAtAll)
{
    QByteArray profile;
    for (int i = 0; i < 3000; ++i)
        profile += char(i * 7 % 251);
    const QByteArray a = profile.left(1000), b = profile.mid(1000, 1000), c = profile.mid(2000);
    const QByteArray named = QByteArray("ICC Profil\0\0", 12);
    const qsizetype bound = 4096;
    const QByteArray huge(bound + 1, 'x');
    struct Case {
        const char* what;
        QByteArray picture;
        QByteArray profile; // empty: none is read
    };
    const Case cases[] = {
        {"PNG", pngWith(pngChunk("iCCP", named + deflated(profile))), profile},
        {"PNG, profile after the image data", pngWith({}).insert(pngWith({}).size() - 12, pngChunk("iCCP", named + deflated(profile))), {}},
        {"PNG, no name", pngWith(pngChunk("iCCP", QByteArray("\0\0", 2) + deflated(profile))), {}},
        {"PNG, name without its end", pngWith(pngChunk("iCCP", QByteArray(90, 'n'))), {}},
        {"PNG, unknown packing", pngWith(pngChunk("iCCP", QByteArray("ICC\0\1", 5) + deflated(profile))), {}},
        {"PNG, packed data cut off", pngWith(pngChunk("iCCP", named + deflated(profile).chopped(5))), {}},
        {"PNG, packed data broken", pngWith(pngChunk("iCCP", named + QByteArray(40, '\xee'))), {}},
        {"PNG, unpacks beyond the bound", pngWith(pngChunk("iCCP", named + deflated(huge))), {}},
        {"PNG, chunk longer than the file", pngWith(pngChunk("iCCP", named + deflated(profile))).left(60), {}},
        {"JPEG in three parts", jpegWith(iccPart(1, 3, a) + iccPart(2, 3, b) + iccPart(3, 3, c)), profile},
        {"JPEG, parts out of order", jpegWith(iccPart(3, 3, c) + iccPart(1, 3, a) + iccPart(2, 3, b)), profile},
        {"JPEG, a part missing", jpegWith(iccPart(1, 3, a) + iccPart(3, 3, c)), {}},
        {"JPEG, a part twice", jpegWith(iccPart(1, 2, a) + iccPart(1, 2, a) + iccPart(2, 2, b)), {}},
        {"JPEG, counts differ", jpegWith(iccPart(1, 2, a) + iccPart(2, 3, b)), {}},
        {"JPEG, part number 0", jpegWith(iccPart(0, 1, a)), {}},
        {"JPEG, parts beyond the bound", jpegWith(iccPart(1, 2, huge.left(3000)) + iccPart(2, 2, huge.left(3000))), {}},
        {"JPEG, a profile after the scan", jpegWith({}).insert(jpegWith({}).size() - 2, iccPart(1, 1, a)), {}},
        {"JPEG, segment longer than the file", jpegWith(iccPart(1, 1, profile)).left(200), {}},
        {"WebP", riff(riffChunk("VP8X", QByteArray(10, '\0')) + riffChunk("ICCP", profile)), profile},
        {"WebP, beyond the bound", riff(riffChunk("ICCP", huge)), {}},
        {"WebP, chunk longer than the file", riff(riffChunk("ICCP", profile)).left(100), {}},
        {"no picture", QByteArray("ICC_PROFILE kein Bild"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(colourProfile(c.picture, bound), c.profile);
    }
}
