#include "formats/pdf/pdf_table.h"

#include "formats/pdf/pdf_layout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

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
    rows_.back().newPage = std::exchange(breakPending_, false);
}

void PdfTable::addRows(int count, RowSource source, std::optional<Color> background)
{
    if (count <= 0 || !source)
        return;
    Row run;
    run.background = background;
    run.count = count;
    run.source = std::make_shared<const RowSource>(std::move(source));
    run.newPage = std::exchange(breakPending_, false);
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
            made.newPage = i == 0 && r.newPage;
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
constexpr std::size_t checkRows = 192;
constexpr std::size_t splitsTried = 64;
// How many of the splits tried are judged again once their room is shared.
constexpr std::size_t splitsShared = 2;
// The widest pieces kept per column, so that a few absurd values can be left out of its least width.
constexpr std::size_t piecesKept = 8;

// Of columns whose least widths do not all fit `room`, those that give way and break inside:
// the ones furthest beyond their shares of the room (by their ratios), as few as leaves them
// together no less than their shares once every other column has its least width.
std::vector<bool> overWide(const std::vector<double>& least, const std::vector<double>& ratio, double room)
{
    const std::size_t n = least.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t(0));
    const auto beyond = [&](std::size_t i) {
        return ratio[i] > 0 ? least[i] / ratio[i] : std::numeric_limits<double>::infinity();
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return beyond(a) > beyond(b); });
    const double ratios = std::max(std::accumulate(ratio.begin(), ratio.end(), 0.0), 1e-9);
    std::vector<bool> over(n, false);
    double others = std::accumulate(least.begin(), least.end(), 0.0), given = 0;
    for (const std::size_t i : order) {
        over[i] = true;
        others -= least[i];
        given += ratio[i];
        if (room - others >= room * given / ratios - 1e-6)
            break;
    }
    return over;
}

// Widths of columns whose least widths do not all fit `room`: every column keeps its least
// width but the over-wide ones, which share what the others leave by their ratios.
std::vector<double> giveWay(const std::vector<double>& least, const std::vector<double>& ratio, double room)
{
    const std::vector<bool> over = overWide(least, ratio, room);
    std::vector<double> w = least;
    double rest = room, given = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < least.size(); ++i) {
        if (over[i]) {
            given += ratio[i];
            ++count;
        } else {
            rest -= least[i];
        }
    }
    for (std::size_t i = 0; i < least.size(); ++i)
        if (over[i])
            w[i] = std::max(0.0, rest) * (given > 0 ? ratio[i] / given : 1.0 / double(count));
    return w;
}

// What breaking its cells costs a column: a cell broken at a syllable or after a part of a
// compound counts one, a cell that has a letter cut (in a piece of an e-mail address, a word
// without syllables) five, as it reads as another word.
constexpr double cutCost = 4;

// How many of the values `v` (widest first) are wider than `w`.
std::size_t widerThan(const std::vector<double>& v, double w)
{
    return std::size_t(std::partition_point(v.begin(), v.end(), [w](double x) { return x > w + 1e-6; }) - v.begin());
}

// The widest of the values `v` (widest first) narrower than `w`; 0 when none is.
double narrowerThan(const std::vector<double>& v, double w)
{
    const auto it = std::partition_point(v.begin(), v.end(), [w](double x) { return x >= w - 1e-6; });
    return it == v.end() ? 0.0 : *it;
}

// Least widths of columns whose widest pieces do not all fit `room`, given per column the
// widest piece of each of its cells and the widest that breaks only by cutting a letter (each
// widest first), the widest piece it keeps (a number, a name) and how many of its cells it may
// break at most. A column gives way to a narrower width, breaking the cells wider than that,
// never below what it keeps; of all the widths the columns could give way to, down to what
// gives the room still wanted, the one that costs the least (see cutCost) for its points goes
// first (of equal ones, that of the column furthest beyond its share), until the widths fit or
// no column can give way without breaking what it keeps or more cells than it may.
std::vector<double> leastByCells(const std::vector<const std::vector<double>*>& pieces,
                                 const std::vector<const std::vector<double>*>& firm, const std::vector<double>& keeps,
                                 const std::vector<std::size_t>& mayBreak, const std::vector<double>& least,
                                 const std::vector<double>& ratio, double room)
{
    const std::size_t n = least.size();
    std::vector<double> widths = least;
    const auto cost = [&](std::size_t i, double w) {
        return double(widerThan(*pieces[i], w)) + cutCost * double(widerThan(*firm[i], w));
    };
    const auto beyond = [&](std::size_t i) {
        return ratio[i] > 0 ? least[i] / ratio[i] : std::numeric_limits<double>::infinity();
    };
    double total = std::accumulate(widths.begin(), widths.end(), 0.0);
    while (total > room + 1e-6) {
        const double wanted = total - room;
        struct Step {
            std::size_t column;
            double width, cost;
        };
        std::optional<Step> best;
        for (std::size_t i = 0; i < n; ++i) {
            const double now = cost(i, widths[i]);
            const double floor = std::max(keeps[i], widths[i] - wanted);
            // The widths where one of its cells breaks further, a quarter point apart at least.
            for (double w = widths[i]; w > floor + 1e-6;) {
                const double next = std::max({floor, narrowerThan(*pieces[i], w), narrowerThan(*firm[i], w)});
                w = std::max(floor, std::min(next, w - 0.25));
                if (widerThan(*pieces[i], w) > mayBreak[i])
                    break;
                const double perPoint = (cost(i, w) - now) / std::min(widths[i] - w, wanted);
                if (!best || perPoint < best->cost - 1e-9
                    || (perPoint <= best->cost + 1e-9 && (best->column == i || beyond(i) > beyond(best->column))))
                    best = Step{i, w, perPoint};
            }
        }
        if (!best)
            break;
        total -= widths[best->column] - best->width;
        widths[best->column] = best->width;
    }
    return widths;
}

