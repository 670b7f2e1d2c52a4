#include "formats/pdf/pdf_table.h"

#include "formats/pdf/pdf_layout.h"

#include <algorithm>
#include <array>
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
constexpr double headLines = 8;
constexpr std::size_t sampleRows = 128;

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

// The heights one column's cells take at each of its candidate text widths, narrowest first.
struct Ladder {
    std::vector<double> widths;
    std::vector<std::vector<double>> body; // [width][sampled row]
    std::vector<std::vector<double>> head; // [width][head row]
};

// Text widths when the least widths do not fit: every column takes one width of its ladder
// (from its floor up to its least width: no column grows past its widest word while another
// breaks inside one) so that the sampled rows, and the head once a page, are set as low as
// the room allows. Each column first takes the narrowest width that sets a share of its rows
// no higher than a common height, for every such height and share; the best of these then
// grows where a point of width lowers the rows most. `headWeight`: the head's height counts
// this many times, once for every page the sampled rows fill.
std::pair<std::vector<std::size_t>, double> fitLadders(const std::vector<Ladder>& ladders, double room,
                                                        double headWeight, double pageRoom)
{
    const std::size_t n = ladders.size();
    const std::size_t rows = ladders.empty() ? 0 : ladders.front().body.front().size();
    const std::size_t heads = ladders.empty() ? 0 : ladders.front().head.front().size();
    // The room the sampled rows take: on pages of `pageRoom`, with a head on each and what a
    // row too high for the rest of a page leaves empty; else their heights and `headWeight` heads.
    std::vector<double> heights(rows);
    const auto cost = [&](const std::vector<std::size_t>& g) {
        for (std::size_t r = 0; r < rows; ++r) {
            double h = 0;
            for (std::size_t c = 0; c < n; ++c)
                h = std::max(h, ladders[c].body[g[c]][r]);
            heights[r] = h;
        }
        double head = 0;
        for (std::size_t r = 0; r < heads; ++r) {
            double h = 0;
            for (std::size_t c = 0; c < n; ++c)
                h = std::max(h, ladders[c].head[g[c]][r]);
            head += h;
        }
        if (pageRoom <= head) {
            double total = headWeight * head;
            for (const double h : heights)
                total += h;
            return total;
        }
        double total = 0, top = pageRoom;
        for (const double h : heights) {
            if (top + h > pageRoom && top > head) {
                total += pageRoom - top + head;
                top = head;
            }
            top += h;
            total += h;
        }
        return total;
    };
    const auto used = [&](const std::vector<std::size_t>& g) {
        double w = 0;
        for (std::size_t c = 0; c < n; ++c)
            w += ladders[c].widths[g[c]];
        return w;
    };
    const auto headOf = [&](const Ladder& l, std::size_t g) {
        double h = 0;
        for (const double v : l.head[g])
            h += v;
        return h;
    };

    // The heights a limit can be set to: those the rows and the head take on some rung.
    std::vector<double> bodyLevels, headLevels{1e6};
    for (const Ladder& l : ladders)
        for (std::size_t g = 0; g < l.widths.size(); ++g) {
            bodyLevels.insert(bodyLevels.end(), l.body[g].begin(), l.body[g].end());
            headLevels.push_back(headOf(l, g));
        }
    for (std::vector<double>* levels : {&bodyLevels, &headLevels}) {
        std::sort(levels->begin(), levels->end());
        levels->erase(std::unique(levels->begin(), levels->end(), [](double a, double b) { return b - a < 1e-3; }),
                      levels->end());
    }

    // quantiles[share][c][g]: the height below which that share of column c's rows stays.
    const std::array<double, 4> shares{1.0, 0.9, 0.75, 0.5};
    std::vector<std::vector<std::vector<double>>> quantiles(shares.size());
    for (std::size_t s = 0; s < shares.size(); ++s)
        for (const Ladder& l : ladders) {
            std::vector<double> q;
            for (std::vector<double> b : l.body) {
                const auto k = std::ptrdiff_t(std::ceil(shares[s] * double(b.size())) - 1);
                const auto at = b.begin() + std::clamp<std::ptrdiff_t>(k, 0, std::ptrdiff_t(b.size()) - 1);
                std::nth_element(b.begin(), at, b.end());
                q.push_back(b.empty() ? 0 : *at);
            }
            quantiles[s].push_back(std::move(q));
        }

    std::vector<std::size_t> best(n, 0);
    double bestCost = cost(best);
    std::vector<std::size_t> g(n);
    for (std::size_t s = 0; s < shares.size(); ++s)
        for (const double body : bodyLevels)
            for (const double head : headLevels) {
                for (std::size_t c = 0; c < n; ++c) {
                    const Ladder& l = ladders[c];
                    std::size_t k = 0;
                    while (k + 1 < l.widths.size() && (quantiles[s][c][k] > body + 1e-6 || headOf(l, k) > head + 1e-6))
                        ++k;
                    g[c] = k;
                }
                if (used(g) > room + 1e-6)
                    continue;
                if (const double v = cost(g); v < bestCost - 1e-6) {
                    bestCost = v;
                    best = g;
                }
            }

    // Grows `g` step by step where a point of width lowers the rows most; gives its cost.
    const auto grow = [&](std::vector<std::size_t>& g) {
        double current = cost(g);
        for (;;) {
            const double spent = used(g);
            std::size_t pick = n;
            double pickRate = 0;
            for (std::size_t c = 0; c < n; ++c) {
                const Ladder& l = ladders[c];
                if (g[c] + 1 >= l.widths.size())
                    continue;
                const double step = l.widths[g[c] + 1] - l.widths[g[c]];
                if (spent + step > room + 1e-6)
                    continue;
                ++g[c];
                const double rate = (current - cost(g)) / std::max(step, 1e-6);
                --g[c];
                if (rate > pickRate + 1e-9) {
                    pick = c;
                    pickRate = rate;
                }
            }
            if (pick == n)
                return current;
            ++g[pick];
            current = cost(g);
        }
    };
    bestCost = grow(best);
    // Then a column gives a step back where the others use it better.
    for (bool better = true; better;) {
        better = false;
        for (std::size_t c = 0; c < n; ++c) {
            if (best[c] == 0)
                continue;
            std::vector<std::size_t> tried = best;
            --tried[c];
            if (const double v = grow(tried); v < bestCost - 1e-6) {
                best = tried;
                bestCost = v;
                better = true;
            }
        }
    }
    return {best, bestCost};
}

} // namespace

