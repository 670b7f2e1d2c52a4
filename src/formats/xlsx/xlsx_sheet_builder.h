#pragma once

// Inside the XLSX reader: the cells of a worksheet, each as its text form, in row and
// column order.

#include "formats/xlsx/xlsx_reader.h"
#include "formats/xlsx/xlsx_package.h"
#include "formats/xlsx/xlsx_styles.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace velun::xlsx {

// What every sheet of a workbook reads from: shared strings, cell formats and the date system.
struct Shared {
    std::vector<std::string_view> strings;
    Styles styles;
    bool date1904 = false;
};

// The cells a workbook may still hold, of `total`.
struct CellBudget {
    qint64 left = XlsxReader::maxCells;
    qint64 total = XlsxReader::maxCells;
};

// What a workbook keeps to read its streamed sheets again.
struct Source {
    QByteArray bytes; // the package
    Shared shared;
    std::shared_ptr<const XlsxTextStore> store; // the shared strings' texts
    qint64 cellBudget = XlsxReader::maxCells;
};

using RowHandler = std::function<void(std::uint32_t index, const XlsxRow& row)>;

// Reads the worksheet part into `cells` (by row, then column; a later duplicate wins), their
// texts kept in `store`, and indexes its rows.
void readSheet(Package& package, const QString& part, const QString& sheetName, const Shared& shared,
               CellBudget& budget, XlsxTextStore& store, std::vector<XlsxCell>& cells,
               std::vector<XlsxSheet::RowStart>& rows, int& rowCount);

// Hands each row of the worksheet part that holds cells to `take` as soon as it is complete,
// so the sheet is never held whole; the row and its texts live until `take` returns. False,
// with the reading stopped, when the rows are out of order: such a sheet can only be read
// whole.
bool streamSheet(Package& package, const QString& part, const QString& sheetName, const Shared& shared,
                 CellBudget& budget, const RowHandler& take);

} // namespace velun::xlsx
