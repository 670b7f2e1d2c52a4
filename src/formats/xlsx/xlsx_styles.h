#pragma once

// Inside the XLSX reader: which cell formats show dates, and the date a serial day number is.

#include <cstdint>
#include <vector>

class QString;

namespace velun::xlsx {

class Package;

enum class ValueFormat : std::uint8_t { Number, Date, Unknown };

struct Styles {
    std::vector<ValueFormat> formats;     // per cell format (xf) index
    std::vector<std::uint32_t> numFmtIds; // per xf, for messages

    ValueFormat format(std::uint64_t xf) const { return xf < formats.size() ? formats[xf] : ValueFormat::Number; }
};

// The cell formats of the styles part; empty when the workbook has none.
Styles readStyles(Package& package, const QString& part);

// True when a number format code shows a date or a time: a d, m, y, h or s outside quoted
// text, escapes, fills, spacings and brackets (elapsed-time brackets such as [h] count).
// Only the first section (positive numbers) decides.
bool isDateFormatCode(const char* code);
bool isBuiltInDateFormat(std::uint64_t id);

// A serial day number of either date system as "yyyy-MM-ddTHH:mm:ss.SSSZ" (24 characters
// at `out`). False when the value lies outside the years 1 to 9999.
bool serialDateText(double serial, bool date1904, char* out);

} // namespace velun::xlsx
