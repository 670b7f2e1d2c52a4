#include "formats/csv/csv_reader.h"

#include "core/utils/white_space_trim.h"
#include "formats/text/lenient_utf8.h"

#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

namespace velun {

namespace {

constexpr char16_t quote = u'"';
constexpr char16_t lineFeed = u'\n';
constexpr char16_t carriageReturn = u'\r';
constexpr char16_t byteOrderMark = 0xFEFF;

// A line ends at LF, CR LF or a CR alone: older Mac programs end lines with CR.
template <class Char> constexpr bool endsLine(Char c)
{
    return c == lineFeed || c == carriageReturn;
}

// What splits a text into cells and rows beyond the line ends.
struct Syntax {
    char16_t separator;
    // Whether a byte-order mark is one: in UTF-8 and UTF-16, not in a single-byte code page,
    // where its bytes are letters.
    bool marks;
};

// Length of the byte-order mark at `i`, or 0.
constexpr qsizetype markAt(const char16_t* s, qsizetype n, qsizetype i)
{
    return i < n && s[i] == byteOrderMark ? 1 : 0;
}
constexpr qsizetype markAt(const uchar* s, qsizetype n, qsizetype i)
{
    return i + 2 < n && s[i] == 0xEF && s[i + 1] == 0xBB && s[i + 2] == 0xBF ? 3 : 0;
}

// For finding where rows start: the cells themselves are not wanted.
struct NoCells {
    void plain(qsizetype, qsizetype) { }
    void piece(qsizetype, qsizetype) { }
    void endPieces() { }
};

// Where the unquoted text that starts at `i` ends: at a separator, a line end or a mark.
template <class Char> qsizetype plainEnd(const Char* s, qsizetype n, qsizetype i, Syntax syntax)
{
    if (!syntax.marks) {
        while (i < n && s[i] != syntax.separator && !endsLine(s[i]))
            ++i;
        return i;
    }
    while (i < n && s[i] != syntax.separator && !endsLine(s[i]) && !markAt(s, n, i))
        ++i;
    return i;
}

// Reads the row that starts at `i` of `s` (UTF-16 units, or bytes: the characters that
// decide, the separator, '"', CR and LF, are ASCII, and neither UTF-8 nor a single-byte code
// page uses ASCII bytes inside a longer sequence). Each cell goes to `cells`: a plain slice
// of `s` with plain(from, to), or, where the quoting must be undone, as pieces that make up
// its text, closed by endPieces(). Yields where the next row starts, or n when the text ends
// with this row (a line end at the very end starts no further row).
template <class Char, class Cells>
qsizetype readRow(const Char* s, qsizetype n, qsizetype i, Cells& cells, Syntax syntax)
{
    while (true) {
        // One cell starts at i.
        if (i < n && s[i] == quote) {
            const qsizetype contentStart = ++i;
            bool rewritten = false;
            qsizetype segment = i;
            bool closed = false;
            while (i < n) {
                if (s[i] != quote) {
                    ++i;
                    continue;
                }
                if (i + 1 < n && s[i + 1] == quote) {
                    cells.piece(segment, i + 1); // keeps one quote
                    rewritten = true;
                    i += 2;
                    segment = i;
                    continue;
                }
                closed = true;
                break;
            }
            const qsizetype quotedEnd = i; // at the closing quote, or the end of the text
            if (closed)
                ++i;
            // Whatever follows a closing quote, up to the next separator, joins the cell.
            const qsizetype tailStart = i;
            i = plainEnd(s, n, i, syntax);
            if (!rewritten && tailStart == i) {
                cells.plain(contentStart, quotedEnd);
            } else {
                cells.piece(segment, quotedEnd);
                cells.piece(tailStart, i);
                cells.endPieces();
            }
        } else {
            const qsizetype start = i;
            i = plainEnd(s, n, i, syntax);
            cells.plain(start, i);
        }

        if (i >= n)
            return n;
        if (s[i] == syntax.separator) {
            ++i;
            continue;
        }
        if (s[i] == carriageReturn && i + 1 < n && s[i + 1] == lineFeed)
            return i + 2;
        if (const qsizetype mark = syntax.marks ? markAt(s, n, i) : 0)
            return i + mark; // a glued export's mark ends the line before it
        return i + 1; // after the line end
    }
}

// Marks where a row starts belong to no cell: they start each glued export.
template <class Char> qsizetype skipMarks(const Char* s, qsizetype n, qsizetype i, Syntax syntax)
{
    if (syntax.marks) {
        while (const qsizetype mark = markAt(s, n, i))
            i += mark;
    }
    return i;
}

template <class Char> QList<qsizetype> rowStarts(const Char* s, qsizetype n, Syntax syntax)
{
    QList<qsizetype> starts;
    NoCells none;
    for (qsizetype i = skipMarks(s, n, 0, syntax); i < n; i = skipMarks(s, n, i, syntax)) {
        starts.append(i);
        i = readRow(s, n, i, none, syntax);
    }
    return starts;
}

// The cells of one row as texts of `s`' own kind: QByteArray for bytes, QString for text.
template <class Char> struct CellTexts {
    using Text = std::conditional_t<std::is_same_v<Char, uchar>, QByteArray, QString>;
    using Unit = std::conditional_t<std::is_same_v<Char, uchar>, char, QChar>;
    const Char* s;
    QList<Text> cells;
    Text pending;

    void plain(qsizetype from, qsizetype to) { cells.append(Text(reinterpret_cast<const Unit*>(s + from), to - from)); }
    void piece(qsizetype from, qsizetype to) { pending.append(Text(reinterpret_cast<const Unit*>(s + from), to - from)); }
    void endPieces() { cells.append(std::exchange(pending, Text())); }
};

// A character that is surely part of a cell's text and not white space: every character but
// '"', the separator and the line ends ends up in some cell.
constexpr bool showsContent(char16_t c, char16_t separator)
{
    return c < 0x7F && c != quote && c != separator && !endsLine(c) && !isTrimmable(c);
}

constexpr qsizetype utf8MarkSize(QByteArrayView bytes)
{
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xEF && uchar(bytes[1]) == 0xBB && uchar(bytes[2]) == 0xBF ? 3 : 0;
}

// The characters of the bytes 0x80-0xFF.
using HighHalf = std::array<char16_t, 128>;

constexpr HighHalf windows1252()
{
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D are unused: U+FFFD, as no character stands there.
    constexpr char16_t c1[32] = { 0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
        0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
        0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178 };
    HighHalf t {};
    for (int i = 0; i < 128; ++i)
        t[i] = i < 32 ? c1[i] : char16_t(0x80 + i); // from 0xA0 on Latin-1's letters
    return t;
}

constexpr HighHalf macRoman()
{
    return { 0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
        0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6,
        0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE,
        0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202,
        0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192,
        0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C,
        0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021,
        0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3,
        0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8,
        0x02DD, 0x02DB, 0x02C7 };
}

constexpr HighHalf windows1252Chars = windows1252();
constexpr HighHalf macRomanChars = macRoman();

QChar* decodeSingleByte(QByteArrayView bytes, const HighHalf& high, QChar* w)
{
    for (char b : bytes) {
        const uchar u = uchar(b);
        *w++ = QChar(u < 0x80 ? char16_t(u) : high[u - 0x80]);
    }
    return w;
}

QString decodeSingleByte(QByteArrayView bytes, const HighHalf& high)
{
    QString text(bytes.size(), Qt::Uninitialized);
    decodeSingleByte(bytes, high, text.data());
    return text;
}

bool isSingleByte(CsvTable::Encoding e)
{
    return e == CsvTable::Encoding::Windows1252 || e == CsvTable::Encoding::MacRoman;
}

const HighHalf& highHalf(CsvTable::Encoding e)
{
    return e == CsvTable::Encoding::MacRoman ? macRomanChars : windows1252Chars;
}

// The text of one cell's bytes in `encoding` (not UTF-16, which is read as text).
QString decodeBytes(QByteArrayView bytes, CsvTable::Encoding encoding)
{
    if (isSingleByte(encoding))
        return decodeSingleByte(bytes, highHalf(encoding));
    return lenientUtf8::decode(bytes);
}

// UTF-16 after its mark, each lone surrogate (and a last odd byte) as U+FFFD, whose places go
// to `repairedAt`.
QString decodeUtf16(QByteArrayView bytes, bool bigEndian, QList<qsizetype>& repairedAt)
{
    const qsizetype units = bytes.size() / 2;
    QString text(units + bytes.size() % 2, Qt::Uninitialized);
    QChar* w = text.data();
    auto unit = [&](qsizetype k) {
        const uchar a = uchar(bytes[2 * k]);
        const uchar b = uchar(bytes[2 * k + 1]);
        return char16_t(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    for (qsizetype k = 0; k < units; ++k) {
        const char16_t u = unit(k);
        if (QChar::isHighSurrogate(u) && k + 1 < units && QChar::isLowSurrogate(unit(k + 1))) {
            w[k] = QChar(u);
            w[k + 1] = QChar(unit(k + 1));
            ++k;
        } else if (QChar::isSurrogate(u)) {
            w[k] = QChar(QChar::ReplacementCharacter);
            repairedAt.append(k);
        } else {
            w[k] = QChar(u);
        }
    }
    if (bytes.size() % 2) {
        w[units] = QChar(QChar::ReplacementCharacter);
        repairedAt.append(units);
    }
    return text;
}

// How a file's bytes are read: its encoding, where its text starts and which characters had
// to be replaced.
struct Reading {
    CsvTable::Encoding encoding = CsvTable::Encoding::Utf8;
    qsizetype start = 0; // after the byte-order mark
    QString utf16; // the text of a UTF-16 file
    QList<qsizetype> repairedAt; // bytes from `start`, or characters of `utf16`
};

bool namesAny(const QList<QString>& cells, const QSet<QString>& names)
{
    for (const QString& cell : cells) {
        if (names.contains(trimWhiteSpace(cell).toString()))
            return true;
    }
    return false;
}

// How many of the expected names the cells hold, each counted once.
qsizetype namesHeld(const QList<QString>& cells, const QSet<QString>& expected)
{
    QSet<QString> seen;
    for (const QString& cell : cells) {
        const QString name = trimWhiteSpace(cell).toString();
        if (expected.contains(name))
            seen.insert(name);
    }
    return seen.size();
}

constexpr char16_t separators[] = { u';', u',', u'\t' };

// The cells of the text's first row with `separator`, decoded by `decode`.
template <class Char, class Decode>
QList<QString> firstRowCells(const Char* s, qsizetype n, Syntax syntax, const Decode& decode)
{
    CellTexts<Char> found { s, {}, {} };
    const qsizetype start = skipMarks(s, n, 0, syntax);
    if (start < n)
        readRow(s, n, start, found, syntax);
    QList<QString> cells;
    for (const auto& cell : found.cells)
        cells << decode(cell);
    return cells;
}

// The separator with which the first row holds the most expected names; ";" on a tie.
template <class Char, class Decode>
char16_t chooseSeparator(const Char* s, qsizetype n, bool marks, const QSet<QString>& expected, const Decode& decode)
{
    char16_t best = separators[0];
    qsizetype most = -1;
    for (const char16_t separator : separators) {
        const qsizetype held = namesHeld(firstRowCells(s, n, Syntax { separator, marks }, decode), expected);
        if (held > most) {
            most = held;
            best = separator;
        }
    }
    return best;
}

// A file that is not UTF-8 was written by a program in its code page: Windows-1252, unless
// only Mac Roman makes the first row name an expected column with a letter beyond ASCII.
CsvTable::Encoding chooseCodePage(const uchar* s, qsizetype n, const QSet<QString>& expected)
{
    QSet<QString> beyondAscii;
    for (const QString& name : expected) {
        if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() >= 0x80; }))
            beyondAscii.insert(name);
    }
    if (beyondAscii.isEmpty())
        return CsvTable::Encoding::Windows1252;
    auto names = [&](CsvTable::Encoding encoding) {
        const auto decode = [encoding](const QByteArray& cell) { return decodeBytes(cell, encoding); };
        for (const char16_t separator : separators) {
            if (namesAny(firstRowCells(s, n, Syntax { separator, false }, decode), beyondAscii))
                return true;
        }
        return false;
    };
    return names(CsvTable::Encoding::MacRoman) && !names(CsvTable::Encoding::Windows1252)
        ? CsvTable::Encoding::MacRoman
        : CsvTable::Encoding::Windows1252;
}

// The encoding of the bytes: UTF-16 by its mark, else UTF-8 as far as it is well formed (a
// file with well-formed multi-byte sequences stays UTF-8 even when a few are broken: one
// emoji written the Java way, one stray Latin-1 letter; reading it all in a code page would
// garble every umlaut to save one character), else a code page.
Reading chooseEncoding(const QByteArray& bytes, const QSet<QString>& expected)
{
    Reading reading;
    const bool little = bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE;
    const bool big = bytes.size() >= 2 && uchar(bytes[0]) == 0xFE && uchar(bytes[1]) == 0xFF;
    if (little || big) {
        reading.encoding = big ? CsvTable::Encoding::Utf16Be : CsvTable::Encoding::Utf16Le;
        reading.start = 2;
        reading.utf16 = decodeUtf16(QByteArrayView(bytes).sliced(2), big, reading.repairedAt);
        return reading;
    }
    reading.start = utf8MarkSize(bytes);
    const QByteArrayView rest = QByteArrayView(bytes).sliced(reading.start);
    lenientUtf8::Census census = lenientUtf8::census(rest);
    if (census.malformed == 0)
        return reading;
    if (census.valid > 0 && census.malformed < census.valid) {
        reading.encoding = CsvTable::Encoding::RepairedUtf8;
        reading.repairedAt = std::move(census.malformedAt);
        return reading;
    }
    reading.encoding = chooseCodePage(reinterpret_cast<const uchar*>(rest.data()), rest.size(), expected);
    if (reading.encoding == CsvTable::Encoding::Windows1252) {
        for (qsizetype i = 0; i < rest.size(); ++i) {
            const uchar b = uchar(rest[i]);
            if (b >= 0x80 && windows1252Chars[b - 0x80] == QChar::ReplacementCharacter)
                reading.repairedAt.append(i);
        }
    }
    return reading;
}

QSet<QString> nameSet(const QStringList& names)
{
    return QSet<QString>(names.cbegin(), names.cend());
}

} // namespace

