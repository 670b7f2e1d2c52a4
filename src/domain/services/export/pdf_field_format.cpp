#include "domain/services/export/pdf_field_format.h"

#include <QRegularExpression>
#include <QStringList>

namespace velun::pdf_field_format {

namespace {

QString joinNonEmpty(const QStringList& parts, QChar separator)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty())
            kept.append(p);
    return kept.join(separator);
}

} // namespace

QString pdfStackedName(const QString& a, const QString& b)
{
    return joinNonEmpty({a.trimmed(), b.trimmed()}, u'\n');
}

QString pdfAddress(const std::optional<QString>& street, const std::optional<QString>& postcode,
                   const std::optional<QString>& city)
{
    const QString second = joinNonEmpty({postcode.value_or(QString()).trimmed(), city.value_or(QString()).trimmed()}, u' ');
    return joinNonEmpty({street.value_or(QString()).trimmed(), second}, u'\n');
}

QString pdfPhone(const std::optional<QString>& phone)
{
    QString t = phone.value_or(QString()).trimmed();
    t.replace(u' ', QChar(0x00A0));
    // Of two numbers in one field ("0231 1234567 / 0171 9876543", "0341 9112106 oder 0170
    // 0299922") a line may end between them: after a separator that a number of its own follows
    // ("+49 (0) 171 / 123 456 789" is one).
    static const QRegularExpression between(QStringLiteral("([/,;]|\u00A0oder)\u00A0+(?=[+0(])"));
    return t.replace(between, QStringLiteral("\\1 "));
}

QString pdfEmail(const std::optional<QString>& email)
{
    const QString t = email.value_or(QString()).trimmed();
    const qsizetype at = t.indexOf(u'@');
    if (at <= 0)
        return t;
    return t.left(at) + u'\n' + t.mid(at);
}

QString pdfDateYearStacked(QDate date)
{
    static const QString dayMonth = QStringLiteral("dd.MM.");
    return date.toString(dayMonth) + u'\n' + QString::number(date.year());
}

QString normalizeDashes(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if ((c.unicode() >= 0x2010 && c.unicode() <= 0x2015) || c.unicode() == 0x2212)
            c = u'-';
    return out;
}

} // namespace velun::pdf_field_format
