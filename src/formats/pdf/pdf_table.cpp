#include "formats/pdf/pdf_table.h"

#include "formats/pdf/pdf_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velun::pdf {

PdfTable::PdfTable(QList<ColumnWidth> columns, TableStyle style) : columns_(std::move(columns)), style_(style) {}

void PdfTable::addHeaderRow(QList<TableCell> cells, std::optional<Color> background)
{
    cells.resize(columns_.size());
    headers_.push_back({std::move(cells), background});
}

void PdfTable::addRow(QList<TableCell> cells, std::optional<Color> background)
{
    cells.resize(columns_.size());
    rows_.push_back({std::move(cells), background});
}

void PdfTable::addRows(int count, RowSource source, std::optional<Color> background)
{
    if (count <= 0 || !source)
        return;
    Row run;
    run.background = background;
    run.count = count;
    run.source = std::make_shared<const RowSource>(std::move(source));
    rows_.push_back(std::move(run));
}

int PdfTable::rowCount() const
{
    int n = 0;
    for (const Row& r : rows_)
        n += r.source ? r.count : 1;
    return n;
}

template <class F> void PdfTable::forEachRow(F&& f) const
{
    for (const Row& r : rows_) {
        if (!r.source) {
            f(r);
            continue;
        }
        for (int i = 0; i < r.count; ++i) {
            Row made{(*r.source)(i), r.background};
            made.cells.resize(columns_.size());
            f(std::as_const(made));
        }
    }
}

namespace {

// A content column keeps this much room for its text, or its usual text's width when less:
// below it every character would go on a line of its own.
constexpr double leastContentText = 12;

// A column whose width follows the lines its texts take: content and word columns.
struct SharedColumn {
    qsizetype index = 0;
    double usual = 0; // one-line width of the usual body text (nine rows in ten)
    double head = 0;  // one-line width of the head text
    double pad = 0;   // padding and border
    double least = 0; // never narrower, padding included
    double at(double lines) const { return std::max(std::max(usual, head) / lines + pad, least); }
};

// Widths for `room` points: every column gets what its usual text and its head need in `lines`
// lines, the same number for all, found by halving. So no column's usual text stands higher
// than the others', and the head, printed on every page, is no higher than a row.
// `flexToo`: flexible columns take what the shared columns leave at one line.
void share(std::vector<double>& w, const std::vector<SharedColumn>& columns, double room, bool flexToo)
{
    if (columns.empty())
        return;
    room = std::max(0.0, room);
    const auto need = [&](double lines) {
        double sum = 0;
        for (const SharedColumn& c : columns)
            sum += c.at(lines);
        return sum;
    };
    const auto place = [&](double lines) {
        for (const SharedColumn& c : columns)
            w[c.index] = c.at(lines);
    };
    double text = 0;
    for (const SharedColumn& c : columns)
        text += c.usual + c.head;
    const double least = need(1e12);
    if (least >= room) { // not even the least fits: all give way alike
        for (const SharedColumn& c : columns)
            w[c.index] = c.least * room / least;
        return;
    }
    if (text <= 0) { // nothing written in them: the least, and equal shares of the rest
        for (const SharedColumn& c : columns)
            w[c.index] = c.least + (flexToo ? 0 : (room - least) / double(columns.size()));
        return;
    }
    if (flexToo && need(1) <= room) {
        place(1);
        return;
    }
    double low = 1e-3, high = 1e12; // need(low) > room >= need(high)
    if (need(low) <= room)
        high = low;
    for (int i = 0; i < 200 && high - low > 1e-6 * high; ++i) {
        const double mid = std::sqrt(low * high);
        (need(mid) > room ? low : high) = mid;
    }
    place(high);
}

} // namespace

