#include "formats/pdf/pdf_table.h"

#include "formats/pdf/pdf_layout.h"

#include <algorithm>
#include <functional>
#include <limits>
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

void PdfTable::setPartLeads(QList<int> leads)
{
    leads_ = std::move(leads);
    parted_ = true;
}

namespace {

// Rows to try the splits into parts on, and how many splits are tried at most.
constexpr std::size_t sampleRows = 48;
constexpr std::size_t splitsTried = 64;

} // namespace

PdfTable::Measures PdfTable::measureColumns(LayoutContext& ctx) const
{
    const qsizetype n = columns_.size();
    Measures m{std::vector<double>(std::size_t(n), 0.0), std::vector<double>(std::size_t(n), 0.0), {}};
    std::vector<qsizetype> measured;
    for (qsizetype c = 0; c < n; ++c) {
        const ColumnWidth& col = columns_.at(c);
        if (col.kind == ColumnWidth::Kind::Fixed)
            m.least[std::size_t(c)] = m.widest[std::size_t(c)] = col.value;
        else
            measured.push_back(c);
    }
    if (measured.empty())
        return m;
    const auto take = [&](const Row& r) {
        for (const qsizetype c : measured) {
            const TableCell& cell = r.cells.at(c);
            const double pad = padding(cell).horizontal() + style_.borderWidth;
            double line = 0, piece = 0;
            for (const auto& b : cell.content) {
                line = std::max(line, b->intrinsicWidth(ctx));
                if (columns_.at(c).kind != ColumnWidth::Kind::Intrinsic)
                    piece = std::max(piece, b->wordWidth(ctx));
            }
            m.widest[std::size_t(c)] = std::max(m.widest[std::size_t(c)], line + pad);
            m.least[std::size_t(c)] = std::max(m.least[std::size_t(c)], piece + pad);
        }
    };
    for (const Row& r : headers_)
        take(r);
    // Rows k * count / sampleRows: no fixed stride, which could meet a pattern in the rows.
    const qint64 count = rowCount();
    qint64 index = 0;
    forEachRow([&](const Row& r) {
        take(r);
        if (parted_ && m.sample.size() < sampleRows
            && (count <= qint64(sampleRows) || index == qint64(m.sample.size()) * count / qint64(sampleRows)))
            m.sample.push_back(r);
        ++index;
    });
    for (const qsizetype c : measured) {
        const ColumnWidth& col = columns_.at(c);
        auto& widest = m.widest[std::size_t(c)];
        if (col.kind == ColumnWidth::Kind::Intrinsic) {
            if (col.value > 0)
                widest = std::min(widest, col.value);
            m.least[std::size_t(c)] = widest;
        } else {
            widest = std::max(widest, m.least[std::size_t(c)]);
        }
    }
    return m;
}

std::vector<double> PdfTable::widthsOf(const Measures& m, const std::vector<qsizetype>& columns, double width,
                                       bool natural) const
{
    std::vector<double> w(columns.size(), 0.0);
    double fixed = 0, intrinsic = 0, flex = 0, leasts = 0, widests = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto c = std::size_t(columns[i]);
        switch (columns_.at(columns[i]).kind) {
        case ColumnWidth::Kind::Fixed:
            fixed += w[i] = m.least[c];
            break;
        case ColumnWidth::Kind::Intrinsic:
            intrinsic += w[i] = m.widest[c];
            break;
        case ColumnWidth::Kind::Flex:
            flex += std::max(0.0, columns_.at(columns[i]).value);
            break;
        case ColumnWidth::Kind::Auto:
            leasts += m.least[c];
            widests += m.widest[c];
            break;
        }
    }
    double rest = width - fixed - intrinsic;
    if (rest < 0 && intrinsic > 0) {
        // Intrinsic columns give way first, in proportion to their widths.
        const double scale = std::max(0.0, width - fixed) / intrinsic;
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns_.at(columns[i]).kind == ColumnWidth::Kind::Intrinsic)
                w[i] *= scale;
        rest = 0;
    }
    const double room = rest;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns_.at(columns[i]).kind != ColumnWidth::Kind::Auto)
            continue;
        const double least = m.least[std::size_t(columns[i])], widest = m.widest[std::size_t(columns[i])];
        if (natural)
            w[i] = widest;
        else if (leasts >= room) // too narrow even for the least widths: words are cut
            w[i] = leasts > 0 ? least * std::max(0.0, room) / leasts : 0;
        else if (widests > room)
            w[i] = least + (widest - least) * (room - leasts) / std::max(widests - leasts, 1e-9);
        else if (flex > 0)
            w[i] = widest;
        else // every line fits: the rest in proportion to the widest lines, as a table of full width
            w[i] = widest + (room - widests) * (widests > 0 ? widest / widests : 1.0 / double(columns.size()));
        rest -= natural ? 0 : w[i];
    }
    if (flex <= 0 || natural)
        return w;
    // Flexible columns share the rest by their ratios, but a column whose share would cut a word
    // takes its least width and the others share what is left, as long as all least widths fit.
    rest = std::max(0.0, rest);
    std::vector<bool> held(columns.size(), false);
    double flexLeasts = 0;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns_.at(columns[i]).kind == ColumnWidth::Kind::Flex)
            flexLeasts += m.least[std::size_t(columns[i])];
    const bool keepWords = flexLeasts <= rest + 1e-6;
    for (bool again = true; again;) {
        again = false;
        double free = rest, ratios = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns_.at(columns[i]).kind != ColumnWidth::Kind::Flex)
                continue;
            if (held[i])
                free -= w[i];
            else
                ratios += std::max(0.0, columns_.at(columns[i]).value);
        }
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns_.at(columns[i]).kind != ColumnWidth::Kind::Flex || held[i])
                continue;
            w[i] = ratios > 0 ? std::max(0.0, free) * std::max(0.0, columns_.at(columns[i]).value) / ratios : 0;
            if (keepWords && w[i] < m.least[std::size_t(columns[i])] - 1e-6) {
                w[i] = m.least[std::size_t(columns[i])];
                held[i] = true;
                again = true;
            }
        }
    }
    return w;
}

