#pragma once

#include "formats/text/lenient_utf8.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace velun {

class XlsxTextStore;
namespace xlsx {
struct Source;
}

enum class XlsxCellKind : std::uint8_t { Text, Number, Boolean, Date };

// A cell that holds a value. Cells without one (blank, error, formula without cached result)
// are absent from their row.
//
// Text forms: a text cell its text; a whole number its digits ("42"); other numbers the
// shortest decimal text that reads back to the same value ("0.1"); "true" / "false"; a date
// or date-time cell ISO 8601 in UTC ("1985-03-07T00:00:00.000Z").
struct XlsxCell {
    std::string_view utf8;    // the text form; lives as long as the workbook's storage
    std::uint32_t column = 0; // 0 is column A
    XlsxCellKind kind = XlsxCellKind::Text;

    // A malformed sequence (a surrogate escaped without its partner, or written as bytes by
    // some writers for a character XML cannot carry) becomes one U+FFFD.
    QString text() const { return lenientUtf8::decode(bytes()); }
    // Whether text() holds such a U+FFFD.
    bool hasMalformedText() const { return !lenientUtf8::isWellFormed(bytes()); }

private:
    QByteArrayView bytes() const { return QByteArrayView(utf8.data(), qsizetype(utf8.size())); }
};

// One row of a sheet: a view into the sheet, valid while the sheet lives.
class XlsxRow {
public:
    XlsxRow() = default;
    explicit XlsxRow(std::span<const XlsxCell> cells) : cells_(cells) {}

    // The cells with a value, by ascending column.
    std::span<const XlsxCell> cells() const { return cells_; }
    // The cell in that column (0 is A), or nullptr when it is absent.
    const XlsxCell* cell(int column) const;
    // One past the last column that holds a value; 0 for an empty row.
    int columnCount() const { return cells_.empty() ? 0 : int(cells_.back().column) + 1; }
    bool isEmpty() const { return cells_.empty(); }

private:
    std::span<const XlsxCell> cells_;
};

class XlsxSheet {
public:
    const QString& name() const { return name_; }
    // The number of the last row that holds a value (so rows 1..rowCount, many may be empty).
    int rowCount() const { return rowCount_; }
    // Row `index + 1` of the sheet (index 0 is the first row); rows without values are empty.
    // A streamed sheet holds its first row only: read the others with XlsxWorkbook::forEachRow.
    XlsxRow row(int index) const;
    bool isStreamed() const { return streamed_; }
    // The rows that the count of XlsxReader::open accepted; 0 for a sheet read otherwise.
    qint64 countedRows() const { return counted_; }

    // Index of the rows that hold cells (filled by the reader).
    struct RowStart {
        std::uint32_t index;     // 0-based row index
        std::uint32_t firstCell; // into cells_
    };

private:
    friend class XlsxReader;
    friend class XlsxWorkbook;

    QString name_;
    std::vector<XlsxCell> cells_; // by row, then column
    std::vector<RowStart> rows_;  // the rows that have cells, ascending
    int rowCount_ = 0;
    std::shared_ptr<const XlsxTextStore> text_;
    QString part_; // of a streamed sheet
    bool streamed_ = false;
    qint64 counted_ = 0;
};

// A workbook as the imports see it: its sheets in workbook order.
class XlsxWorkbook {
public:
    const std::vector<XlsxSheet>& sheets() const { return sheets_; }
    // The sheet with exactly that name (case-sensitive), or nullptr.
    const XlsxSheet* sheet(const QString& name) const;
    bool uses1904Dates() const { return date1904_; }

    // Hands each row of `sheet` (one of this workbook's) that holds cells to `handle`, by
    // ascending index (0 is the first row). A streamed sheet is read again from the package
    // row by row; each row and its texts live until `handle` returns. Throws
    // XlsxReadException.
    using RowHandler = std::function<void(int index, const XlsxRow& row)>;
    void forEachRow(const XlsxSheet& sheet, const RowHandler& handle) const;

private:
    friend class XlsxReader;
    std::vector<XlsxSheet> sheets_;
    bool date1904_ = false;
    std::shared_ptr<const xlsx::Source> source_; // what streamed sheets are read from
};

// Texts of cells, kept in large blocks so a cell costs no allocation of its own.
class XlsxTextStore {
public:
    XlsxTextStore() = default;
    XlsxTextStore(const XlsxTextStore&) = delete;
    XlsxTextStore& operator=(const XlsxTextStore&) = delete;

    std::string_view add(std::string_view text);
    std::size_t size() const { return total_; }
    // Forgets every text; the first block is kept for the next ones.
    void clear();

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t firstBlockSize_ = 0;
    char* free_ = nullptr;
    std::size_t left_ = 0;
    std::size_t total_ = 0;
};

} // namespace velun
