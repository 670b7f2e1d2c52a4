#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace velun {

class XlsxTextStore;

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

    QString text() const { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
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
    XlsxRow row(int index) const;

    // Index of the rows that hold cells (filled by the reader).
    struct RowStart {
        std::uint32_t index;     // 0-based row index
        std::uint32_t firstCell; // into cells_
    };

private:
    friend class XlsxReader;

    QString name_;
    std::vector<XlsxCell> cells_; // by row, then column
    std::vector<RowStart> rows_;  // the rows that have cells, ascending
    int rowCount_ = 0;
    std::shared_ptr<const XlsxTextStore> text_;
};

// A workbook as the imports see it: its sheets in workbook order.
class XlsxWorkbook {
public:
    const std::vector<XlsxSheet>& sheets() const { return sheets_; }
    // The sheet with exactly that name (case-sensitive), or nullptr.
    const XlsxSheet* sheet(const QString& name) const;
    bool uses1904Dates() const { return date1904_; }

private:
    friend class XlsxReader;
    std::vector<XlsxSheet> sheets_;
    bool date1904_ = false;
};

// Texts of cells, kept in large blocks so a cell costs no allocation of its own.
class XlsxTextStore {
public:
    XlsxTextStore() = default;
    XlsxTextStore(const XlsxTextStore&) = delete;
    XlsxTextStore& operator=(const XlsxTextStore&) = delete;

    std::string_view add(std::string_view text);
    std::size_t size() const { return total_; }

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
    std::size_t total_ = 0;
};

} // namespace velun
