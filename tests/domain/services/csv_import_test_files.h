#pragma once

// Master-data and movement files as the union's exports write them, for the import tests.

#include "domain/services/column_mapping_service.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace velun::test {

using Fields = QMap<QString, QString>; // field key -> cell text

// One line per member, columns in the order of `mapping`, headers from it.
inline QByteArray csvFile(const ColumnMapping& mapping, const QList<Fields>& rows, const QByteArray& lineEnd = "\n")
{
    QStringList lines;
    QStringList headers;
    for (const auto& [key, header] : mapping)
        headers << header;
    lines << headers.join(u';');
    for (const Fields& row : rows) {
        QStringList cells;
        for (const auto& [key, header] : mapping)
            cells << row.value(key);
        lines << cells.join(u';');
    }
    return lines.join(QString::fromLatin1(lineEnd)).toUtf8() + lineEnd;
}

inline QByteArray stammdaten(const QList<Fields>& rows)
{
    return csvFile(ColumnMappingService::defaultStammdatenMapping(), rows);
}

inline QByteArray bewegungen(const QList<Fields>& rows)
{
    return csvFile(ColumnMappingService::defaultBewegungenMapping(), rows);
}

inline Fields person(const QString& id, const QString& first, const QString& last, Fields more = {})
{
    more.insert("memberId", id);
    more.insert("firstName", first);
    more.insert("lastName", last);
    return more;
}

} // namespace velun::test
