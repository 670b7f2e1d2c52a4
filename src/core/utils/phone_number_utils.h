#pragma once

#include <QString>
#include <QList>
#include <QStringList>
#include <optional>
#include <utility>

namespace velun {

// Phone fields often hold several numbers: "017 12 / 030 45", "+49 17 12 +49 30 45".
// Splits at runs of / | ; , or line breaks, at two or more blanks, and before a "+" that
// follows a blank; parts are trimmed, empty ones dropped, order kept.
QStringList splitPhoneNumbers(const std::optional<QString>& text);

// (first number, the others joined by " / "); either may be absent.
std::pair<std::optional<QString>, std::optional<QString>> splitIntoTwoNumbers(const std::optional<QString>& text);

// The numbers of one person's phone fields, in field order, each number once (as written).
QStringList collectPhoneNumbers(const QList<std::optional<QString>>& fields);

// The number a phone, SMS or messenger link uses: the first number of the text (or the
// text itself when it yields none), keeping only digits and "+".
QString numberForLink(const QString& phone);

} // namespace velun
