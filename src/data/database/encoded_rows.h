#pragma once

#include "data/database/table_declaration.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace velun {

// Write sets turned into what their inserts bind: the columns present and each value in its
// stored form, texts as UTF-8, a whole batch in three buffers. Made on the thread that makes
// the write sets (TableOps<T>::encode), so the thread that inserts them reads a few compact
// buffers instead of every write set's strings.
class EncodedRows {
public:
    qsizetype size() const { return qsizetype(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    const ColumnMask& mask(qsizetype row) const { return rows_[std::size_t(row)].mask; }
    // The value of text column `column` of `row` as stored; no value when NULL or left out.
    std::optional<QString> text(qsizetype row, int column) const;
    // Binds the row's values to the statement's parameters, from `firstParameter` on, in
    // column order.
    void bind(sqlite3_stmt* stmt, qsizetype row, int firstParameter = 1) const;

    // Empties the rows but keeps the buffers, so a batch's memory serves the next one.
    void clear();

    // Written by TableOps<T>::encode, the columns of a row in order.
    void startRow(const ColumnMask& mask);
    void addNull(int column);
    void addInt(int column, qint64 v);
    void addText(int column, const QString& v);

private:
    struct Row {
        ColumnMask mask;
        std::size_t firstValue;
    };
    struct Encoded {
        enum class Kind : std::uint8_t { Null, Int, Text };
        int column;
        Kind kind;
        qint64 number; // Int: the value; Text: where the text starts in text_
        std::size_t length; // Text: its bytes
    };
    std::size_t valuesEnd(qsizetype row) const;

    std::vector<Row> rows_;
    std::vector<Encoded> values_;
    std::string text_;
};

} // namespace velun