const char16_t* CsvTable::decodeRow(qsizetype row, QString& out, qsizetype& base, qsizetype& size) const
{
    const qsizetype start = rowStarts_.at(row);
    const qsizetype end = rowEnd(row);
    if (!fromBytes_) {
        base = start;
        size = end;
        return reinterpret_cast<const char16_t*>(text_.constData());
    }
    // Rows end at a line end, which no UTF-8 sequence spans: decoding the row alone gives the
    // characters that decoding the whole file gives there.
    const QByteArrayView bytes = QByteArrayView(bytes_).sliced(start, end - start);
    out.resize(bytes.size()); // never more UTF-16 units than bytes
    QChar* w = out.data();
    switch (encoding_) {
    case Encoding::Windows1252:
    case Encoding::MacRoman:
        w = decodeSingleByte(bytes, highHalf(encoding_), w);
        break;
    case Encoding::RepairedUtf8:
        w = lenientUtf8::decodeInto(bytes, w);
        break;
    default:
        // A mark that ends a row stays a character, as in decode().
        w = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom)
                .appendToBuffer(w, bytes);
        break;
    }
    out.truncate(w - out.constData());
    base = 0;
    size = out.size();
    return reinterpret_cast<const char16_t*>(out.constData());
}

void CsvTable::row(qsizetype row, CsvRow& out) const
{
    out.spans_.clear();
    out.unquoted_.clear();
    out.cells_.clear();
    qsizetype base;
    qsizetype size;
    const char16_t* text = decodeRow(row, out.text_, base, size);
    // The cells as spans of the row's text or of the undone quoting; views are made once the
    // row is read, as the undone quoting may still move while it grows.
    struct Spans {
        const char16_t* text;
        CsvRow& out;
        qsizetype base;
        qsizetype piecesStart = -1;

        void plain(qsizetype from, qsizetype to) { out.spans_.append({ from - base, to - from }); }
        void piece(qsizetype from, qsizetype to)
        {
            if (piecesStart < 0)
                piecesStart = out.unquoted_.size();
            out.unquoted_.append(QStringView(text + from, to - from));
        }
        void endPieces()
        {
            out.spans_.append({ -1 - piecesStart, out.unquoted_.size() - piecesStart });
            piecesStart = -1;
        }
    } spans { text, out, base };
    // A mark in the row's text is one: the row was cut where the file's marks are.
    readRow(text, size, base, spans, Syntax { separator_, true });
    out.cells_.reserve(out.spans_.size());
    for (const CsvRow::Span& c : std::as_const(out.spans_)) {
        if (c.offset >= 0)
            out.cells_.append(QStringView(text + base + c.offset, c.length));
        else
            out.cells_.append(QStringView(out.unquoted_).sliced(-1 - c.offset, c.length));
    }
}

