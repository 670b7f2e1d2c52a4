#include "formats/xlsx/xlsx_reader.h"

#include "formats/zip/zip_archive.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QStringDecoder>
#include <QUrl>

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>

namespace velun {
namespace {

using Kind = XlsxReadException::Kind;

constexpr unsigned xmlFlags = pugi::parse_default | pugi::parse_ws_pcdata_single;
// Sheets and shared strings are parsed in pieces of about this size, so the parser's tree
// never holds more than one piece of a large sheet.
constexpr std::size_t chunkBytes = 1 << 20;

[[noreturn]] void malformed(const QString& detail)
{
    throw XlsxReadException(Kind::Malformed, QStringLiteral("Die Arbeitsmappe ist beschädigt: ") + detail);
}

[[noreturn]] void tooLarge(const QString& detail)
{
    throw XlsxReadException(Kind::Malformed, QStringLiteral("Die Arbeitsmappe ist zu groß: ") + detail);
}

[[noreturn]] void notXlsx(const QString& detail = {})
{
    QString message = QStringLiteral("Die Datei ist keine XLSX-Arbeitsmappe.");
    if (!detail.isEmpty())
        message += QLatin1Char(' ') + detail;
    throw XlsxReadException(Kind::NotXlsxPackage, message);
}

QString quoted(const QString& s)
{
    return QStringLiteral("„") + s + QStringLiteral("“");
}

QString quoted(const char* s)
{
    // Outside text in a message is cut short; it may be anything.
    QString text = QString::fromUtf8(s, qsizetype(std::min<std::size_t>(std::strlen(s), 40)));
    return quoted(text);
}

// ---- names and paths ----------------------------------------------------------------------

const char* localName(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool isElement(const pugi::xml_node& node, const char* local)
{
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), local) == 0;
}

pugi::xml_node childElement(const pugi::xml_node& parent, const char* local)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (isElement(n, local))
            return n;
    return {};
}

QString dirOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString relsPathOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// A relationship target as a part name: relative to the source part's folder unless it starts
// with "/", with "." and ".." resolved; ".." never climbs above the package root.
QString resolveTarget(const QString& baseDir, QString target)
{
    if (target.contains(QLatin1Char('%')))
        target = QUrl::fromPercentEncoding(target.toUtf8());
    const QString joined = target.startsWith(QLatin1Char('/')) ? target : baseDir + target;
    QStringList parts;
    for (const QString& segment : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(segment);
    }
    return parts.join(QLatin1Char('/'));
}

QString cellName(std::uint32_t column, std::uint32_t row)
{
    QString letters;
    for (std::uint32_t c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(char16_t(u'A' + (c - 1) % 26)));
    return letters + QString::number(row + 1);
}

// "B12" -> column 1, row 11. Only what a sheet may hold: columns A-XFD, rows 1-1048576.
bool parseCellRef(const char* s, std::uint32_t& column, std::uint32_t& row)
{
    std::uint32_t col = 0;
    int letters = 0;
    for (; (*s >= 'A' && *s <= 'Z') || (*s >= 'a' && *s <= 'z'); ++s) {
        if (++letters > 3)
            return false;
        col = col * 26 + std::uint32_t((*s & ~0x20) - 'A' + 1);
    }
    std::uint32_t r = 0;
    int digits = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        if (++digits > 7)
            return false;
        r = r * 10 + std::uint32_t(*s - '0');
    }
    if (letters == 0 || digits == 0 || *s != '\0')
        return false;
    if (col > std::uint32_t(XlsxReader::maxColumns) || r < 1 || r > std::uint32_t(XlsxReader::maxRows))
        return false;
    column = col - 1;
    row = r - 1;
    return true;
}

bool parseUnsigned(const char* s, std::uint64_t max, std::uint64_t& value)
{
    while (*s == ' ')
        ++s;
    const char* end = s + std::strlen(s);
    while (end > s && end[-1] == ' ')
        --end;
    auto [ptr, ec] = std::from_chars(s, end, value);
    return ec == std::errc() && ptr == end && value <= max;
}