std::vector<PdfTable::Part> PdfTable::layoutParts(LayoutContext& ctx, double width) const
{
    const Measures m = measureColumns(ctx);
    std::vector<Part> parts = splitColumns(ctx, m, width);
    shareByRows(ctx, m, parts);
    return parts;
}

std::vector<PdfTable::Part> PdfTable::splitColumns(LayoutContext& ctx, const Measures& m, double width) const
{
    Part all;
    double leastSum = 0;
    for (qsizetype c = 0; c < columns_.size(); ++c) {
        all.columns.push_back(c);
        leastSum += m.least[std::size_t(c)];
    }
    if (!parted_ || leastSum <= width + 1e-6) {
        all.widths = widthsOf(m, all.columns, width);
        return {all};
    }
    std::vector<qsizetype> leads, others;
    double leadSum = 0;
    for (qsizetype c = 0; c < columns_.size(); ++c) {
        if (leads_.contains(int(c))) {
            leads.push_back(c);
            leadSum += m.least[std::size_t(c)];
        } else {
            others.push_back(c);
        }
    }
    // The other columns in groups that follow each other: as few groups as fit beside the
    // leads, of those the split whose fullest part is least full. A column too wide to fit
    // even beside the leads alone makes a part of its own.
    const std::size_t n = others.size();
    struct Best {
        int parts = std::numeric_limits<int>::max();
        double fullest = 0;
        std::size_t from = 0;
    };
    std::vector<Best> best(n + 1);
    best[0] = {0, 0, 0};
    for (std::size_t end = 1; end <= n; ++end) {
        double load = leadSum;
        for (std::size_t from = end; from-- > 0;) {
            load += m.least[std::size_t(others[from])];
            if (load > width + 1e-6 && from + 1 < end)
                break;
            if (best[from].parts == std::numeric_limits<int>::max())
                continue;
            const Best tried{best[from].parts + 1, std::max(best[from].fullest, load), from};
            if (tried.parts < best[end].parts || (tried.parts == best[end].parts && tried.fullest < best[end].fullest - 1e-9))
                best[end] = tried;
        }
    }
    const auto partsOf = [&](const std::vector<std::pair<std::size_t, std::size_t>>& groups) {
        std::vector<Part> parts;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            Part p;
            p.columns = leads;
            p.columns.insert(p.columns.end(), others.begin() + std::ptrdiff_t(groups[g].first),
                             others.begin() + std::ptrdiff_t(groups[g].second));
            if (g == 0) // the first part keeps the columns' own order
                std::sort(p.columns.begin(), p.columns.end());
            p.widths = widthsOf(m, p.columns, width);
            parts.push_back(std::move(p));
        }
        return parts;
    };
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    for (std::size_t end = n; end > 0; end = best[end].from)
        groups.insert(groups.begin(), {best[end].from, end});
    if (groups.empty()) { // nothing but lead columns
        all.widths = widthsOf(m, all.columns, width);
        return {all};
    }
    // Of the splits into that many parts, the one that sets the sampled rows (and a head on
    // each page of about ten rows) lowest; the evenly filled one when there are too many.
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> splits;
    std::vector<std::pair<std::size_t, std::size_t>> split;
    const auto fits = [&](std::size_t from, std::size_t to) {
        double load = leadSum;
        for (std::size_t k = from; k < to; ++k)
            load += m.least[std::size_t(others[k])];
        return load <= width + 1e-6 || to - from == 1;
    };
    const std::function<void(std::size_t)> enumerate = [&](std::size_t from) {
        if (splits.size() > splitsTried)
            return;
        if (split.size() + 1 == groups.size()) {
            if (from < n && fits(from, n)) {
                split.emplace_back(from, n);
                splits.push_back(split);
                split.pop_back();
            }
            return;
        }
        for (std::size_t to = from + 1; to < n && fits(from, to); ++to) {
            split.emplace_back(from, to);
            enumerate(to);
            split.pop_back();
        }
    };
    enumerate(0);
    if (splits.size() > splitsTried || splits.size() < 2 || m.sample.empty())
        return partsOf(groups);
    std::vector<Part> chosen;
    double lowest = std::numeric_limits<double>::max();
    for (const auto& tried : splits) {
        std::vector<Part> parts = partsOf(tried);
        double h = 0;
        for (const Row& r : headers_)
            h += rowHeight(ctx, r, parts) * double(m.sample.size()) / 10;
        for (const Row& r : m.sample)
            h += rowHeight(ctx, r, parts);
        if (h < lowest - 1e-6) {
            lowest = h;
            chosen = std::move(parts);
        }
    }
    return chosen;
}

