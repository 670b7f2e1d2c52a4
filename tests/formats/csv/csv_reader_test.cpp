#include "formats/csv/csv_reader.h"

#include <gtest/gtest.h>

using namespace velun;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

} // namespace

TEST(CsvDecode, ByteOrderMarkIsDroppedAndUtf8Kept)
{
    const QByteArray utf8 = QStringLiteral("Nachname;Straße\nMüller;Hauptstraße").toUtf8();
    EXPECT_EQ(CsvReader::decode("\xEF\xBB\xBF" + utf8), CsvReader::decode(utf8));
    EXPECT_EQ(CsvReader::decode(utf8), QStringLiteral("Nachname;Straße\nMüller;Hauptstraße"));
    // Only a leading mark is dropped; one further in is a character of the text.
    EXPECT_EQ(CsvReader::decode("a\xEF\xBB\xBF"), QString(QStringLiteral("a")) + QChar(0xFEFF));
}

TEST(CsvDecode, AnyInvalidUtf8MakesTheWholeFileLatin1)
{
    EXPECT_EQ(CsvReader::decode(bytes({ 'M', 0xFC, 'l', 'l', 'e', 'r' })), QStringLiteral("Müller"));
    // Correct UTF-8 umlauts before one stray Latin-1 byte turn into two characters each.
    const QByteArray mixed = QStringLiteral("Jürgen;").toUtf8() + bytes({ 0xFC });
    EXPECT_EQ(CsvReader::decode(mixed), QStringLiteral("J\u00C3\u00BCrgen;\u00FC"));
    // The mark is dropped before the fallback too.
    EXPECT_EQ(CsvReader::decode(bytes({ 0xEF, 0xBB, 0xBF, 0xE9 })), QStringLiteral("é"));
}

TEST(CsvDecode, StrictUtf8RefusesWhatLenientDecodersRepair)
{
    struct Case {
        QByteArray in;
        bool valid;
        const char* why;
    };
    const Case cases[] = {
        { "plain ascii", true, "ascii" },
        { bytes({ 0xC3, 0xBC }), true, "two-byte" },
        { bytes({ 0xE2, 0x82, 0xAC }), true, "euro sign" },
        { bytes({ 0xF0, 0x9F, 0x8F, 0xB3 }), true, "four-byte" },
        { bytes({ 0xC0, 0xAF }), false, "overlong slash" },
        { bytes({ 0xE0, 0x80, 0xAF }), false, "overlong three-byte" },
        { bytes({ 0xED, 0xA0, 0x80 }), false, "surrogate" },
        { bytes({ 0xF4, 0x90, 0x80, 0x80 }), false, "above U+10FFFF" },
        { bytes({ 0xF5, 0x80, 0x80, 0x80 }), false, "lead byte F5" },
        { bytes({ 0xC3 }), false, "cut off at the end" },
        { bytes({ 0xE2, 0x82 }), false, "cut off three-byte" },
        { bytes({ 0x80 }), false, "lone continuation" },
        { bytes({ 0xC3, 0x41 }), false, "missing continuation" },
        { bytes({ 0x00, 0x41 }), true, "NUL is valid" },
        { QByteArray("eight ascii bytes, then ") + bytes({ 0xC3, 0xBC }), true, "umlaut after a long ASCII run" },
        { QByteArray("eight ascii bytes, then ") + bytes({ 0xC3, 0x41 }), false, "bad sequence after a long run" },
        { QByteArray("sixteen bytes...") + bytes({ 0xE2, 0x82 }), false, "cut off after a long run" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvReader::isStrictUtf8(c.in), c.valid) << c.why;
}

TEST(CsvReadRows, TableOfTexts)
{
    struct Case {
        QString text;
        QList<QStringList> rows;
        const char* why;
    };
    const Case cases[] = {
        { "", {}, "empty text has no row" },
        { "a;b\n1;2", { { "a", "b" }, { "1", "2" } }, "plain" },
        { "a;b\n1;2\n", { { "a", "b" }, { "1", "2" } }, "final line end starts no row" },
        { "a;b\r\n1;2\r\n", { { "a", "b\r" }, { "1", "2\r" } }, "CR stays in the last cell" },
        { "a\n\nb", { { "a" }, { "" }, { "b" } }, "empty line is one empty cell" },
        { "\n", { { "" } }, "a lone line end" },
        { "a;;\n", { { "a", "", "" } }, "empty cells kept" },
        { "\"x;y\";z", { { "x;y", "z" } }, "separator in quotes" },
        { "\"line\nbreak\";z", { { "line\nbreak", "z" } }, "line end in quotes" },
        { "\"say \"\"hi\"\"\"", { { "say \"hi\"" } }, "doubled quote" },
        { "00123;1.5", { { "00123", "1.5" } }, "no number conversion" },
        { "ab\"c;d", { { "ab\"c", "d" } }, "quote inside an unquoted cell" },
        { "\"open;x\ny", { { "open;x\ny" } }, "unclosed quote runs to the end" },
        { "\"ab\"cd;e", { { "abcd", "e" } }, "text after a closing quote joins the cell" },
        { "\"\";x", { { "", "x" } }, "empty quoted cell" },
        { "\"", { { "" } }, "a lone quote" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvReader::readRows(c.text), c.rows) << c.why;
}

TEST(CsvReadBytes, SameRowsAsTheDecodedText)
{
    const QByteArray bom = bytes({ 0xEF, 0xBB, 0xBF });
    const QByteArray cases[] = {
        "a;b\n1;2",
        bom + QStringLiteral("Nachname;Straße\r\nMüller;\"Haupt\nstraße\"\r\n").toUtf8(),
        bytes({ 'M', 0xFC, 'l', 'l', 'e', 'r', ';', '"', 's', 'a', 'y', '"', '"', 0xE9, '"', '"', '"', '\n', 'x' }),
        QStringLiteral("x;\"ab\"cd\n\"open;ü\n;").toUtf8(),
        QStringLiteral("\"🏳️\";\"a;b\"\n\n€").toUtf8(),
        bom,
        bom + "\n\n",
        "\n",
        bom + bytes({ 0xFC }), // the mark, then Latin-1
        "a;b\n" + bom + "\n" + bom + "x;y", // the mark again where a row starts: a character of the row
        bom + bom + "a",
    };
    for (const QByteArray& b : cases) {
        const CsvTable table = CsvReader::readBytes(b);
        QList<QStringList> rows;
        for (qsizetype r = 0; r < table.rowCount(); ++r)
            rows << table.rowTexts(r);
        EXPECT_EQ(rows, CsvReader::readRows(CsvReader::decode(b))) << b.toHex().constData();
    }
}

TEST(CsvReadBytes, ContentSeenWithoutSplittingIsRealText)
{
    struct Case {
        QByteArray row;
        bool sure;
    };
    const Case cases[] = {
        { "x;y", true },
        { " ; \t\r", false },
        { "\"\";\"\"", false },
        { bytes({ 0xC2, 0xA0, ';', 'a' }), true },
        { bytes({ 0xC2, 0xA0, ';', 0xC3, 0xBC }), false }, // ü: not decided without decoding
        { "\"a\"", true },
    };
    for (const Case& c : cases) {
        const CsvTable table = CsvReader::readBytes("h\n" + c.row);
        EXPECT_EQ(table.surelyHoldsText(1), c.sure) << c.row.constData();
    }
}