template <typename M> bool emptyColumn(const M& m, qsizetype c)
{
    return std::size_t(c) < m.empty.size() && m.empty[std::size_t(c)];
}

// Per row the height of its tallest cell and the height it keeps without that cell (the same
// when two cells share the height).
template <typename Columns>
void rowHeights(const Columns& cols, std::vector<double>& top, std::vector<double>& second)
{
    for (std::size_t r = 0; r < top.size(); ++r) {
        top[r] = second[r] = 0;
        for (const auto& col : cols) {
            const double h = col.heights[r];
            second[r] = std::max(second[r], std::min(h, top[r]));
            top[r] = std::max(top[r], h);
        }
    }
}

} // namespace

struct PdfTable::SharedWidths {
    std::vector<const PdfTable*> tables;
    const LayoutContext* measuredIn = nullptr;
    Measures measures;
};

void PdfTable::shareWidths(const QList<std::shared_ptr<PdfTable>>& tables)
{
    auto shared = std::make_shared<SharedWidths>();
    for (const auto& t : tables) {
        if (!t || t->columns_.size() != tables.first()->columns_.size())
            continue;
        shared->tables.push_back(t.get());
        t->shared_ = shared;
    }
}

PdfTable::Measures PdfTable::measureColumns(LayoutContext& ctx) const
{
    if (!shared_)
        return measureRows(ctx, {this});
    // Measured once for all the tables of the set: each lays itself out several times.
    if (shared_->measuredIn != &ctx) {
        shared_->measures = measureRows(ctx, shared_->tables);
        shared_->measuredIn = &ctx;
    }
    return shared_->measures;
}

PdfTable::Measures PdfTable::measureRows(LayoutContext& ctx, const std::vector<const PdfTable*>& tables) const
{
    const qsizetype n = columns_.size();
    Measures m;
    m.least.assign(std::size_t(n), 0.0);
    m.widest.assign(std::size_t(n), 0.0);
    m.pieces.resize(std::size_t(n));
    m.cells.resize(std::size_t(n));
    m.firm.resize(std::size_t(n));
    m.kept.resize(std::size_t(n));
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
    m.head.assign(std::size_t(n), 0.0);
    std::vector<bool> holds(std::size_t(n), false);
    bool anyRow = false;
    // `head`: a row of the head, whose widest word its column keeps however little its cells hold.
    const auto take = [&](const Row& r, bool head = false) {
        anyRow = anyRow || !head;
        for (const qsizetype c : measured) {
            const TableCell& cell = r.cells.at(c);
            const double pad = padding(cell).horizontal() + style_.borderWidth;
            const ColumnWidth::Kind kind = columns_.at(c).kind;
            double line = 0, piece = 0, kept = 0, firm = 0;
            for (const auto& b : cell.content) {
                if (kind == ColumnWidth::Kind::Intrinsic) {
                    line = std::max(line, b->intrinsicWidth(ctx));
                    continue;
                }
                const Block::TextWidths t = b->textWidths(ctx);
                line = std::max(line, t.line);
                piece = std::max(piece, t.word);
                kept = std::max(kept, t.kept);
                firm = std::max(firm, t.firm);
            }
            if (!head && (line > 0 || piece > 0))
                holds[std::size_t(c)] = true;
            m.widest[std::size_t(c)] = std::max(m.widest[std::size_t(c)], line + pad);
            m.least[std::size_t(c)] = std::max(m.least[std::size_t(c)], piece + pad);
            if (head && piece > 0)
                m.head[std::size_t(c)] = std::max(m.head[std::size_t(c)], piece + pad);
            // The few widest of `widths`, widest first.
            const auto widestFew = [](std::vector<double>& widths, double w) {
                if (widths.size() < piecesKept || w > widths.back()) {
                    widths.insert(std::upper_bound(widths.begin(), widths.end(), w, std::greater<>()), w);
                    if (widths.size() > piecesKept)
                        widths.pop_back();
                }
            };
            if (kind == ColumnWidth::Kind::Flex) {
                m.cells[std::size_t(c)].push_back(piece + pad);
                m.firm[std::size_t(c)].push_back(firm > 0 ? firm + pad : 0);
                if (kept > 0)
                    widestFew(m.kept[std::size_t(c)], kept + pad);
            }
            widestFew(m.pieces[std::size_t(c)], piece + pad);
        }
    };
    for (const PdfTable* t : tables) {
        if (t == this)
            continue;
        for (const Row& r : t->headers_)
            take(r, true);
        t->forEachRow(take);
    }
    for (const Row& r : headers_)
        take(r, true);
    // Rows k * count / sampleRows: no fixed stride, which could meet a pattern in the rows. The
    // rows that judge a sharing once it is done: one from each of checkRows equal stretches, at
    // a place in its stretch that moves on by the golden ratio.
    const qint64 count = rowCount();
    const auto checked = [count](std::size_t k) {
        const double place = double(k) + std::fmod(double(k) * 0.6180339887498949, 1.0);
        return qint64(place * double(count) / double(checkRows));
    };
    const bool flexible = std::any_of(measured.begin(), measured.end(),
                                      [&](qsizetype c) { return columns_.at(c).kind == ColumnWidth::Kind::Flex; });
    qint64 index = 0;
    forEachRow([&](const Row& r) {
        take(r);
        const bool spread
            = count <= qint64(sampleRows) || index == qint64(m.squeezeRows.size()) * count / qint64(sampleRows);
        if (flexible && m.squeezeRows.size() < sampleRows && spread)
            m.squeezeRows.push_back(r);
        // A short list is judged on all its rows: on a sample, one member more could pick rows
        // that share the room worse and the list came out shorter.
        if (parted_ && (count <= qint64(checkRows) || (m.sample.size() < sampleRows
            && index == qint64(m.sample.size()) * count / qint64(sampleRows))))
            m.sample.push_back(r);
        if (parted_ && m.check.size() < checkRows && (count <= qint64(checkRows) || index >= checked(m.check.size())))
            m.check.push_back(r);
        ++index;
    });
    m.empty.assign(std::size_t(n), false);
    for (const qsizetype c : measured) {
        const ColumnWidth& col = columns_.at(c);
        auto& widest = m.widest[std::size_t(c)];
        // A column that holds nothing for these rows takes no room beyond its head's words
        // (but where it lowers the head, which stands on every page): by its share it would take
        // the room from full columns.
        const bool listed = col.kind == ColumnWidth::Kind::Auto || (col.kind == ColumnWidth::Kind::Flex && byRows_);
        m.empty[std::size_t(c)] = listed && anyRow && !holds[std::size_t(c)];
        if (col.kind == ColumnWidth::Kind::Intrinsic) {
            if (col.value > 0)
                widest = std::min(widest, col.value);
            m.least[std::size_t(c)] = widest;
        } else {
            widest = std::max(widest, m.least[std::size_t(c)]);
        }
        std::sort(m.cells[std::size_t(c)].begin(), m.cells[std::size_t(c)].end(), std::greater<>());
        std::sort(m.firm[std::size_t(c)].begin(), m.firm[std::size_t(c)].end(), std::greater<>());
    }
    return m;
}

