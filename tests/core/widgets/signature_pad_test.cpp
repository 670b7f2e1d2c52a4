/*
 * Checks that a signature pad exports its strokes as a transparent PNG cropped to their bounding
 * box plus 3 pixels on each side, and yields no bytes while empty or cleared.
 */
#include "core/widgets/signature_pad.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace velun;

TEST(SignaturePad, ExportsTheStrokesCutToThemWithAMargin)
{
    SignaturePad pad;
    EXPECT_TRUE(pad.isEmpty());
    EXPECT_EQ(pad.toPngBytes(), std::nullopt);

    pad.addStroke(QPolygonF {QPointF(10, 20), QPointF(110, 60)});
    const auto png = pad.toPngBytes();
    ASSERT_TRUE(png);
    const QImage image = QImage::fromData(*png, "PNG");
    // The points span 100 by 40, and twice 3 pixels of margin make 106 by 46.
    EXPECT_EQ(image.size(), QSize(106, 46));
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);             // transparent ground
    EXPECT_EQ(qAlpha(image.pixel(105, 0)), 0);
    EXPECT_GT(qAlpha(image.pixel(4, 3)), 0);              // the stroke starts 3 pixels in
    EXPECT_EQ(qAlpha(image.pixel(1, 3)), 0);
    const QRgb ink = image.pixel(53, 23);                  // the middle of the line is black
    EXPECT_GT(qAlpha(ink), 200);
    EXPECT_LT(qRed(ink), 60);

    // A single point still widens the box over both strokes: y now runs from 5 to 60, so the
    // height is 55 + 6 = 61.
    pad.addStroke(QPolygonF {QPointF(200.6, 5)});
    EXPECT_EQ(QImage::fromData(*pad.toPngBytes(), "PNG").size(), QSize(196, 61)); // 190.6 + 6, fraction dropped

    pad.clear();
    EXPECT_TRUE(pad.isEmpty());
    EXPECT_EQ(pad.toPngBytes(), std::nullopt);
}