std::string_view trimmed(const char* s)
{
    std::string_view v(s);
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!v.empty() && isSpace(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && isSpace(v.back()))
        v.remove_suffix(1);
    return v;
}

// ---- text, numbers and dates ---------------------------------------------------------------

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
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Excel writes characters that XML cannot carry as "_xHHHH_" (and a literal "_x" as "_x005F_x").
void appendDecoded(std::string& out, const char* s)
{
    if (!std::strstr(s, "_x")) {
        out += s;
        return;
    }
    while (*s) {
        if (s[0] == '_' && s[1] == 'x') {
            int code = 0;
            bool hex = true;
            for (int i = 2; i < 6 && hex; ++i) {
                const int h = s[i] ? hexValue(s[i]) : -1;
                hex = h >= 0;
                code = code * 16 + h;
            }
            if (hex && s[6] == '_' && (code < 0xD800 || code > 0xDFFF)) {
                appendUtf8(out, char32_t(code));
                s += 7;
                continue;
            }
        }
        out += *s++;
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

// The shortest decimal digits that read back to the same value, written out positionally
// ("12345678901234570000", "0.1"); only far outside everyday magnitudes in exponent form
// ("1e+21", "1e-07"). Whole numbers thus have no decimal point.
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

// A serial day number of either date system as "yyyy-MM-ddTHH:mm:ss.SSSZ". False when the
// value lies outside the years 1 to 9999.
bool serialDateText(double serial, bool date1904, char* out)
{
    if (!(serial > -4e6 && serial < 4e6))
        return false;
    constexpr qint64 msPerDay = 86'400'000;
    const qint64 ms = std::llround(serial * double(msPerDay));
    qint64 days = ms / msPerDay;
    qint64 msOfDay = ms % msPerDay;
    if (msOfDay < 0) {
        msOfDay += msPerDay;
        --days;
    }
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days < 60) {
        date = QDate(1899, 12, 31).addDays(days);
    } else if (days == 60) {
        // The 1900 system counts a 29 February 1900 that never was; it reads as the 28th.
        date = QDate(1900, 2, 28);
    } else {
        date = QDate(1899, 12, 30).addDays(days);
    }
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return false;
    const auto put = [&out](int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            out[i] = char('0' + value % 10);
        out += width;
    };
    const int msPart = int(msOfDay);
    put(date.year(), 4);
    *out++ = '-';
    put(date.month(), 2);
    *out++ = '-';
    put(date.day(), 2);
    *out++ = 'T';
    put(msPart / 3'600'000, 2);
    *out++ = ':';
    put(msPart / 60'000 % 60, 2);
    *out++ = ':';
    put(msPart / 1000 % 60, 2);
    *out++ = '.';
    put(msPart % 1000, 3);
    *out++ = 'Z';
    return true;
}

// True when a number format code shows a date or a time: a d, m, y, h or s outside quoted
// text, escapes, fills, spacings and brackets (elapsed-time brackets such as [h] count).
// Only the first section (positive numbers) decides.
bool isDateFormatCode(const char* code)
{
    for (const char* p = code; *p; ++p) {
        switch (*p) {
        case ';':
            return false;
        case '"':
            while (p[1] && p[1] != '"')
                ++p;
            if (p[1])
                ++p;
            break;
        case '\\':
        case '_':
        case '*':
            if (p[1])
                ++p;
            break;
        case '[': {
            const char* close = std::strchr(p, ']');
            if (!close)
                return false;
            const std::string_view inner(p + 1, std::size_t(close - p - 1));
            if (!inner.empty() && inner.size() <= 2
                && std::all_of(inner.begin(), inner.end(), [&](char c) { return (c | 0x20) == (inner[0] | 0x20); })
                && std::strchr("hHmMsS", inner[0]))
                return true;
            p = close;
            break;
        }
        default:
            if (std::strchr("dDmMyYhHsS", *p))
                return true;
        }
    }
    return false;
}

bool isBuiltInDateFormat(std::uint64_t id)
{
    // 14-22 and 45-47 everywhere; 27-36 and 50-58 are the dates and times of East Asian locales.
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// ---- the package --------------------------------------------------------------------------

class Package {
public:
    explicit Package(const QByteArray& bytes)
    {
        try {
            zip_ = std::make_unique<ZipArchive>(bytes);
        } catch (const ZipArchiveError&) {
            notXlsx();
        }
    }

    bool has(const QString& part) const { return zip_->find(part.toUtf8()).has_value(); }

    // The unpacked part, or a null array when the package has no such part.
    QByteArray read(const QString& part, qint64 maxBytes)
    {
        const auto index = zip_->find(part.toUtf8());
        if (!index)
            return {};
        QByteArray data;
        try {
            data = zip_->read(*index, std::min(maxBytes, budget_));
        } catch (const ZipArchiveError& e) {
            if (e.tooLarge())
                tooLarge(budget_ < maxBytes ? QStringLiteral("Sie enthält entpackt mehr als %1 MB.").arg(XlsxReader::maxTotalBytes >> 20)
                                            : QStringLiteral("Der Teil %1 ist entpackt größer als %2 MB.").arg(quoted(part)).arg(maxBytes >> 20));
            if (zip_->isEncrypted(*index))
                notXlsx(QStringLiteral("Ihr Inhalt ist verschlüsselt."));
            malformed(QStringLiteral("Der Teil %1 kann nicht entpackt werden. ").arg(quoted(part)) + e.text());
        }
        budget_ -= data.size();
        if (data.isNull())
            data = QByteArray("", 0);
        return data;
    }

private:
    std::unique_ptr<ZipArchive> zip_;
    qint64 budget_ = XlsxReader::maxTotalBytes;
};

void parseWhole(pugi::xml_document& doc, QByteArray& data, const QString& part)
{
    if (!doc.load_buffer_inplace(data.data(), std::size_t(data.size()), xmlFlags, pugi::encoding_auto))
        malformed(QStringLiteral("Der Teil %1 ist kein gültiges XML.").arg(quoted(part)));
}

struct Relationship {
    QString type;
    QString target; // resolved part name
};

QHash<QString, Relationship> readRelationships(Package& package, const QString& part)
{
    QHash<QString, Relationship> rels;
    const QString relsPart = relsPathOf(part);
    QByteArray data = package.read(relsPart, XlsxReader::maxSmallPartBytes);
    if (data.isNull())
        return rels;
    pugi::xml_document doc;
    parseWhole(doc, data, relsPart);
    const QString baseDir = dirOf(part);
    for (pugi::xml_node n = doc.document_element().first_child(); n; n = n.next_sibling()) {
        if (!isElement(n, "Relationship"))
            continue;
        if (QLatin1String(n.attribute("TargetMode").value()) == QLatin1String("External"))
            continue;
        const QString id = QString::fromUtf8(n.attribute("Id").value());
        if (!rels.contains(id))
            rels.insert(id, {QString::fromUtf8(n.attribute("Type").value()),
                             resolveTarget(baseDir, QString::fromUtf8(n.attribute("Target").value()))});
    }
    return rels;
}

// The part of the first relationship whose type ends with "/" + kind (transitional and strict
// namespaces differ only before that).
QString targetOfType(const QHash<QString, Relationship>& rels, const QString& kind)
{
    const QString suffix = QLatin1Char('/') + kind;
    QString found;
    for (auto it = rels.begin(); it != rels.end(); ++it)
        if (it->type.endsWith(suffix) && (found.isEmpty() || it->target < found))
            found = it->target;
    return found;
}

// Calls `handle` for each element named `item` inside the first element named `container`,
// parsing the contents piece by piece. Part names appear only in messages.
template <class Handle>
void forEachItem(QByteArray& xml, const char* container, const char* item, const QString& part, Handle&& handle)
{
    if (xml.startsWith("\xFF\xFE") || xml.startsWith("\xFE\xFF")) {
        // The pieces are found by byte search, which needs UTF-8.
        QStringDecoder decoder(xml.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        xml = QString(decoder(xml.mid(2))).toUtf8();
    }
    const std::string_view text(xml.constData(), std::size_t(xml.size()));
    const auto nameChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    };
    const auto endsName = [](char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; };

    // Start tag of the container, with its namespace prefix if any.
    const std::size_t containerLength = std::strlen(container);
    std::string prefix;
    std::size_t pos = 0;
    for (;; ++pos) {
        pos = text.find(container, pos);
        if (pos == std::string_view::npos)
            return;
        if (pos == 0 || pos + containerLength >= text.size() || !endsName(text[pos + containerLength]))
            continue;
        if (text[pos - 1] == '<')
            break;
        if (text[pos - 1] != ':')
            continue;
        std::size_t lt = pos - 1;
        while (lt > 0 && nameChar(text[lt - 1]))
            --lt;
        if (lt > 0 && lt < pos - 1 && text[lt - 1] == '<') {
            prefix.assign(text.substr(lt, pos - lt));
            break;
        }
    }
    const std::size_t tagEnd = text.find('>', pos);
    if (tagEnd == std::string_view::npos)
        malformed(QStringLiteral("Der Teil %1 ist unvollständig.").arg(quoted(part)));
    if (text[tagEnd - 1] == '/')
        return;
    const std::size_t contentStart = tagEnd + 1;
    const std::string containerClose = "</" + prefix + container;
    const std::size_t contentEnd = text.find(containerClose, contentStart);
    if (contentEnd == std::string_view::npos)
        malformed(QStringLiteral("Der Teil %1 ist unvollständig.").arg(quoted(part)));

    const std::string itemClose = "</" + prefix + item;
    const auto nextPieceEnd = [&](std::size_t from) {
        if (contentEnd - from <= chunkBytes)
            return contentEnd;
        for (std::size_t p = from + chunkBytes;; ++p) {
            p = text.find(itemClose, p);
            if (p == std::string_view::npos || p >= contentEnd)
                return contentEnd;
            const std::size_t after = p + itemClose.size();
            if (after < contentEnd && endsName(text[after])) {
                const std::size_t gt = text.find('>', after);
                return (gt == std::string_view::npos || gt >= contentEnd) ? contentEnd : gt + 1;
            }
        }
    };

    char* data = xml.data();
    pugi::xml_document doc;
    for (std::size_t start = contentStart; start < contentEnd;) {
        const std::size_t end = nextPieceEnd(start);
        doc.reset();
        if (!doc.load_buffer_inplace(data + start, end - start, xmlFlags | pugi::parse_fragment, pugi::encoding_utf8))
            malformed(QStringLiteral("Der Teil %1 ist kein gültiges XML.").arg(quoted(part)));
        for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
            if (isElement(n, item))
                handle(n);
        start = end;
    }
}

// ---- styles -------------------------------------------------------------------------------

enum class ValueFormat : std::uint8_t { Number, Date, Unknown };

struct Styles {
    std::vector<ValueFormat> formats;     // per cell format (xf) index
    std::vector<std::uint32_t> numFmtIds; // per xf, for messages

    ValueFormat format(std::uint64_t xf) const { return xf < formats.size() ? formats[xf] : ValueFormat::Number; }
};

Styles readStyles(Package& package, const QString& part)
{
    Styles styles;
    if (part.isEmpty())
        return styles;
    QByteArray data = package.read(part, XlsxReader::maxSmallPartBytes);
    if (data.isNull())
        return styles;
    pugi::xml_document doc;
    parseWhole(doc, data, part);
    const pugi::xml_node root = doc.document_element();

    QHash<std::uint64_t, bool> customIsDate;
    for (pugi::xml_node n = childElement(root, "numFmts").first_child(); n; n = n.next_sibling()) {
        std::uint64_t id = 0;
        if (isElement(n, "numFmt") && parseUnsigned(n.attribute("numFmtId").value(), UINT32_MAX, id))
            customIsDate.insert(id, isDateFormatCode(n.attribute("formatCode").value()));
    }
    for (pugi::xml_node n = childElement(root, "cellXfs").first_child(); n; n = n.next_sibling()) {
        if (!isElement(n, "xf"))
            continue;
        std::uint64_t id = 0;
        const char* idText = n.attribute("numFmtId").value();
        if (*idText && !parseUnsigned(idText, UINT32_MAX, id))
            id = UINT32_MAX;
        ValueFormat format = ValueFormat::Number;
        if (auto it = customIsDate.constFind(id); it != customIsDate.constEnd())
            format = *it ? ValueFormat::Date : ValueFormat::Number;
        else if (isBuiltInDateFormat(id))
            format = ValueFormat::Date;
        else if (id >= 164)
            format = ValueFormat::Unknown; // custom range, but the file defines no such format
        styles.formats.push_back(format);
        styles.numFmtIds.push_back(std::uint32_t(id));
    }
    return styles;
}

// ---- shared strings -----------------------------------------------------------------------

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

std::vector<std::string_view> readSharedStrings(Package& package, const QString& part, XlsxTextStore& store)
{
    std::vector<std::string_view> strings;
    if (part.isEmpty())
        return strings;
    QByteArray data = package.read(part, XlsxReader::maxSheetPartBytes);
    if (data.isNull())
        return strings;
    std::string scratch;
    forEachItem(data, "sst", "si", part, [&](const pugi::xml_node& si) {
        if (qint64(strings.size()) >= XlsxReader::maxSharedStrings)
            tooLarge(QStringLiteral("Sie enthält mehr als %1 Texte.").arg(XlsxReader::maxSharedStrings));
        scratch.clear();
        appendItemText(scratch, si);
        strings.push_back(store.add(scratch));
    });
    return strings;
}

// ---- sheets -------------------------------------------------------------------------------

struct Shared {
    std::vector<std::string_view> strings;
    Styles styles;
    bool date1904 = false;
    XlsxTextStore* store = nullptr;
    qint64 cellsLeft = XlsxReader::maxCells;
};

class SheetBuilder {
public:
    SheetBuilder(std::vector<XlsxCell>& cells, Shared& shared, const QString& sheetName, qint64 xmlBytes)
        : cells_(cells), shared_(shared), sheetName_(sheetName)
    {
        // A cell takes at least 20 bytes of XML; reserving that many spares the copies of a
        // growing vector, and pages never written cost nothing.
        const auto expected = std::size_t(std::min(xmlBytes / 20, shared.cellsLeft));
        cells_.reserve(expected);
        cellRows_.reserve(expected);
    }

    void row(const pugi::xml_node& row)
    {
        std::uint32_t rowIndex = nextRow_;
        if (const char* r = row.attribute("r").value(); *r) {
            std::uint64_t number = 0;
            if (!parseUnsigned(r, XlsxReader::maxRows, number) || number == 0)
                malformed(QStringLiteral("Ungültige Zeilennummer %1 in der Tabelle %2.").arg(quoted(r), quoted(sheetName_)));
            rowIndex = std::uint32_t(number - 1);
        } else if (rowIndex >= std::uint32_t(XlsxReader::maxRows)) {
            malformed(QStringLiteral("Die Tabelle %1 hat mehr als %2 Zeilen.").arg(quoted(sheetName_)).arg(XlsxReader::maxRows));
        }
        nextRow_ = rowIndex + 1;
        std::uint32_t nextColumn = 0;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (!isElement(c, "c"))
                continue;
            std::uint32_t column = nextColumn;
            std::uint32_t cellRow = rowIndex;
            const char* type = "";
            const char* style = "";
            for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
                const char* name = a.name();
                if (name[0] == 'r' && name[1] == '\0') {
                    if (!parseCellRef(a.value(), column, cellRow))
                        malformed(QStringLiteral("Ungültiger Zellbezug %1 in der Tabelle %2.").arg(quoted(a.value()), quoted(sheetName_)));
                } else if (name[0] == 't' && name[1] == '\0') {
                    type = a.value();
                } else if (name[0] == 's' && name[1] == '\0') {
                    style = a.value();
                }
            }
            if (column >= std::uint32_t(XlsxReader::maxColumns))
                malformed(QStringLiteral("Die Tabelle %1 hat mehr als %2 Spalten.").arg(quoted(sheetName_)).arg(XlsxReader::maxColumns));
            nextColumn = column + 1;
            cell(c, cellRow, column, type, style);
        }
    }

    // Puts the cells in row and column order (a later duplicate wins) and indexes the rows.
    void finish(std::vector<XlsxSheet::RowStart>& rows, int& rowCount)
    {
        std::vector<XlsxCell>& cells = cells_;
        if (!ordered_) {
            std::vector<std::uint32_t> order(cells.size());
            std::iota(order.begin(), order.end(), 0u);
            std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                return key(cellRows_[a], cells[a].column) < key(cellRows_[b], cells[b].column);
            });
            std::vector<XlsxCell> sorted;
            std::vector<std::uint32_t> sortedRows;
            sorted.reserve(cells.size());
            sortedRows.reserve(cells.size());
            for (std::size_t i = 0; i < order.size(); ++i) {
                const std::uint32_t at = order[i];
                if (i + 1 < order.size()
                    && key(cellRows_[order[i + 1]], cells[order[i + 1]].column) == key(cellRows_[at], cells[at].column))
                    continue;
                sorted.push_back(cells[at]);
                sortedRows.push_back(cellRows_[at]);
            }
            cells.swap(sorted);
            cellRows_.swap(sortedRows);
        }
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (rows.empty() || rows.back().index != cellRows_[i])
                rows.push_back({cellRows_[i], std::uint32_t(i)});
        rowCount = rows.empty() ? 0 : int(rows.back().index) + 1;
    }