std::vector<double> PdfTable::widthsOf(LayoutContext& ctx, const Measures& m, const std::vector<qsizetype>& columns,
                                       double width, bool natural) const
{
    std::vector<double> w(columns.size(), 0.0);
    // An automatic column empty in every row wants no more than its least width.
    const auto widestOf = [&](std::size_t c) { return emptyColumn(m, qsizetype(c)) ? m.least[c] : m.widest[c]; };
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
            widests += widestOf(c);
            break;
        }
    }
    // The columns of a kind: where they stand here, the width each wants and their ratios.
    struct OfKind {
        std::vector<std::size_t> at;
        std::vector<double> want, ratio;
    };
    const auto ofKind = [&](ColumnWidth::Kind kind, const std::vector<double>& want, bool byRatio) {
        OfKind k;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns_.at(columns[i]).kind != kind)
                continue;
            k.at.push_back(i);
            k.want.push_back(want[std::size_t(columns[i])]);
            k.ratio.push_back(byRatio ? std::max(0.0, columns_.at(columns[i]).value) : 1.0);
        }
        return k;
    };
    // Columns of a kind that cannot all have the widths they want, in equal shares of `room`.
    const auto shareOut = [&](ColumnWidth::Kind kind, const std::vector<double>& want, double room) {
        const OfKind k = ofKind(kind, want, false);
        const std::vector<double> given = giveWay(k.want, k.ratio, room);
        for (std::size_t j = 0; j < k.at.size(); ++j)
            w[k.at[j]] = given[j];
    };
    double rest = width - fixed - intrinsic;
    if (rest < 0 && intrinsic > 0 && !natural) {
        shareOut(ColumnWidth::Kind::Intrinsic, m.widest, std::max(0.0, width - fixed));
        rest = 0;
    }
    const double room = rest;
    const bool squeezed = !natural && leasts > room + 1e-6; // too narrow even for the least widths
    if (squeezed)
        shareOut(ColumnWidth::Kind::Auto, m.least, std::max(0.0, room));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns_.at(columns[i]).kind != ColumnWidth::Kind::Auto)
            continue;
        const double least = m.least[std::size_t(columns[i])], widest = widestOf(std::size_t(columns[i]));
        if (natural)
            w[i] = widest;
        else if (squeezed)
            rest -= w[i]; // shared out above
        else if (widests > room)
            rest -= w[i] = least + (widest - least) * (room - leasts) / std::max(widests - leasts, 1e-9);
        else if (flex > 0)
            rest -= w[i] = widest;
        else // every line fits: the rest in proportion to the widest lines, as a table of full width
            rest -= w[i] = widest + (room - widests) * (widests > 0 ? widest / widests : 1.0 / double(columns.size()));
    }
    if (flex <= 0 || natural)
        return w;
    // Flexible columns share the rest by their ratios, but a column whose share would cut a word
    // takes its least width and the others share what is left. When not all least widths fit,
    // only the columns furthest beyond their shares give way, each taking its share.
    rest = std::max(0.0, rest);
    std::vector<bool> held(columns.size(), false);
    std::vector<double> least(columns.size(), 0.0);
    double flexLeasts = 0;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns_.at(columns[i]).kind == ColumnWidth::Kind::Flex)
            flexLeasts += least[i] = m.least[std::size_t(columns[i])];
    if (flexLeasts > rest + 1e-6) {
        // Only the cells that must break do: the columns give way cell by cell, keeping every
        // number and name whole (but one wider than a quarter of the table, which cannot stand
        // beside the others) and every head word, whatever the cells below it hold. Where that
        // would break more than a few cells of a column, the room goes where it lowers the rows
        // most. Where not even the numbers and names fit, the columns furthest beyond their
        // shares take their shares and break inside; the others share the rest.
        const OfKind k = ofKind(ColumnWidth::Kind::Flex, m.least, true);
        std::vector<const std::vector<double>*> cells, firm;
        std::vector<double> keeps;
        std::vector<std::size_t> few, any;
        std::vector<qsizetype> flexColumns;
        for (const std::size_t i : k.at) {
            const auto c = std::size_t(columns[i]);
            flexColumns.push_back(columns[i]);
            cells.push_back(&m.cells[c]);
            firm.push_back(&m.firm[c]);
            const auto within
                = std::find_if(m.kept[c].begin(), m.kept[c].end(), [&](double p) { return p <= width / 4; });
            const double number = within != m.kept[c].end() ? *within : m.kept[c].empty() ? 0.0 : width / 4;
            keeps.push_back(std::max(m.head[c], number));
            few.push_back(std::max<std::size_t>(1, m.cells[c].size() / 20));
            any.push_back(m.cells[c].size());
        }
        std::vector<double> kept = leastByCells(cells, firm, keeps, few, k.want, k.ratio, rest);
        const auto fits = [&](const std::vector<double>& widths) {
            return std::accumulate(widths.begin(), widths.end(), 0.0) <= rest + 1e-6;
        };
        if (!fits(kept) && fits(keeps) && !m.squeezeRows.empty()) {
            const std::vector<double> shared = shareSqueezed(ctx, m, flexColumns, keeps, k.ratio, rest, width / 4);
            for (std::size_t j = 0; j < k.at.size(); ++j) {
                held[k.at[j]] = true;
                w[k.at[j]] = shared[j];
            }
            return w;
        }
        if (!fits(kept))
            kept = leastByCells(cells, firm, keeps, any, kept, k.ratio, rest);
        for (std::size_t j = 0; j < k.at.size(); ++j)
            least[k.at[j]] = kept[j];
        if (!fits(kept)) {
            const std::vector<bool> over = overWide(kept, k.ratio, rest);
            for (std::size_t j = 0; j < k.at.size(); ++j)
                if (over[j]) {
                    held[k.at[j]] = true;
                    w[k.at[j]] = rest * k.ratio[j] / flex;
                }
        }
    }
    if (byRows_ && !m.squeezeRows.empty() && std::none_of(held.begin(), held.end(), [](bool h) { return h; })) {
        // A list: from the least widths (or what the columns gave way to), the room goes where
        // the rows would otherwise grow tallest.
        const OfKind k = ofKind(ColumnWidth::Kind::Flex, m.least, true);
        std::vector<qsizetype> flexColumns;
        std::vector<double> floors;
        for (const std::size_t i : k.at) {
            flexColumns.push_back(columns[i]);
            floors.push_back(least[i]);
        }
        if (std::accumulate(floors.begin(), floors.end(), 0.0) <= rest + 1e-6) {
            const std::vector<double> shared = shareSqueezed(ctx, m, flexColumns, floors, k.ratio, rest, width / 4);
            for (std::size_t j = 0; j < k.at.size(); ++j)
                w[k.at[j]] = shared[j];
            return w;
        }
    }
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
            if (w[i] < least[i] - 1e-6) {
                w[i] = least[i];
                held[i] = true;
                again = true;
            }
        }
    }
    return w;
}

