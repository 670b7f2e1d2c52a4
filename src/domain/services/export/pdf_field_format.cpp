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
    const QString t = phone.value_or(QString()).trimmed();
    // The field as words between runs of white space. A line may end only between two numbers
    // and around words: after a separator that a new number follows ("0231 1234567 / 0171
    // 9876543"; a slash only after seven digits, so "0160 / 1234567" and "+49 (0) 171 / 123 456
    // 789" are one number), at a wide gap, before a "+", and on either side of a word ("0341
    // 9112106 oder 0170 0299922", "0231-9726603 (abends)"). Every other blank is a no-break space.
    struct Word {
        qsizetype begin, end; // the word, and the white space after it up to the next
        qsizetype next;
    };
    QList<Word> words;
    for (qsizetype i = 0; i < t.size();) {
        Word w{i, i, i};
        while (w.end < t.size() && !t.at(w.end).isSpace())
            ++w.end;
        w.next = w.end;
        while (w.next < t.size() && t.at(w.next).isSpace())
            ++w.next;
        words.append(w);
        i = w.next;
    }
    const auto hasLetter = [&](const Word& w) {
        for (qsizetype k = w.begin; k < w.end; ++k)
            if (t.at(k).isLetter())
                return true;
        return false;
    };
    QString out;
    out.reserve(t.size());
    qsizetype digits = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const Word& w = words.at(i);
        for (qsizetype k = w.begin; k < w.end; ++k)
            digits += t.at(k).isDigit();
        out += QStringView(t).mid(w.begin, w.end - w.begin);
        if (i + 1 == words.size())
            break;
        const Word& n = words.at(i + 1);
        const QChar last = t.at(w.end - 1), first = t.at(n.begin);
        const bool newNumber = first == u'+' || first == u'0' || first == u'(';
        const bool separated
            = newNumber && ((last == u'/' && digits >= 7) || last == u',' || last == u';' || last == u'|');
        const QStringView gap = QStringView(t).mid(w.end, n.begin - w.end);
        if (separated || first == u'+' || gap.size() > 1 || hasLetter(w) || hasLetter(n)) {
            out += gap;
        } else {
            for (const QChar c : gap)
                out += c == u' ' ? QChar(0x00A0) : c;
        }
    }
    return out;
}

QString pdfNumbersWhole(const QString& text)
{
    // "0171 2345678", "0160 / 1234567", "+49 (0) 171 2345678"; a date before its note
    // ("02.03.2025: Rückruf") and words keep their blanks.
    static const QRegularExpression inNumber(QStringLiteral("(?<=[0-9)/]) (?=[0-9(/])"));
    QString out = text;
    return out.replace(inNumber, QStringLiteral("\u00A0"));
}

QString pdfEmail(const std::optional<QString>& email)
{
    // Not broken here: the lines break an address before its "@" (or after a point or hyphen)
    // only where the cell is too narrow for it, so a wide cell shows it on one line.
    return email.value_or(QString()).trimmed();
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
