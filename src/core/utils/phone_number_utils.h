#pragma once

#include <QString>
#include <QList>
#include <QStringList>
#include <optional>
#include <utility>

namespace velun {

// Phone fields often hold several numbers: "0231 1234567 / 0171 9876543", "+49 17 12 +49 30 45",
// "0341 9112106 oder 0170 0299922". Splits at runs of | ; , or line breaks, at two or more
// blanks, and before a "+" that follows a blank. A slash, or the word "oder", "und" or "bzw.",
// parts two numbers only after at least 7 digits and before a new number (0, + or "("):
// "0171/1234567" and "0160 / 1234567" are area code and number. Parts are trimmed, empty ones
// dropped, order kept.
QStringList splitPhoneNumbers(const std::optional<QString>& text);

// (first number, the others joined by " / "); either may be absent.
std::pair<std::optional<QString>, std::optional<QString>> splitIntoTwoNumbers(const std::optional<QString>& text);

// The numbers of one person's phone fields, in field order, each number once (as written).
QStringList collectPhoneNumbers(const QList<std::optional<QString>>& fields);

// The number a phone, SMS or messenger link uses: the first number of the text (or the
// text itself when it yields none), keeping only digits and "+".
QString numberForLink(const QString& phone);

} // namespace velun