void PdfTable::capOverWide(Measures& m, double width) const
{
    // The column's least width is that of its widest piece up to `limit`, or the limit.
    const auto leaveOut = [&](qsizetype c, double limit) {
        const auto i = std::size_t(c);
        if (m.least[i] <= limit + 1e-6)
            return;
        const auto kept = std::find_if(m.pieces[i].begin(), m.pieces[i].end(), [limit](double p) { return p <= limit; });
        m.least[i] = kept != m.pieces[i].end() ? *kept : limit;
        m.widest[i] = std::max(m.least[i], std::min(m.widest[i], limit));
    };
    std::vector<qsizetype> leads;
    std::vector<double> leadLeasts;
    for (qsizetype c = 0; c < columns_.size(); ++c) {
        if (!leads_.contains(int(c)) || columns_.at(c).kind != ColumnWidth::Kind::Auto)
            continue;
        leaveOut(c, width / 4);
        leads.push_back(c);
        leadLeasts.push_back(m.least[std::size_t(c)]);
    }
    double leadSum = std::accumulate(leadLeasts.begin(), leadLeasts.end(), 0.0);
    if (leadSum > width / 2) {
        const std::vector<double> given = giveWay(leadLeasts, std::vector<double>(leads.size(), 1.0), width / 2);
        for (std::size_t k = 0; k < leads.size(); ++k) {
            const auto i = std::size_t(leads[k]);
            m.least[i] = std::min(m.least[i], given[k]);
            m.widest[i] = std::min(m.widest[i], std::max(m.least[i], given[k]));
        }
        leadSum = width / 2;
    }
    for (qsizetype c = 0; c < columns_.size(); ++c)
        if (!leads_.contains(int(c)) && columns_.at(c).kind == ColumnWidth::Kind::Auto)
            leaveOut(c, (width - leadSum) / 2);
}

std::vector<PdfTable::Part> PdfTable::layoutParts(LayoutContext& ctx, double width) const
{
    Measures m = measureColumns(ctx);
    if (parted_)
        capOverWide(m, width);
    // The sampled rows live in `m` until the widths are known; the heights kept go with them.
    std::unordered_map<HeightKey, double, HeightKeyHash> heights;
    heights_ = &heights;
    struct Forget {
        decltype(heights_)& kept;
        ~Forget() { kept = nullptr; }
    } forget{heights_};
    return splitColumns(ctx, m, width);
}