QStringList CsvTable::rowTexts(qsizetype row) const
{
    CsvRow cells;
    this->row(row, cells);
    QStringList texts;
    texts.reserve(cells.cells().size());
    for (QStringView cell : cells.cells())
        texts << cell.toString();
    return texts;
}

QString CsvTable::lineText(qsizetype row) const
{
    QString decoded;
    qsizetype base;
    qsizetype size;
    const char16_t* text = decodeRow(row, decoded, base, size);
    QStringView line(text + base, size - base);
    while (!line.isEmpty() && (endsLine(line.back().unicode()) || line.back() == QChar(byteOrderMark)))
        line.chop(1);
    return line.toString();
}

bool CsvTable::surelyHoldsText(qsizetype row) const
{
    const qsizetype end = rowEnd(row);
    if (fromBytes_) {
        for (qsizetype i = rowStarts_.at(row); i < end; ++i) {
            if (showsContent(uchar(bytes_.at(i)), separator_))
                return true;
        }
    } else {
        for (qsizetype i = rowStarts_.at(row); i < end; ++i) {
            if (showsContent(text_.at(i).unicode(), separator_))
                return true;
        }
    }
    return false;
}

bool CsvTable::firstCellMayHold(qsizetype row, QLatin1StringView text) const
{
    const qsizetype start = rowStarts_.at(row);
    const qsizetype end = rowEnd(row);
    auto holds = [&](auto at) {
        // Up to the first separator: a quoted cell may hold a line end before its text.
        qsizetype cellEnd = start;
        while (cellEnd < end && at(cellEnd) != separator_)
            ++cellEnd;
        for (qsizetype i = start; i + text.size() <= cellEnd; ++i) {
            qsizetype k = 0;
            while (k < text.size() && at(i + k) == text[k].unicode())
                ++k;
            if (k == text.size())
                return true;
        }
        return false;
    };
    if (fromBytes_)
        return holds([this](qsizetype i) { return char16_t(uchar(bytes_.at(i))); });
    return holds([this](qsizetype i) { return text_.at(i).unicode(); });
}

