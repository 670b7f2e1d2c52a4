#pragma once

// Inside the XLSX reader: the text form of cell values (Excel's character escapes, rich-text
// runs, numbers without ".0") and the shared strings.

#include <QString>

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace velun {
class XlsxTextStore;
}

namespace velun::xlsx {

class Package;

// Appends the text with Excel's "_xHHHH_" escapes (characters XML cannot carry) decoded.
void appendDecoded(std::string& out, const char* s);
// Appends the text of a shared or inline string item: plain <t>, or the <t> of its rich-text
// runs; phonetic hints are not part of it.
void appendItemText(std::string& out, const pugi::xml_node& item);

// True for an integer as Excel writes it: up to 15 digits, no leading zeros, no "-0".
bool isPlainInteger(std::string_view v);
// The shortest decimal digits that read back to the same value, written out positionally
// ("12345678901234570000", "0.1"); only far outside everyday magnitudes in exponent form
// ("1e+21", "1e-07"). Whole numbers thus have no decimal point. `buf` holds at least 48 bytes.
std::string_view numberText(double value, char* buf, std::size_t size);

// The shared strings of the workbook, kept in `store`.
std::vector<std::string_view> readSharedStrings(Package& package, const QString& part, XlsxTextStore& store);

} // namespace velun::xlsx