std::vector<PdfTable::Part> PdfTable::splitColumns(LayoutContext& ctx, const Measures& m, double width) const
{
    const auto shared = [&](std::vector<Part> parts) {
        shareByRows(ctx, m, parts);
        return parts;
    };
    Part all;
    double leastSum = 0;
    for (qsizetype c = 0; c < columns_.size(); ++c) {
        all.columns.push_back(c);
        leastSum += m.least[std::size_t(c)];
    }
    if (!parted_ || leastSum <= width + 1e-6) {
        all.widths = widthsOf(ctx, m, all.columns, width);
        return shared({all});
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
            p.widths = widthsOf(ctx, m, p.columns, width);
            parts.push_back(std::move(p));
        }
        return parts;
    };
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    for (std::size_t end = n; end > 0; end = best[end].from)
        groups.insert(groups.begin(), {best[end].from, end});
    if (groups.empty()) { // nothing but lead columns
        all.widths = widthsOf(ctx, m, all.columns, width);
        return shared({all});
    }
    // Of the splits into that many parts, the one that sets the sampled rows (and the head on
    // each of their pages) lowest; the evenly filled one when there are too many.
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
        return shared(partsOf(groups));
    // Judged first at the widths shared the usual way; the best few again once their room is
    // shared by the rows, which is what they print with (a part filled to the brim has no room to
    // lower its head, one a column shorter may have).
    std::vector<std::pair<double, std::vector<Part>>> judged;
    for (const auto& tried : splits) {
        std::vector<Part> parts = partsOf(tried);
        const auto [head, rows] = headAndRows(ctx, m.sample, parts);
        judged.emplace_back(rows + head * headWeight(m.sample.size(), head, rows), std::move(parts));
    }
    std::stable_sort(judged.begin(), judged.end(), [](const auto& a, const auto& b) { return a.first < b.first - 1e-6; });
    judged.resize(std::min(judged.size(), splitsShared));
    std::vector<Part> chosen;
    double lowest = std::numeric_limits<double>::max();
    for (auto& [cheap, parts] : judged) {
        const double pages = shareByRows(ctx, m, parts);
        if (pages < lowest - 1e-9) {
            lowest = pages;
            chosen = std::move(parts);
        }
    }
    return chosen;
}

double PdfTable::shareByRows(LayoutContext& ctx, const Measures& m, std::vector<Part>& parts) const
{
    if (m.sample.empty())
        return 0;
    // Lowering the head takes room from the rows. The sharing that only lowers rows leaves a head
    // of tall cells where it would take several columns at once to lower it (a short state or a
    // yes/no under a long head word, a column empty in every row); so the head is lowered a line
    // at a time as far as the width allows, its tall cells first, and the rest of the room is
    // shared by the rows, while that fills no more pages.
    const auto [head, rows] = headAndRows(ctx, m.sample, parts);
    const double perPage = headWeight(m.sample.size(), head, rows);
    std::vector<double> floors(std::size_t(columns_.size()), 0.0);
    std::vector<Part> chosen = parts;
    if (!shareRoom(ctx, m, chosen, perPage, floors))
        return filled(ctx, m.check, parts);
    double fewest = filled(ctx, m.check, chosen);
    while (lowerHead(ctx, m, floors)) {
        std::vector<Part> tried = parts;
        if (!shareRoom(ctx, m, tried, perPage, floors))
            break;
        const double pages = filled(ctx, m.check, tried);
        if (pages > fewest + 1e-9)
            break; // a lower head still would leave the rows less room
        fewest = pages;
        chosen = std::move(tried);
    }
    parts = std::move(chosen);
    return fewest;
}

bool PdfTable::lowerHead(LayoutContext& ctx, const Measures& m, std::vector<double>& floors) const
{
    // Each head row's tallest cells widened to where they take a line less; false when one of
    // them cannot be.
    bool lowered = false;
    for (const Row& r : headers_) {
        std::vector<double> width(floors.size()), height(floors.size());
        double top = 0;
        for (std::size_t c = 0; c < floors.size(); ++c) {
            width[c] = std::max(m.least[c], floors[c]);
            height[c] = cellHeight(ctx, r.cells.at(qsizetype(c)), width[c]);
            top = std::max(top, height[c]);
        }
        for (std::size_t c = 0; c < floors.size(); ++c) {
            if (height[c] < top - 1e-6)
                continue;
            const TableCell& cell = r.cells.at(qsizetype(c));
            double lo = width[c], hi = std::max(lo, m.widest[c]);
            if (columns_.at(qsizetype(c)).kind != ColumnWidth::Kind::Auto || cellHeight(ctx, cell, hi) >= top - 1e-6)
                return false;
            while (hi - lo > 0.25) {
                const double mid = (lo + hi) / 2;
                (cellHeight(ctx, cell, mid) < top - 1e-6 ? hi : lo) = mid;
            }
            floors[c] = hi;
            lowered = true;
        }
    }
    return lowered;
}