std::vector<double> PdfTable::columnWidths(LayoutContext& ctx, double width, bool natural) const
{
    const qsizetype n = columns_.size();
    std::vector<double> w(n, 0.0);
    std::vector<double> bodyWidest(n, 0.0);
    std::vector<std::vector<double>> texts(n); // content columns: one-line width of every body cell
    std::vector<qsizetype> measured;
    double fixed = 0, intrinsic = 0, flex = 0;
    for (qsizetype c = 0; c < n; ++c) {
        const ColumnWidth& col = columns_.at(c);
        if (col.kind == ColumnWidth::Kind::Fixed) {
            w[c] = col.value;
            fixed += w[c];
        } else if (col.kind == ColumnWidth::Kind::Flex) {
            flex += std::max(0.0, col.value);
        } else {
            measured.push_back(c);
        }
    }
    const auto textWidth = [&](const TableCell& cell, bool words) {
        double cw = 0;
        for (const auto& b : cell.content)
            cw = std::max(cw, words ? b->wordWidth(ctx) : b->intrinsicWidth(ctx));
        return cw;
    };
    // One pass for all columns: rows from a source are made anew on every pass.
    if (!measured.empty())
        forEachRow([&](const Row& r) {
            for (const qsizetype c : measured) {
                const TableCell& cell = r.cells.at(c);
                switch (columns_.at(c).kind) {
                case ColumnWidth::Kind::Content:
                    texts[c].push_back(textWidth(cell, false));
                    break;
                case ColumnWidth::Kind::Words:
                    bodyWidest[c] = std::max(bodyWidest[c], textWidth(cell, true) + padding(cell).horizontal());
                    break;
                default:
                    bodyWidest[c] = std::max(bodyWidest[c], textWidth(cell, false) + padding(cell).horizontal());
                }
            }
        });
    std::vector<SharedColumn> shared;
    for (const qsizetype c : measured) {
        const ColumnWidth& col = columns_.at(c);
        const double pad = style_.cellPadding.horizontal() + style_.borderWidth;
        if (col.kind == ColumnWidth::Kind::Intrinsic) {
            double widest = bodyWidest[c];
            for (const Row& r : headers_)
                widest = std::max(widest, textWidth(r.cells.at(c), false) + padding(r.cells.at(c)).horizontal());
            widest += style_.borderWidth;
            w[c] = col.value > 0 ? std::min(widest, col.value) : widest;
            intrinsic += w[c];
            continue;
        }
        SharedColumn sc{.index = c, .pad = pad};
        for (const Row& r : headers_)
            sc.head = std::max(sc.head, textWidth(r.cells.at(c), false));
        if (col.kind == ColumnWidth::Kind::Words) {
            sc.least = bodyWidest[c] + style_.borderWidth;
            if (col.value > 0) {
                sc.least = std::min(sc.least, col.value);
                sc.head = std::min(sc.head, std::max(0.0, col.value - pad));
            }
        } else {
            std::vector<double>& t = texts[c];
            if (!t.empty()) {
                const auto at = t.begin() + std::ptrdiff_t(double(t.size() - 1) * 0.9);
                std::nth_element(t.begin(), at, t.end());
                sc.usual = *at;
            }
            sc.least = std::min(sc.usual, leastContentText) + pad;
        }
        shared.push_back(sc);
    }
    double rest = width - fixed - intrinsic;
    if (rest < 0 && intrinsic > 0) {
        // Intrinsic columns give way first, in proportion to their widths.
        const double scale = std::max(0.0, width - fixed) / intrinsic;
        for (qsizetype c = 0; c < n; ++c)
            if (columns_.at(c).kind == ColumnWidth::Kind::Intrinsic)
                w[c] *= scale;
        rest = 0;
    }
    if (natural)
        for (const SharedColumn& c : shared)
            w[c.index] = c.at(1);
    else
        share(w, shared, rest, flex > 0);
    for (const SharedColumn& c : shared)
        rest -= w[c.index];
    if (flex > 0) {
        for (qsizetype c = 0; c < n; ++c)
            if (columns_.at(c).kind == ColumnWidth::Kind::Flex)
                w[c] = std::max(0.0, rest) * std::max(0.0, columns_.at(c).value) / flex;
    }
    return w;
}

double PdfTable::rowHeight(LayoutContext& ctx, const Row& row, const std::vector<double>& widths) const
{
    double h = 0;
    for (qsizetype c = 0; c < row.cells.size(); ++c) {
        const TableCell& cell = row.cells.at(c);
        const Insets p = padding(cell);
        const double inner = std::max(1.0, widths[c] - p.horizontal());
        double ch = p.vertical();
        for (const auto& b : cell.content)
            ch += b->measure(ctx, inner);
        h = std::max(h, ch);
    }
    return h;
}

void PdfTable::paintRow(LayoutContext& ctx, const Row& row, const std::vector<double>& widths, double x,
                        double top, double height) const
{
    const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
    if (row.background)
        ctx.rect(x, top, total, height, row.background, std::nullopt);
    double cx = x;
    for (qsizetype c = 0; c < row.cells.size(); ++c) {
        const TableCell& cell = row.cells.at(c);
        const double w = widths[c];
        if (cell.background)
            ctx.rect(cx, top, w, height, cell.background, std::nullopt);
        const Insets p = padding(cell);
        const double inner = std::max(1.0, w - p.horizontal());
        double contentHeight = 0;
        if (cell.valign != VAlign::Top)
            for (const auto& b : cell.content)
                contentHeight += b->measure(ctx, inner);
        double y = top + p.top;
        const double room = height - p.vertical() - contentHeight;
        if (cell.valign == VAlign::Middle)
            y += room / 2;
        else if (cell.valign == VAlign::Bottom)
            y += room;
        for (const auto& b : cell.content) {
            b->paint(ctx, cx + p.left, y, inner);
            y += b->measure(ctx, inner);
        }
        cx += w;
    }
    // The borders come last and together, so the page draws them as one path.
    if (style_.borderWidth > 0) {
        cx = x;
        for (const double w : widths) {
            ctx.rect(cx, top, w, height, std::nullopt, style_.borderColor, style_.borderWidth);
            cx += w;
        }
    }
}

