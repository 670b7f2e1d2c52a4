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

// The cells of one row of a CsvTable, filled by CsvTable::row(). Kept from row to row, so a
// file of 20,000 members reuses one set of buffers; the views stay valid until the next fill.
class CsvRow {
public:
    RowView cells() const { return cells_; }

private:
    friend class CsvTable;
    struct Span {
        qsizetype offset; // into the row's text, or (-1 - offset) into unquoted_
        qsizetype length;
    };
    QString text_; // the row decoded, for a table read from bytes
    QString unquoted_; // cells whose quoting had to be undone ("" inside, text after the quote)
    QList<Span> spans_;
    QList<QStringView> cells_;
};

// The rows of a separated file. Only where each row starts is kept; a row is split into its
// cells (and, for a file's bytes, decoded) when it is asked for. A file of 20,000 members is
// then its bytes and 20,000 positions, not a second copy in UTF-16 and an index of half a
// million cells.
class CsvTable {
public:
    enum class Encoding : quint8 {
        Utf8,
        RepairedUtf8, // UTF-8 with one U+FFFD for each malformed sequence
        Windows1252, // what spreadsheet programs on German desktops write; 5 unused bytes as U+FFFD
        MacRoman, // a spreadsheet's "CSV for Macintosh"
        Utf16Le, // a spreadsheet's "Unicode text", with its byte-order mark
        Utf16Be,
    };

    qsizetype rowCount() const { return rowStarts_.size(); }
    bool isEmpty() const { return rowStarts_.isEmpty(); }
    // Fills `out` with the cells of the row.
    void row(qsizetype row, CsvRow& out) const;
    QStringList rowTexts(qsizetype row) const;
    // The row as written, quotes and separators included, without its line end.
    QString lineText(qsizetype row) const;
    // True when the row shows a character that is text of a cell and no white space, without
    // splitting it; false leaves the question open.
    bool surelyHoldsText(qsizetype row) const;
    // True unless the first cell of the row, as written, surely lacks `text` (ASCII, without
    // the separator or '"'): rules out most rows without splitting them.
    bool firstCellMayHold(qsizetype row, QLatin1StringView text) const;

    Encoding encoding() const { return encoding_; }
    static QString encodingName(Encoding encoding);
    // ";", "," or TAB.
    char16_t separator() const { return separator_; }
    // The rows (ascending) in which a malformed sequence (UTF-8 or UTF-16) or a byte that
    // Windows-1252 leaves unused became U+FFFD.
    const QList<qsizetype>& repairedRows() const { return repairedRows_; }

private:
    friend class CsvReader;
    qsizetype rowEnd(qsizetype row) const
    {
        return row + 1 < rowStarts_.size() ? rowStarts_.at(row + 1) : sourceSize();
    }
    qsizetype sourceSize() const { return fromBytes_ ? bytes_.size() : text_.size(); }
    // The row's characters, line end included, in `out`; where they start there.
    const char16_t* decodeRow(qsizetype row, QString& out, qsizetype& base, qsizetype& size) const;

    QString text_; // the text read, or
    QByteArray bytes_; // the file's bytes (a shared copy), read from bytesStart_ on
    qsizetype bytesStart_ = 0;
    bool fromBytes_ = false;
    Encoding encoding_ = Encoding::Utf8;
    char16_t separator_ = u';';
    QList<qsizetype> rowStarts_;
    QList<qsizetype> repairedRows_;
};

// Turns the bytes of a separated export into rows of text cells. Knows nothing of mappings or
// members; the imports build on it and say which column names they expect.
class CsvReader {
public:
    // A file with the byte-order mark of UTF-16 (LE or BE) is UTF-16. Otherwise a leading
    // UTF-8 mark is dropped, and the rest is UTF-8, each malformed sequence as one U+FFFD
    // (see lenientUtf8), when it holds well-formed multi-byte sequences and fewer malformed
    // ones. Else it is Windows-1252, unless its first row read as Mac Roman names one of the
    // `expectedHeaders` that holds a letter beyond ASCII and read as Windows-1252 names none.
    // Never fails.
    static QString decode(const QByteArray& bytes, const QStringList& expectedHeaders = {});

    // RFC 3629 UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut-off
    // sequence at the end.
    static bool isStrictUtf8(QByteArrayView bytes);

    // Separator ";" (or the one given), text delimiter '"' (doubled inside a quoted field),
    // line end LF, CR LF, a CR alone, or a byte-order mark inside a line (two exports glued
    // together, the first without its last line end); inside quotes each stays in the cell as
    // written, and a mark where a row starts belongs to no cell. Every cell stays text. Broken
    // quoting never fails: an unclosed quote runs to the end of the text, characters after a
    // closing quote join the cell. A line end at the very end starts no further row; empty
    // text gives no row at all.
    static CsvTable read(QString text, char16_t separator = u';');
    // The same for the bytes of a file, decoded as decode() does: the rows are the rows of
    // decode(bytes) read with separator(). The separator is the one of ";", "," and TAB with
    // which the first row holds the most of `expectedHeaders` (";" on a tie).
    static CsvTable readBytes(const QByteArray& bytes, const QStringList& expectedHeaders = {});
    static QList<QStringList> readRows(const QString& text, char16_t separator = u';');
};

} // namespace velun
