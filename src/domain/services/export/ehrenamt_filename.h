#pragma once

#include <QString>

namespace velun {

// "Nachname_Vorname_Maerz_2025.pdf": both names made safe for file names (umlauts spelt out,
// every other run of characters but ASCII letters and digits as one "-", "x" when nothing is
// left), the month's German name in ASCII (its number outside 1..12) and the year.
QString buildEhrenamtFilename(const QString& firstName, const QString& lastName, int month, int year);

// The same name for the review file: ".ehrenamt.json" in place of ".pdf".
QString buildEhrenamtReviewFilename(const QString& firstName, const QString& lastName, int month, int year);

} // namespace velun
