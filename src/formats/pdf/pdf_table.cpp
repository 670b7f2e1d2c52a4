#include "formats/pdf/pdf_table.h"

#include "formats/pdf/pdf_layout.h"

#include <algorithm>
#include <functional>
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

// Below this much text an automatic column would set a letter or two a line; a column keeps
// it unless its widest word is narrower.
constexpr double leastText = 8;
constexpr double headLines = 5;
constexpr std::size_t sampleRows = 120;

// An automatic column's text widths, padding left out.
struct AutoColumn {
    qsizetype index = 0;
    double hard = 0;  // never narrower: its widest word, in a whole column
    double floor = 0; // narrower only when the hard widths leave too little
    bool prefersWhole = false;
    double least = 0; // widest word of the body, widest syllable of the head
    double wish = 0;  // the usual body text on one line
    double at(double lines) const { return std::clamp(wish / lines, floor, least); }
};

// Text widths for `room` points: CSS's automatic layout when the least widths fit, else the
// column's shares of the shortage so that their usual texts take about as many lines each.
// `capAtWish`: flexible columns take what is left beyond the wishes.
void share(std::vector<double>& t, const std::vector<AutoColumn>& columns, double room, bool capAtWish)
{
    if (columns.empty())
        return;
    room = std::max(0.0, room);
    double floors = 0, leasts = 0, wishes = 0, adds = 0;
    for (const AutoColumn& c : columns) {
        floors += c.floor;
        leasts += c.least;
        wishes += c.wish;
        adds += c.wish - c.least;
    }
    if (floors >= room) { // not even the floors fit: the others give way alike, whole columns last
        double hards = 0;
        for (const AutoColumn& c : columns)
            hards += c.hard;
        for (const AutoColumn& c : columns)
            t[c.index] = hards < room ? c.hard + (c.floor - c.hard) * (room - hards) / (floors - hards)
                                      : c.hard * room / hards;
        return;
    }
    if (leasts <= room) {
        const double extra = room - leasts;
        for (const AutoColumn& c : columns) {
            if (extra <= adds)
                t[c.index] = c.least + (adds > 0 ? extra * (c.wish - c.least) / adds : 0);
            else if (capAtWish)
                t[c.index] = c.wish;
            else // every wish met: the rest in proportion to the wishes
                t[c.index] = c.wish + (extra - adds) * (wishes > 0 ? c.wish / wishes : 1.0 / double(columns.size()));
        }
        return;
    }
    const auto need = [&](double lines) {
        double sum = 0;
        for (const AutoColumn& c : columns)
            sum += c.at(lines);
        return sum;
    };
    double low = 1e-3, high = 1e6; // need(low) > room >= need(high)
    for (int i = 0; i < 100 && high - low > 1e-6 * high; ++i) {
        const double mid = std::sqrt(low * high);
        (need(mid) > room ? low : high) = mid;
    }
    for (const AutoColumn& c : columns)
        t[c.index] = c.at(high);
}

} // namespace

namespace {

// `height` of text widths: how high they set the first rows and the head.
void shareByTrial(std::vector<double>& w, const std::vector<AutoColumn>& columns, double room, bool capAtWish,
                  const std::function<double(const std::vector<double>&)>& height)
{
    double leasts = 0;
    for (const AutoColumn& c : columns)
        leasts += c.least;
    if (leasts <= room || !height) {
        share(w, columns, room, capAtWish);
        return;
    }
    // Short of room, which columns give way is tried on the first rows: from all alike (long
    // texts take as many lines as short words) to words kept whole up to a share of their
    // width, first with the columns that prefer whole words whole; the widths that set the
    // rows lowest, the head's share counted, win (on a tie the earlier).
    std::vector<double> best;
    double bestHeight = 0;
    bool bestWhole = false;
    for (const bool preferred : {true, false})
        for (const double keep : {0.0, 0.25, 0.4, 0.55, 0.7, 0.85}) {
            std::vector<AutoColumn> tried = columns;
            for (AutoColumn& c : tried)
                c.floor = std::max(c.floor, preferred && c.prefersWhole ? c.least : keep * c.least);
            std::vector<double> t = w;
            share(t, tried, room, capAtWish);
            const double h = height(t);
            // Whole names are worth a tenth more height, not more.
            const bool better = preferred ? h < bestHeight - 1e-6 : h * 1.1 < bestHeight - 1e-6 || (!bestWhole && h < bestHeight - 1e-6);
            if (best.empty() || better) {
                best = t;
                bestHeight = h;
                bestWhole = preferred;
            }
        }
    w = best;
}

} // namespace

