#include "core/utils/phone_number_utils.h"

#include <QRegularExpression>

namespace velun {

namespace {

// Whether no separator below can match: only digits, letters, "()+-." and single blanks that
// neither meet another blank nor stand before a "+". Most numbers are like that, and need no
// pattern then.
bool isOneNumber(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'('
            || c == u')' || c == u'+' || c == u'-' || c == u'.')
            continue;
        if (c == u' ' && i + 1 < text.size() && text[i + 1] != u' ' && text[i + 1] != u'+')
            continue;
        return false;
    }
    return true;
}

} // namespace

QStringList splitPhoneNumbers(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return {};
    if (isOneNumber(*text))
        return { text->trimmed() };
    // Unicode whitespace, so a no-break space between numbers counts as a blank too.
    static const QRegularExpression separators(QStringLiteral(R"([/|;,\n]+|\s{2,}|\s+(?=\+))"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QStringList numbers;
    for (const QString& part : text->split(separators)) {
        const QString number = part.trimmed();
        if (!number.isEmpty())
            numbers.append(number);
    }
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
