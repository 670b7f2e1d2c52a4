#include "formats/picture/picture_check.h"
#include "python_tools.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace velun;
using namespace velun::test;

// The pictures in fixtures/pictures were made once: the JPEGs (baseline and progressive) and the
// BMP by Qt's writers, the GIF by a small LZW writer of literal codes.
TEST(PictureCheck, CutOffOrCorruptDataIsToldFromWhole)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* format;
        bool whole;
    };
    std::vector<Case> cases;
    for (const char* name : {"signature.jpg", "signature_progressive.jpg"}) {
        const QByteArray jpeg = readFile(fixturePath(QStringLiteral("pictures/") + QLatin1String(name)));
        ASSERT_TRUE(jpeg.endsWith("\xff\xd9"));
        const qsizetype end = jpeg.size() - 2;
        QByteArray marker = jpeg;
        marker.replace(jpeg.size() * 3 / 4, 2, "\xff\xd9");
        cases.insert(cases.end(), {
            {"whole", jpeg, "jpeg", true},
            {"bytes after the end marker", jpeg + QByteArray(50, '\x17'), "jpeg", true},
            {"bytes before the end marker", jpeg.left(end) + QByteArray(5, '\0') + jpeg.mid(end), "jpeg", true},
            {"without the end marker", jpeg.left(end), "jpeg", false},
            {"cut in the pixels", jpeg.left(jpeg.size() * 2 / 3), "jpeg", false},
            {"cut in the header", jpeg.left(100), "jpeg", false},
            {"an end marker amid the pixels", marker, "jpeg", false},
            {"the start marker only", jpeg.left(2), "jpeg", false},
        });
    }
    const QByteArray gif = readFile(fixturePath(QStringLiteral("pictures/signature.gif")));
    ASSERT_TRUE(gif.endsWith("\x00\x3b"));
    const QByteArray bmp = readFile(fixturePath(QStringLiteral("pictures/signature.bmp")));
    cases.insert(cases.end(), {
        {"whole", gif, "gif", true},
        {"without the trailer", gif.left(gif.size() - 1), "gif", true},
        {"cut before the last block ends", gif.left(gif.size() - 2), "gif", false},
        {"cut in the pixels", gif.left(gif.size() / 2), "gif", false},
        {"cut in the colour table", gif.left(15), "gif", false},
        {"cut in the picture's head", gif.left(25), "gif", false},
        {"a trailer before any picture", gif.left(19) + "\x3b", "gif", false},
        {"whole", bmp, "bmp", true},
        {"bytes after the rows", bmp + "xyz", "bmp", true},
        {"one byte short", bmp.left(bmp.size() - 1), "bmp", false},
        {"cut in the header", bmp.left(30), "bmp", false},
        {"PNG, left to its reader", "\x89PNG", "png", true},
    });
    for (const Case& c : cases)
        EXPECT_EQ(pictureDataIsWhole(c.bytes, c.format), c.whole) << c.format << ": " << c.what;
}
