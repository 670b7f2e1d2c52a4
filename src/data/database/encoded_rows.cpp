/*
 * Packs a batch of rows into shared flat buffers and later binds them to a statement. startRow
 * notes where a row's values begin and the add calls append to the row started last, so it must
 * come first. Text values keep offsets, not pointers, which stay right when the buffer grows.
 */
#include "data/database/encoded_rows.h"

#include "data/database/sql_value.h"

#include <sqlite3.h>

namespace velun {

// With rows starting at 0 and 3 and five values in all, row 0 ends at 3 and row 1, the last, at 5.
std::size_t EncodedRows::valuesEnd(qsizetype row) const
{
    const std::size_t next = std::size_t(row) + 1;
    return next < rows_.size() ? rows_[next].firstValue : values_.size();
}

std::optional<QString> EncodedRows::text(qsizetype row, int column) const
{
    // A column stored as Null or Int does not match either and gives no value.
    for (std::size_t i = rows_[std::size_t(row)].firstValue; i < valuesEnd(row); ++i) {
        const Encoded& v = values_[i];
        if (v.column == column && v.kind == Encoded::Kind::Text)
            return QString::fromUtf8(text_.data() + v.number, qsizetype(v.length));
    }
    return std::nullopt;
}

void EncodedRows::bind(sqlite3_stmt* stmt, qsizetype row, int firstParameter) const
{
    // Parameters count the values present, not column numbers: columns 0 and 4 go to parameters 1
    // and 2.
    int index = firstParameter;
    for (std::size_t i = rows_[std::size_t(row)].firstValue; i < valuesEnd(row); ++i, ++index) {
        const Encoded& v = values_[i];
        switch (v.kind) {
        case Encoded::Kind::Null:
            sqlite3_bind_null(stmt, index);
            break;
        case Encoded::Kind::Int:
            sqlite3_bind_int64(stmt, index, v.number);
            break;
        case Encoded::Kind::Text:
            // The buffer outlives the statement's step; SQLite copies what it stores.
            sqlite3_bind_text(stmt, index, text_.data() + v.number, int(v.length), SQLITE_STATIC);
            break;
        }
    }
}

void EncodedRows::clear()
{
    rows_.clear();
    values_.clear();
    text_.clear();
}

void EncodedRows::startRow(const ColumnMask& mask)
{
    rows_.push_back({ mask, values_.size() });
}

void EncodedRows::addNull(int column)
{
    values_.push_back({ column, Encoded::Kind::Null, 0, 0 });
}

void EncodedRows::addInt(int column, qint64 v)
{
    values_.push_back({ column, Encoded::Kind::Int, v, 0 });
}

void EncodedRows::addText(int column, const QString& v)
{
    // Taken before appending, so the length is the growth in UTF-8 bytes, not in characters.
    const std::size_t start = text_.size();
    appendUtf8(text_, v);
    values_.push_back({ column, Encoded::Kind::Text, qint64(start), text_.size() - start });
}

} // namespace velun
