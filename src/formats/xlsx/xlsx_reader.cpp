/*
 * Opens an XLSX package and builds the workbook from it, either with its sheets held in memory or
 * with the first one streamed. read() and openStreamed() both go through readWorkbook, which loads
 * the shared strings and styles before any sheet, as cells refer to both. One cell budget, sized
 * by the file, runs down across the sheets. streamOnce tries the first sheet row by row and, when
 * its rows are out of order, leaves it to be read whole. For a streamed sheet, forEachRow later
 * unpacks the kept bytes again.
 */
#include "formats/xlsx/xlsx_reader.h"

#include "formats/xlsx/xlsx_cell_text.h"
#include "formats/xlsx/xlsx_package.h"
#include "formats/xlsx/xlsx_sheet_builder.h"
#include "formats/xlsx/xlsx_styles.h"

#include <cstring>

namespace velun {

using namespace xlsx;

qint64 XlsxReader::unpackBudget(qint64 fileBytes)
{
    // Up to 167,772 bytes a file gets the floor of 16 MB; a 1 MB file gets 100 MB; from about 10.7
    // MB on the cap of 1 GB holds.
    return std::min(maxTotalBytes, std::max(minUnpackBudget, fileBytes * maxInflation));
}

QString XlsxReader::unpackBoundText(qint64 fileBytes)
{
    // The megabytes a hundred times a file's size come to differ from file to file (99 MB for
    // one, 100 MB for one a little larger): the bound itself is said instead.
    static_assert(maxInflation == 100, "the text names the bound");
    const qint64 budget = unpackBudget(fileBytes);
    if (budget == minUnpackBudget || budget == maxTotalBytes)
        return QStringLiteral("Sie enthält entpackt mehr als %1 MB.").arg(budget >> 20);
    return QStringLiteral("Sie enthält entpackt mehr als das Hundertfache ihrer Größe.");
}

qint64 XlsxReader::cellBudget(qint64 fileBytes)
{
    // A file of 10,000 bytes gets the floor of 100,000 cells, one of 1,000,000 bytes gets
    // 4,000,000, and from 2,500,000 bytes on the cap of 10,000,000 holds.
    return std::min(maxCells, std::max(minCellBudget, fileBytes * maxCellsPerFileByte));
}

XlsxWorkbook XlsxReader::read(const QByteArray& bytes)
{
    return readWorkbook(bytes, false, {});
}

XlsxWorkbook XlsxReader::openStreamed(const QByteArray& bytes, const RowFilter& count)
{
    return readWorkbook(bytes, true, count);
}

XlsxWorkbook XlsxReader::readWorkbook(const QByteArray& bytes, bool streamFirst, const RowFilter& count)
{
    Package package(bytes);

    // The workbook part, found through the package relationships as the standard asks, or at
    // its usual place when a writer left them out.
    QString workbookPart = targetOfType(readRelationships(package, QString()), QStringLiteral("officeDocument"));
    if (workbookPart.isEmpty() || !package.has(workbookPart))
        workbookPart = QStringLiteral("xl/workbook.xml");
    // Parsed in place, so this buffer has to outlive workbookDoc, whose nodes point into it.
    QByteArray workbookXml = package.read(workbookPart, maxSmallPartBytes);
    if (workbookXml.isNull())
        notXlsx();
    pugi::xml_document workbookDoc;
    parseWhole(workbookDoc, workbookXml, workbookPart);
    const pugi::xml_node root = workbookDoc.document_element();
    if (!isElement(root, "workbook"))
        notXlsx();

    XlsxWorkbook workbook;
    auto store = std::make_shared<XlsxTextStore>();
    Shared shared;
    CellBudget budget;
    budget.left = budget.total = cellBudget(bytes.size());
    if (pugi::xml_node pr = childElement(root, "workbookPr")) {
        const QByteArray flag = QByteArray(pr.attribute("date1904").value()).trimmed().toLower();
        shared.date1904 = flag == "1" || flag == "true";
    }
    workbook.date1904_ = shared.date1904;

    const auto rels = readRelationships(package, workbookPart);
    // A part named by a relationship wins; the usual name beside the workbook counts only if the
    // package has it, else the name is empty.
    const auto partOfType = [&](const QString& kind, const QString& usual) {
        const QString part = targetOfType(rels, kind);
        return !part.isEmpty() ? part : (package.has(usual) ? usual : QString());
    };
    shared.strings = readSharedStrings(package, partOfType(QStringLiteral("sharedStrings"), dirOf(workbookPart) + QStringLiteral("sharedStrings.xml")), *store,
        std::min(maxSharedStrings, cellBudget(bytes.size())));
    shared.styles = readStyles(package, partOfType(QStringLiteral("styles"), dirOf(workbookPart) + QStringLiteral("styles.xml")));

    for (pugi::xml_node s = childElement(root, "sheets").first_child(); s; s = s.next_sibling()) {
        if (!isElement(s, "sheet"))
            continue;
        if (int(workbook.sheets_.size()) >= maxSheets)
            tooLarge(QStringLiteral("Sie enthält mehr als %1 Tabellen.").arg(maxSheets));
        XlsxSheet sheet;
        sheet.name_ = QString::fromUtf8(s.attribute("name").value());
        sheet.text_ = store;
        QString relId;
        // Only a prefixed attribute such as r:id counts: its prefix may vary, but a plain "id" is
        // no relationship.
        for (pugi::xml_attribute a = s.first_attribute(); a; a = a.next_attribute())
            if (std::strchr(a.name(), ':') && std::strcmp(localName(a.name()), "id") == 0)
                relId = QString::fromUtf8(a.value());
        const auto rel = rels.constFind(relId);
        if (rel == rels.constEnd() || !package.has(rel->target))
            malformed(QStringLiteral("Die Tabelle %1 fehlt.").arg(quoted(sheet.name_)));
        // Chart sheets and other kinds hold no cells: they stay empty sheets.
        if (rel->type.endsWith(QLatin1String("/worksheet"))) {
            // Only the first listed sheet can be streamed: a chart sheet in that place is stored
            // too, so a worksheet after it is read whole.
            const bool streamed = streamFirst && workbook.sheets_.empty()
                && streamOnce(package, rel->target, shared, budget, *store, count, sheet);
            if (!streamed)
                readSheet(package, rel->target, sheet.name_, shared, budget, *store, sheet.cells_, sheet.rows_, sheet.rowCount_);
            // The count of a broken-off streaming try was dropped, so the filter is asked again
            // from the first row, including rows it has already seen.
            if (streamFirst && workbook.sheets_.empty() && !streamed && count)
                for (const XlsxSheet::RowStart& r : sheet.rows_)
                    sheet.counted_ += count(int(r.index), sheet.row(int(r.index))) ? 1 : 0;
        }
        workbook.sheets_.push_back(std::move(sheet));
    }
    // Kept even when the first sheet was read whole. `shared` is moved away here, so this has to
    // follow the loop over the sheets.
    if (streamFirst)
        workbook.source_ = std::make_shared<const Source>(Source{bytes, std::move(shared), store, budget.total});
    return workbook;
}

bool XlsxReader::streamOnce(Package& package, const QString& part, const Shared& shared, CellBudget& budget,
                            XlsxTextStore& store, const RowFilter& count, XlsxSheet& sheet)
{
    // The try charges its cells to the budget; without this copy a second reading would charge
    // them twice.
    const CellBudget before = budget;
    std::vector<XlsxCell> header;
    qint64 counted = 0;
    int rowCount = 0;
    const bool ordered = streamSheet(package, part, sheet.name_, shared, budget, [&](std::uint32_t index, const XlsxRow& row) {
        if (index == 0) {
            // The row's texts live only until this call returns, so the header is copied into the
            // workbook's store.
            for (const XlsxCell& cell : row.cells())
                header.push_back({store.add(cell.utf8), cell.column, cell.kind});
        }
        if (count && count(int(index), row))
            ++counted;
        // Rows arrive in ascending order, so the last one sets the count: rows 1, 2 and 7 give 7.
        rowCount = int(index) + 1;
    });
    if (!ordered) {
        budget = before; // read again whole
        return false;
    }
    if (!header.empty())
        sheet.rows_.push_back({0, 0});
    sheet.cells_ = std::move(header);
    sheet.rowCount_ = rowCount;
    sheet.part_ = part;
    sheet.streamed_ = true;
    sheet.counted_ = counted;
    return true;
}

void XlsxWorkbook::forEachRow(const XlsxSheet& sheet, const RowHandler& handle) const
{
    if (!sheet.streamed_) {
        for (std::size_t i = 0; i < sheet.rows_.size(); ++i) {
            const std::size_t first = sheet.rows_[i].firstCell;
            // A row's cells run up to the next row's first cell, or to the end of the cells for
            // the last row.
            const std::size_t end = i + 1 < sheet.rows_.size() ? sheet.rows_[i + 1].firstCell : sheet.cells_.size();
            handle(int(sheet.rows_[i].index), XlsxRow(std::span<const XlsxCell>(sheet.cells_.data() + first, end - first)));
        }
        return;
    }
    // The bytes were read through once when the workbook was opened: the same bounds hold.
    Package package(source_->bytes);
    CellBudget budget;
    // The full budget again, as the first sheet had when the workbook was opened; each pass starts
    // afresh.
    budget.left = budget.total = source_->cellBudget;
    if (!streamSheet(package, sheet.part_, sheet.name_, source_->shared, budget,
                     [&](std::uint32_t index, const XlsxRow& row) { handle(int(index), row); }))
        malformed(QStringLiteral("Die Zeilen der Tabelle %1 stehen nicht in ihrer Reihenfolge.").arg(quoted(sheet.name_)));
}

} // namespace velun