bool PdfTable::shareRoom(LayoutContext& ctx, const Measures& m, std::vector<Part>& parts, double perPage,
                         const std::vector<double>& floors) const
{
    // The rows judged by: the head, as often as it stands on the pages of the sampled rows, and
    // the sampled rows.
    std::vector<const Row*> rows;
    std::vector<double> weight;
    for (const Row& r : headers_) {
        rows.push_back(&r);
        weight.push_back(perPage);
    }
    for (const Row& r : m.sample) {
        rows.push_back(&r);
        weight.push_back(1);
    }
    const std::size_t n = rows.size();
    constexpr double inf = std::numeric_limits<double>::infinity();

    // A column of the table, in every part it stands in: a lead column has one width in all
    // parts, so that the parts' pages laid side by side show the same rows.
    struct Column {
        qsizetype column = 0;
        std::vector<std::pair<std::size_t, std::size_t>> at; // part, index in the part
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
        for (std::size_t i = 0; i < part.columns.size(); ++i) {
            const qsizetype c = part.columns[i];
            const bool automatic = columns_.at(c).kind == ColumnWidth::Kind::Auto;
            const double least = std::max(m.least[std::size_t(c)], floors[std::size_t(c)]);
            if (automatic)
                budget[p] += part.widths[i] - least;
            auto same = std::find_if(cols.begin(), cols.end(), [c](const Column& col) { return col.column == c; });
            if (same != cols.end()) {
                same->at.emplace_back(p, i);
                continue;
            }
            Column col;
            col.column = c;
            col.at.emplace_back(p, i);
            col.movable = automatic;
            col.width = automatic ? least : part.widths[i];
            col.widest = emptyColumn(m, c) ? col.width : std::max(col.width, m.widest[std::size_t(c)]);
            cols.push_back(std::move(col));
        }
    }
    // The parts were split to fit at the least widths; a part that does not (or not at the floors)
    // keeps its widths.
    if (std::any_of(budget.begin(), budget.end(), [](double b) { return b < -1e-6; }))
        return false;
    for (Column& col : cols) {
        for (const Row* r : rows) {
            const TableCell& cell = r->cells.at(col.column);
            col.heights.push_back(cellHeight(ctx, cell, col.width));
            col.lowest.push_back(col.movable ? cellHeight(ctx, cell, col.widest) : col.heights.back());
        }
    }
    // Whether each part the column stands in has `extra` points left.
    const auto affords = [&](const Column& col, double extra) {
        return std::all_of(col.at.begin(), col.at.end(), [&](const auto& a) { return extra <= budget[a.first] + 1e-6; });
    };
    // The least width beyond the column's at which its cell of row `r` is lower than `height`
    // (inf when none up to `limit`).
    const auto lowerAt = [&](const Column& col, std::size_t r, double height, double limit) {
        const TableCell& cell = rows[r]->cells.at(col.column);
        double lo = col.width, hi = std::min(col.widest, limit);
        if (hi <= lo || cellHeight(ctx, cell, hi) >= height - 1e-6)
            return inf;
        while (hi - lo > 0.25) {
            const double mid = (lo + hi) / 2;
            (cellHeight(ctx, cell, mid) < height - 1e-6 ? hi : lo) = mid;
        }
        return hi;
    };
    const auto heightsAt = [&](const Column& col, double width) {
        std::vector<double> h;
        h.reserve(n);
        for (std::size_t r = 0; r < n; ++r)
            h.push_back(cellHeight(ctx, rows[r]->cells.at(col.column), width));
        return h;
    };
    // The least width beyond the column's at which one of its cells takes fewer lines.
    const auto findNext = [&](Column& col) {
        col.next = inf;
        col.nextHeights.clear();
        if (!col.movable)
            return;
        for (std::size_t r = 0; r < n; ++r)
            if (col.heights[r] > col.lowest[r] + 1e-6)
                col.next = std::min(col.next, lowerAt(col, r, col.heights[r], col.next));
        if (col.next < inf)
            col.nextHeights = heightsAt(col, col.next);
    };
    for (Column& col : cols)
        findNext(col);

    // Greedily, the widening that lowers the rows most for its points; a cell that gets shorter
    // without lowering its row counts a little, so that of two tall cells of a row both give way.
    std::vector<double> top(n), second(n);
    for (;;) {
        rowHeights(cols, top, second);
        Column* best = nullptr;
        double bestRatio = 0;
        for (Column& col : cols) {
            if (col.next == inf || !affords(col, col.next - col.width))
                continue;
            double gain = 0;
            for (std::size_t r = 0; r < n; ++r) {
                const double other = col.heights[r] < top[r] ? top[r] : second[r];
                gain += weight[r] * ((top[r] - std::max(other, col.nextHeights[r])) + 0.05 * (col.heights[r] - col.nextHeights[r]));
            }
            const double ratio = gain / std::max(col.next - col.width, 1e-3);
            if (ratio > bestRatio + 1e-9) {
                best = &col;
                bestRatio = ratio;
            }
        }
        if (!best)
            break;
        for (const auto& a : best->at)
            budget[a.first] -= best->next - best->width;
        best->width = best->next;
        best->heights = std::move(best->nextHeights);
        findNext(*best);
    }
    // What is left goes to the automatic columns by what their widest lines still lack, as the
    // room beyond the least widths does in a table that shares it the usual way; a lead column
    // keeps its width, which is that of every part.
    for (std::size_t p = 0; p < parts.size(); ++p) {
        double lack = 0, movable = 0;
        // A column empty in every row keeps its head's width.
        const auto takes = [&](const Column& col) { return col.movable && !emptyColumn(m, col.column); };
        for (const Column& col : cols)
            if (takes(col) && col.at.size() == 1 && col.at[0].first == p) {
                lack += col.widest - col.width;
                movable += col.width;
            }
        for (const Column& col : cols) {
            for (const auto& [part, index] : col.at) {
                if (part != p || !col.movable)
                    continue;
                double width = col.width;
                if (takes(col) && col.at.size() == 1 && budget[p] > 1e-6 && movable > 0)
                    width += budget[p] * (lack > 1e-6 ? (col.widest - col.width) / lack : col.width / movable);
                parts[p].widths[index] = width;
            }
        }
    }
    return true;
}

