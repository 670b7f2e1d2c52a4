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
        if (++letters > 3)
            return false;
        col = col * 26 + std::uint32_t((*s & ~0x20) - 'A' + 1);
    }
    std::uint32_t r = 0;
    int digits = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        if (++digits > 7)
            return false;
        r = r * 10 + std::uint32_t(*s - '0');
    }
    if (letters == 0 || digits == 0 || *s != '\0')
        return false;
    if (col > std::uint32_t(XlsxReader::maxColumns) || r < 1 || r > std::uint32_t(XlsxReader::maxRows))
        return false;
    column = col - 1;
    row = r - 1;
    return true;
}

class SheetBuilder {
public:
    SheetBuilder(std::vector<XlsxCell>& cells, Shared& shared, const QString& sheetName, qint64 xmlBytes)
        : cells_(cells), shared_(shared), sheetName_(sheetName)
    {
        // A cell takes at least 20 bytes of XML; reserving that many spares the copies of a
        // growing vector, and pages never written cost nothing.
        const auto expected = std::size_t(std::min(xmlBytes / 20, shared.cellsLeft));
        cells_.reserve(expected);
        cellRows_.reserve(expected);
    }

    void row(const pugi::xml_node& row)
    {
        std::uint32_t rowIndex = nextRow_;
        if (const char* r = row.attribute("r").value(); *r) {
            std::uint64_t number = 0;
            if (!parseUnsigned(r, XlsxReader::maxRows, number) || number == 0)
                malformed(QStringLiteral("Ungültige Zeilennummer %1 in der Tabelle %2.").arg(quoted(r), quoted(sheetName_)));
            rowIndex = std::uint32_t(number - 1);
        } else if (rowIndex >= std::uint32_t(XlsxReader::maxRows)) {
            malformed(QStringLiteral("Die Tabelle %1 hat mehr als %2 Zeilen.").arg(quoted(sheetName_)).arg(XlsxReader::maxRows));
        }
        nextRow_ = rowIndex + 1;
        std::uint32_t nextColumn = 0;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (!isElement(c, "c"))
                continue;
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
            if (column >= std::uint32_t(XlsxReader::maxColumns))
                malformed(QStringLiteral("Die Tabelle %1 hat mehr als %2 Spalten.").arg(quoted(sheetName_)).arg(XlsxReader::maxColumns));
            nextColumn = column + 1;
            cell(c, cellRow, column, type, style);
        }
    }

    // Puts the cells in row and column order (a later duplicate wins) and indexes the rows.
    void finish(std::vector<XlsxSheet::RowStart>& rows, int& rowCount)
    {
        std::vector<XlsxCell>& cells = cells_;
        if (!ordered_) {
            std::vector<std::uint32_t> order(cells.size());
            std::iota(order.begin(), order.end(), 0u);
            std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                return key(cellRows_[a], cells[a].column) < key(cellRows_[b], cells[b].column);
            });
            std::vector<XlsxCell> sorted;
            std::vector<std::uint32_t> sortedRows;
            sorted.reserve(cells.size());
            sortedRows.reserve(cells.size());
            for (std::size_t i = 0; i < order.size(); ++i) {
                const std::uint32_t at = order[i];
                if (i + 1 < order.size()
                    && key(cellRows_[order[i + 1]], cells[order[i + 1]].column) == key(cellRows_[at], cells[at].column))
                    continue;
                sorted.push_back(cells[at]);
                sortedRows.push_back(cellRows_[at]);
            }
            cells.swap(sorted);
            cellRows_.swap(sortedRows);
        }
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (rows.empty() || rows.back().index != cellRows_[i])
                rows.push_back({cellRows_[i], std::uint32_t(i)});
        rowCount = rows.empty() ? 0 : int(rows.back().index) + 1;
    }

