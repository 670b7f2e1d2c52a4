#include "formats/csv/csv_reader.h"

#include "core/utils/white_space_trim.h"

#include <QStringDecoder>

#include <cstring>

namespace velun {

namespace {

constexpr char16_t separator = u';';
constexpr char16_t quote = u'"';
constexpr char16_t lineEnd = u'\n';

// For finding where rows start: the cells themselves are not wanted.
struct NoCells {
    void plain(qsizetype, qsizetype) { }
    void piece(qsizetype, qsizetype) { }
    void endPieces() { }
};

// Reads the row that starts at `i` of `s` (UTF-16 units, or bytes: the characters that
// decide, ";", '"' and LF, are ASCII, and UTF-8 never uses ASCII bytes inside a longer
// sequence). Each cell goes to `cells`: a plain slice of `s` with plain(from, to), or, where
// the quoting must be undone, as pieces that make up its text, closed by endPieces(). Yields
// where the next row starts, or n when the text ends with this row (a line end at the very
// end starts no further row).
template <class Char, class Cells> qsizetype readRow(const Char* s, qsizetype n, qsizetype i, Cells& cells)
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
            while (i < n && s[i] != separator && s[i] != lineEnd)
                ++i;
            if (!rewritten && tailStart == i) {
                cells.plain(contentStart, quotedEnd);
            } else {
                cells.piece(segment, quotedEnd);
                cells.piece(tailStart, i);
                cells.endPieces();
            }
        } else {
            const qsizetype start = i;
            while (i < n && s[i] != separator && s[i] != lineEnd)
                ++i;
            cells.plain(start, i);
        }

        if (i >= n)
            return n;
        if (s[i] == separator) {
            ++i;
            continue;
        }
        return i + 1; // after the line end
    }
}

template <class Char> QList<qsizetype> rowStarts(const Char* s, qsizetype n)
{
    QList<qsizetype> starts;
    NoCells none;
    for (qsizetype i = 0; i < n;) {
        starts.append(i);
        i = readRow(s, n, i, none);
    }
    return starts;
}

// A character that is surely part of a cell's text and not white space: every character but
// '"', ";" and the line end ends up in some cell.
constexpr bool showsContent(char16_t c)
{
    return c < 0x7F && c != quote && c != separator && c != lineEnd && !isTrimmable(c);
}

} // namespace

void CsvTable::row(qsizetype row, CsvRow& out) const
{
    out.spans_.clear();
    out.unquoted_.clear();
    out.cells_.clear();
    const qsizetype start = rowStarts_.at(row);
    const qsizetype end = rowEnd(row);
    const char16_t* text;
    qsizetype base;
    qsizetype size;
    if (fromBytes_) {
        // Rows end at a line end, which no UTF-8 sequence spans: decoding the row alone
        // gives the characters that decoding the whole file gives there. That decoding drops
        // a byte order mark only at the text's start; one that starts a later row is kept.
        const QByteArrayView bytes = QByteArrayView(bytes_).sliced(start, end - start);
        out.text_.resize(bytes.size()); // never more UTF-16 units than bytes
        QChar* w = out.text_.data();
        if (latin1_) {
            for (char b : bytes)
                *w++ = QChar(uchar(b));
        } else {
            const QStringDecoder::Flags flags = start == bytesStart_
                ? QStringDecoder::Flag::Stateless
                : QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
            w = QStringDecoder(QStringDecoder::Utf8, flags).appendToBuffer(w, bytes);
        }
        out.text_.truncate(w - out.text_.constData());
        text = reinterpret_cast<const char16_t*>(out.text_.constData());
        base = 0;
        size = out.text_.size();
    } else {
        text = reinterpret_cast<const char16_t*>(text_.constData());
        base = start;
        size = end;
    }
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
    readRow(text, size, base, spans);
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

bool CsvTable::surelyHoldsText(qsizetype row) const
{
    const qsizetype end = rowEnd(row);
    if (fromBytes_) {
        for (qsizetype i = rowStarts_.at(row); i < end; ++i) {
            if (showsContent(uchar(bytes_.at(i))))
                return true;
        }
    } else {
        for (qsizetype i = rowStarts_.at(row); i < end; ++i) {
            if (showsContent(text_.at(i).unicode()))
                return true;
        }
    }
    return false;
}

bool CsvReader::isStrictUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Eight ASCII bytes at a time: most of a member file is ASCII.
        while (i + 8 <= n) {
            quint64 eight;
            std::memcpy(&eight, p + i, 8);
            if (eight & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                low = 0xA0; // overlong below U+0800
            else if (b == 0xED)
                high = 0x9F; // surrogates U+D800..U+DFFF
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                low = 0x90; // overlong below U+10000
            else if (b == 0xF4)
                high = 0x8F; // above U+10FFFF
        } else {
            return false; // continuation byte, C0/C1 overlong lead, or F5..FF
        }
        if (i + length > n)
            return false;
        if (p[i + 1] < low || p[i + 1] > high)
            return false;
        for (int k = 2; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

QString CsvReader::decode(const QByteArray& bytes)
{
    QByteArrayView rest(bytes);
    if (rest.size() >= 3 && uchar(rest[0]) == 0xEF && uchar(rest[1]) == 0xBB && uchar(rest[2]) == 0xBF)
        rest = rest.sliced(3);
    if (isStrictUtf8(rest))
        return QString::fromUtf8(rest);
    // Latin-1 maps every byte to the character of the same number, so it cannot fail.
    return QString::fromLatin1(rest);
}

CsvTable CsvReader::read(QString text)
{
    CsvTable table;
    table.text_ = std::move(text);
    table.rowStarts_ = rowStarts(reinterpret_cast<const char16_t*>(table.text_.constData()), table.text_.size());
    return table;
}

CsvTable CsvReader::readBytes(const QByteArray& bytes)
{
    CsvTable table;
    table.fromBytes_ = true;
    table.bytes_ = bytes;
    const QByteArrayView all(bytes);
    if (all.size() >= 3 && uchar(all[0]) == 0xEF && uchar(all[1]) == 0xBB && uchar(all[2]) == 0xBF)
        table.bytesStart_ = 3;
    table.latin1_ = !isStrictUtf8(all.sliced(table.bytesStart_));
    const auto* s = reinterpret_cast<const uchar*>(bytes.constData());
    QList<qsizetype> starts = rowStarts(s + table.bytesStart_, bytes.size() - table.bytesStart_);
    for (qsizetype& start : starts)
        start += table.bytesStart_;
    table.rowStarts_ = std::move(starts);
    return table;
}

QList<QStringList> CsvReader::readRows(const QString& text)
{
    const CsvTable table = read(text);
    QList<QStringList> rows;
    rows.reserve(table.rowCount());
    for (qsizetype r = 0; r < table.rowCount(); ++r)
        rows << table.rowTexts(r);
    return rows;
}

} // namespace velun
