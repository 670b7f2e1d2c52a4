/*
 * Checks that trimming strips Unicode white space and the byte order mark from both ends of a
 * text, and that a text with nothing left counts as absent. A last test covers a map that iterates
 * in the order its keys first came in.
 */
#include "core/utils/insertion_ordered_map.h"
#include "core/utils/white_space_trim.h"

#include <gtest/gtest.h>

using namespace velun;

TEST(WhiteSpaceTrimTest, TrimsEveryUnicodeWhiteSpaceAndTheByteOrderMarkOnly)
{
    // The 25 characters with the White_Space property, and U+FEFF.
    const char16_t trimmable[]
        = { 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005,
              0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF };
    for (char16_t c : trimmable) {
        // One character in front and two behind make the trim repeat at the end, while the blank
        // inside "a b" must survive.
        const QString around = QString(QChar(c)) + QStringLiteral("a b") + QChar(c) + QChar(c);
        EXPECT_EQ(trimWhiteSpace(around), u"a b") << std::hex << int(c);
    }
    // Look-alikes that are not white space stay: zero-width space and joiner, the Mongolian
    // vowel separator (white space only in old Unicode versions), word joiner, control 0x1C.
    const char16_t kept[] = { 0x200B, 0x200D, 0x180E, 0x2060, 0x1C, 0x00AD };
    for (char16_t c : kept) {
        const QString around = QString(QChar(c)) + QStringLiteral("x") + QChar(c);
        EXPECT_EQ(trimWhiteSpace(around), around) << std::hex << int(c);
    }
    EXPECT_EQ(trimWhiteSpace(u" \u00A0\uFEFF "), u"");
    EXPECT_EQ(trimWhiteSpace(u"  inner  blanks stay "), u"inner  blanks stay");
}

TEST(WhiteSpaceTrimTest, TrimmedOrNullTreatsEmptyAndAbsentAlike)
{
    // Three ways to have no text, absent, null and blank after trimming, must come back as
    // nullopt.
    EXPECT_EQ(trimmedOrNull(std::nullopt), std::nullopt);
    EXPECT_EQ(trimmedOrNull(QString()), std::nullopt);
    EXPECT_EQ(trimmedOrNull(QStringLiteral("\t\u3000")), std::nullopt);
    EXPECT_EQ(trimmedOrNull(QStringLiteral("\uFEFFKöln ")), QStringLiteral("Köln"));
    EXPECT_EQ(trimmedOrNull(QStringLiteral("Köln")), QStringLiteral("Köln"));
}

TEST(InsertionOrderedMapTest, KeepsFirstInsertionOrderAndReplacesInPlace)
{
    InsertionOrderedMap<QString, int> m;
    // Relies on operator[] starting a new key at 0, so "b" reaches 2 over two increments.
    ++m[QStringLiteral("b")];
    ++m[QStringLiteral("a")];
    ++m[QStringLiteral("b")];
    m.insert(QStringLiteral("c"), 7);
    // "a" held 1 at this point; 5 replaces it, yet the key stays second, ahead of "c".
    m.insert(QStringLiteral("a"), 5);
    QStringList keys;
    QList<int> values;
    for (const auto& [k, v] : m) {
        keys << k;
        values << v;
    }
    EXPECT_EQ(keys, (QStringList { QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c") }));
    EXPECT_EQ(values, (QList<int> { 2, 5, 7 }));
    ASSERT_NE(m.find(QStringLiteral("c")), nullptr);
    EXPECT_EQ(*m.find(QStringLiteral("c")), 7);
    EXPECT_EQ(m.find(QStringLiteral("z")), nullptr);
}
