/*
 * Decides which cell formats of a workbook show dates, and turns serial day numbers into ISO text.
 * readStyles walks the styles part and leaves one verdict per xf, so a cell's format is later a
 * plain lookup by index. The verdict comes from the file's own format code where it defines one,
 * through isDateFormatCode, and otherwise from the format id. serialDateText stands apart from
 * this and needs only the number and the date system.
 */
#include "formats/xlsx/xlsx_styles.h"

#include "formats/xlsx/xlsx_package.h"
#include "formats/xlsx/xlsx_reader.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace velun::xlsx {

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

    // Filled before the xf loop, which looks its ids up here; a repeated id keeps its last code.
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
        // A missing id stays 0 and counts as a number, while an unreadable one takes an id that
        // ends as Unknown unless the file defines it.
        if (*idText && !parseUnsigned(idText, UINT32_MAX, id))
            id = UINT32_MAX;
        ValueFormat format = ValueFormat::Number;
        // The file's own definition goes first: if it defines 14 as "0.00", those cells are
        // numbers.
        if (auto it = customIsDate.constFind(id); it != customIsDate.constEnd())
            format = *it ? ValueFormat::Date : ValueFormat::Number;
        else if (isBuiltInDateFormat(id))
            format = ValueFormat::Date;
        else if (id >= 164)
            format = ValueFormat::Unknown; // custom range, but the file defines no such format
        // Cells refer to an xf by position, so each xf must push to both lists, whatever its
        // verdict.
        styles.formats.push_back(format);
        styles.numFmtIds.push_back(std::uint32_t(id));
    }
    return styles;
}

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
            // One letter, single or doubled in either case, is elapsed time: [hh] returns true,
            // while [Red] is skipped whole and its d does not count.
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

bool serialDateText(double serial, bool date1904, char* out)
{
    // The negated range also turns away NaN, and the bound keeps the milliseconds well inside
    // qint64.
    if (!(serial > -4e6 && serial < 4e6))
        return false;
    constexpr qint64 msPerDay = 86'400'000;
    const qint64 ms = std::llround(serial * double(msPerDay));
    qint64 days = ms / msPerDay;
    qint64 msOfDay = ms % msPerDay;
    // Division truncates towards zero, so a negative serial borrows a day: -0.25 becomes day -1 at
    // 18:00.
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
    // Fills the digits from the right with leading zeros, then moves `out` past them; no
    // terminating null is written.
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

} // namespace velun::xlsx
