/*
 * Orders member numbers in three steps: digit-only before the rest, then by numeric value, then by
 * text as the tie-breaker.
 */
#include "core/utils/member_number_order.h"

namespace velun {

namespace {

int sign(int v)
{
    return (v > 0) - (v < 0);
}

bool isWholeNumber(const QString& s)
{
    // Empty text counts as not numeric, so it sorts after all digit-only numbers.
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Compares digit strings by value without converting them, so any length works.
int compareByValue(const QString& a, const QString& b)
{
    auto significant = [](const QString& s) {
        qsizetype i = 0;
        // Stops before the last character, so "000" keeps one "0".
        while (i + 1 < s.size() && s[i] == u'0')
            ++i;
        return QStringView(s).mid(i);
    };
    const QStringView x = significant(a);
    const QStringView y = significant(b);
    // Without leading zeros the longer string is the larger number: "0012" against "9" compares
    // lengths 2 and 1.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return sign(x.compare(y));
}

} // namespace

int compareMemberNumbers(const QString& a, const QString& b)
{
    const bool numA = isWholeNumber(a);
    const bool numB = isWholeNumber(b);
    if (numA != numB)
        return numA ? -1 : 1;
    if (numA) {
        // "007" and "7" tie here and fall through to the text comparison, which puts "007" first.
        if (const int byValue = compareByValue(a, b))
            return byValue;
    }
    // Plain code units, no locale rules.
    return sign(a.compare(b));
}

} // namespace velun