QString CsvTable::encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
    case Encoding::RepairedUtf8:
        return QStringLiteral("UTF-8");
    case Encoding::Windows1252:
        return QStringLiteral("Windows-1252");
    case Encoding::MacRoman:
        return QStringLiteral("Mac Roman");
    case Encoding::Utf16Le:
        return QStringLiteral("UTF-16 LE");
    case Encoding::Utf16Be:
        return QStringLiteral("UTF-16 BE");
    }
    return QString();
}

bool CsvReader::isStrictUtf8(QByteArrayView bytes)
{
    return lenientUtf8::isWellFormed(bytes);
}

QString CsvReader::decode(const QByteArray& bytes, const QStringList& expectedHeaders)
{
    Reading reading = chooseEncoding(bytes, nameSet(expectedHeaders));
    const QByteArrayView rest = QByteArrayView(bytes).sliced(reading.start);
    switch (reading.encoding) {
    case CsvTable::Encoding::Utf8:
        return QString::fromUtf8(rest);
    case CsvTable::Encoding::RepairedUtf8:
        return lenientUtf8::decode(rest);
    case CsvTable::Encoding::Utf16Le:
    case CsvTable::Encoding::Utf16Be:
        return std::move(reading.utf16);
    case CsvTable::Encoding::Windows1252:
    case CsvTable::Encoding::MacRoman:
        break;
    }
    // A code page maps every byte to a character, so it cannot fail.
    return decodeSingleByte(rest, highHalf(reading.encoding));
}

