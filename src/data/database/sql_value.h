#pragma once

// Storage forms: how values cross into SQLite and back.

#include "data/database/table_declaration.h"

#include <QVariant>

namespace velun {

// Whole seconds since 1970, cut toward zero (12:00:00.750 is stored as 12:00:00).
qint64 storedSeconds(const QDateTime& dt);

void bindNull(sqlite3_stmt* stmt, int index);
void bindValue(sqlite3_stmt* stmt, int index, qint64 v);
void bindValue(sqlite3_stmt* stmt, int index, const QString& v);
void bindValue(sqlite3_stmt* stmt, int index, bool v);
void bindValue(sqlite3_stmt* stmt, int index, const QDateTime& v);
// A parameter of a hand-written statement: null, bool, integer, real, text, bytes or date-time.
void bindVariant(sqlite3_stmt* stmt, int index, const QVariant& v);
QVariant columnValue(sqlite3_stmt* stmt, int column);

// Reads a stored value as the column's logical type; throws AppException where the value
// cannot be read (NULL is handled by the caller).
void readStored(const QVariant& v, qint64& out, const TableSchema& t, const ColumnInfo& c);
void readStored(const QVariant& v, QString& out, const TableSchema& t, const ColumnInfo& c);
void readStored(const QVariant& v, bool& out, const TableSchema& t, const ColumnInfo& c);
void readStored(const QVariant& v, QDateTime& out, const TableSchema& t, const ColumnInfo& c);
[[noreturn]] void throwNullInNotNull(const TableSchema& t, const ColumnInfo& c);

// Text forms of the validation message.
QString textForm(qint64 v);
QString textForm(const QString& v);
QString textForm(bool v);
QString textForm(const QDateTime& v);

} // namespace velun