private:
    static std::uint64_t key(std::uint32_t row, std::uint32_t column) { return (std::uint64_t(row) << 16) | column; }

    void add(std::uint32_t row, std::uint32_t column, XlsxCellKind kind, std::string_view text)
    {
        if (--shared_.cellsLeft < 0)
            tooLarge(QStringLiteral("Sie enthält mehr als %1 gefüllte Zellen.").arg(XlsxReader::maxCells));
        const std::uint64_t k = key(row, column);
        if (!cells_.empty() && k <= lastKey_)
            ordered_ = false;
        lastKey_ = k;
        cells_.push_back({text, column, kind});
        cellRows_.push_back(row);
    }

    void cell(const pugi::xml_node& c, std::uint32_t row, std::uint32_t column, const char* type, const char* style)
    {
        pugi::xml_node value;
        pugi::xml_node inlineString;
        for (pugi::xml_node n = c.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element)
                continue;
            const char* name = localName(n.name());
            if (name[0] == 'v' && name[1] == '\0')
                value = n;
            else if (std::strcmp(name, "is") == 0)
                inlineString = n;
        }
        const std::string_view raw = value ? trimmed(value.child_value()) : std::string_view();

        if (*type == '\0' || std::strcmp(type, "n") == 0) {
            if (!value || raw.empty())
                return; // blank, or a formula without a cached result
            number(row, column, raw, style);
        } else if (std::strcmp(type, "s") == 0) {
            std::uint64_t index = 0;
            if (!value)
                return;
            if (!parseUnsigned(value.child_value(), UINT32_MAX, index) || index >= shared_.strings.size())
                malformed(QStringLiteral("Die Zelle %1 der Tabelle %2 verweist auf einen fehlenden Text.")
                              .arg(cellName(column, row), quoted(sheetName_)));
            add(row, column, XlsxCellKind::Text, shared_.strings[index]);
        } else if (std::strcmp(type, "inlineStr") == 0) {
            scratch_.clear();
            if (inlineString)
                appendItemText(scratch_, inlineString);
            else if (value)
                appendDecoded(scratch_, value.child_value());
            else
                return;
            add(row, column, XlsxCellKind::Text, shared_.store->add(scratch_));
        } else if (std::strcmp(type, "str") == 0) {
            if (!value)
                return;
            scratch_.clear();
            appendDecoded(scratch_, value.child_value());
            add(row, column, XlsxCellKind::Text, shared_.store->add(scratch_));
        } else if (std::strcmp(type, "b") == 0) {
            if (raw == "1" || raw == "true")
                add(row, column, XlsxCellKind::Boolean, "true");
            else if (raw == "0" || raw == "false")
                add(row, column, XlsxCellKind::Boolean, "false");
        } else if (std::strcmp(type, "d") == 0) {
            isoDate(row, column, raw);
        } else if (std::strcmp(type, "e") == 0) {
            return; // an error (#DIV/0! ...) has no value
        } else if (value) {
            add(row, column, XlsxCellKind::Text, shared_.store->add(raw));
        }
    }

    void number(std::uint32_t row, std::uint32_t column, std::string_view raw, const char* style)
    {
        ValueFormat format = ValueFormat::Number;
        std::uint64_t xf = 0;
        if (*style && parseUnsigned(style, UINT32_MAX, xf))
            format = shared_.styles.format(xf);
        if (format == ValueFormat::Number && isPlainInteger(raw)) {
            add(row, column, XlsxCellKind::Number, shared_.store->add(raw));
            return;
        }
        double v = 0;
        auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
        if (ec != std::errc() || end != raw.data() + raw.size() || !std::isfinite(v)) {
            add(row, column, XlsxCellKind::Text, shared_.store->add(raw)); // not a number after all
            return;
        }
        if (format == ValueFormat::Unknown)
            throw XlsxReadException(Kind::UnsupportedNumberFormat,
                                    QStringLiteral("Die Zelle %1 der Tabelle %2 verwendet ein unbekanntes Zahlenformat (numFmtId %3).")
                                        .arg(cellName(column, row), quoted(sheetName_))
                                        .arg(shared_.styles.numFmtIds[xf]));
        if (format == ValueFormat::Date && serialDateText(v, shared_.date1904, buffer_)) {
            add(row, column, XlsxCellKind::Date, shared_.store->add(std::string_view(buffer_, 24)));
            return;
        }
        const std::string_view text = numberText(v, buffer_, sizeof buffer_);
        add(row, column, XlsxCellKind::Number, shared_.store->add(text));
    }

    void isoDate(std::uint32_t row, std::uint32_t column, std::string_view raw)
    {
        if (raw.empty())
            return;
        QString text = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        // A stamp without zone is taken as written, in UTC (never through local time, whose
        // daylight-saving gaps would move it).
        const qsizetype t = text.indexOf(QLatin1Char('T'));
        if (t < 0)
            text += QStringLiteral("T00:00:00Z");
        else if (!text.endsWith(QLatin1Char('Z')) && !text.mid(t).contains(QLatin1Char('+')) && !text.mid(t).contains(QLatin1Char('-')))
            text += QLatin1Char('Z');
        const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
        if (!dt.isValid() || dt.date().year() < 1 || dt.date().year() > 9999) {
            add(row, column, XlsxCellKind::Text, shared_.store->add(raw));
            return;
        }
        const QByteArray iso = dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toLatin1();
        add(row, column, XlsxCellKind::Date, shared_.store->add(std::string_view(iso.constData(), std::size_t(iso.size()))));
    }

    std::vector<XlsxCell>& cells_;
    std::vector<std::uint32_t> cellRows_; // row of each cell, beside cells_
    Shared& shared_;
    const QString& sheetName_;
    std::uint32_t nextRow_ = 0;
    std::uint64_t lastKey_ = 0;
    bool ordered_ = true;
    std::string scratch_;
    char buffer_[64];
};

} // namespace