std::vector<double> PdfTable::columnWidths(LayoutContext& ctx, double width, bool natural) const
{
    const qsizetype n = columns_.size();
    std::vector<double> w(n, 0.0);
    std::vector<double> bodyWidest(n, 0.0);
    std::vector<std::vector<double>> texts(n); // automatic columns: one-line width of every body cell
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
    const auto widest = [&](const TableCell& cell, auto measure) {
        double cw = 0;
        for (const auto& b : cell.content)
            cw = std::max(cw, measure(*b));
        return cw;
    };
    const auto natural_ = [&](const Block& b) { return b.intrinsicWidth(ctx); };
    const auto word = [&](const Block& b) { return b.wordWidth(ctx); };
    const auto syllable = [&](const Block& b) { return b.syllableWidth(ctx); };
    // One pass for all columns: rows from a source are made anew on every pass.
    std::vector<Row> sample; // the first rows, to try widths on when the least widths do not fit
    if (!measured.empty())
        forEachRow([&](const Row& r) {
            if (sample.size() < sampleRows)
                sample.push_back(r);
            for (const qsizetype c : measured) {
                const TableCell& cell = r.cells.at(c);
                if (columns_.at(c).kind == ColumnWidth::Kind::Auto) {
                    // Empty cells say nothing of the room a column's texts need.
                    if (const double one = widest(cell, natural_); one > 0)
                        texts[c].push_back(one);
                    bodyWidest[c] = std::max(bodyWidest[c], widest(cell, word));
                } else {
                    bodyWidest[c] = std::max(bodyWidest[c], widest(cell, natural_) + padding(cell).horizontal());
                }
            }
        });
    std::vector<AutoColumn> automatic;
    double pads = 0;
    for (const qsizetype c : measured) {
        const ColumnWidth& col = columns_.at(c);
        if (col.kind == ColumnWidth::Kind::Intrinsic) {
            double wc = bodyWidest[c];
            for (const Row& r : headers_)
                wc = std::max(wc, widest(r.cells.at(c), natural_) + padding(r.cells.at(c)).horizontal());
            wc += style_.borderWidth;
            w[c] = col.value > 0 ? std::min(wc, col.value) : wc;
            intrinsic += w[c];
            continue;
        }
        AutoColumn a{.index = c};
        double head = 0, headLine = 0;
        for (const Row& r : headers_) {
            head = std::max(head, widest(r.cells.at(c), syllable));
            headLine = std::max(headLine, widest(r.cells.at(c), natural_));
        }
        // A head takes at most about this many lines: it stands on every page.
        const double headFloor = headLine / headLines;
        a.least = std::max({bodyWidest[c], head, headFloor});
        std::vector<double>& t = texts[c];
        if (!t.empty()) {
            const auto at = t.begin() + std::ptrdiff_t(double(t.size() - 1) * 0.9);
            std::nth_element(t.begin(), at, t.end());
            a.wish = std::max(a.least, *at);
        } else {
            a.wish = a.least;
        }
        a.hard = col.whole() ? bodyWidest[c] : 0;
        a.floor = std::max({a.hard, std::min(bodyWidest[c], leastText), headFloor});
        a.prefersWhole = col.prefersWhole();
        automatic.push_back(a);
        pads += style_.cellPadding.horizontal() + style_.borderWidth;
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
        for (const AutoColumn& a : automatic)
            w[a.index] = a.wish;
    else
        shareByTrial(w, automatic, rest - pads, flex > 0, [&](std::vector<double> t) {
            if (sample.empty())
                return 0.0;
            for (const AutoColumn& a : automatic)
                t[a.index] += style_.cellPadding.horizontal() + style_.borderWidth;
            double h = 0;
            for (const Row& r : headers_)
                h += rowHeight(ctx, r, t) * double(sample.size()) / 4; // a head to about four rows
            for (const Row& r : sample)
                h += rowHeight(ctx, r, t);
            return h;
        });
    for (const AutoColumn& a : automatic) {
        w[a.index] += style_.cellPadding.horizontal() + style_.borderWidth;
        rest -= w[a.index];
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

double PdfTable::leadHeight(LayoutContext& ctx, double width) const
{
    const auto widths = columnWidths(ctx, width);
    double h = 0;
    for (const Row& r : headers_)
        h += rowHeight(ctx, r, widths);
    bool first = true;
    forEachRow([&](const Row& r) {
        if (first)
            h += rowHeight(ctx, r, widths);
        first = false;
    });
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
        if (columns_.at(c).kind == ColumnWidth::Kind::Intrinsic || columns_.at(c).kind == ColumnWidth::Kind::Auto)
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
