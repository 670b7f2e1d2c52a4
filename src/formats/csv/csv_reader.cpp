#include "formats/csv/csv_reader.h"

namespace velun {

namespace {

constexpr char16_t separator = u';';
constexpr char16_t quote = u'"';
constexpr char16_t lineEnd = u'\n';

} // namespace

QStringView CsvTable::cell(qsizetype row, qsizetype column) const
{
    const Cell& c = cells_.at(rowStarts_.at(row) + column);
    if (c.offset >= 0)
        return QStringView(text_).sliced(c.offset, c.length);
    return QStringView(unquoted_).sliced(-1 - c.offset, c.length);
}

void CsvTable::row(qsizetype row, QList<QStringView>& out) const
{
    out.clear();
    const qsizetype n = cellCount(row);
    for (qsizetype i = 0; i < n; ++i)
        out.append(cell(row, i));
}

QStringList CsvTable::rowTexts(qsizetype row) const
{
    QStringList texts;
    const qsizetype n = cellCount(row);
    for (qsizetype i = 0; i < n; ++i)
        texts << cell(row, i).toString();
    return texts;
}

bool CsvReader::isStrictUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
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
    const qsizetype n = table.text_.size();
    if (n == 0)
        return table;
    const char16_t* s = reinterpret_cast<const char16_t*>(table.text_.utf16());
    // One cell per separator and line end at most: a quick count saves all regrowing.
    qsizetype breaks = 1;
    for (qsizetype k = 0; k < n; ++k)
        breaks += (s[k] == separator) | (s[k] == lineEnd);
    table.cells_.reserve(breaks);

    auto plainCell = [&](qsizetype from, qsizetype to) { table.cells_.append({ from, to - from }); };
    auto unquotedCell = [&](const QString& content) {
        table.cells_.append({ -1 - table.unquoted_.size(), content.size() });
        table.unquoted_.append(content);
    };

    qsizetype i = 0;
    table.rowStarts_.append(0);
    while (true) {
        // One cell starts at i.
        if (i < n && s[i] == quote) {
            const qsizetype contentStart = ++i;
            QString content; // filled only when the quoting must be undone
            bool rewritten = false;
            qsizetype segment = i;
            bool closed = false;
            while (i < n) {
                if (s[i] != quote) {
                    ++i;
                    continue;
                }
                if (i + 1 < n && s[i + 1] == quote) {
                    content.append(QStringView(s + segment, i + 1 - segment)); // keeps one quote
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
                plainCell(contentStart, quotedEnd);
            } else {
                content.append(QStringView(s + segment, quotedEnd - segment));
                content.append(QStringView(s + tailStart, i - tailStart));
                unquotedCell(content);
            }
        } else {
            const qsizetype start = i;
            while (i < n && s[i] != separator && s[i] != lineEnd)
                ++i;
            plainCell(start, i);
        }

        if (i >= n)
            break;
        if (s[i] == separator) {
            ++i;
            continue;
        }
        ++i; // line end
        if (i >= n)
            break;
        table.rowStarts_.append(table.cells_.size());
    }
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