void PdfTable::shareByRows(LayoutContext& ctx, const Measures& m, std::vector<Part>& parts) const
{
    if (m.sample.empty())
        return;
    // The rows judged by: the sampled ones, and the head once for about every ten of them, as
    // it stands on every page.
    std::vector<const Row*> rows;
    std::vector<double> weight;
    for (const Row& r : headers_) {
        rows.push_back(&r);
        weight.push_back(std::max(1.0, double(m.sample.size()) / 10));
    }
    for (const Row& r : m.sample) {
        rows.push_back(&r);
        weight.push_back(1);
    }
    const std::size_t n = rows.size();
    constexpr double inf = std::numeric_limits<double>::infinity();

    struct Column {
        std::size_t part = 0, index = 0;
        bool movable = false;
        double width = 0, widest = 0;
        std::vector<double> heights, lowest; // per row: now, and at the widest line
        double next = inf;                   // the next width at which a cell takes fewer lines ...
        std::vector<double> nextHeights;     // ... and the heights there
    };
    std::vector<Column> cols;
    std::vector<double> budget(parts.size(), 0);
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const Part& part = parts[p];
        double autos = 0, leasts = 0;
        for (std::size_t i = 0; i < part.columns.size(); ++i)
            if (columns_.at(part.columns[i]).kind == ColumnWidth::Kind::Auto) {
                autos += part.widths[i];
                leasts += m.least[std::size_t(part.columns[i])];
            }
        budget[p] = autos - leasts;
        const bool room = budget[p] > 1e-6;
        for (std::size_t i = 0; i < part.columns.size(); ++i) {
            Column col;
            col.part = p;
            col.index = i;
            col.movable = room && columns_.at(part.columns[i]).kind == ColumnWidth::Kind::Auto;
            col.width = col.movable ? m.least[std::size_t(part.columns[i])] : part.widths[i];
            col.widest = std::max(col.width, m.widest[std::size_t(part.columns[i])]);
            for (const Row* r : rows) {
                const TableCell& cell = r->cells.at(part.columns[i]);
                col.heights.push_back(cellHeight(ctx, cell, col.width));
                col.lowest.push_back(col.movable ? cellHeight(ctx, cell, col.widest) : col.heights.back());
            }
            cols.push_back(std::move(col));
        }
    }
    // The least width beyond the column's at which one of its cells takes fewer lines.
    const auto findNext = [&](Column& col) {
        col.next = inf;
        col.nextHeights.clear();
        if (!col.movable)
            return;
        const qsizetype c = parts[col.part].columns[col.index];
        for (std::size_t r = 0; r < n; ++r) {
            if (col.heights[r] <= col.lowest[r] + 1e-6)
                continue;
            const TableCell& cell = rows[r]->cells.at(c);
            double lo = col.width, hi = std::min(col.widest, col.next);
            if (cellHeight(ctx, cell, hi) >= col.heights[r] - 1e-6)
                continue; // not before a cell found already
            while (hi - lo > 0.25) {
                const double mid = (lo + hi) / 2;
                (cellHeight(ctx, cell, mid) < col.heights[r] - 1e-6 ? hi : lo) = mid;
            }
            col.next = hi;
        }
        if (col.next < inf)
            for (std::size_t r = 0; r < n; ++r)
                col.nextHeights.push_back(cellHeight(ctx, rows[r]->cells.at(c), col.next));
    };
    for (Column& col : cols)
        findNext(col);

    // Greedily, the widening that lowers the rows most for its points; a cell that gets shorter
    // without lowering its row counts a little, so that of two tall cells of a row both give way.
    // Per row its height and the height it keeps without its tallest cell (the same when two
    // cells share the height).
    std::vector<double> top(n), second(n);
    for (;;) {
        for (std::size_t r = 0; r < n; ++r) {
            top[r] = second[r] = 0;
            for (const Column& col : cols) {
                const double h = col.heights[r];
                second[r] = std::max(second[r], std::min(h, top[r]));
                top[r] = std::max(top[r], h);
            }
        }
        std::size_t best = cols.size();
        double bestRatio = 0;
        for (std::size_t k = 0; k < cols.size(); ++k) {
            const Column& col = cols[k];
            if (col.next == inf || col.next - col.width > budget[col.part] + 1e-6)
                continue;
            double gain = 0;
            for (std::size_t r = 0; r < n; ++r) {
                const double other = col.heights[r] < top[r] ? top[r] : second[r];
                gain += weight[r] * ((top[r] - std::max(other, col.nextHeights[r])) + 0.05 * (col.heights[r] - col.nextHeights[r]));
            }
            const double ratio = gain / std::max(col.next - col.width, 1e-3);
            if (ratio > bestRatio + 1e-9) {
                bestRatio = ratio;
                best = k;
            }
        }
        if (best == cols.size())
            break;
        Column& col = cols[best];
        budget[col.part] -= col.next - col.width;
        col.width = col.next;
        col.heights = col.nextHeights;
        findNext(col);
    }
    // What is left goes to the automatic columns by what their widest lines still lack, as the
    // room beyond the least widths does in a table that shares it the usual way.
    for (std::size_t p = 0; p < parts.size(); ++p) {
        double lack = 0, movable = 0;
        for (const Column& col : cols)
            if (col.part == p && col.movable) {
                lack += col.widest - col.width;
                movable += col.width;
            }
        for (Column& col : cols) {
            if (col.part != p || !col.movable)
                continue;
            if (budget[p] > 1e-6)
                col.width += budget[p] * (lack > 1e-6 ? (col.widest - col.width) / lack : col.width / movable);
            parts[p].widths[col.index] = col.width;
        }
    }
}

