/*
 * Builds the file names for the allowance form by reducing both names to ASCII letters, digits and
 * hyphens, and derives the review file's name from the PDF's.
 */
#include "domain/services/export/ehrenamt_filename.h"

namespace velun {

namespace {

QString safeName(const QString& text)
{
    QString s = text.trimmed();
    static const std::pair<const char16_t*, const char*> umlauts[] = {
        {u"ä", "ae"}, {u"ö", "oe"}, {u"ü", "ue"}, {u"Ä", "Ae"}, {u"Ö", "Oe"}, {u"Ü", "Ue"}, {u"ß", "ss"}};
    // Has to come before the filter below, which would turn each umlaut into a hyphen. "Groß &
    // Söhne" becomes "Gross & Soehne" here and "Gross-Soehne" after the loop.
    for (const auto& [from, to] : umlauts)
        s.replace(QString::fromUtf16(from), QLatin1String(to));
    QString out;
    bool inRun = false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
            out += c;
            inRun = false;
        } else if (!inRun) {
            out += QLatin1Char('-');
            inRun = true;
        }
    }
    // A run at either end has left a hyphen that separates nothing. A name made only of such
    // characters is empty after this and becomes "x".
    while (out.startsWith(QLatin1Char('-')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('-')))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("x") : out;
}

QString monthWord(int month)
{
    static const char* const words[] = {"Januar", "Februar", "Maerz", "April", "Mai", "Juni", "Juli", "August",
        "September", "Oktober", "November", "Dezember"};
    return month >= 1 && month <= 12 ? QString::fromLatin1(words[month - 1]) : QString::number(month);
}

} // namespace

QString buildEhrenamtFilename(const QString& firstName, const QString& lastName, int month, int year)
{
    return safeName(lastName) + QLatin1Char('_') + safeName(firstName) + QLatin1Char('_') + monthWord(month)
        + QLatin1Char('_') + QString::number(year) + QStringLiteral(".pdf");
}

QString buildEhrenamtReviewFilename(const QString& firstName, const QString& lastName, int month, int year)
{
    QString name = buildEhrenamtFilename(firstName, lastName, month, year);
    // Four is the length of ".pdf", the ending buildEhrenamtFilename has just added; the two must
    // change together.
    name.chop(4);
    return name + QStringLiteral(".ehrenamt.json");
}

} // namespace velun
