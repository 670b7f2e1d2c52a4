/*
 * Builds the SQL text that depends on a table's column list and finds those columns again in a
 * result. createSql writes the table, prefixedColumns names its columns for a join, and indexesIn
 * matches the names that come back.
 */
#include "data/database/table_schema.h"

namespace velun {

QString quoted(const QString& name)
{
    return u'"' + name + u'"';
}

QString quoted(const char* name)
{
    return quoted(QString::fromLatin1(name));
}

// Int must give exactly INTEGER, because SQLite accepts AUTOINCREMENT only on an INTEGER PRIMARY
// KEY. Bool and DateTime are stored as integers too.
static const char* sqlType(ColumnType t)
{
    return t == ColumnType::Text ? "TEXT" : "INTEGER";
}

QString TableSchema::createSql() const
{
    // IF NOT EXISTS leaves an existing table as it is, so a changed column list doesn't reach it
    // through this statement.
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoted(name) + QStringLiteral(" (");
    bool first = true;
    for (const ColumnInfo& c : columns) {
        if (!first)
            sql += QStringLiteral(", ");
        first = false;
        sql += quoted(c.sqlName) + u' ' + QLatin1String(sqlType(c.type));
        sql += c.nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
        if (c.defaultSql)
            sql += QStringLiteral(" DEFAULT ") + QLatin1String(c.defaultSql);
        // For a Bool column the CHECK takes the place of the declared constraint. Elsewhere the
        // first character is read, so "no constraint" must be "" and not nullptr.
        if (c.type == ColumnType::Bool)
            sql += QStringLiteral(" CHECK (") + quoted(c.sqlName) + QStringLiteral(" IN (0, 1))");
        else if (*c.constraint)
            sql += u' ' + QLatin1String(c.constraint);
    }
    if (!uniqueKey.isEmpty()) {
        QStringList names;
        for (const QString& k : uniqueKey)
            names << quoted(k);
        sql += QStringLiteral(", UNIQUE (") + names.join(QStringLiteral(", ")) + u')';
    }
    sql += QStringLiteral(");");
    return sql;
}

QList<int> TableSchema::indexesIn(const QStringList& resultColumns, QStringView prefix) const
{
    QList<int> out;
    out.reserve(qsizetype(columns.size()));
    for (const ColumnInfo& c : columns) {
        const QString wanted
            = prefix.isEmpty() ? QString::fromLatin1(c.sqlName) : prefix.toString() + u'.' + QLatin1String(c.sqlName);
        // One entry per column, so position i here matches T::columns[i]. The match is
        // case-sensitive, and the first of several equal names wins.
        out << int(resultColumns.indexOf(wanted));
    }
    return out;
}

QString TableSchema::prefixedColumns() const
{
    QStringList parts;
    for (const ColumnInfo& c : columns) {
        const QString col = QString::fromLatin1(c.sqlName);
        // The alias keeps equal names in a join apart: auditors and audit_records both have an id,
        // which come back as auditors.id and audit_records.id.
        parts << quoted(name) + u'.' + quoted(col) + QStringLiteral(" AS ") + quoted(name + u'.' + col);
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace velun
