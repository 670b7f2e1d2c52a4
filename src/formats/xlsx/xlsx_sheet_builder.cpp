/*
 * Turns the row elements of a sheet part into cells with a position, a kind and a text.
 * forEachItem feeds each element to SheetBuilder::row, which settles the positions; cell() picks
 * the reading by the cell's type, and add() charges the shared budget and stores the result. For
 * readSheet the cells gather in the caller's vector until finish() sorts and indexes them. For
 * streamSheet they gather one row at a time and handRow() passes them on, with finishStream()
 * needed for the last row. A row that comes too late ends streaming through OutOfOrder, which
 * streamSheet turns into false.
 */
#include "formats/xlsx/xlsx_sheet_builder.h"

#include "formats/xlsx/xlsx_cell_text.h"
#include "formats/xlsx/xlsx_package.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>

namespace velun::xlsx {
namespace {

using Kind = XlsxReadException::Kind;

// Takes zero-based positions and writes them as a user sees them. Letters have no zero, hence the
// c - 1 in each step: column 27, row 11 starts with c = 28, gives "B", then c = 1 gives "A", so
// the name is "AB12".
QString cellName(std::uint32_t column, std::uint32_t row)
{
    QString letters;
    for (std::uint32_t c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(char16_t(u'A' + (c - 1) % 26)));
    return letters + QString::number(row + 1);
}

// "B12" -> column 1, row 11. Only what a sheet may hold: columns A-XFD, rows 1-1048576.
bool parseCellRef(const char* s, std::uint32_t& column, std::uint32_t& row)
{
    std::uint32_t col = 0;
    int letters = 0;
    for (; (*s >= 'A' && *s <= 'Z') || (*s >= 'a' && *s <= 'z'); ++s) {
        // Three letters reach 18,278 at most and seven digits 9,999,999, so neither sum can
        // overflow before the range check below.
        if (++letters > 3)
            return false;
        // Clearing bit 0x20 turns a lower-case letter into its capital. "AB" gives 1, then 1 * 26
        // + 2 = 28, which is column 27 counted from zero.
        col = col * 26 + std::uint32_t((*s & ~0x20) - 'A' + 1);
    }
    std::uint32_t r = 0;
    int digits = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        if (++digits > 7)
            return false;
        r = r * 10 + std::uint32_t(*s - '0');
    }
    // Anything after the digits is refused, so "A1:B2" fails, as does "$A$1" at its first
    // character. The outputs are written only on success.
    if (letters == 0 || digits == 0 || *s != '\0')
        return false;
    if (col > std::uint32_t(XlsxReader::maxColumns) || r < 1 || r > std::uint32_t(XlsxReader::maxRows))
        return false;
    column = col - 1;
    row = r - 1;
    return true;
}

// Rows handed on before one came out of order: the sheet is read again whole.
struct OutOfOrder {};

// Which constructor ran decides the mode: `take_` is set only for streaming, and `cells_` only for
// a whole sheet. So reserve() and finish() must not be called when streaming, while finishStream()
// does nothing for a whole sheet. The builder keeps references to its arguments and, when
// streaming, a pointer to its own rowStore_, so the arguments must outlive it and it must not be
// copied or moved.
class SheetBuilder {
public:
    // Collects every cell into `cells`, their texts kept in `store`.
    SheetBuilder(std::vector<XlsxCell>& cells, XlsxTextStore& store, const Shared& shared, CellBudget& budget,
                 const QString& sheetName)
        : cells_(&cells), store_(&store), shared_(shared), budget_(budget), sheetName_(sheetName)
    {
    }
    // Hands each row to `take` as soon as the next one starts.
    SheetBuilder(const RowHandler& take, const Shared& shared, CellBudget& budget, const QString& sheetName)
        : take_(&take), store_(&rowStore_), shared_(shared), budget_(budget), sheetName_(sheetName)
    {
    }

