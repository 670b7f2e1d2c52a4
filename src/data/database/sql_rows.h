#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

namespace velun {

// The rows of a query as SQLite returned them: values by result column name.
struct SqlRows {
    QStringList columns;
    QList<QVariantList> rows;

    qsizetype size() const { return rows.size(); }
    bool isEmpty() const { return rows.isEmpty(); }
    int indexOf(QStringView column) const { return int(columns.indexOf(column)); }
    // NULL (an invalid QVariant) when the column is missing.
    QVariant value(qsizetype row, QStringView column) const
    {
        const int i = indexOf(column);
        return i < 0 ? QVariant() : rows.at(row).at(i);
    }
};

} // namespace velun
