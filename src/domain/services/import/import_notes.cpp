/*
 * Words row positions as German text for import notes, with replacedCharacters putting its message
 * before the label that rowsLabel builds.
 */
#include "domain/services/import/import_notes.h"

#include <QStringList>

namespace velun {

QString ImportNotes::rowsLabel(const QList<qsizetype>& rows)
{
    constexpr qsizetype shown = 10;
    QStringList numbers;
    for (qsizetype i = 0; i < rows.size() && i < shown; ++i)
        numbers << QString::number(rows.at(i) + 1);
    QString list;
    // Twelve rows give the first ten numbers and " und 2 weitere".
    if (rows.size() > shown) {
        list = numbers.join(QStringLiteral(", ")) + QStringLiteral(" und %1 weitere").arg(rows.size() - shown);
    } else {
        // Needs at least one row, since takeLast must find a number; removing it leaves the others
        // to be joined by commas before " und ".
        const QString last = numbers.takeLast();
        list = numbers.isEmpty() ? last : numbers.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
    }
    return (rows.size() == 1 ? QStringLiteral("Zeile ") : QStringLiteral("Zeilen ")) + list;
}

QString ImportNotes::replacedCharacters(const QList<qsizetype>& rows)
{
    return QStringLiteral("Nicht lesbare Zeichen durch \uFFFD ersetzt: ") + rowsLabel(rows);
}

} // namespace velun
