#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Texts for narrow PDF table cells. A line break is U+000A; a no-break space never breaks.
namespace velun::pdf_field_format {

// The two texts trimmed, the non-empty ones on two lines (first name above last name).
QString pdfStackedName(const QString& a, const QString& b);
// The street above postcode and city.
QString pdfAddress(const std::optional<QString>& street, const std::optional<QString>& postcode,
                   const std::optional<QString>& city);
// The number trimmed, its blanks made no-break spaces so it is never broken; a field of two
// numbers breaks only between them (after the "/", "," or ";" that parts them, around an
// "oder"), and a note in words after a number ("(abends)") may go to the next line.
QString pdfPhone(const std::optional<QString>& phone);
// Running text (a call note) whose phone numbers stay whole: a blank between two groups of
// digits is a no-break space.
QString pdfNumbersWhole(const QString& text);
// The address trimmed; it breaks, before its "@" or after a point or hyphen, only where its
// cell is too narrow for it.
QString pdfEmail(const std::optional<QString>& email);
// "dd.MM." above the year.
QString pdfDateYearStacked(QDate date);
// U+2010 to U+2015 and U+2212 become "-".
QString normalizeDashes(const QString& text);

} // namespace velun::pdf_field_format
