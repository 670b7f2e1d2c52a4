#pragma once

#include "formats/pdf/pdf_blocks.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velun::pdf {

// How wide a column is: fixed points, a share of the room the other columns leave, as wide
// as its widest unbreakable cell content (at most `value` points when given), or automatic as
// in CSS 2.1's automatic table layout: at least its least width (the widest piece of its cells
// and head that no line may break), and of the room beyond the least widths each automatic
// column takes in proportion to what its widest line adds to its least width, up to that line.
// In a table that may come in parts, the room goes first, point by point, to the columns whose
// cells set the rows' heights, judged on rows spread over the table.
struct ColumnWidth {
    enum class Kind { Fixed, Flex, Intrinsic, Auto };
    Kind kind = Kind::Flex;
    double value = 1;

    static ColumnWidth fixed(double points) { return {Kind::Fixed, points}; }
    static ColumnWidth flex(double ratio = 1) { return {Kind::Flex, ratio}; }
    static ColumnWidth intrinsic(double maxPoints = 0) { return {Kind::Intrinsic, maxPoints}; }
    static ColumnWidth automatic() { return {Kind::Auto, 0}; }
};

struct TableCell {
    Blocks content{}; // stacked top to bottom
    std::optional<Color> background{};
    VAlign valign = VAlign::Top;
    std::optional<Insets> padding{}; // else the table's

    static TableCell of(BlockPtr block)
    {
        TableCell c;
        c.content.append(std::move(block));
        return c;
    }
    static TableCell text(const QString& text, const TextStyle& style = {}, Align align = Align::Left)
    {
        return of(pdf::text(text, style, align));
    }
    static TableCell rich(const RichText& spans, Align align = Align::Left) { return of(paragraph(spans, align)); }
    TableCell& withBackground(Color c) { background = c; return *this; }
    TableCell& middle() { valign = VAlign::Middle; return *this; }
};

struct TableStyle {
    double borderWidth = 0.5; // 0: no borders
    Color borderColor = Color::gray(0.6);
    Insets cellPadding = Insets::all(3);
};

// A table with all borders. Header rows are repeated at the top of every page the table
// flows onto; a row is never split across pages.
//
// A table whose columns may come in parts (setPartLeads) is printed in parts when its columns
// do not fit side by side at their least widths: the columns in their order, split into as
// few parts as fit the width (and as evenly filled as that allows), each part after the first
// led by the lead columns. Every run of rows that fills a page is printed part after part on
// consecutive pages, each row at the same height in every part, so the pages can be laid side
// by side; the flow tells the page header which part a page shows.
class PdfTable : public Block {
public:
    explicit PdfTable(QList<ColumnWidth> columns, TableStyle style = {});

    // The columns (indexes) that lead every part after the first; allows the table to come in parts.
    void setPartLeads(QList<int> leads);
    // A list: the room beyond the flexible columns' least widths goes where the rows would
    // otherwise grow tallest, not by the columns' ratios, and a flexible column empty in every
    // row takes no more than its head needs (an automatic column never does).
    void setRoomByRows() { byRows_ = true; }

    // Rows shorter than the column count are filled with empty cells.
    void addHeaderRow(QList<TableCell> cells, std::optional<Color> background = std::nullopt);
    void addRow(QList<TableCell> cells, std::optional<Color> background = std::nullopt);
    // `count` rows made by `source` (index 0 to count - 1) only while the table is laid out and
    // dropped once painted, so a list of thousands of rows does not hold all its cells until
    // the document is written. The source must give the same cells for an index every time.
    using RowSource = std::function<QList<TableCell>(int index)>;
    void addRows(int count, RowSource source, std::optional<Color> background = std::nullopt);
    int rowCount() const;
    // The rows added from now on begin a new page, under the repeated head: a list in blocks
    // that each start a page, at one set of widths worked out from all its rows.
    void breakPage() { breakPending_ = true; }
    // Tables printed at one set of column widths worked out from the rows of them all: a list in
    // groups, each group a table of its own, with the columns at the same places in every group.
    // The tables have the same columns and style, and do not come in parts.
    static void shareWidths(const QList<std::shared_ptr<PdfTable>>& tables);