private:
    static std::uint64_t key(std::uint32_t row, std::uint32_t column) { return (std::uint64_t(row) << 16) | column; }

    void add(std::uint32_t row, std::uint32_t column, XlsxCellKind kind, std::string_view text)
    {
        if (--shared_.cellsLeft < 0)
            tooLarge(QStringLiteral("Sie enthält mehr als %1 gefüllte Zellen.").arg(XlsxReader::maxCells));
        const std::uint64_t k = key(row, column);
        if (!cells_.empty() && k <= lastKey_)
            ordered_ = false;
        lastKey_ = k;
        cells_.push_back({text, column, kind});
        cellRows_.push_back(row);
    }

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
        const std::string_view raw = value ? trimmed(value.child_value()) : std::string_view();

        if (*type == '\0' || std::strcmp(type, "n") == 0) {
            if (!value || raw.empty())
                return; // blank, or a formula without a cached result
            number(row, column, raw, style);
        } else if (std::strcmp(type, "s") == 0) {
            std::uint64_t index = 0;
            if (!value)
                return;
            if (!parseUnsigned(value.child_value(), UINT32_MAX, index) || index >= shared_.strings.size())
                malformed(QStringLiteral("Die Zelle %1 der Tabelle %2 verweist auf einen fehlenden Text.")
                              .arg(cellName(column, row), quoted(sheetName_)));
            add(row, column, XlsxCellKind::Text, shared_.strings[index]);
        } else if (std::strcmp(type, "inlineStr") == 0) {
            scratch_.clear();
            if (inlineString)
                appendItemText(scratch_, inlineString);
            else if (value)
                appendDecoded(scratch_, value.child_value());
            else
                return;
            add(row, column, XlsxCellKind::Text, shared_.store->add(scratch_));
        } else if (std::strcmp(type, "str") == 0) {
            if (!value)
                return;
            scratch_.clear();
            appendDecoded(scratch_, value.child_value());
            add(row, column, XlsxCellKind::Text, shared_.store->add(scratch_));
        } else if (std::strcmp(type, "b") == 0) {
            if (raw == "1" || raw == "true")
                add(row, column, XlsxCellKind::Boolean, "true");
            else if (raw == "0" || raw == "false")
                add(row, column, XlsxCellKind::Boolean, "false");
        } else if (std::strcmp(type, "d") == 0) {
            isoDate(row, column, raw);
        } else if (std::strcmp(type, "e") == 0) {
            return; // an error (#DIV/0! ...) has no value
        } else if (value) {
            add(row, column, XlsxCellKind::Text, shared_.store->add(raw));
        }
    }

    void number(std::uint32_t row, std::uint32_t column, std::string_view raw, const char* style)
    {
        ValueFormat format = ValueFormat::Number;
        std::uint64_t xf = 0;
        if (*style && parseUnsigned(style, UINT32_MAX, xf))
            format = shared_.styles.format(xf);
        if (format == ValueFormat::Number && isPlainInteger(raw)) {
            add(row, column, XlsxCellKind::Number, shared_.store->add(raw));
            return;
        }
        double v = 0;
        auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
        if (ec != std::errc() || end != raw.data() + raw.size() || !std::isfinite(v)) {
            add(row, column, XlsxCellKind::Text, shared_.store->add(raw)); // not a number after all
            return;
        }
        if (format == ValueFormat::Unknown)
            throw XlsxReadException(Kind::UnsupportedNumberFormat,
                                    QStringLiteral("Die Zelle %1 der Tabelle %2 verwendet ein unbekanntes Zahlenformat (numFmtId %3).")
                                        .arg(cellName(column, row), quoted(sheetName_))
                                        .arg(shared_.styles.numFmtIds[xf]));
        if (format == ValueFormat::Date && serialDateText(v, shared_.date1904, buffer_)) {
            add(row, column, XlsxCellKind::Date, shared_.store->add(std::string_view(buffer_, 24)));
            return;
        }
        const std::string_view text = numberText(v, buffer_, sizeof buffer_);
        add(row, column, XlsxCellKind::Number, shared_.store->add(text));
    }

    void isoDate(std::uint32_t row, std::uint32_t column, std::string_view raw)
    {
        if (raw.empty())
            return;
        QString text = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        // A stamp without zone is taken as written, in UTC (never through local time, whose
        // daylight-saving gaps would move it).
        const qsizetype t = text.indexOf(QLatin1Char('T'));
        if (t < 0)
            text += QStringLiteral("T00:00:00Z");
        else if (!text.endsWith(QLatin1Char('Z')) && !text.mid(t).contains(QLatin1Char('+')) && !text.mid(t).contains(QLatin1Char('-')))
            text += QLatin1Char('Z');
        const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
        if (!dt.isValid() || dt.date().year() < 1 || dt.date().year() > 9999) {
            add(row, column, XlsxCellKind::Text, shared_.store->add(raw));
            return;
        }
        const QByteArray iso = dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toLatin1();
        add(row, column, XlsxCellKind::Date, shared_.store->add(std::string_view(iso.constData(), std::size_t(iso.size()))));
    }

    std::vector<XlsxCell>& cells_;
    std::vector<std::uint32_t> cellRows_; // row of each cell, beside cells_
    Shared& shared_;
    const QString& sheetName_;
    std::uint32_t nextRow_ = 0;
    std::uint64_t lastKey_ = 0;
    bool ordered_ = true;
    std::string scratch_;
    char buffer_[64];
};

} // namespace

void readSheet(QByteArray& xml, const QString& part, const QString& sheetName, Shared& shared,
               std::vector<XlsxCell>& cells, std::vector<XlsxSheet::RowStart>& rows, int& rowCount)
{
    SheetBuilder builder(cells, shared, sheetName, xml.size());
    forEachItem(xml, "sheetData", "row", part, [&](const pugi::xml_node& row) { builder.row(row); });
    builder.finish(rows, rowCount);
}

} // namespace velun::xlsx
