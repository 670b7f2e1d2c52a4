#include "core/utils/code_point_order.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace velun;

namespace {

int sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

// The order must be the one of the texts' UTF-8 bytes, which is how the store compares them.
TEST(CodePointOrder, AgreesWithTheOrderOfUtf8Bytes)
{
    const char* texts[] = { "", "a", "ab", "B", "Müller", "Mueller", "Ärmel", "\xED\x9F\xBF" /* U+D7FF */,
        "\xEE\x80\x80" /* U+E000 */, "\xEF\xAC\x81" /* U+FB01 */, "\xEF\xBF\xBD" /* U+FFFD */,
        "\xF0\x90\x80\x80" /* U+10000 */, "\xF0\x9D\x94\x84" /* U+1D504 */, "\xF0\x9D\x94\x84" "a",
        "\xF4\x8F\xBF\xBF" /* U+10FFFF */ };
    for (const char* x : texts) {
        for (const char* y : texts) {
            const QByteArray a(x), b(y);
            const int common = std::memcmp(a.constData(), b.constData(), std::size_t(std::min(a.size(), b.size())));
            const int bytes = common != 0 ? sign(common) : sign(int(a.size() - b.size()));
            EXPECT_EQ(sign(compareByCodePoint(QString::fromUtf8(a), QString::fromUtf8(b))), bytes)
                << a.toHex().constData() << " vs " << b.toHex().constData();
        }
    }
}
