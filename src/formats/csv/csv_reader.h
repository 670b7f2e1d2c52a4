#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <span>

namespace velun {

// The cells of one row as views; valid while the table (or list) they come from lives.
using RowView = std::span<const QStringView>;

// The rows of a semicolon-separated file. Cells are views into the decoded text, so a file
// of 20,000 members is one string and an index, not half a million small strings.
class CsvTable {
public:
    qsizetype rowCount() const { return rowStarts_.size(); }
    bool isEmpty() const { return rowStarts_.isEmpty(); }
    qsizetype cellCount(qsizetype row) const { return rowEnd(row) - rowStarts_.at(row); }
    QStringView cell(qsizetype row, qsizetype column) const;
    // Fills `out` with the views of the row's cells.
    void row(qsizetype row, QList<QStringView>& out) const;
    QStringList rowTexts(qsizetype row) const;

private:
    friend class CsvReader;
    struct Cell {
        qsizetype offset; // into text_, or (-1 - offset) into unquoted_
        qsizetype length;
    };
    qsizetype rowEnd(qsizetype row) const
    {
        return row + 1 < rowStarts_.size() ? rowStarts_.at(row + 1) : cells_.size();
    }

    QString text_;
    QString unquoted_; // cells whose quoting had to be undone ("" inside, text after the quote)
    QList<Cell> cells_;
    QList<qsizetype> rowStarts_;
};

// Turns the bytes of a semicolon-separated export into rows of text cells. Knows nothing of
// mappings or members; the imports build on it.
class CsvReader {
public:
    // Drops a leading UTF-8 byte-order mark, then reads the rest as strict UTF-8, or, when
    // it is not valid UTF-8 as a whole, as Latin-1. Never fails.
    static QString decode(const QByteArray& bytes);

    // RFC 3629 UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut-off
    // sequence at the end.
    static bool isStrictUtf8(QByteArrayView bytes);

    // Separator ";", text delimiter '"' (doubled inside a quoted field), line end LF. Every
    // cell stays text; a CR before the LF stays in the last cell. Broken quoting never
    // fails: an unclosed quote runs to the end of the text, characters after a closing
    // quote join the cell. A line end at the very end starts no further row; empty text
    // gives no row at all.
    static CsvTable read(QString text);
    static QList<QStringList> readRows(const QString& text);
};

} // namespace velun