    void row(const pugi::xml_node& row)
    {
        // A row without a number follows the row element before it: after r="5" it becomes row 6,
        // index 5.
        std::uint32_t rowIndex = nextRow_;
        if (const char* r = row.attribute("r").value(); *r) {
            std::uint64_t number = 0;
            if (!parseUnsigned(r, XlsxReader::maxRows, number) || number == 0)
                malformed(QStringLiteral("Ungültige Zeilennummer %1 in der Tabelle %2.").arg(quoted(r), quoted(sheetName_)));
            rowIndex = std::uint32_t(number - 1);
        } else if (rowIndex >= std::uint32_t(XlsxReader::maxRows)) {
            malformed(QStringLiteral("Die Tabelle %1 hat mehr als %2 Zeilen.").arg(quoted(sheetName_)).arg(XlsxReader::maxRows));
        }
        // After the last permitted row this equals maxRows, so another row without a number is
        // refused above, while one with a number is still placed by it.
        nextRow_ = rowIndex + 1;
        std::uint32_t nextColumn = 0;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (!isElement(c, "c"))
                continue;
            // A cell without a reference goes into this row, right of the cell before it: after C
            // it lands in D. A reference replaces both column and row, so a cell may land in
            // another row than its element's.
            std::uint32_t column = nextColumn;
            std::uint32_t cellRow = rowIndex;
            const char* type = "";
            const char* style = "";
            for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
                const char* name = a.name();
                if (name[0] == 'r' && name[1] == '\0') {
                    if (!parseCellRef(a.value(), column, cellRow))
                        malformed(QStringLiteral("Ungültiger Zellbezug %1 in der Tabelle %2.").arg(quoted(a.value()), quoted(sheetName_)));
                } else if (name[0] == 't' && name[1] == '\0') {
                    type = a.value();
                } else if (name[0] == 's' && name[1] == '\0') {
                    style = a.value();
                }
            }
            // parseCellRef keeps to the bounds itself; this catches a cell without a reference
            // that follows one in XFD.
            if (column >= std::uint32_t(XlsxReader::maxColumns))
                malformed(QStringLiteral("Die Tabelle %1 hat mehr als %2 Spalten.").arg(quoted(sheetName_)).arg(XlsxReader::maxColumns));
            nextColumn = column + 1;
            cell(c, cellRow, column, type, style);
        }
    }

    // A cell takes at least 20 bytes of XML; reserving that many spares the copies of a
    // growing vector, and pages never written cost nothing.
    void reserve(qint64 xmlBytes)
    {
        // Cells past the remaining budget would be refused anyway, so no room is made for them:
        // 2,000,000 bytes of XML ask for 100,000 cells, or for fewer if less is left. An unknown
        // size of 0 reserves nothing.
        const auto expected = std::size_t(std::max<qint64>(0, std::min(xmlBytes / 20, budget_.left)));
        cells_->reserve(expected);
        cellRows_.reserve(expected);
    }

    // Hands on the last row.
    void finishStream()
    {
        // rowCells_ is empty here only if the sheet had no filled cell; `take` is then never
        // called.
        if (!rowCells_.empty())
            handRow();
    }

    // Puts the cells in row and column order (a later duplicate wins) and indexes the rows.
    void finish(std::vector<XlsxSheet::RowStart>& rows, int& rowCount)
    {
        std::vector<XlsxCell>& cells = *cells_;
        // While ordered_ holds, the keys rose strictly, so there is neither anything to sort nor a
        // duplicate to drop.
        if (!ordered_) {
            std::vector<std::uint32_t> order(cells.size());
            std::iota(order.begin(), order.end(), 0u);
            // Positions are sorted rather than cells, so that cells and cellRows_ can be
            // rearranged alike. The sort must be stable: duplicates have to stay in the order they
            // were read for the last one to win.
            std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                return key(cellRows_[a], cells[a].column) < key(cellRows_[b], cells[b].column);
            });
            std::vector<XlsxCell> sorted;
            std::vector<std::uint32_t> sortedRows;
            sorted.reserve(cells.size());
            sortedRows.reserve(cells.size());
            for (std::size_t i = 0; i < order.size(); ++i) {
                const std::uint32_t at = order[i];
                // Skips a cell whose successor has the same place, which leaves the last of each
                // run. Read as B2 "x", A2 "y", B2 "z", the cells become A2 "y", B2 "z".
                if (i + 1 < order.size()
                    && key(cellRows_[order[i + 1]], cells[order[i + 1]].column) == key(cellRows_[at], cells[at].column))
                    continue;
                sorted.push_back(cells[at]);
                sortedRows.push_back(cellRows_[at]);
            }
            cells.swap(sorted);
            cellRows_.swap(sortedRows);
        }
        // `rows` is expected to come in empty. A row without filled cells gets no entry: A1, B1
        // and A4 give {0, 0} and {3, 2}, and rowCount is 4.
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (rows.empty() || rows.back().index != cellRows_[i])
                rows.push_back({cellRows_[i], std::uint32_t(i)});
        rowCount = rows.empty() ? 0 : int(rows.back().index) + 1;
    }

