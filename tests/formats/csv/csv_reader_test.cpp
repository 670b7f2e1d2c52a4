/*
 * Checks how CsvReader turns the raw bytes of a file into rows of text cells. The reader first
 * settles the encoding, from a byte order mark, the balance of well-formed and malformed UTF-8
 * sequences and the expected column names, then the separator, and then splits rows and cells.
 * There are two ways to the same rows: decode followed by readRows, and readBytes, which gives a
 * CsvTable that also knows its encoding, separator and repaired rows. One test holds both ways to
 * equal results, so a change to the splitting rules has to reach both.
 */
#include "formats/csv/csv_reader.h"

#include <gtest/gtest.h>

using namespace velun;

namespace {

// Takes int values because bytes such as 0xFC may not fit a signed char in a braced list.
// Appending them one by one keeps zero bytes, at which a QByteArray made from a plain string
// literal would end.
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

TEST(CsvDecode, WithoutMoreWellFormedThanMalformedSequencesTheFileIsWindows1252)
{
    // 0xFC cannot start a UTF-8 sequence, so there are no well-formed sequences against one
    // malformed.
    EXPECT_EQ(CsvReader::decode(bytes({ 'M', 0xFC, 'l', 'l', 'e', 'r' })), QStringLiteral("Müller"));
    // One correct UTF-8 umlaut and one stray Latin-1 byte: the umlaut turns into two characters.
    const QByteArray mixed = QStringLiteral("Jürgen;").toUtf8() + bytes({ 0xFC });
    // One against one is a tie, and UTF-8 needs a majority. So C3 BC, the UTF-8 form of ü, is read
    // as the two characters U+00C3 and U+00BC.
    EXPECT_EQ(CsvReader::decode(mixed), QStringLiteral("J\u00C3\u00BCrgen;\u00FC"));
    // The mark is dropped before the fallback too.
    EXPECT_EQ(CsvReader::decode(bytes({ 0xEF, 0xBB, 0xBF, 0xE9 })), QStringLiteral("é"));
}

// A UTF-8 file with a few broken sequences stays UTF-8; only a file without well-formed
// multi-byte sequences, or with no fewer broken ones, is Windows-1252.
TEST(CsvDecode, MalformedSequencesInAUtf8File)
{
    // ED A0 BD encodes the high surrogate D83D and ED B8 80 the low one DE00. Strict UTF-8 forbids
    // both, but in this order they stand for a single character and are replaced by a single
    // U+FFFD.
    const QByteArray cesuEmoji = bytes({ 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80 }); // U+1F600 the Java way
    const QByteArray loneSurrogate = bytes({ 0xED, 0xA0, 0xBD });
    // The six sequences outnumber the malformed ones appended in the cases below, which keeps
    // those files UTF-8.
    const QString prefix = QStringLiteral("Müller;Köln;Straße;Äöü;"); // six well-formed sequences
    const QByteArray muellerKoeln = prefix.toUtf8();
    struct Case {
        QByteArray in;
        QString out;
        const char* why;
    };
    // The number of U+FFFD is part of the contract: a sequence cut off at the end gives one,
    // surrogates in the wrong order two, and C0 AF one for each byte. "Ä😀" plus 0xFC is decided by
    // two against one; if the four-byte emoji did not count, it would be a tie and the file would
    // be read as Windows-1252.
    const Case cases[] = {
        { muellerKoeln + "A" + cesuEmoji + "B", prefix + QStringLiteral("A\uFFFDB"), "emoji as two surrogates" },
        { muellerKoeln + "A" + loneSurrogate + "B", prefix + QStringLiteral("A\uFFFDB"), "lone surrogate" },
        { muellerKoeln + "J" + bytes({ 0xFC }) + "rgen", prefix + QStringLiteral("J\uFFFDrgen"), "stray Latin-1 byte" },
        { muellerKoeln + bytes({ 0xE2, 0x82 }), prefix + QStringLiteral("\uFFFD"), "cut off at the end: one" },
        { muellerKoeln + bytes({ 0xED, 0xB8, 0x80, 0xED, 0xA0, 0xBD }),
            prefix + QStringLiteral("\uFFFD\uFFFD"), "low before high: two" },
        { muellerKoeln + cesuEmoji + QByteArray("x") + bytes({ 0xC0, 0xAF }) + "y",
            prefix + QStringLiteral("\uFFFDx\uFFFD\uFFFDy"), "overlong: each byte one" },
        { QStringLiteral("Ä😀").toUtf8() + bytes({ 0xFC }), QStringLiteral("Ä😀\uFFFD"), "four-byte characters count too" },
        // Windows-1252 as a whole.
        { bytes({ 'M', 0xFC, 'l', 'l', 'e', 'r', ';', 'K', 0xF6, 'l', 'n' }), QStringLiteral("Müller;Köln"), "true Latin-1" },
        { QByteArray("A") + cesuEmoji, QStringLiteral("A\u00ED\u00A0\u00BD\u00ED\u00B8\u20AC"), "no valid sequence" },
        { QStringLiteral("Jürgen;").toUtf8() + bytes({ 0xFC }), QStringLiteral("J\u00C3\u00BCrgen;\u00FC"),
            "as many malformed as valid" },
        { bytes({ 0xEF, 0xBB, 0xBF }) + muellerKoeln + bytes({ 0xFC }), prefix + QStringLiteral("\uFFFD"),
            "after the mark" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvReader::decode(c.in), c.out) << c.why;
        const CsvTable table = CsvReader::readBytes(c.in);
        // The inputs hold no line end and no quote, so joining the cells of row 0 with ";" must
        // give back the whole decoded text.
        EXPECT_EQ(table.rowTexts(0).join(u';'), c.out) << c.why;
    }
}

TEST(CsvReadBytes, NamesTheRowsWithReplacedCharacters)
{
    const QByteArray cesuEmoji = bytes({ 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80 });
    // Six well-formed sequences, four malformed ones.
    const QByteArray file = QStringLiteral("iD;Straße\r1;Müller\r2;A").toUtf8() + cesuEmoji
        + "\r\n3;\"Zwei\nZeilen\"\n4;B" + bytes({ 0xFC }) + "\n5;" + bytes({ 0xFC, 0xFC })
        + QStringLiteral("\r6;Ökölä").toUtf8();
    // The file mixes CR, CR LF and LF as row ends and has a line break inside quotes, which
    // belongs to row 3 and must not shift the numbers of the rows after it.
    const CsvTable table = CsvReader::readBytes(file);
    ASSERT_EQ(table.rowCount(), 7);
    EXPECT_EQ(table.encoding(), CsvTable::Encoding::RepairedUtf8);
    // Row numbers start at 0 with the header. Row 5 holds two broken bytes but is listed once.
    EXPECT_EQ(table.repairedRows(), (QList<qsizetype> { 2, 4, 5 }));
    EXPECT_EQ(table.rowTexts(5), (QStringList { "5", "\uFFFD\uFFFD" }));

    EXPECT_TRUE(CsvReader::readBytes(QStringLiteral("a;ü\nb").toUtf8()).repairedRows().isEmpty());
    // Reading 0xFC as ü replaces nothing, so choosing Windows-1252 does not by itself mark a row
    // as repaired.
    const CsvTable latin1 = CsvReader::readBytes(bytes({ 'a', ';', 0xFC }));
    EXPECT_EQ(latin1.encoding(), CsvTable::Encoding::Windows1252);
    EXPECT_TRUE(latin1.repairedRows().isEmpty());
    // The five bytes Windows-1252 leaves unused hold no character of the file.
    const CsvTable unused = CsvReader::readBytes(bytes({ 'a', '\n', 'b', 0x81, '\n', 0x9D, 'c', 0x80 }));
    EXPECT_EQ(unused.encoding(), CsvTable::Encoding::Windows1252);
    // 0x81 in row 1 and 0x9D in row 2 are such unused bytes. 0x80 is the euro sign and needs no
    // repair.
    EXPECT_EQ(unused.repairedRows(), (QList<qsizetype> { 1, 2 }));
    EXPECT_EQ(unused.rowTexts(2), QStringList { "\uFFFDc€" });
    // Lone surrogates of UTF-16 too, and a last odd byte.
    const CsvTable utf16 = CsvReader::readBytes(bytes({ 0xFF, 0xFE, 'a', 0, '\n', 0, 0x3D, 0xD8, 'b', 0, '\n', 0, 'c' }));
    EXPECT_EQ(utf16.encoding(), CsvTable::Encoding::Utf16Le);
    // Row 1 starts with 3D D8, the high surrogate D83D, followed by "b" instead of a low
    // surrogate. Row 2 is the single byte "c", half a UTF-16 unit.
    EXPECT_EQ(utf16.repairedRows(), (QList<qsizetype> { 1, 2 }));
    EXPECT_EQ(utf16.rowTexts(1), QStringList { "\uFFFDb" });
}

TEST(CsvDecode, StrictUtf8RefusesWhatLenientDecodersRepair)
{
    struct Case {
        QByteArray in;
        bool valid;
        const char* why;
    };
    // The limits are tested from just outside: F4 90 80 80 would be U+110000, the first value past
    // the Unicode range, and ED A0 80 is D800, the first surrogate. The long ASCII runs are 24 and
    // 16 bytes, so the sequence after them starts at a multiple of eight; a scan that takes ASCII
    // in blocks still has to judge it, and must notice when the data ends inside it.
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
    // A line end closes a row and does not open another, so "\n" is one row with one empty cell
    // while an empty text has none. A quote is special only at the start of a cell: ab"c keeps it,
    // and after a closing quote further text is added to the cell, so "ab"cd gives abcd. Inside
    // quotes a doubled quote stands for one, and separators, line ends and U+FEFF are plain
    // characters. Outside quotes U+FEFF ends the row, or is skipped where a row starts, and it is
    // skipped before the check for an opening quote.
    const Case cases[] = {
        { "", {}, "empty text has no row" },
        { "a;b\n1;2", { { "a", "b" }, { "1", "2" } }, "plain" },
        { "a;b\n1;2\n", { { "a", "b" }, { "1", "2" } }, "final line end starts no row" },
        { "a;b\r\n1;2\r\n", { { "a", "b" }, { "1", "2" } }, "CR LF ends a line" },
        { "a;b\r1;2\r", { { "a", "b" }, { "1", "2" } }, "a CR alone ends a line" },
        { "a\nb\r\nc\rd", { { "a" }, { "b" }, { "c" }, { "d" } }, "mixed line ends" },
        { "a\r\rb", { { "a" }, { "" }, { "b" } }, "two CRs: an empty line between" },
        { "a\n\r\nb", { { "a" }, { "" }, { "b" } }, "LF, then CR LF: an empty line between" },
        { "\"x\ry\";z\r", { { "x\ry", "z" } }, "CR in quotes stays in the cell" },
        { "\"x\r\ny\";z\r\n", { { "x\r\ny", "z" } }, "CR LF in quotes stays in the cell" },
        { "\"ab\"\r1", { { "ab" }, { "1" } }, "CR right after a closing quote" },
        { "a;\"b\"c\rd", { { "a", "bc" }, { "d" } }, "text after a closing quote ends at a CR" },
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
        { "a;b\uFEFFiD;x\n1;2", { { "a", "b" }, { "iD", "x" }, { "1", "2" } }, "a mark inside a line ends it" },
        { "a;\"b\"\uFEFFiD", { { "a", "b" }, { "iD" } }, "also right after a closing quote" },
        { "\"a\uFEFFb\";c", { { "a\uFEFFb", "c" } }, "in quotes it is a character of the cell" },
        { "\uFEFF\uFEFFa\n\uFEFF\"b\";c", { { "a" }, { "b", "c" } }, "marks where a row starts belong to no cell" },
        { "\uFEFF", {}, "a mark alone is no row" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvReader::readRows(c.text), c.rows) << c.why;
}

TEST(CsvReadBytes, SameRowsAsTheDecodedText)
{
    const QStringList expected { "iD", "Straße" };
    const QByteArray bom = bytes({ 0xEF, 0xBB, 0xBF });
    // The inputs combine encodings, separators, marks and open quotes, since these can interact.
    // In the Mac Roman case the final DB 8A is by itself a well-formed UTF-8 pair, but the stray
    // A7 makes it one against one, so the file is not taken as UTF-8. The UTF-16 case repeats its
    // mark at the second row and ends in a lone surrogate.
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
        "a;b\n" + bom + "\n" + bom + "x;y", // the mark again where a row starts
        "a;b" + bom + "x;y\n1;\"2\"" + bom + "z", // a mark inside a line ends it
        bytes({ 'i', 'D', ',', 'S', 't', 'r', 'a', 0xDF, 'e', '\r', '1', ',', '"', 0x80, ';', '"', 0xEF, 0xBB, 0xBF }),
        bytes({ 'i', 'D', ';', 'S', 't', 'r', 'a', 0xA7, 'e', '\r', '1', ';', 0xDB, 0x8A }), // Mac Roman
        bytes({ 0xFE, 0xFF, 0, 'i', 0, 'D', 0, '\t', 0, 'x', 0, '\n', 0xFE, 0xFF, 0, '1', 0, '\t', 0xD8, 0x3D }),
        bom + bom + "a",
        "a;b\r1;2\r\n3;4\n\"x\ry\";5\r",
        QStringLiteral("ä;ö\r").toUtf8() + bytes({ 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80, '\r', 0xFC, '\n' }) + bom + "x",
    };
    for (const QByteArray& b : cases) {
        // Both ways get the same expected names, because these influence the choice of encoding.
        const CsvTable table = CsvReader::readBytes(b, expected);
        QList<QStringList> rows;
        for (qsizetype r = 0; r < table.rowCount(); ++r)
            rows << table.rowTexts(r);
        // The decoded text does not carry the separator that was found, so it is handed over from
        // the table. The failure message prints hex because many of the inputs are not valid
        // UTF-8.
        EXPECT_EQ(rows, CsvReader::readRows(CsvReader::decode(b, expected), table.separator()))
            << b.toHex().constData();
    }
}

TEST(CsvReadBytes, ContentSeenWithoutSplittingIsRealText)
{
    struct Case {
        QByteArray row;
        // False means "not certain", not "empty": the row with ü holds text and still gives false.
        bool sure;
    };
    // Blanks, tabs, quotes and separators do not count as text, a printable ASCII character does.
    // C2 A0 is a no-break space, so bytes outside ASCII prove nothing until they are decoded; with
    // an "a" in the next cell the answer is certain all the same.
    const Case cases[] = {
        { "x;y", true },
        { " ; \t\r", false },
        { "\"\";\"\"", false },
        { bytes({ 0xC2, 0xA0, ';', 'a' }), true },
        { bytes({ 0xC2, 0xA0, ';', 0xC3, 0xBC }), false }, // ü: not decided without decoding
        { "\"a\"", true },
    };
    for (const Case& c : cases) {
        // The "h" line takes index 0, which puts the row under test at index 1.
        const CsvTable table = CsvReader::readBytes("h\n" + c.row);
        EXPECT_EQ(table.surelyHoldsText(1), c.sure) << c.row.constData();
    }
}

// Encoding and separator as the program that wrote the file chose them, found by the column
// names the import expects.
TEST(CsvReadBytes, EncodingAndSeparatorFromTheExpectedNames)
{
    // The names with umlauts can tell the two single-byte encodings apart. Byte A7 is ß in Mac
    // Roman but § in Windows-1252, so "Stra", A7, "e" matches "Straße" only as Mac Roman. In the
    // same way 8A is ä in one and Š in the other.
    const QStringList expected { "iD", "Nachname", "Vorname", "Straße", "Tätigkeit", "PLZ" };
    // Writes the byte order mark and then each UTF-16 unit in the chosen byte order: ß, U+00DF,
    // becomes 00 DF in big endian and DF 00 in little endian.
    auto utf16 = [](const QString& text, bool big) {
        QByteArray out = big ? bytes({ 0xFE, 0xFF }) : bytes({ 0xFF, 0xFE });
        for (QChar c : text) {
            const char hi = char(c.unicode() >> 8);
            const char lo = char(c.unicode() & 0xFF);
            out.append(big ? hi : lo).append(big ? lo : hi);
        }
        return out;
    };
    using E = CsvTable::Encoding;
    struct Case {
        const char* why;
        QByteArray file;
        E encoding;
        char16_t separator;
        QStringList header;
    };
    // The separator that yields more distinct expected names in the header wins.
    // "iD,Nachname,Vorname;PLZ" gives two names when split at "," (iD, Nachname) but only PLZ when
    // split at ";". "iD;x,Nachname" gives one either way, and ";" takes the tie. In
    // "iD,iD,iD;Nachname;Vorname" the repeated iD counts once, so "," has one name against two for
    // ";".
    const Case cases[] = {
        { "UTF-8, \";\"", "iD;Nachname,Vorname;PLZ", E::Utf8, u';', { "iD", "Nachname,Vorname", "PLZ" } },
        { "UTF-8, \",\"", "iD,Nachname,Vorname;PLZ", E::Utf8, u',', { "iD", "Nachname", "Vorname;PLZ" } },
        { "TAB", "iD\tNachname\tVorname", E::Utf8, u'\t', { "iD", "Nachname", "Vorname" } },
        { "quoted headers with \",\"", "\"iD\",\"Nachname\",\"x;y\"", E::Utf8, u',', { "iD", "Nachname", "x;y" } },
        { "a tie goes to \";\"", "iD;x,Nachname", E::Utf8, u';', { "iD", "x,Nachname" } },
        { "no name at all: \";\"", "a,b,c", E::Utf8, u';', { "a,b,c" } },
        { "each name counts once", "iD,iD,iD;Nachname;Vorname", E::Utf8, u';', { "iD,iD,iD", "Nachname", "Vorname" } },
        { "Windows-1252", bytes({ 'i', 'D', ';', 'S', 't', 'r', 'a', 0xDF, 'e', ';', 0x84, 'x', 0x93 }), E::Windows1252,
            u';', { "iD", "Straße", "„x“" } },
        { "Mac Roman: \"Straße\" only so", bytes({ 'i', 'D', ',', 'S', 't', 'r', 'a', 0xA7, 'e', ',', 0xE3, 'x', 0xD2 }),
            E::MacRoman, u',', { "iD", "Straße", "„x“" } },
        { "Mac Roman: \"Tätigkeit\"", bytes({ 'T', 0x8A, 't', 'i', 'g', 'k', 'e', 'i', 't', '\r', 0x9A }), E::MacRoman,
            u';', { "Tätigkeit" } },
        { "either reads no umlaut header: Windows-1252", bytes({ 'i', 'D', ';', 0x8A, 0x9A }), E::Windows1252, u';',
            { "iD", "Šš" } },
        { "UTF-16 LE", utf16(QStringLiteral("iD\tNachname\tStraße\r\n1\t2\t3"), false), E::Utf16Le, u'\t',
            { "iD", "Nachname", "Straße" } },
        { "UTF-16 BE", utf16(QStringLiteral("iD,Nachname,\"a;b\"\n"), true), E::Utf16Be, u',', { "iD", "Nachname", "a;b" } },
    };
    for (const Case& c : cases) {
        const CsvTable table = CsvReader::readBytes(c.file, expected);
        EXPECT_EQ(table.encoding(), c.encoding) << c.why;
        EXPECT_EQ(table.separator(), c.separator) << c.why;
        EXPECT_EQ(table.rowTexts(0), c.header) << c.why;
    }
    // Without expected names: Windows-1252 and ";".
    const CsvTable plain = CsvReader::readBytes(bytes({ 'i', 'D', ',', 0xA7 }));
    EXPECT_EQ(plain.encoding(), E::Windows1252);
    // With no names to match, nothing speaks for "," or for Mac Roman, so the line stays one cell
    // and A7 reads as §.
    EXPECT_EQ(plain.rowTexts(0), QStringList { "iD,§" });
}