CsvTable CsvReader::read(QString text, char16_t separator)
{
    CsvTable table;
    table.text_ = std::move(text);
    table.separator_ = separator;
    table.rowStarts_
        = rowStarts(reinterpret_cast<const char16_t*>(table.text_.constData()), table.text_.size(), Syntax { separator, true });
    return table;
}

namespace {

// The rows in which the characters at `at` (ascending) lie.
QList<qsizetype> rowsOf(const QList<qsizetype>& at, const QList<qsizetype>& starts)
{
    QList<qsizetype> rows;
    for (const qsizetype i : at) {
        const qsizetype row = std::upper_bound(starts.cbegin(), starts.cend(), i) - starts.cbegin() - 1;
        if (row >= 0 && (rows.isEmpty() || rows.last() != row))
            rows.append(row);
    }
    return rows;
}

} // namespace

CsvTable CsvReader::readBytes(const QByteArray& bytes, const QStringList& expectedHeaders)
{
    const QSet<QString> expected = nameSet(expectedHeaders);
    Reading reading = chooseEncoding(bytes, expected);
    CsvTable table;
    table.encoding_ = reading.encoding;
    if (reading.encoding == CsvTable::Encoding::Utf16Le || reading.encoding == CsvTable::Encoding::Utf16Be) {
        // Rare, and small enough to hold as text: UTF-16's line ends are no single bytes.
        table.text_ = std::move(reading.utf16);
        const auto* s = reinterpret_cast<const char16_t*>(table.text_.constData());
        const qsizetype n = table.text_.size();
        table.separator_ = chooseSeparator(s, n, true, expected, [](const QString& cell) { return cell; });
        table.rowStarts_ = rowStarts(s, n, Syntax { table.separator_, true });
        table.repairedRows_ = rowsOf(reading.repairedAt, table.rowStarts_);
        return table;
    }
    table.fromBytes_ = true;
    table.bytes_ = bytes;
    table.bytesStart_ = reading.start;
    const bool marks = !isSingleByte(reading.encoding);
    const auto* s = reinterpret_cast<const uchar*>(bytes.constData()) + table.bytesStart_;
    const qsizetype n = bytes.size() - table.bytesStart_;
    const CsvTable::Encoding encoding = reading.encoding;
    table.separator_ = chooseSeparator(
        s, n, marks, expected, [encoding](const QByteArray& cell) { return decodeBytes(cell, encoding); });
    QList<qsizetype> starts = rowStarts(s, n, Syntax { table.separator_, marks });
    // A replaced character never holds an ASCII byte, so each lies within one row.
    table.repairedRows_ = rowsOf(reading.repairedAt, starts);
    for (qsizetype& start : starts)
        start += table.bytesStart_;
    table.rowStarts_ = std::move(starts);
    return table;
}

QList<QStringList> CsvReader::readRows(const QString& text, char16_t separator)
{
    const CsvTable table = read(text, separator);
    QList<QStringList> rows;
    rows.reserve(table.rowCount());
    for (qsizetype r = 0; r < table.rowCount(); ++r)
        rows << table.rowTexts(r);
    return rows;
}

} // namespace velun
