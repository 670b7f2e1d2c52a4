#include "domain/services/import/csv_reader.h"

namespace velun {

namespace {

constexpr char16_t separator = u';';
constexpr char16_t quote = u'"';
constexpr char16_t lineEnd = u'\n';

} // namespace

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

QList<QStringList> CsvReader::readRows(QStringView text)
{
    QList<QStringList> rows;
    const qsizetype n = text.size();
    if (n == 0)
        return rows;
    const char16_t* s = reinterpret_cast<const char16_t*>(text.utf16());

    QStringList row;
    qsizetype i = 0;
    while (true) {
        // One cell starts at i.
        QString cell;
        if (i < n && s[i] == quote) {
            ++i;
            bool closed = false;
            while (i < n && !closed) {
                qsizetype start = i;
                while (i < n && s[i] != quote)
                    ++i;
                cell.append(QStringView(s + start, i - start));
                if (i >= n)
                    break; // unclosed: the cell runs to the end
                if (i + 1 < n && s[i + 1] == quote) {
                    cell.append(QChar(quote));
                    i += 2;
                } else {
                    ++i;
                    closed = true;
                }
            }
        }
        // Unquoted text, or whatever follows a closing quote, up to the next separator.
        qsizetype start = i;
        while (i < n && s[i] != separator && s[i] != lineEnd)
            ++i;
        if (cell.isEmpty())
            cell = QStringView(s + start, i - start).toString();
        else
            cell.append(QStringView(s + start, i - start));
        row.append(std::move(cell));

        if (i >= n) {
            rows.append(std::move(row));
            break;
        }
        if (s[i] == separator) {
            ++i;
            continue;
        }
        // Line end.
        ++i;
        rows.append(std::move(row));
        row = QStringList();
        if (i >= n)
            break;
    }
    return rows;
}

} // namespace velun