    double measure(LayoutContext& ctx, double width) const override;
    double intrinsicWidth(LayoutContext& ctx) const override;
    void paint(LayoutContext& ctx, double x, double top, double width) const override;
    void flow(LayoutContext& ctx, Flow& flow) const override;
    double leadHeight(LayoutContext& ctx, double width) const override;

private:
    struct Row {
        QList<TableCell> cells;
        std::optional<Color> background;
        // A run of rows from a source: `cells` stays empty.
        int count = 0;
        std::shared_ptr<const RowSource> source{};
        // The row (of a run: its first) begins a new page.
        bool newPage = false;
    };
    // Some of the columns side by side, with their widths (padding and border included).
    struct Part {
        std::vector<qsizetype> columns;
        std::vector<double> widths;
    };
    // Per column, padding and border included: the least width, the width of the widest line
    // and the widest pieces no line may break, widest first (a few); of a flexible column also
    // the widest piece of each cell and the widest of each that breaks only by cutting a letter,
    // each widest first, and the widest pieces it keeps (numbers, names; a few, widest first);
    // rows spread over the table, to try splits and widths on; and more of them, to judge a
    // sharing by; of a table with flexible columns, rows spread over it to share the room of
    // columns too narrow for their least widths by. `head`: the widest piece of the column's
    // head, below which no column gives way. `empty`: a column with rows, none of which holds
    // anything in it, that takes no more than its head's least width.
    struct Measures {
        std::vector<double> least, widest, head;
        std::vector<bool> empty;
        std::vector<std::vector<double>> pieces, cells, firm, kept;
        std::vector<Row> sample, check, squeezeRows;
    };
    // Calls `f` with every body row in order, making the rows of sources on the way.
    template <class F> void forEachRow(F&& f) const;
    Measures measureColumns(LayoutContext& ctx) const;
    // The columns as the rows of `tables` (this one among them) need them.
    Measures measureRows(LayoutContext& ctx, const std::vector<const PdfTable*>& tables) const;
    // Widths of `columns` side by side in `width`; `natural`: automatic columns at their widest line.
    std::vector<double> widthsOf(LayoutContext& ctx, const Measures& m, const std::vector<qsizetype>& columns,
                                 double width, bool natural = false) const;
    // Widths of flexible `columns` in `room` where giving way would break many of their cells:
    // from the `floors` they keep (numbers, names), and where the room allows from the widths at
    // which no sampled cell has a letter cut (but a piece wider than `limit`), the room goes a
    // step at a time to the column whose widening lowers the sampled rows most for its points
    // (the head counting on every page), a letter cut in a word counting as much as its cell's
    // height and a word broken at its syllables a quarter of that; what is left, by the columns'
    // ratios.
    std::vector<double> shareSqueezed(LayoutContext& ctx, const Measures& m, const std::vector<qsizetype>& columns,
                                      std::vector<double> floors, const std::vector<double>& ratio, double room,
                                      double limit) const;
    // A value too wide for any part (a street of 250 letters) neither squeezes the leads nor
    // widens its column for every row: a piece wider than a quarter of the width in a lead
    // column, or than half the room beside the leads in another, counts not toward its column's
    // least width and breaks inside its cell; the leads take at most half the width (those
    // furthest beyond their shares giving way).
    void capOverWide(Measures& m, double width) const;
    // One part of all columns, or the parts when they do not fit side by side.
    std::vector<Part> layoutParts(LayoutContext& ctx, double width) const;
    // The columns in parts, their room shared by the rows.
    std::vector<Part> splitColumns(LayoutContext& ctx, const Measures& m, double width) const;
    // Gives the room of each part beyond the least widths of its automatic columns to the
    // columns whose lines set the sampled rows' heights; the pages the check rows then fill.
    double shareByRows(LayoutContext& ctx, const Measures& m, std::vector<Part>& parts) const;
    // The same, greedily, the head counting `perPage` times, each column at least as wide as its
    // floor (0: none). False, the parts left as they are, when the floors do not fit.
    bool shareRoom(LayoutContext& ctx, const Measures& m, std::vector<Part>& parts, double perPage,
                   const std::vector<double>& floors) const;
    // Raises the floors of the columns whose head cells are the tallest to where those take a
    // line less; false when one of them cannot.
    bool lowerHead(LayoutContext& ctx, const Measures& m, std::vector<double>& floors) const;
    // How many times the head counts against `sampled` rows that take `rows` points under a head
    // of `head`: as often as it stands on the pages they fill.
    double headWeight(std::size_t sampled, double head, double rows) const;
    // The height of the head and that of the `sample` rows, each row in the tallest of the parts.
    std::pair<double, double> headAndRows(LayoutContext& ctx, const std::vector<Row>& sample,
                                          const std::vector<Part>& parts) const;
    // The pages the sampled rows fill, each under the head; outside a flow of pages, their
    // height with a head for every ten rows.
    double filled(LayoutContext& ctx, const std::vector<Row>& sample, const std::vector<Part>& parts) const;
    // `width`: the column's, padding included.
    double cellHeight(LayoutContext& ctx, const TableCell& cell, double width) const;
    // The row's height in the tallest of the parts.
    double rowHeight(LayoutContext& ctx, const Row& row, const std::vector<Part>& parts) const;
    void paintRow(LayoutContext& ctx, const Row& row, const Part& part, double x, double top, double height) const;
    Insets padding(const TableCell& cell) const { return cell.padding.value_or(style_.cellPadding); }

    QList<ColumnWidth> columns_;
    TableStyle style_;
    std::vector<Row> headers_;
    std::vector<Row> rows_;
    QList<int> leads_;
    // The tables whose rows set the widths together with this one's, and their measures once taken.
    struct SharedWidths;
    std::shared_ptr<SharedWidths> shared_;
    bool parted_ = false;
    bool byRows_ = false;
    bool breakPending_ = false;
    // The room of a page below its header, once the table flows over pages.
    mutable double pageRoom_ = 0;
    // While the widths are worked out: cell heights already measured, by cell and width (the
    // sharing measures the same sampled cells at the same widths many times over).
    struct HeightKey {
        const TableCell* cell;
        double width;
        bool operator==(const HeightKey&) const = default;
    };
    struct HeightKeyHash {
        std::size_t operator()(const HeightKey& k) const noexcept
        {
            return std::hash<const void*>()(k.cell) ^ (std::hash<double>()(k.width) * 0x9e3779b97f4a7c15ULL);
        }
    };
    mutable std::unordered_map<HeightKey, double, HeightKeyHash>* heights_ = nullptr;
};

// Blocks side by side, each in a column of the given width: a table without borders or padding.
struct RowItem {
    ColumnWidth width;
    BlockPtr block;
};
BlockPtr row(const QList<RowItem>& items, double gap = 0);

} // namespace velun::pdf
