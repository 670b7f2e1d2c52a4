#pragma once

#include "formats/xlsx/xlsx_read_exception.h"
#include "formats/xlsx/xlsx_workbook.h"

#include <QByteArray>

namespace velun {

// Reads XLSX workbooks for every import: the sheets in workbook order with their names, and
// each cell's text form (see XlsxCell). Everything the bytes could inflate is bounded below.
class XlsxReader {
public:
    // Throws XlsxReadException.
    static XlsxWorkbook read(const QByteArray& bytes);

    static constexpr qint64 maxSheetPartBytes = qint64(256) << 20; // a sheet or the shared strings, unpacked
    static constexpr qint64 maxSmallPartBytes = qint64(32) << 20;  // workbook, relationships, styles
    static constexpr qint64 maxTotalBytes = qint64(1) << 30;       // all parts read, unpacked
    static constexpr int maxSheets = 1000;
    static constexpr qint64 maxCells = 10'000'000;                 // cells with a value, whole workbook
    static constexpr qint64 maxSharedStrings = 10'000'000;
    static constexpr int maxRows = 1'048'576;
    static constexpr int maxColumns = 16'384; // column XFD
};

} // namespace velun
