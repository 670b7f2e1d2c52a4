#include "formats/csv/csv_reader.h"

#include "core/utils/white_space_trim.h"
#include "formats/text/lenient_utf8.h"

#include <QStringDecoder>

#include <algorithm>

namespace velun {

namespace {

constexpr char16_t separator = u';';
constexpr char16_t quote = u'"';
constexpr char16_t lineFeed = u'\n';
constexpr char16_t carriageReturn = u'\r';

// A line ends at LF, CR LF or a CR alone: older Mac programs end lines with CR.
template <class Char> constexpr bool endsLine(Char c)
{
    return c == lineFeed || c == carriageReturn;
}

// For finding where rows start: the cells themselves are not wanted.
struct NoCells {
    void plain(qsizetype, qsizetype) { }
    void piece(qsizetype, qsizetype) { }
    void endPieces() { }
};

// Reads the row that starts at `i` of `s` (UTF-16 units, or bytes: the characters that
// decide, ";", '"', CR and LF, are ASCII, and UTF-8 never uses ASCII bytes inside a longer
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
            while (i < n && s[i] != separator && !endsLine(s[i]))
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
            while (i < n && s[i] != separator && !endsLine(s[i]))
                ++i;
            cells.plain(start, i);
        }

        if (i >= n)
            return n;
        if (s[i] == separator) {
            ++i;
            continue;
        }
        if (s[i] == carriageReturn && i + 1 < n && s[i + 1] == lineFeed)
            return i + 2;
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
// '"', ";" and the line ends ends up in some cell.
constexpr bool showsContent(char16_t c)
{
    return c < 0x7F && c != quote && c != separator && !endsLine(c) && !isTrimmable(c);
}

constexpr qsizetype byteOrderMarkSize(QByteArrayView bytes)
{
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xEF && uchar(bytes[1]) == 0xBB && uchar(bytes[2]) == 0xBF ? 3 : 0;
}

// How the bytes after the mark are read. A file with well-formed multi-byte sequences is a
// UTF-8 file even when a few sequences are broken (one emoji written the Java way, one
// stray Latin-1 letter): reading it all as Latin-1 would garble every umlaut to save one
// character. Only a file without them, or with at least as many broken ones, is Latin-1.
struct Reading {
    CsvTable::Encoding encoding;
    QList<qsizetype> malformedAt; // of a repaired UTF-8 file, from the mark's end
};

Reading chooseEncoding(QByteArrayView rest)
{
    lenientUtf8::Census census = lenientUtf8::census(rest);
    if (census.malformed == 0)
        return { CsvTable::Encoding::Utf8, {} };
    if (census.valid > 0 && census.malformed < census.valid)
        return { CsvTable::Encoding::RepairedUtf8, std::move(census.malformedAt) };
    return { CsvTable::Encoding::Latin1, {} };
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
        if (encoding_ == Encoding::Latin1) {
            for (char b : bytes)
                *w++ = QChar(uchar(b));
        } else if (encoding_ == Encoding::RepairedUtf8) {
            // Keeps a mark at the start of a later row as a character, as decode() does.
            w = lenientUtf8::decodeInto(bytes, w);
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

bool CsvTable::firstCellMayHold(qsizetype row, QLatin1StringView text) const
{
    const qsizetype start = rowStarts_.at(row);
    const qsizetype end = rowEnd(row);
    auto holds = [&](auto at) {
        // Up to the first separator: a quoted cell may hold a line end before its text.
        qsizetype cellEnd = start;
        while (cellEnd < end && at(cellEnd) != separator)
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

bool CsvReader::isStrictUtf8(QByteArrayView bytes)
{
    return lenientUtf8::isWellFormed(bytes);
}

QString CsvReader::decode(const QByteArray& bytes)
{
    const QByteArrayView rest = QByteArrayView(bytes).sliced(byteOrderMarkSize(bytes));
    switch (chooseEncoding(rest).encoding) {
    case CsvTable::Encoding::Utf8:
        return QString::fromUtf8(rest);
    case CsvTable::Encoding::RepairedUtf8:
        return lenientUtf8::decode(rest);
    case CsvTable::Encoding::Latin1:
        break;
    }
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
    table.bytesStart_ = byteOrderMarkSize(bytes);
    const Reading reading = chooseEncoding(QByteArrayView(bytes).sliced(table.bytesStart_));
    table.encoding_ = reading.encoding;
    const auto* s = reinterpret_cast<const uchar*>(bytes.constData());
    QList<qsizetype> starts = rowStarts(s + table.bytesStart_, bytes.size() - table.bytesStart_);
    // The rows that hold a replacement character: a malformed sequence never holds an ASCII
    // byte, so each lies within one row.
    for (const qsizetype at : reading.malformedAt) {
        const qsizetype row = std::upper_bound(starts.cbegin(), starts.cend(), at) - starts.cbegin() - 1;
        if (table.repairedRows_.isEmpty() || table.repairedRows_.last() != row)
            table.repairedRows_.append(row);
    }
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
