#pragma once

// Inside the XLSX reader: the cells of a worksheet, each as its text form, in row and
// column order.

#include "formats/xlsx/xlsx_reader.h"
#include "formats/xlsx/xlsx_styles.h"

#include <QByteArray>
#include <QString>

#include <string_view>
#include <vector>

namespace velun::xlsx {

// What every sheet of a workbook reads from: shared strings, cell formats, the date system,
// the text storage and the workbook's remaining cell budget.
struct Shared {
    std::vector<std::string_view> strings;
    Styles styles;
    bool date1904 = false;
    XlsxTextStore* store = nullptr;
    qint64 cellsLeft = XlsxReader::maxCells;
};

// Reads the worksheet part `xml` into `cells` (by row, then column; a later duplicate wins)
// and indexes its rows.
void readSheet(QByteArray& xml, const QString& part, const QString& sheetName, Shared& shared,
               std::vector<XlsxCell>& cells, std::vector<XlsxSheet::RowStart>& rows, int& rowCount);

} // namespace velun::xlsx
