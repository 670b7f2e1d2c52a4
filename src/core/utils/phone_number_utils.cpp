#include "core/utils/phone_number_utils.h"

#include <QRegularExpression>

namespace velun {

QStringList splitPhoneNumbers(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return {};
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