private:
    // Columns stay below 16,384 and so fit the lower 16 bits; comparing keys compares rows first,
    // then columns. Row 1, column 5 gives 65,541.
    static std::uint64_t key(std::uint32_t row, std::uint32_t column) { return (std::uint64_t(row) << 16) | column; }

    enum class Copy { No, Yes }; // whether the text must be copied to outlive the parse

    void add(std::uint32_t row, std::uint32_t column, XlsxCellKind kind, std::string_view text, Copy copy)
    {
        // Charged before anything is stored, and for duplicates too, even though they are dropped
        // later. With a total of 100,000 the cell that brings `left` to 0 still passes and the
        // next one throws.
        if (--budget_.left < 0)
            tooLarge(QStringLiteral("Sie enthält mehr als %1 gefüllte Zellen.").arg(budget_.total));
        if (take_) {
            // Only a change of row index closes a row, so two successive row elements with the
            // same number are merged. After the first cell rowCells_ is never empty here, so each
            // later cell is checked against the row before it.
            if (!rowCells_.empty() && row != rowIndex_) {
                if (row < rowIndex_)
                    throw OutOfOrder{};
                // Has to come before the new text is added, because handRow() clears rowStore_.
                handRow();
            }
            rowIndex_ = row;
            rowCells_.push_back({copy == Copy::Yes ? rowStore_.add(text) : text, column, kind});
            return;
        }
        const std::uint64_t k = key(row, column);
        // An equal key is a duplicate and also needs the sorting pass, which drops it. The test
        // for empty lets a first cell in A1 pass, whose key 0 equals the initial lastKey_.
        if (!cells_->empty() && k <= lastKey_)
            ordered_ = false;
        lastKey_ = k;
        cells_->push_back({copy == Copy::Yes ? store_->add(text) : text, column, kind});
        cellRows_.push_back(row);
    }

    // The cells of one row by column, a later duplicate winning, as the whole sheet has them.
    void handRow()
    {
        const auto byColumn = [](const XlsxCell& a, const XlsxCell& b) { return a.column < b.column; };
        // Strict, so that two cells of one column also take the slower path, where duplicates are
        // removed.
        bool strictlyAscending = true;
        for (std::size_t i = 1; i < rowCells_.size() && strictlyAscending; ++i)
            strictlyAscending = rowCells_[i - 1].column < rowCells_[i].column;
        if (!strictlyAscending) {
            std::stable_sort(rowCells_.begin(), rowCells_.end(), byColumn);
            // Closes the gaps in place; `kept` never runs ahead of i, so no unread cell is
            // overwritten. Columns 2, 0, 2 are sorted to 0, 2, 2 and shrink to 0 and the later 2.
            std::size_t kept = 0;
            for (std::size_t i = 0; i < rowCells_.size(); ++i) {
                if (i + 1 < rowCells_.size() && rowCells_[i + 1].column == rowCells_[i].column)
                    continue;
                rowCells_[kept++] = rowCells_[i];
            }
            rowCells_.resize(kept);
        }
        (*take_)(rowIndex_, XlsxRow(std::span<const XlsxCell>(rowCells_.data(), rowCells_.size())));
        // The row handed to `take` points into these two, so it is valid only during the call and
        // a receiver must copy what it keeps, as streamOnce does with the header.
        rowCells_.clear();
        rowStore_.clear();
    }

    // Chooses the reading by the type attribute. A cell that yields no value returns without
    // add(), so it neither costs budget nor makes its row exist.
    void cell(const pugi::xml_node& c, std::uint32_t row, std::uint32_t column, const char* type, const char* style)
    {
        pugi::xml_node value;
        pugi::xml_node inlineString;
        for (pugi::xml_node n = c.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element)
                continue;
            const char* name = localName(n.name());
            if (name[0] == 'v' && name[1] == '\0')
                value = n;
            else if (std::strcmp(name, "is") == 0)
                inlineString = n;
        }
        // Trimmed for numbers, booleans, dates and unknown types; the string types read the node
        // again below, untrimmed, since blanks may belong to the text.
        const std::string_view raw = value ? trimmed(value.child_value()) : std::string_view();

        if (*type == '\0' || std::strcmp(type, "n") == 0) {
            if (!value || raw.empty())
                return; // blank, or a formula without a cached result
            number(row, column, raw, style);
        } else if (std::strcmp(type, "s") == 0) {
            std::uint64_t index = 0;
            if (!value)
                return;
            // An index equal to the number of texts is already too large: with three texts only 0
            // to 2 are valid.
            if (!parseUnsigned(value.child_value(), UINT32_MAX, index) || index >= shared_.strings.size())
                malformed(QStringLiteral("Die Zelle %1 der Tabelle %2 verweist auf einen fehlenden Text.")
                              .arg(cellName(column, row), quoted(sheetName_)));
            // The text belongs to the shared strings, which outlive the parse, so no copy is
            // needed.
            add(row, column, XlsxCellKind::Text, shared_.strings[index], Copy::No);
        } else if (std::strcmp(type, "inlineStr") == 0) {
            // One buffer serves all cells and must be emptied first; its content is overwritten by
            // a later string cell, hence the copy in add(). If a cell has both an inline string
            // and a value, the inline string wins.
            scratch_.clear();
            if (inlineString)
                appendItemText(scratch_, inlineString);
            else if (value)
                appendDecoded(scratch_, value.child_value());
            else
                return;
            add(row, column, XlsxCellKind::Text, scratch_, Copy::Yes);
        } else if (std::strcmp(type, "str") == 0) {
            if (!value)
                return;
            scratch_.clear();
            appendDecoded(scratch_, value.child_value());
            add(row, column, XlsxCellKind::Text, scratch_, Copy::Yes);
        } else if (std::strcmp(type, "b") == 0) {
            // Other content adds no cell. The literals last for the whole program and need no
            // copy.
            if (raw == "1" || raw == "true")
                add(row, column, XlsxCellKind::Boolean, "true", Copy::No);
            else if (raw == "0" || raw == "false")
                add(row, column, XlsxCellKind::Boolean, "false", Copy::No);
        } else if (std::strcmp(type, "d") == 0) {
            isoDate(row, column, raw);
        } else if (std::strcmp(type, "e") == 0) {
            return; // an error (#DIV/0! ...) has no value
        } else if (value) {
            // An unknown type keeps its value as text instead of failing the import.
            add(row, column, XlsxCellKind::Text, raw, Copy::Yes);
        }
    }

    void number(std::uint32_t row, std::uint32_t column, std::string_view raw, const char* style)
    {
        // Stays Number when the cell names no style or one that cannot be parsed.
        ValueFormat format = ValueFormat::Number;
        std::uint64_t xf = 0;
        if (*style && parseUnsigned(style, UINT32_MAX, xf))
            format = shared_.styles.format(xf);
        // Stored just as written, without the detour through a double. Cells with a date or
        // unknown format must go on to the steps below.
        if (format == ValueFormat::Number && isPlainInteger(raw)) {
            add(row, column, XlsxCellKind::Number, raw, Copy::Yes);
            return;
        }
        double v = 0;
        // Independent of the locale, and the whole text has to be used up: "1.5x" stops early and
        // "1e999" is out of range, so both become text. from_chars also accepts "inf" and "nan",
        // which is why isfinite is asked as well.
        auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
        if (ec != std::errc() || end != raw.data() + raw.size() || !std::isfinite(v)) {
            add(row, column, XlsxCellKind::Text, raw, Copy::Yes); // not a number after all
            return;
        }
        // Checked only after the value has proved to be a number, so text or a blank under an
        // undefined format does not stop the import.
        if (format == ValueFormat::Unknown)
            throw XlsxReadException(Kind::UnsupportedNumberFormat,
                                    QStringLiteral("Die Zelle %1 der Tabelle %2 verwendet ein unbekanntes Zahlenformat (numFmtId %3).")
                                        .arg(cellName(column, row), quoted(sheetName_))
                                        .arg(shared_.styles.numFmtIds[xf]));
        // A serial number that serialDateText cannot turn into a date falls through and is kept as
        // a number.
        if (format == ValueFormat::Date && serialDateText(v, shared_.date1904, buffer_)) {
            add(row, column, XlsxCellKind::Date, std::string_view(buffer_, 24), Copy::Yes);
            return;
        }
        const std::string_view text = numberText(v, buffer_, sizeof buffer_);
        add(row, column, XlsxCellKind::Number, text, Copy::Yes);
    }

    void isoDate(std::uint32_t row, std::uint32_t column, std::string_view raw)
    {
        if (raw.empty())
            return;
        QString text = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        // A stamp without zone is taken as written, in UTC (never through local time, whose
        // daylight-saving gaps would move it).
        const qsizetype t = text.indexOf(QLatin1Char('T'));
        // "2024-03-05" becomes midnight UTC and "2024-03-05T10:30:00" gets a "Z". A sign is sought
        // only from the "T" on, because the date has hyphens of its own;
        // "2024-03-05T10:30:00+02:00" keeps its offset and comes out as 08:30:00.000Z.
        if (t < 0)
            text += QStringLiteral("T00:00:00Z");
        else if (!text.endsWith(QLatin1Char('Z')) && !text.mid(t).contains(QLatin1Char('+')) && !text.mid(t).contains(QLatin1Char('-')))
            text += QLatin1Char('Z');
        const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
        // The year is checked after the change to UTC, which can move a stamp across a year's end.
        // Whatever fails here stays as the text in the file.
        if (!dt.isValid() || dt.date().year() < 1 || dt.date().year() > 9999) {
            add(row, column, XlsxCellKind::Text, raw, Copy::Yes);
            return;
        }
        const QByteArray iso = dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toLatin1();
        add(row, column, XlsxCellKind::Date, std::string_view(iso.constData(), std::size_t(iso.size())), Copy::Yes);
    }

    std::vector<XlsxCell>* cells_ = nullptr;
    std::vector<std::uint32_t> cellRows_; // row of each cell, beside cells_
    const RowHandler* take_ = nullptr;
    std::vector<XlsxCell> rowCells_; // the row being read, when streaming
    // The row that rowCells_ belongs to; it means nothing while rowCells_ is empty.
    std::uint32_t rowIndex_ = 0;
    XlsxTextStore rowStore_;
    XlsxTextStore* store_;
    const Shared& shared_;
    CellBudget& budget_;
    const QString& sheetName_;
    // Follows the row elements alone; a cell reference that points to another row does not move
    // it.
    std::uint32_t nextRow_ = 0;
    std::uint64_t lastKey_ = 0;
    bool ordered_ = true;
    std::string scratch_;
    char buffer_[64];
};

} // namespace

