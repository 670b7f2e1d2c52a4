#pragma once

#include "formats/xlsx/xlsx_read_exception.h"
#include "formats/xlsx/xlsx_workbook.h"

#include <QByteArray>

#include <functional>

namespace velun {

namespace xlsx {
class Package;
struct Shared;
struct CellBudget;
}

// Reads XLSX workbooks for every import: the sheets in workbook order with their names, and
// each cell's text form (see XlsxCell). Everything the bytes could inflate is bounded below.
class XlsxReader {
public:
    // Throws XlsxReadException.
    static XlsxWorkbook read(const QByteArray& bytes);
    // The same for an import of a sheet of any size: the first sheet is streamed. It is read
    // through once here, so every failure shows now, but only its first row is kept;
    // XlsxWorkbook::forEachRow reads its rows again from `bytes` (kept, implicitly shared).
    // `count` is asked about each of its rows that holds cells, and the sheet's countedRows()
    // says how many it accepted. A first sheet whose rows are out of order is read whole, as
    // read() does. Throws XlsxReadException.
    using RowFilter = std::function<bool(int index, const XlsxRow& row)>;
    static XlsxWorkbook openStreamed(const QByteArray& bytes, const RowFilter& count = {});

    static constexpr qint64 maxSheetPartBytes = qint64(256) << 20; // a sheet or the shared strings, unpacked
    static constexpr qint64 maxSmallPartBytes = qint64(32) << 20;  // workbook, relationships, styles
    static constexpr qint64 maxTotalBytes = qint64(1) << 30;       // all parts read, unpacked
    static constexpr int maxSheets = 1000;
    static constexpr qint64 maxCells = 10'000'000;                 // cells with a value, whole workbook
    static constexpr qint64 maxSharedStrings = 10'000'000;
    static constexpr int maxRows = 1'048'576;
    static constexpr int maxColumns = 16'384; // column XFD

    // A small file may not make the reader allocate what a large one may: real workbooks pack
    // about ten to one and hold well under one cell per byte of the file.
    static constexpr qint64 maxInflation = 100;        // unpacked bytes per byte of the file
    static constexpr qint64 maxCellsPerFileByte = 4;   // cells, and shared texts, per byte
    static constexpr qint64 minUnpackBudget = qint64(16) << 20;
    static constexpr qint64 minCellBudget = 100'000;
    // What a file of `fileBytes` may unpack to, and how many cells (or texts) it may hold.
    static qint64 unpackBudget(qint64 fileBytes);
    // The bound that a file of `fileBytes` went past when it unpacked to more than its budget,
    // in one wording for every import: a hundred times the file's size, or the least or most
    // any file may unpack to.
    static QString unpackBoundText(qint64 fileBytes);
    static qint64 cellBudget(qint64 fileBytes);

private:
    static XlsxWorkbook readWorkbook(const QByteArray& bytes, bool streamFirst, const RowFilter& count);
    // Reads a streamed sheet through; false, with nothing changed, when it must be read whole.
    static bool streamOnce(xlsx::Package& package, const QString& part, const xlsx::Shared& shared,
                           xlsx::CellBudget& budget, XlsxTextStore& store, const RowFilter& count, XlsxSheet& sheet);
};

} // namespace velun
