/*
 * Checks which texts get wrapped in Unicode isolate marks, so that a field with right-to-left
 * letters or direction controls cannot reorder the line around it. A table covers the single-field
 * call, with plain and Greek text coming back unchanged; the second test joins several fields and
 * expects the wrapping per field, with the separator outside the marks.
 */
#include "core/utils/isolated_text.h"

#include <gtest/gtest.h>

using namespace velun;

namespace {

const QString fsi(QChar(0x2068));
const QString pdi(QChar(0x2069));

} // namespace

TEST(IsolatedText, OnlyTextThatCanTurnTheLineIsWrapped)
{
    struct Case { const char* field; bool wrapped; };
    const Case cases[] = {
        {"Koch", false},
        {"", false},
        {"M\u00FCller-\u015Eahin", false},
        {"\u039D\u03AF\u03BA\u03B7", false},       // Greek reads left to right
        {"\u202EKoch", true},                      // right-to-left override
        {"Koch\u202B", true},                      // an embedding left open
        {"\u05DB\u05D4\u05DF", true},              // Hebrew
        {"\u0639\u0644\u064A", true},              // Arabic
        {"\u0661\u0662", true},                    // Arabic-Indic digits
        {"\u2067x", true},                         // an isolate of its own
        {"\U00010900", true},                      // Phoenician, beyond the first plane
    };
    for (const auto& c : cases) {
        const QString field = QString::fromUtf8(c.field);
        EXPECT_EQ(isolated(field), c.wrapped ? fsi + field + pdi : field) << c.field;
    }
}

TEST(IsolatedText, JoinIsolatesEachField)
{
    const QString rlo(QChar(0x202E));
    // Only the first field holds an override, so its closing mark comes before the comma and Kurt
    // stays bare.
    EXPECT_EQ(joinIsolated({ rlo + "Koch", "Kurt" }, u", "), fsi + rlo + "Koch" + pdi + ", Kurt");
    EXPECT_EQ(joinIsolated({ "DB", "Leipzig" }, u" \u2022 "), QStringLiteral("DB \u2022 Leipzig"));
    EXPECT_EQ(joinIsolated({}, u", "), QString());
}
