#pragma once

// Storage forms: how values cross into SQLite and back.

#include "data/database/table_declaration.h"

#include <QVariant>
#include <deque>
#include <string>

namespace velun {

// Whole seconds since 1970, cut toward zero (12:00:00.750 is stored as 12:00:00).
qint64 storedSeconds(const QDateTime& dt);

// UTF-8 buffers for the texts bound to a statement's parameters, kept from row to row so
// that a batch of inserts does not allocate per value. A bound text stays valid until the
// same parameter is bound again.
class TextBuffers {
public:
    std::string& at(int index)
    {
        if (std::size_t(index) >= buffers_.size())
            buffers_.resize(std::size_t(index) + 1);
        return buffers_[std::size_t(index)];
    }

private:
    // A deque, since growing it must not move the (short, in-place) texts already bound.
    std::deque<std::string> buffers_;
};

// Appends `v` as UTF-8; an unpaired surrogate becomes U+FFFD, as Qt writes it.
void appendUtf8(std::string& out, QStringView v);
void bindNull(sqlite3_stmt* stmt, int index);
void bindValue(sqlite3_stmt* stmt, int index, qint64 v, TextBuffers&);
void bindValue(sqlite3_stmt* stmt, int index, const QString& v, TextBuffers& buffers);
void bindValue(sqlite3_stmt* stmt, int index, bool v, TextBuffers&);
void bindValue(sqlite3_stmt* stmt, int index, const QDateTime& v, TextBuffers&);
// The same values as bindValue binds, appended to a batch encoded for later inserts.
void encodeValue(EncodedRows& out, int column, qint64 v);
void encodeValue(EncodedRows& out, int column, const QString& v);
void encodeValue(EncodedRows& out, int column, bool v);
void encodeValue(EncodedRows& out, int column, const QDateTime& v);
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
