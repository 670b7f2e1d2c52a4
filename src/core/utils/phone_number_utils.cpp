#include "core/utils/phone_number_utils.h"

namespace velun {

namespace {

// Whether the text is one number without looking further: only digits, "()+-." and single
// blanks that neither meet another blank nor stand before a "+". Most numbers are like that.
bool isOneNumber(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((c >= u'0' && c <= u'9') || c == u'(' || c == u')' || c == u'+' || c == u'-' || c == u'.')
            continue;
        if (c == u' ' && i + 1 < text.size() && text[i + 1] != u' ' && text[i + 1] != u'+')
            continue;
        return false;
    }
    return true;
}

bool isSpace(QChar c)
{
    return c.isSpace();
}

bool isHardSeparator(QChar c)
{
    return c == u'|' || c == u';' || c == u',' || c == u'\n';
}

// The words people write between two numbers, as "0341 9112106 oder 0170 0299922".
qsizetype wordSeparatorLength(QStringView text, qsizetype at)
{
    if (at > 0 && text[at - 1].isLetter())
        return 0;
    for (QLatin1StringView word : { QLatin1StringView("oder"), QLatin1StringView("und"), QLatin1StringView("bzw.") }) {
        const QStringView here = text.mid(at, word.size());
        if (here.size() == word.size() && here.compare(word, Qt::CaseInsensitive) == 0) {
            const qsizetype end = at + word.size();
            if (end < text.size() && text[end].isLetter())
                continue;
            return word.size();
        }
    }
    return 0;
}

qsizetype digitCount(QStringView text)
{
    qsizetype n = 0;
    for (QChar c : text)
        n += c >= u'0' && c <= u'9';
    return n;
}

// A number stands before a slash or a word that parts two numbers when it has the digits of a
// whole number; what follows must start one. Otherwise the slash is part of the number, as in
// "0171/1234567" (area code / number).
bool partsTwoNumbers(QStringView before, QStringView after)
{
    const QStringView next = after.trimmed();
    if (before.trimmed().isEmpty() || next.isEmpty())
        return true; // nothing on one side: no number is cut
    const QChar first = next.front();
    return digitCount(before) >= 7 && (first == u'0' || first == u'+' || first == u'(');
}

// A number as shown: without the blanks and stray slashes around it.
QString cleaned(QStringView part)
{
    qsizetype from = 0, to = part.size();
    while (from < to && (isSpace(part[from]) || part[from] == u'/'))
        ++from;
    while (to > from && (isSpace(part[to - 1]) || part[to - 1] == u'/'))
        --to;
    return part.mid(from, to - from).toString();
}

} // namespace

QStringList splitPhoneNumbers(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return {};
    if (isOneNumber(*text))
        return { text->trimmed() };
    const QStringView all(*text);
    QStringList numbers;
    qsizetype start = 0; // where the current number began
    const auto cut = [&](qsizetype end, qsizetype next) {
        const QString number = cleaned(all.mid(start, end - start));
        if (!number.isEmpty())
            numbers.append(number);
        start = next;
    };
    qsizetype i = 0;
    while (i < all.size()) {
        // White space (Unicode: a no-break space between numbers counts as a blank too).
        qsizetype j = i;
        bool lineBreak = false;
        while (j < all.size() && isSpace(all[j])) {
            lineBreak = lineBreak || all[j] == u'\n';
            ++j;
        }
        const qsizetype blanks = j - i;
        if (lineBreak) {
            cut(i, j);
            i = j;
            continue;
        }
        if (j < all.size() && (isHardSeparator(all[j]) || all[j] == u'/')) {
            // A run of separators, blanks between them included.
            bool hard = false;
            qsizetype end = j;
            while (end < all.size() && (isHardSeparator(all[end]) || all[end] == u'/' || isSpace(all[end]))) {
                hard = hard || isHardSeparator(all[end]);
                ++end;
            }
            if (hard || partsTwoNumbers(all.mid(start, i - start), all.mid(end))) {
                cut(i, end);
                i = end;
            } else {
                // The slashes belong to the number; blanks after them are looked at again.
                i = j;
                while (i < all.size() && all[i] == u'/')
                    ++i;
            }
            continue;
        }
        if (j < all.size() && (blanks > 0 || j == start)) {
            if (const qsizetype word = wordSeparatorLength(all, j)) {
                qsizetype end = j + word;
                while (end < all.size() && isSpace(all[end]))
                    ++end;
                // A word with no number on one side is part of the text, as in "oder 0171 ...".
                const QStringView before = all.mid(start, i - start);
                const QStringView after = all.mid(end);
                if (!before.trimmed().isEmpty() && !after.trimmed().isEmpty() && partsTwoNumbers(before, after)) {
                    cut(i, end);
                    i = end;
                    continue;
                }
            }
        }
        if (blanks >= 2 || (blanks > 0 && j < all.size() && all[j] == u'+')) {
            cut(i, j);
            i = j;
            continue;
        }
        i = blanks > 0 ? j : i + 1;
    }
    cut(all.size(), all.size());
    return numbers;
}

std::pair<std::optional<QString>, std::optional<QString>> splitIntoTwoNumbers(const std::optional<QString>& text)
{
    QStringList numbers = splitPhoneNumbers(text);
    if (numbers.isEmpty())
        return {std::nullopt, std::nullopt};
    const QString first = numbers.takeFirst();
    if (numbers.isEmpty())
        return {first, std::nullopt};
    return {first, numbers.join(QStringLiteral(" / "))};
}

QStringList collectPhoneNumbers(const QList<std::optional<QString>>& fields)
{
    QStringList numbers;
    for (const auto& field : fields) {
        for (const QString& n : splitPhoneNumbers(field)) {
            if (!numbers.contains(n))
                numbers.append(n);
        }
    }
    return numbers;
}

QString numberForLink(const QString& phone)
{
    const QStringList numbers = splitPhoneNumbers(phone);
    const QString number = numbers.isEmpty() ? phone : numbers.first();
    QString kept;
    kept.reserve(number.size());
    for (QChar c : number) {
        if ((c >= u'0' && c <= u'9') || c == u'+')
            kept.append(c);
    }
    return kept;
}

} // namespace velun