std::vector<double> PdfTable::columnWidths(LayoutContext& ctx, double width, bool natural, double pageRoom) const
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
    std::vector<Row> sample; // rows spread over the table, to try widths on when the least widths do not fit
    // Rows k * count / sampleRows: no fixed stride, which could meet a pattern in the rows.
    const qint64 count = rowCount();
    qint64 index = 0;
    if (!measured.empty())
        forEachRow([&](const Row& r) {
            if (sample.size() < sampleRows
                && (count <= qint64(sampleRows) || index == qint64(sample.size()) * count / qint64(sampleRows)))
                sample.push_back(r);
            ++index;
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
        a.floor = std::max({a.hard, std::min(std::max(bodyWidest[c], head), leastText), headFloor});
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
    double leasts = 0, floors = 0;
    for (const AutoColumn& a : automatic) {
        leasts += a.least;
        floors += a.floor;
    }
    if (natural) {
        for (const AutoColumn& a : automatic)
            w[a.index] = a.wish;
    } else if (leasts <= rest - pads || floors >= rest - pads || sample.empty()) {
        share(w, automatic, rest - pads, flex > 0);
    } else {
        const double cellPad = style_.cellPadding.horizontal() + style_.borderWidth;
        // A cell's height at a text width.
        const auto heightAt = [&](const TableCell& cell, double text) { return cellHeight(ctx, cell, text + cellPad); };
        // The head at most `headLines` lines high.
        double headLimit = 0;
        for (const Row& r : headers_) {
            double line = 0, pad = 0;
            for (const AutoColumn& a : automatic) {
                const TableCell& cell = r.cells.at(a.index);
                pad = std::max(pad, padding(cell).vertical());
                line = std::max(line, heightAt(cell, 1e6) - padding(cell).vertical());
            }
            headLimit += pad + headLines * line;
        }
        const double headWeight = double(sample.size()) / std::min(4.0, double(std::max(1, rowCount())));
        const auto fit = [&](const std::vector<AutoColumn>& columns) {
            std::vector<Ladder> ladders;
            for (const AutoColumn& a : columns) {
                Ladder l;
                for (double t = a.floor; t < a.least - 1e-6; t = std::max(t * 1.1, t + 1))
                    l.widths.push_back(t);
                l.widths.push_back(std::max(a.floor, a.least));
                // No rung that sets the head higher than its limit, unless every rung does.
                std::size_t low = 0;
                for (const double t : l.widths) {
                    std::vector<double>& h = l.head.emplace_back();
                    double sum = 0;
                    for (const Row& r : headers_)
                        sum += h.emplace_back(heightAt(r.cells.at(a.index), t));
                    if (sum > headLimit + 1e-6 && low + 1 < l.widths.size())
                        low = l.head.size();
                }
                low = std::min(low, l.widths.size() - 1);
                l.widths.erase(l.widths.begin(), l.widths.begin() + std::ptrdiff_t(low));
                l.head.erase(l.head.begin(), l.head.begin() + std::ptrdiff_t(low));
                for (const double t : l.widths) {
                    std::vector<double>& b = l.body.emplace_back();
                    for (const Row& r : sample)
                        b.push_back(heightAt(r.cells.at(a.index), t));
                }
                ladders.push_back(std::move(l));
            }
            auto [g, cost] = fitLadders(ladders, rest - pads, headWeight, pageRoom);
            std::vector<double> t(w.size(), 0.0);
            double spent = 0, short_ = 0;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                t[columns[i].index] = ladders[i].widths[g[i]];
                spent += t[columns[i].index];
                short_ += std::max(0.0, columns[i].least - t[columns[i].index]);
            }
            // What no step of a ladder could use goes to the columns below their least width alike.
            const double left = std::max(0.0, rest - pads - spent);
            if (short_ > 0)
                for (const AutoColumn& a : columns)
                    t[a.index] += std::max(0.0, a.least - t[a.index]) * std::min(1.0, left / short_);
            return std::pair{t, cost};
        };
        const auto [loose, looseCost] = fit(automatic);
        std::vector<AutoColumn> whole = automatic;
        bool prefers = false;
        double wholeFloors = 0;
        for (AutoColumn& a : whole) {
            if (a.prefersWhole) {
                a.floor = std::max(a.floor, a.least);
                prefers = true;
            }
            wholeFloors += a.floor;
        }
        // Whole names are worth a tenth more height, not more.
        std::vector<double> chosen = loose;
        if (prefers && wholeFloors < rest - pads) {
            const auto [kept, keptCost] = fit(whole);
            if (keptCost <= looseCost * 1.1)
                chosen = kept;
        }
        for (const AutoColumn& a : automatic)
            w[a.index] = chosen[a.index];
    }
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

double PdfTable::cellHeight(LayoutContext& ctx, const TableCell& cell, double width) const
{
    const Insets p = padding(cell);
    const double inner = std::max(1.0, width - p.horizontal());
    double h = p.vertical();
    for (const auto& b : cell.content)
        h += b->measure(ctx, inner);
    return h;
}

double PdfTable::rowHeight(LayoutContext& ctx, const Row& row, const std::vector<double>& widths) const
{
    double h = 0;
    for (qsizetype c = 0; c < row.cells.size(); ++c)
        h = std::max(h, cellHeight(ctx, row.cells.at(c), widths[c]));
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
    const auto widths = columnWidths(ctx, flow.width(), false, flow.pageRoom());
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
