#pragma once

#include "data/database/table_declaration.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velun {

// What the generic statements need to know of a table at run time.
struct TableSchema {
    QString name;
    QString dataName;
    QString companionName;
    std::span<const ColumnInfo> columns;
    QStringList uniqueKey; // SQL names of the one UNIQUE clause, if any

    // "CREATE TABLE IF NOT EXISTS ..." as the creation routine writes it.
    QString createSql() const;
    // Position of each column in a result, by name (with "<prefix>." when a prefix is given);
    // -1 where the result lacks the column.
    QList<int> indexesIn(const QStringList& resultColumns, QStringView prefix) const;
    // `"<table>"."<column>" AS "<table>.<column>"` for every column, for joined reads.
    QString prefixedColumns() const;

    template <class T> static TableSchema of()
    {
        TableSchema s;
        s.name = QString::fromLatin1(T::name);
        s.dataName = QString::fromLatin1(T::dataName);
        s.companionName = QString::fromLatin1(T::companionName);
        s.columns = std::span<const ColumnInfo>(T::columns);
        for (const char* const* k = T::uniqueKey; *k; ++k)
            s.uniqueKey << QString::fromLatin1(*k);
        return s;
    }
};

// A name in double quotes, as SQLite reads identifiers.
QString quoted(const QString& name);
QString quoted(const char* name);

} // namespace velun
