#pragma once

#include "formats/pdf/pdf_blocks.h"

#include <functional>
#include <memory>
#include <vector>

namespace velun::pdf {

// How wide a column is: fixed points, a share of the room the other columns leave, as wide
// as its widest unbreakable cell content (at most `value` points when given), or set
// automatically from its content as a typesetter would (after the automatic table layout of
// CSS 2.1): each automatic column gets at least its least width, its widest word (and its
// head's widest syllable), and the room left is shared in proportion to what each column's
// usual text on one line (nine rows in ten) adds to that. When the least widths do not fit,
// no column keeps more than its least width, and the widths are tried on rows spread over
// the table so that they, with a head of at most eight lines on every page, fill as few
// pages as can be; `whole` columns never break inside a word (numbers, dates), and those
// that prefer whole words keep them where that costs a tenth more height at most (names).
struct ColumnWidth {
    enum class Kind { Fixed, Flex, Intrinsic, Auto };
    Kind kind = Kind::Flex;
    double value = 1;

    static ColumnWidth fixed(double points) { return {Kind::Fixed, points}; }
    static ColumnWidth flex(double ratio = 1) { return {Kind::Flex, ratio}; }
    static ColumnWidth intrinsic(double maxPoints = 0) { return {Kind::Intrinsic, maxPoints}; }
    static ColumnWidth automatic(bool whole = false) { return {Kind::Auto, whole ? 1.0 : 0.0}; }
    // Whole when that sets the rows no higher, else like the others (names).
    static ColumnWidth automaticPreferWhole() { return {Kind::Auto, 0.5}; }
    bool whole() const { return kind == Kind::Auto && value >= 1; }
    bool prefersWhole() const { return kind == Kind::Auto && value > 0 && value < 1; }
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
class PdfTable : public Block {
public:
    explicit PdfTable(QList<ColumnWidth> columns, TableStyle style = {});

    // Rows shorter than the column count are filled with empty cells.
    void addHeaderRow(QList<TableCell> cells, std::optional<Color> background = std::nullopt);
    void addRow(QList<TableCell> cells, std::optional<Color> background = std::nullopt);
    // `count` rows made by `source` (index 0 to count - 1) only while the table is laid out and
    // dropped once painted, so a list of thousands of rows does not hold all its cells until
    // the document is written. The source must give the same cells for an index every time.
    using RowSource = std::function<QList<TableCell>(int index)>;
    void addRows(int count, RowSource source, std::optional<Color> background = std::nullopt);
    int rowCount() const;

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
    };
    // Calls `f` with every body row in order, making the rows of sources on the way.
    template <class F> void forEachRow(F&& f) const;
    // `natural`: automatic columns as wide as their usual texts on one line. `pageRoom`: the
    // height of a page the table flows over, when known.
    std::vector<double> columnWidths(LayoutContext& ctx, double width, bool natural = false, double pageRoom = 0) const;
    // `width`: the column's, padding included.
    double cellHeight(LayoutContext& ctx, const TableCell& cell, double width) const;
    double rowHeight(LayoutContext& ctx, const Row& row, const std::vector<double>& widths) const;
    void paintRow(LayoutContext& ctx, const Row& row, const std::vector<double>& widths, double x, double top,
                  double height) const;
    Insets padding(const TableCell& cell) const { return cell.padding.value_or(style_.cellPadding); }

    QList<ColumnWidth> columns_;
    TableStyle style_;
    std::vector<Row> headers_;
    std::vector<Row> rows_;
};

// Blocks side by side, each in a column of the given width: a table without borders or padding.
struct RowItem {
    ColumnWidth width;
    BlockPtr block;
};
BlockPtr row(const QList<RowItem>& items, double gap = 0);

} // namespace velun::pdf
