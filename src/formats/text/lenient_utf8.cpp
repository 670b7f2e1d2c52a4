#include "formats/text/lenient_utf8.h"

#include <cstring>

namespace velun::lenientUtf8 {

namespace {

constexpr char32_t replacement = 0xFFFD;

struct Step {
    qsizetype length;
    char32_t character; // replacement for a malformed sequence
    bool valid;
};

constexpr bool continuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The sequence that starts with the non-ASCII byte p[i].
Step step(const unsigned char* p, qsizetype n, qsizetype i)
{
    const unsigned char b = p[i];
    // An encoded surrogate: never valid, but a writer that put one there meant one character
    // by it, and a high one right before a low one meant one character by the two.
    if (b == 0xED && i + 2 < n && p[i + 1] >= 0xA0 && continuation(p[i + 1]) && continuation(p[i + 2])) {
        if (p[i + 1] <= 0xAF && i + 5 < n && p[i + 3] == 0xED && p[i + 4] >= 0xB0 && continuation(p[i + 4])
            && continuation(p[i + 5]))
            return { 6, replacement, false };
        return { 3, replacement, false };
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
            high = 0x9F; // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            low = 0x90; // overlong below U+10000
        else if (b == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        return { 1, replacement, false }; // continuation byte, C0/C1 overlong lead, or F5..FF
    }
    // The longest start of a sequence is one malformed sequence.
    qsizetype k = 1;
    if (i + 1 < n && p[i + 1] >= low && p[i + 1] <= high) {
        k = 2;
        while (k < length && i + k < n && continuation(p[i + k]))
            ++k;
    }
    if (k < length)
        return { k, replacement, false };
    char32_t c = b & (0xFF >> (length + 1));
    for (int j = 1; j < length; ++j)
        c = (c << 6) | (p[i + j] & 0x3F);
    return { length, c, true };
}

// Skips ASCII eight bytes at a time: most of a member file is ASCII.
qsizetype skipAscii(const unsigned char* p, qsizetype n, qsizetype i)
{
    while (i + 8 <= n) {
        quint64 eight;
        std::memcpy(&eight, p + i, 8);
        if (eight & 0x8080808080808080ULL)
            break;
        i += 8;
    }
    while (i < n && p[i] < 0x80)
        ++i;
    return i;
}

} // namespace

Census census(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    Census found;
    for (qsizetype i = skipAscii(p, n, 0); i < n; i = skipAscii(p, n, i)) {
        const Step s = step(p, n, i);
        if (s.valid) {
            ++found.valid;
        } else {
            ++found.malformed;
            found.malformedAt.append(i);
        }
        i += s.length;
    }
    return found;
}

bool isWellFormed(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = skipAscii(p, n, 0); i < n; i = skipAscii(p, n, i)) {
        const Step s = step(p, n, i);
        if (!s.valid)
            return false;
        i += s.length;
    }
    return true;
}

QChar* decodeInto(QByteArrayView bytes, QChar* out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            *out++ = QChar(char16_t(p[i++]));
            continue;
        }
        const Step s = step(p, n, i);
        if (s.character > 0xFFFF) {
            *out++ = QChar::highSurrogate(s.character);
            *out++ = QChar::lowSurrogate(s.character);
        } else {
            *out++ = QChar(char16_t(s.character));
        }
        i += s.length;
    }
    return out;
}

QString decode(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (skipAscii(p, bytes.size(), 0) == bytes.size())
        return QString::fromLatin1(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* end = decodeInto(bytes, text.data());
    text.truncate(end - text.constData());
    return text;
}

} // namespace velun::lenientUtf8