double PdfTable::cellHeight(LayoutContext& ctx, const TableCell& cell, double width) const
{
    const Insets p = padding(cell);
    const double inner = std::max(1.0, width - p.horizontal());
    double h = p.vertical();
    for (const auto& b : cell.content)
        h += b->measure(ctx, inner);
    return h;
}

double PdfTable::rowHeight(LayoutContext& ctx, const Row& row, const std::vector<Part>& parts) const
{
    double h = 0;
    for (const Part& p : parts)
        for (std::size_t i = 0; i < p.columns.size(); ++i)
            h = std::max(h, cellHeight(ctx, row.cells.at(p.columns[i]), p.widths[i]));
    return h;
}

void PdfTable::paintRow(LayoutContext& ctx, const Row& row, const Part& part, double x, double top,
                        double height) const
{
    const double total = std::accumulate(part.widths.begin(), part.widths.end(), 0.0);
    if (row.background)
        ctx.rect(x, top, total, height, row.background, std::nullopt);
    double cx = x;
    for (std::size_t i = 0; i < part.columns.size(); ++i) {
        const TableCell& cell = row.cells.at(part.columns[i]);
        const double w = part.widths[i];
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
        for (const double w : part.widths) {
            ctx.rect(cx, top, w, height, std::nullopt, style_.borderColor, style_.borderWidth);
            cx += w;
        }
    }
}