std::vector<double> PdfTable::shareSqueezed(LayoutContext& ctx, const Measures& m,
                                            const std::vector<qsizetype>& columns, std::vector<double> floors,
                                            const std::vector<double>& ratio, double room, double limit) const
{
    std::vector<const Row*> rows;
    for (const Row& r : headers_)
        rows.push_back(&r);
    const std::size_t heads = rows.size();
    for (const Row& r : m.squeezeRows)
        rows.push_back(&r);
    const std::size_t n = rows.size();
    // A word broken at its syllables costs a quarter of its cell's lowest height; a word with a
    // letter cut, which reads as another word, eight times that height.
    constexpr double syllableCost = 0.25, letterCost = 8;

    // A width a column may widen to, and its cells' heights there.
    struct Step {
        double width = 0;
        std::vector<double> heights;
    };
    struct Column {
        qsizetype column = 0;
        double width = 0, widest = 0;
        std::vector<double> heights, lowest; // per row: now, and at the widest line
        std::vector<double> whole, firm;     // per row: below these widths a word breaks, a letter is cut
        std::vector<Step> steps;             // the next widths where a cell gets lower or keeps more of a word
    };
    std::vector<Column> cols;
    std::vector<double> uncut = floors; // per column: the width at which no sampled cell has a letter cut
    for (std::size_t j = 0; j < columns.size(); ++j) {
        Column col;
        col.column = columns[j];
        col.widest = std::max(floors[j], m.widest[std::size_t(col.column)]);
        for (const Row* r : rows) {
            const TableCell& cell = r->cells.at(col.column);
            Block::TextWidths t;
            for (const auto& b : cell.content) {
                const Block::TextWidths w = b->textWidths(ctx);
                t.word = std::max(t.word, w.word);
                t.firm = std::max(t.firm, w.firm);
            }
            const double pad = padding(cell).horizontal() + style_.borderWidth;
            col.whole.push_back(t.word > 0 ? t.word + pad : 0);
            col.firm.push_back(t.firm > 0 ? t.firm + pad : 0);
            if (col.firm.back() <= limit)
                uncut[j] = std::max(uncut[j], col.firm.back());
        }
        cols.push_back(std::move(col));
    }
    // No letter cut where the room allows. In a list where it does not for all, the columns that
    // would cut the most cells keep their letters first, as far as the room goes.
    if (std::accumulate(uncut.begin(), uncut.end(), 0.0) <= room + 1e-6) {
        floors = uncut;
    } else if (byRows_) {
        std::vector<std::size_t> cuts(cols.size(), 0), order(cols.size());
        for (std::size_t j = 0; j < cols.size(); ++j)
            for (const double firm : cols[j].firm)
                cuts[j] += firm > floors[j] + 1e-6 && firm <= limit;
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return cuts[a] > cuts[b]; });
        double spare = room - std::accumulate(floors.begin(), floors.end(), 0.0);
        for (const std::size_t j : order) {
            if (uncut[j] - floors[j] <= spare + 1e-6) {
                spare -= uncut[j] - floors[j];
                floors[j] = uncut[j];
            }
        }
    }
    double budget = room;
    for (std::size_t j = 0; j < cols.size(); ++j) {
        Column& col = cols[j];
        col.width = floors[j];
        budget -= col.width;
        for (const Row* r : rows)
            col.heights.push_back(cellHeight(ctx, r->cells.at(col.column), col.width));
        for (const Row* r : rows)
            col.lowest.push_back(cellHeight(ctx, r->cells.at(col.column), col.widest));
    }
    // The head counts as often as it stands on the pages of the sampled rows.
    std::vector<double> weight(n, 1.0);
    {
        double head = 0, body = 0;
        for (std::size_t r = 0; r < n; ++r) {
            double h = 0;
            for (const Column& col : cols)
                h = std::max(h, col.heights[r]);
            (r < heads ? head : body) += h;
        }
        std::fill(weight.begin(), weight.begin() + std::ptrdiff_t(heads), headWeight(n - heads, head, body));
    }
    const auto heightsAt = [&](const Column& col, double width) {
        std::vector<double> h;
        h.reserve(n);
        for (std::size_t r = 0; r < n; ++r)
            h.push_back(cellHeight(ctx, rows[r]->cells.at(col.column), width));
        return h;
    };
    // The least width beyond the column's at which its cell of row `r` is lower than `height`.
    const auto lowerAt = [&](const Column& col, std::size_t r, double height) {
        const TableCell& cell = rows[r]->cells.at(col.column);
        double lo = col.width, hi = col.widest;
        if (hi <= lo || cellHeight(ctx, cell, hi) >= height - 1e-6)
            return std::numeric_limits<double>::infinity();
        while (hi - lo > 0.25) {
            const double mid = (lo + hi) / 2;
            (cellHeight(ctx, cell, mid) < height - 1e-6 ? hi : lo) = mid;
        }
        return hi;
    };
    // The nearest width where a cell gets lower, and the nearer of the widths where its words
    // stand whole or keep their letters: a word is kept whole by a step further than the next.
    constexpr std::size_t stepsTried = 12;
    const auto findSteps = [&](Column& col) {
        col.steps.clear();
        if (emptyColumn(m, col.column))
            return;
        std::vector<double> widths;
        double lower = std::numeric_limits<double>::infinity();
        for (std::size_t r = 0; r < n; ++r) {
            if (col.heights[r] > col.lowest[r] + 1e-6)
                lower = std::min(lower, lowerAt(col, r, col.heights[r]));
            for (const double w : {col.whole[r], col.firm[r]})
                if (w > col.width + 1e-6 && w <= budget + col.width + 1e-6)
                    widths.push_back(w);
        }
        if (lower <= budget + col.width + 1e-6)
            widths.push_back(lower);
        std::sort(widths.begin(), widths.end());
        for (const double w : widths) {
            if (!col.steps.empty() && w < col.steps.back().width + 0.5)
                continue;
            col.steps.push_back({w, heightsAt(col, w)});
            if (col.steps.size() == stepsTried)
                break;
        }
    };
    for (Column& col : cols)
        findSteps(col);

    // How much a cell getting lower counts where its row does not: a little, so that of two tall
    // cells of a row both give way. In a list, where the room goes where the rows would grow
    // tallest, half for a cell that sets its row's height with another: the two lower the row
    // only together, and one at a time neither would ever be widened.
    const auto own = [this](double height, double top) { return byRows_ && height >= top - 1e-6 ? 0.5 : 0.05; };
    // Greedily, the step that lowers the rows most for its points, as in a table in parts, and
    // keeps the most of their words.
    std::vector<double> top(n), second(n);
    for (;;) {
        rowHeights(cols, top, second);
        Column* best = nullptr;
        std::size_t bestStep = 0;
        double bestRatio = 0;
        for (Column& col : cols) {
            for (std::size_t k = 0; k < col.steps.size(); ++k) {
                const Step& step = col.steps[k];
                if (step.width - col.width > budget + 1e-6)
                    break;
                double gain = 0;
                for (std::size_t r = 0; r < n; ++r) {
                    const double other = col.heights[r] < top[r] ? top[r] : second[r];
                    const double h = step.heights[r];
                    gain += weight[r] * ((top[r] - std::max(other, h)) + own(col.heights[r], top[r]) * (col.heights[r] - h));
                    if (col.whole[r] > col.width + 1e-6 && col.whole[r] <= step.width + 1e-6)
                        gain += weight[r] * syllableCost * col.lowest[r];
                    if (col.firm[r] > col.width + 1e-6 && col.firm[r] <= step.width + 1e-6)
                        gain += weight[r] * letterCost * col.lowest[r];
                }
                const double perPoint = gain / std::max(step.width - col.width, 1e-3);
                if (perPoint > bestRatio + 1e-9) {
                    best = &col;
                    bestStep = k;
                    bestRatio = perPoint;
                }
            }
        }
        if (!best)
            break;
        budget -= best->steps[bestStep].width - best->width;
        best->width = best->steps[bestStep].width;
        best->heights = std::move(best->steps[bestStep].heights);
        for (Column& col : cols)
            findSteps(col);
    }
    // What is left by the ratios of the columns that hold something (of all, when none does).
    std::vector<double> share = ratio;
    if (std::any_of(cols.begin(), cols.end(), [&](const Column& col) { return !emptyColumn(m, col.column); }))
        for (std::size_t j = 0; j < cols.size(); ++j)
            if (emptyColumn(m, cols[j].column))
                share[j] = 0;
    const double ratios = std::accumulate(share.begin(), share.end(), 0.0);
    std::vector<double> widths;
    for (std::size_t j = 0; j < cols.size(); ++j) {
        const double part = ratios > 0 ? share[j] / ratios : 1.0 / double(cols.size());
        widths.push_back(cols[j].width + std::max(0.0, budget) * part);
    }
    return widths;
}

