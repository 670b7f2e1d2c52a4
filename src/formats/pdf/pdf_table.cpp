#include "formats/pdf/pdf_table.h"

#include "formats/pdf/pdf_layout.h"

#include <algorithm>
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

std::vector<double> PdfTable::columnWidths(LayoutContext& ctx, double width) const
{
    const qsizetype n = columns_.size();
    std::vector<double> w(n, 0.0);
    std::vector<double> headerGrowth(n, 0.0); // word columns: what their header's words need more
    double fixed = 0, intrinsic = 0, flex = 0;
    for (qsizetype c = 0; c < n; ++c) {
        const ColumnWidth& col = columns_.at(c);
        switch (col.kind) {
        case ColumnWidth::Kind::Fixed:
            w[c] = col.value;
            fixed += w[c];
            break;
        case ColumnWidth::Kind::Flex:
            flex += std::max(0.0, col.value);
            break;
        case ColumnWidth::Kind::Intrinsic:
        case ColumnWidth::Kind::Words: {
            const bool words = col.kind == ColumnWidth::Kind::Words;
            double widest = 0;
            const auto widen = [&](const Row& r) {
                const TableCell& cell = r.cells.at(c);
                double cw = 0;
                for (const auto& b : cell.content)
                    cw = std::max(cw, words ? b->wordWidth(ctx) : b->intrinsicWidth(ctx));
                widest = std::max(widest, cw + padding(cell).horizontal());
            };
            forEachRow(widen);
            double body = widest;
            for (const Row& r : headers_)
                widen(r);
            if (!words)
                body = widest;
            body += style_.borderWidth;
            widest += style_.borderWidth;
            if (col.value > 0) {
                body = std::min(body, col.value);
                widest = std::min(widest, col.value);
            }
            w[c] = body;
            headerGrowth[c] = widest - body;
            intrinsic += body;
            break;
        }
        }
    }
    double rest = width - fixed - intrinsic;
    if (rest < 0 && intrinsic > 0) {
        // Intrinsic columns give way first, in proportion to their widths.
        const double scale = std::max(0.0, width - fixed) / intrinsic;
        for (qsizetype c = 0; c < n; ++c)
            if (columns_.at(c).kind == ColumnWidth::Kind::Intrinsic || columns_.at(c).kind == ColumnWidth::Kind::Words)
                w[c] *= scale;
        rest = 0;
    }
    // A word column's header keeps its words whole too, as far as that leaves the flexible
    // columns two thirds of their room.
    double growth = 0;
    for (const double g : headerGrowth)
        growth += g;
    if (growth > 0 && rest > 0) {
        const double share = std::min(1.0, (flex > 0 ? rest / 3 : rest) / growth);
        for (qsizetype c = 0; c < n; ++c) {
            w[c] += headerGrowth[c] * share;
            rest -= headerGrowth[c] * share;
        }
    }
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
    const auto widths = columnWidths(ctx, 1e9);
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