// Draws on the budget left by earlier sheets and leaves the rest for later ones. finish() must
// wait until all rows are in, since any cell may still belong further up.
void readSheet(Package& package, const QString& part, const QString& sheetName, const Shared& shared,
               CellBudget& budget, XlsxTextStore& store, std::vector<XlsxCell>& cells,
               std::vector<XlsxSheet::RowStart>& rows, int& rowCount)
{
    SheetBuilder builder(cells, store, shared, budget, sheetName);
    builder.reserve(package.expectedSize(part, XlsxReader::maxSheetPartBytes));
    forEachItem(package, part, XlsxReader::maxSheetPartBytes, "sheetData", "row",
                [&](const pugi::xml_node& row) { builder.row(row); });
    builder.finish(rows, rowCount);
}

// On false, `take` has already received rows that cannot be called back: with rows 1, 2, 5, 3 it
// has seen 1 and 2. The caller has to discard what it gathered and restore the budget. Other
// exceptions pass through.
bool streamSheet(Package& package, const QString& part, const QString& sheetName, const Shared& shared,
                 CellBudget& budget, const RowHandler& take)
{
    SheetBuilder builder(take, shared, budget, sheetName);
    try {
        forEachItem(package, part, XlsxReader::maxSheetPartBytes, "sheetData", "row",
                    [&](const pugi::xml_node& row) { builder.row(row); });
        builder.finishStream();
    } catch (const OutOfOrder&) {
        return false;
    }
    return true;
}

} // namespace velun::xlsx