double PdfTable::headWeight(std::size_t sampled, double head, double rows) const
{
    return std::max(1.0, pageRoom_ > head ? rows / (pageRoom_ - head) : double(sampled) / 10);
}

std::pair<double, double> PdfTable::headAndRows(LayoutContext& ctx, const std::vector<Row>& sample,
                                                const std::vector<Part>& parts) const
{
    double head = 0, rows = 0;
    for (const Row& r : headers_)
        head += rowHeight(ctx, r, parts);
    for (const Row& r : sample)
        rows += rowHeight(ctx, r, parts);
    return {head, rows};
}

double PdfTable::filled(LayoutContext& ctx, const std::vector<Row>& sample, const std::vector<Part>& parts) const
{
    const auto [head, rows] = headAndRows(ctx, sample, parts);
    if (pageRoom_ > head)
        return rows / (pageRoom_ - head);
    return rows + head * double(sample.size()) / 10; // outside a flow, as if a page held ten rows
}

double PdfTable::cellHeight(LayoutContext& ctx, const TableCell& cell, double width) const
{
    const auto measure = [&] {
        const Insets p = padding(cell);
        const double inner = std::max(1.0, width - p.horizontal());
        double h = p.vertical();
        for (const auto& b : cell.content)
            h += b->measure(ctx, inner);
        return h;
    };
    if (!heights_)
        return measure();
    const auto [at, added] = heights_->try_emplace(HeightKey{&cell, width}, 0.0);
    double& height = at->second;
    if (added)
        height = measure();
    return height;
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
    const auto widths = widthsOf(ctx, measureColumns(ctx), all, 1e9, true);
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
    pageRoom_ = flow.available() + flow.offsetOnPage();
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
    // The head goes with the first row: to the next page when both do not fit here. The last
    // row goes with what is kept below the table.
    double room = 0;
    bool first = true;
    const int count = rowCount();
    int index = 0;
    forEachRow([&](const Row& r) {
        const double h = rowHeight(ctx, r, parts);
        const double need = h + (++index == count ? flow.keepAfter() : 0);
        if (first) {
            first = false;
            if (headerHeight + need > flow.available() + 1e-6 && !flow.atPageStart())
                flow.newPage();
            offset = flow.offsetOnPage();
            room = flow.available() - headerHeight;
        } else if ((r.newPage || need > room + 1e-6) && !run.empty()) {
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
