/*
 * Pins the order that compareMemberNumbers gives: texts of digits come first by value, then the
 * other texts, led by the empty one.
 */
#include "core/utils/member_number_order.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

using namespace velun;

TEST(MemberNumberOrder, NumbersByValueThenTexts)
{
    // 0010 and 10 have the same value but still need a fixed order, and the 23-digit number is too
    // large for a 64-bit integer.
    QStringList ids{"A1", "10", "9", "100", "0010", "", "b2", "B2", "20", "12345678901234567890123", "9a"};
    std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) { return compareMemberNumbers(a, b) < 0; });
    EXPECT_EQ(ids, (QStringList{"9", "0010", "10", "20", "100", "12345678901234567890123", "", "9a", "A1", "B2", "b2"}));
}

TEST(MemberNumberOrder, IsATotalOrder)
{
    const QStringList ids{"7", "007", "07", "x", "X", "", "10", "1O", "٣"};
    for (const QString& a : ids) {
        EXPECT_EQ(compareMemberNumbers(a, a), 0);
        for (const QString& b : ids) {
            // Exact negation is required here, not just the opposite sign.
            EXPECT_EQ(compareMemberNumbers(a, b), -compareMemberNumbers(b, a)) << a.toStdString() << " " << b.toStdString();
            if (a != b) {
                EXPECT_NE(compareMemberNumbers(a, b), 0) << a.toStdString() << " " << b.toStdString();
            }
            for (const QString& c : ids) {
                if (compareMemberNumbers(a, b) < 0 && compareMemberNumbers(b, c) < 0) {
                    EXPECT_LT(compareMemberNumbers(a, c), 0);
                }
            }
        }
    }
}
