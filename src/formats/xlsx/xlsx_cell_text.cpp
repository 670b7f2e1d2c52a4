#include "formats/xlsx/xlsx_cell_text.h"

#include "formats/xlsx/xlsx_package.h"
#include "formats/xlsx/xlsx_reader.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace velun::xlsx {
namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The code of an "_xHHHH_" escape at `s`, or -1.
int escapeAt(const char* s)
{
    if (s[0] != '_' || s[1] != 'x')
        return -1;
    int code = 0;
    for (int i = 2; i < 6; ++i) {
        const int h = s[i] ? hexValue(s[i]) : -1;
        if (h < 0)
            return -1;
        code = code * 16 + h;
    }
    return s[6] == '_' ? code : -1;
}

// The high surrogate that `out` ends with, as appendUtf8 wrote it, or 0.
char32_t trailingHighSurrogate(const std::string& out)
{
    const std::size_t n = out.size();
    if (n < 3 || uchar(out[n - 3]) != 0xED || uchar(out[n - 2]) < 0xA0 || uchar(out[n - 2]) > 0xAF)
        return 0;
    return 0xD000 | ((uchar(out[n - 2]) & 0x3F) << 6) | (uchar(out[n - 1]) & 0x3F);
}

} // namespace

// Excel writes characters that XML cannot carry as "_xHHHH_" (and a literal "_x" as "_x005F_x"),
// a character beyond U+FFFF as the escapes of its two surrogates. A surrogate without its
// partner stays as the three bytes that encode it: a malformed sequence, which reads as one
// U+FFFD and tells the import which row lost a character.
void appendDecoded(std::string& out, const char* s)
{
    if (!std::strstr(s, "_x")) {
        out += s;
        return;
    }
    while (*s) {
        const int code = escapeAt(s);
        if (code < 0) {
            out += *s++;
            continue;
        }
        s += 7;
        // The high half may close the text before (a rich-text run) as well as this one.
        const char32_t high = code >= 0xDC00 && code <= 0xDFFF ? trailingHighSurrogate(out) : 0;
        if (high) {
            out.resize(out.size() - 3);
            appendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (char32_t(code) - 0xDC00));
        } else {
            appendUtf8(out, char32_t(code));
        }
    }
}

bool isPlainInteger(std::string_view v)
{
    std::size_t i = (!v.empty() && v[0] == '-') ? 1 : 0;
    const std::size_t digits = v.size() - i;
    if (digits == 0 || digits > 15 || (v[i] == '0' && digits > 1) || (i == 1 && v == "-0"))
        return false;
    for (; i < v.size(); ++i)
        if (v[i] < '0' || v[i] > '9')
            return false;
    return true;
}

std::string_view numberText(double value, char* buf, std::size_t size)
{
    if (value == 0)
        return "0";
    char sci[40];
    auto [sciEnd, ec] = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    if (ec != std::errc())
        return {};
    const std::string_view text(sci, std::size_t(sciEnd - sci));
    const std::size_t e = text.find('e');
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    if (exponent < -6 || exponent >= 21 || size < 48) {
        const std::size_t n = std::min(text.size(), size);
        std::memcpy(buf, sci, n);
        return std::string_view(buf, n);
    }
    std::string_view mantissa = text.substr(0, e);
    char* out = buf;
    if (mantissa.front() == '-') {
        *out++ = '-';
        mantissa.remove_prefix(1);
    }
    char digits[24];
    std::size_t count = 0;
    for (char c : mantissa)
        if (c != '.')
            digits[count++] = c;
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > exponent; --i)
            *out++ = '0';
        std::memcpy(out, digits, count);
        out += count;
    } else {
        const std::size_t whole = std::size_t(exponent) + 1;
        for (std::size_t i = 0; i < whole; ++i)
            *out++ = i < count ? digits[i] : '0';
        if (count > whole) {
            *out++ = '.';
            std::memcpy(out, digits + whole, count - whole);
            out += count - whole;
        }
    }
    return std::string_view(buf, std::size_t(out - buf));
}

void appendItemText(std::string& out, const pugi::xml_node& item)
{
    // Plain <t>, or rich-text runs <r><t>; phonetic hints (<rPh>) are not part of the text.
    for (pugi::xml_node n = item.first_child(); n; n = n.next_sibling()) {
        if (isElement(n, "t")) {
            appendDecoded(out, n.child_value());
        } else if (isElement(n, "r")) {
            if (pugi::xml_node t = childElement(n, "t"))
                appendDecoded(out, t.child_value());
        }
    }
}

std::vector<std::string_view> readSharedStrings(
    Package& package, const QString& part, XlsxTextStore& store, qint64 maxStrings)
{
    std::vector<std::string_view> strings;
    if (part.isEmpty())
        return strings;
    std::string scratch;
    forEachItem(package, part, XlsxReader::maxSheetPartBytes, "sst", "si", [&](const pugi::xml_node& si) {
        if (qint64(strings.size()) >= maxStrings)
            tooLarge(QStringLiteral("Sie enthält mehr als %1 Texte.").arg(maxStrings));
        scratch.clear();
        appendItemText(scratch, si);
        strings.push_back(store.add(scratch));
    });
    return strings;
}

} // namespace velun::xlsx