XlsxWorkbook XlsxReader::read(const QByteArray& bytes)
{
    Package package(bytes);

    // The workbook part, found through the package relationships as the standard asks, or at
    // its usual place when a writer left them out.
    QString workbookPart = targetOfType(readRelationships(package, QString()), QStringLiteral("officeDocument"));
    if (workbookPart.isEmpty() || !package.has(workbookPart))
        workbookPart = QStringLiteral("xl/workbook.xml");
    QByteArray workbookXml = package.read(workbookPart, maxSmallPartBytes);
    if (workbookXml.isNull())
        notXlsx();
    pugi::xml_document workbookDoc;
    parseWhole(workbookDoc, workbookXml, workbookPart);
    const pugi::xml_node root = workbookDoc.document_element();
    if (!isElement(root, "workbook"))
        notXlsx();

    XlsxWorkbook workbook;
    auto store = std::make_shared<XlsxTextStore>();
    Shared shared;
    shared.store = store.get();
    if (pugi::xml_node pr = childElement(root, "workbookPr")) {
        const QByteArray flag = QByteArray(pr.attribute("date1904").value()).trimmed().toLower();
        shared.date1904 = flag == "1" || flag == "true";
    }
    workbook.date1904_ = shared.date1904;

    const auto rels = readRelationships(package, workbookPart);
    const auto partOfType = [&](const QString& kind, const QString& usual) {
        const QString part = targetOfType(rels, kind);
        return !part.isEmpty() ? part : (package.has(usual) ? usual : QString());
    };
    shared.strings = readSharedStrings(package, partOfType(QStringLiteral("sharedStrings"), dirOf(workbookPart) + QStringLiteral("sharedStrings.xml")), *store);
    shared.styles = readStyles(package, partOfType(QStringLiteral("styles"), dirOf(workbookPart) + QStringLiteral("styles.xml")));

    for (pugi::xml_node s = childElement(root, "sheets").first_child(); s; s = s.next_sibling()) {
        if (!isElement(s, "sheet"))
            continue;
        if (int(workbook.sheets_.size()) >= maxSheets)
            tooLarge(QStringLiteral("Sie enthält mehr als %1 Tabellen.").arg(maxSheets));
        XlsxSheet sheet;
        sheet.name_ = QString::fromUtf8(s.attribute("name").value());
        sheet.text_ = store;
        QString relId;
        for (pugi::xml_attribute a = s.first_attribute(); a; a = a.next_attribute())
            if (std::strchr(a.name(), ':') && std::strcmp(localName(a.name()), "id") == 0)
                relId = QString::fromUtf8(a.value());
        const auto rel = rels.constFind(relId);
        if (rel == rels.constEnd() || !package.has(rel->target))
            malformed(QStringLiteral("Die Tabelle %1 fehlt.").arg(quoted(sheet.name_)));
        if (rel->type.endsWith(QLatin1String("/worksheet"))) {
            // Chart sheets and other kinds hold no cells: they stay empty sheets.
            QByteArray xml = package.read(rel->target, maxSheetPartBytes);
            SheetBuilder builder(sheet.cells_, shared, sheet.name_, xml.size());
            forEachItem(xml, "sheetData", "row", rel->target, [&](const pugi::xml_node& row) { builder.row(row); });
            builder.finish(sheet.rows_, sheet.rowCount_);
        }
        workbook.sheets_.push_back(std::move(sheet));
    }
    return workbook;
}

} // namespace velun