double PdfTable::measure(LayoutContext& ctx, double width) const
{
    const auto parts = layoutParts(ctx, width);
    double h = 0;
    for (const Row& r : headers_)
        h += rowHeight(ctx, r, parts);
    forEachRow([&](const Row& r) { h += rowHeight(ctx, r, parts); });
    return h * double(parts.size());
}

double PdfTable::leadHeight(LayoutContext& ctx, double width) const
{
    const auto parts = layoutParts(ctx, width);
    double h = 0;
    for (const Row& r : headers_)
        h += rowHeight(ctx, r, parts);
    bool first = true;
    forEachRow([&](const Row& r) {
        if (first)
            h += rowHeight(ctx, r, parts);
        first = false;
    });
    return h;
}

double PdfTable::intrinsicWidth(LayoutContext& ctx) const
{
    std::vector<qsizetype> all;
    for (qsizetype c = 0; c < columns_.size(); ++c)
        all.push_back(c);
    const auto widths = widthsOf(measureColumns(ctx), all, 1e9, true);
    double w = 0;
    for (qsizetype c = 0; c < columns_.size(); ++c)
        if (columns_.at(c).kind != ColumnWidth::Kind::Flex)
            w += widths[std::size_t(c)];
    return w;
}

void PdfTable::paint(LayoutContext& ctx, double x, double top, double width) const
{
    // Outside a flow of pages the parts stand one below the other.
    const auto parts = layoutParts(ctx, width);
    for (const Part& part : parts) {
        const auto paintOne = [&](const Row& r) {
            const double h = rowHeight(ctx, r, parts);
            paintRow(ctx, r, part, x, top, h);
            top += h;
        };
        for (const Row& r : headers_)
            paintOne(r);
        forEachRow(paintOne);
    }
}

void PdfTable::flow(LayoutContext& ctx, Flow& flow) const
{
    const auto parts = layoutParts(ctx, flow.width());
    const int partCount = int(parts.size());
    std::vector<double> headerHeights;
    double headerHeight = 0;
    for (const Row& r : headers_) {
        headerHeights.push_back(rowHeight(ctx, r, parts));
        headerHeight += headerHeights.back();
    }

    // A row painted on its own through the flow.
    struct RowPiece : Block {
        const PdfTable* table;
        const Row* row;
        const Part* part;
        double height;
        double measure(LayoutContext&, double) const override { return height; }
        void paint(LayoutContext& ctx, double x, double top, double) const override
        {
            table->paintRow(ctx, *row, *part, x, top, height);
        }
    };
    const auto place = [&](const Row& row, const Part& part, double height) {
        RowPiece piece;
        piece.table = this;
        piece.row = &row;
        piece.part = &part;
        piece.height = height;
        flow.place(piece, height);
    };
    const auto placeHeaders = [&](const Part& part) {
        for (std::size_t i = 0; i < headers_.size(); ++i)
            place(headers_[i], part, headerHeights[i]);
    };

    // The rows that fill the current page, printed in every part once the page is full. On the
    // pages of the later parts they stand as far below the page head as on the first.
    std::vector<Row> run;
    std::vector<double> heights;
    double offset = 0;
    const auto printRun = [&] {
        for (int p = 0; p < partCount; ++p) {
            if (p > 0) {
                flow.newPage();
                flow.advance(offset);
            }
            if (partCount > 1)
                flow.setPart(p + 1, partCount);
            const bool fresh = flow.atPageStart();
            placeHeaders(parts[std::size_t(p)]);
            if (fresh)
                flow.markPageStart();
            for (std::size_t i = 0; i < run.size(); ++i)
                place(run[i], parts[std::size_t(p)], heights[i]);
        }
        run.clear();
        heights.clear();
    };
    // The head goes with the first row: to the next page when both do not fit here.
    double room = 0;
    bool first = true;
    forEachRow([&](const Row& r) {
        const double h = rowHeight(ctx, r, parts);
        if (first) {
            first = false;
            if (headerHeight + h > flow.available() + 1e-6 && !flow.atPageStart())
                flow.newPage();
            offset = flow.offsetOnPage();
            room = flow.available() - headerHeight;
        } else if (h > room + 1e-6 && !run.empty()) {
            printRun();
            flow.newPage();
            offset = 0;
            room = flow.available() - headerHeight;
        }
        run.push_back(r);
        heights.push_back(h);
        room -= h;
    });
    if (first) { // no body rows: the head alone
        if (headerHeight > flow.available() + 1e-6 && !flow.atPageStart())
            flow.newPage();
    }
    if (first || !run.empty())
        printRun();
    if (partCount > 1)
        flow.setPartOfNextPages(0, 0);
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