double PdfTable::measure(LayoutContext& ctx, double width) const
{
    const auto widths = columnWidths(ctx, width);
    double h = 0;
    for (const Row& r : headers_)
        h += rowHeight(ctx, r, widths);
    forEachRow([&](const Row& r) { h += rowHeight(ctx, r, widths); });
    return h;
}

double PdfTable::intrinsicWidth(LayoutContext& ctx) const
{
    double w = 0;
    for (const ColumnWidth& c : columns_)
        if (c.kind == ColumnWidth::Kind::Fixed)
            w += c.value;
    const auto widths = columnWidths(ctx, 1e9, true);
    for (qsizetype c = 0; c < columns_.size(); ++c)
        if (columns_.at(c).kind == ColumnWidth::Kind::Intrinsic || columns_.at(c).kind == ColumnWidth::Kind::Words)
            w += widths[c];
    return w;
}

void PdfTable::paint(LayoutContext& ctx, double x, double top, double width) const
{
    const auto widths = columnWidths(ctx, width);
    const auto paintOne = [&](const Row& r) {
        const double h = rowHeight(ctx, r, widths);
        paintRow(ctx, r, widths, x, top, h);
        top += h;
    };
    for (const Row& r : headers_)
        paintOne(r);
    forEachRow(paintOne);
}

void PdfTable::flow(LayoutContext& ctx, Flow& flow) const
{
    const auto widths = columnWidths(ctx, flow.width());
    std::vector<double> headerHeights;
    double headerHeight = 0;
    for (const Row& r : headers_) {
        headerHeights.push_back(rowHeight(ctx, r, widths));
        headerHeight += headerHeights.back();
    }

    // A row painted on its own through the flow.
    struct RowPiece : Block {
        const PdfTable* table;
        const Row* row;
        const std::vector<double>* widths;
        double height;
        double measure(LayoutContext&, double) const override { return height; }
        void paint(LayoutContext& ctx, double x, double top, double) const override
        {
            table->paintRow(ctx, *row, *widths, x, top, height);
        }
    };
    auto placeHeaders = [&] {
        for (std::size_t i = 0; i < headers_.size(); ++i) {
            RowPiece piece;
            piece.table = this;
            piece.row = &headers_[i];
            piece.widths = &widths;
            piece.height = headerHeights[i];
            flow.place(piece, piece.height);
        }
    };

    // The head goes with the first row: to the next page when both do not fit here.
    bool first = true;
    forEachRow([&](const Row& r) {
        RowPiece piece;
        piece.table = this;
        piece.row = &r;
        piece.widths = &widths;
        piece.height = rowHeight(ctx, r, widths);
        if (first) {
            first = false;
            if (headerHeight + piece.height > flow.available() + 1e-6 && !flow.atPageStart())
                flow.newPage();
            const bool fresh = flow.atPageStart();
            placeHeaders();
            if (fresh)
                flow.markPageStart();
        }
        if (piece.height > flow.available() + 1e-6 && !flow.atPageStart()) {
            flow.newPage();
            placeHeaders();
            flow.markPageStart();
        }
        flow.place(piece, piece.height);
    });
    if (first) { // no body rows: the head alone
        if (headerHeight > flow.available() + 1e-6 && !flow.atPageStart())
            flow.newPage();
        const bool fresh = flow.atPageStart();
        placeHeaders();
        if (fresh)
            flow.markPageStart();
    }
}

BlockPtr row(const QList<RowItem>& items, double gap)
{
    QList<ColumnWidth> columns;
    QList<TableCell> cells;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0 && gap > 0) {
            columns.append(ColumnWidth::fixed(gap));
            cells.append(TableCell{});
        }
        columns.append(items.at(i).width);
        cells.append(TableCell::of(items.at(i).block));
    }
    auto table = std::make_shared<PdfTable>(columns, TableStyle{0, {}, Insets{}});
    for (auto& c : cells)
        c.padding = Insets{};
    table->addRow(cells);
    return table;
}

} // namespace velun::pdf
