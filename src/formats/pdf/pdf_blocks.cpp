/*
 * Lays out spacers, stacks, boxes, pictures and form fields and carries them over the pages of a
 * PDF. The factory functions hand out shared, immutable objects, so callers see nothing but Block.
 * measure gives a height and paint records the drawing; both have to be given the same width, or
 * drawing and reserved room drift apart. flow decides where a page ends, and flowBlocks does so
 * for a whole list. It finds the blocks with special rules by dynamic_cast, so those rules work
 * only for direct members of a list that is flowed, not for members of a box.
 */
#include "formats/pdf/pdf_blocks.h"

#include "core/errors/app_exception.h"
#include "formats/pdf/pdf_layout.h"

#include <QtEndian>

#include <algorithm>
#include <vector>

namespace velun::pdf {

// "#1A2B3C" gives 26, 43, 60. A text that is not six characters long after the optional '#', or is
// no hexadecimal number, gives a default Color instead of an error.
Color Color::hex(QStringView text)
{
    if (text.startsWith(u'#'))
        text = text.mid(1);
    bool ok = false;
    const uint v = text.size() == 6 ? text.toUInt(&ok, 16) : 0;
    if (!ok)
        return {};
    return rgb(int(v >> 16) & 0xFF, int(v >> 8) & 0xFF, int(v) & 0xFF);
}

double Block::intrinsicWidth(LayoutContext&) const
{
    return 0;
}

void Block::flow(LayoutContext& ctx, Flow& flow) const
{
    const double h = measure(ctx, flow.width());
    // keepAfter is room that must stay free below the block: with 40 left, a block of 30 that
    // keeps 15 moves on. The small tolerance absorbs rounding in summed heights. At the start of a
    // page the block is placed even if it is too tall, since another page would offer no more
    // room.
    if (h + flow.keepAfter() > flow.available() + 1e-6 && !flow.atPageStart())
        flow.newPage();
    flow.place(*this, h);
}

namespace {

// Only flow shortens the space. A spacer inside a box or a kept group is measured and painted
// there, so it counts with its full height.
class Spacer : public Block {
public:
    explicit Spacer(double h) : h_(h) {}
    double measure(LayoutContext&, double) const override { return h_; }
    void paint(LayoutContext&, double, double, double) const override {}
    void flow(LayoutContext&, Flow& flow) const override
    {
        // Space at a page break is dropped rather than carried to the next page.
        flow.advance(std::min(h_, std::max(0.0, flow.available())));
    }

private:
    double h_;
};

// Measures 0, so it adds no height of its own to a stack. It grows only in flowBlocks, which
// handles it without calling flow.
class FillSpacer : public Block {
public:
    double measure(LayoutContext&, double) const override { return 0; }
    void paint(LayoutContext&, double, double, double) const override {}
};

class PageBreak : public Block {
public:
    double measure(LayoutContext&, double) const override { return 0; }
    void paint(LayoutContext&, double, double, double) const override {}
    void flow(LayoutContext&, Flow& flow) const override
    {
        // Without this test, two breaks in a row, or a break right after a page filled up and a
        // new one began, would leave an empty page.
        if (!flow.atPageStart())
            flow.newPage();
    }
};

// The gap stands between blocks, not after the last: three blocks of 10 with a gap of 4 make 38.
// An empty list has height 0.
double stackHeight(LayoutContext& ctx, const Blocks& blocks, double width, double gap)
{
    double h = 0;
    for (const auto& b : blocks)
        h += b->measure(ctx, width);
    if (blocks.size() > 1)
        h += gap * double(blocks.size() - 1);
    return h;
}

double stackIntrinsic(LayoutContext& ctx, const Blocks& blocks)
{
    double w = 0;
    for (const auto& b : blocks)
        w = std::max(w, b->intrinsicWidth(ctx));
    return w;
}

Block::TextWidths stackTextWidths(LayoutContext& ctx, const Blocks& blocks)
{
    Block::TextWidths w;
    for (const auto& b : blocks) {
        const Block::TextWidths t = b->textWidths(ctx);
        w = {std::max(w.line, t.line), std::max(w.word, t.word), std::max(w.kept, t.kept), std::max(w.firm, t.firm)};
    }
    return w;
}

// Steps down by the same measure calls that stackHeight adds up, so width and gap must match those
// used for measuring.
void paintStack(LayoutContext& ctx, const Blocks& blocks, double x, double top, double width, double gap)
{
    for (const auto& b : blocks) {
        b->paint(ctx, x, top, width);
        top += b->measure(ctx, width) + gap;
    }
}

// Blocks stacked and kept whole; flowBlocks keeps them with the block after or before them.
class Kept : public Block {
public:
    explicit Kept(Blocks children) : children_(std::move(children)) {}
    double measure(LayoutContext& ctx, double width) const override { return stackHeight(ctx, children_, width, 0); }
    void paint(LayoutContext& ctx, double x, double top, double width) const override
    {
        paintStack(ctx, children_, x, top, width, 0);
    }

private:
    Blocks children_;
};

// Adds nothing to Kept but a type of its own, by which flowBlocks knows to look ahead to the
// following block.
class KeepWithNext : public Kept {
    using Kept::Kept;
};

// Also just a type to recognise: flowBlocks reserves this group's height below the block before
// it.
class KeepWithPrevious : public Kept {
    using Kept::Kept;
};

// Measures and paints as its body alone. The continuation blocks take part only in flow, where
// Flow::newPage places them.
class Continued : public Block {
public:
    Continued(BlockPtr body, Blocks continuation) : body_(std::move(body)), continuation_(std::move(continuation)) {}
    double measure(LayoutContext& ctx, double width) const override { return body_->measure(ctx, width); }
    double intrinsicWidth(LayoutContext& ctx) const override { return body_->intrinsicWidth(ctx); }
    TextWidths textWidths(LayoutContext& ctx) const override { return body_->textWidths(ctx); }
    double leadHeight(LayoutContext& ctx, double width) const override { return body_->leadHeight(ctx, width); }
    void paint(LayoutContext& ctx, double x, double top, double width) const override
    {
        body_->paint(ctx, x, top, width);
    }
    void flow(LayoutContext& ctx, Flow& flow) const override
    {
        Flow::Continuation outer = flow.continuation();
        // The new continuation begins as not started, and Flow::place marks it started. If the
        // body moves to a new page before any of it is placed, the title is therefore not repeated
        // there.
        flow.setContinuation({continuation_});
        body_->flow(ctx, flow);
        // Puts the surrounding group's continuation back, so that pages begun after this body do
        // not carry its title.
        flow.setContinuation(std::move(outer));
    }

private:
    BlockPtr body_;
    Blocks continuation_;
};

class Column : public Block {
public:
    Column(Blocks children, double gap) : children_(std::move(children)), gap_(gap) {}
    double measure(LayoutContext& ctx, double width) const override { return stackHeight(ctx, children_, width, gap_); }
    double intrinsicWidth(LayoutContext& ctx) const override { return stackIntrinsic(ctx, children_); }
    TextWidths textWidths(LayoutContext& ctx) const override { return stackTextWidths(ctx, children_); }
    void paint(LayoutContext& ctx, double x, double top, double width) const override
    {
        paintStack(ctx, children_, x, top, width, gap_);
    }
    void flow(LayoutContext& ctx, Flow& flow) const override { flowBlocks(ctx, flow, children_, gap_); }

private:
    Blocks children_;
    double gap_;
};

// Does not override flow, so a box is kept whole and its children are never split over pages.
class Box : public Block {
public:
    Box(Blocks children, BoxStyle style) : children_(std::move(children)), style_(style) {}

    double outerWidth(double width) const { return style_.width > 0 ? std::min(style_.width, width) : width; }
    // A box of width 100 in a column of 80 shrinks to 80, and padding of 10 on either side leaves
    // 60. The lower limit of 1 keeps the children's width positive when the padding is wider than
    // the box.
    double innerWidth(double width) const { return std::max(1.0, outerWidth(width) - style_.padding.horizontal()); }

    double measure(LayoutContext& ctx, double width) const override
    {
        return style_.padding.vertical() + stackHeight(ctx, children_, innerWidth(width), 0);
    }
    double intrinsicWidth(LayoutContext& ctx) const override
    {
        return style_.width > 0 ? style_.width : stackIntrinsic(ctx, children_) + style_.padding.horizontal();
    }
    TextWidths textWidths(LayoutContext& ctx) const override
    {
        // A fixed width reports no unbreakable pieces, so the children's words do not hold a table
        // column open; outerWidth narrows the box when the column is smaller.
        if (style_.width > 0)
            return {style_.width, 0, 0};
        const double pad = style_.padding.horizontal();
        const TextWidths t = stackTextWidths(ctx, children_);
        // For kept and firm, 0 means there is no such piece. Padding is added only to real ones,
        // or the padding alone would pass for a piece.
        return {t.line + pad, t.word + pad, t.kept > 0 ? t.kept + pad : 0, t.firm > 0 ? t.firm + pad : 0};
    }
    void paint(LayoutContext& ctx, double x, double top, double width) const override
    {
        const double w = outerWidth(width);
        if (style_.align == Align::Center)
            x += (width - w) / 2;
        else if (style_.align == Align::Right)
            x += width - w;
        const double h = measure(ctx, width);
        // Recorded before the children, because operations are drawn in order and the fill would
        // otherwise cover them.
        if (style_.background || style_.borderColor)
            ctx.rect(x, top, w, h, style_.background, style_.borderColor, style_.borderWidth, style_.radius);
        paintStack(ctx, children_, x + style_.padding.left, top + style_.padding.top, innerWidth(width), 0);
    }

private:
    Blocks children_;
    BoxStyle style_;
};

class Image : public Block {
public:
    // When the bytes are no PNG, pw_ and ph_ stay 0 and size reports an empty picture.
    explicit Image(ImageOptions options) : options_(std::move(options)) { pngSize(options_.png, pw_, ph_); }

    bool fillsHeight() const { return options_.fillHeight; }
    // The same image bounded by `height` instead of filling.
    BlockPtr fittedTo(double height) const
    {
        ImageOptions o = options_;
        o.fillHeight = false;
        // The smaller bound wins: a maxHeight of 200 in a room of 150 gives 150. The height passed
        // in must be above 0, since 0 would mean no bound.
        o.maxHeight = o.maxHeight > 0 ? std::min(o.maxHeight, height) : height;
        return std::make_shared<Image>(std::move(o));
    }

    double measure(LayoutContext& ctx, double width) const override { return size(ctx, width).second; }
    double intrinsicWidth(LayoutContext& ctx) const override
    {
        // With no maxWidth the huge width stands for "unlimited", so the result follows from
        // maxScale and maxHeight alone.
        return size(ctx, options_.maxWidth > 0 ? options_.maxWidth : 1e9).first;
    }
    void paint(LayoutContext& ctx, double x, double top, double width) const override
    {
        const auto [w, h] = size(ctx, width);
        if (w <= 0 || h <= 0)
            return;
        if (options_.align == Align::Center)
            x += (width - w) / 2;
        else if (options_.align == Align::Right)
            x += width - w;
        ctx.image(index(ctx), x, top, w, h);
    }

private:
    int index(LayoutContext& ctx) const
    {
        // Called on every measure and paint. This stays cheap because the document looks pictures
        // up by their bytes and also remembers failed ones as -1.
        const int i = ctx.addImage(options_.png);
        if (i < 0 && options_.required)
            throw ExportException(QStringLiteral("Das Bild konnte nicht gelesen werden."));
        return i;
    }
    std::pair<double, double> size(LayoutContext& ctx, double width) const
    {
        // index comes first so that a required picture that cannot be read throws during
        // measuring, before the zero size could hide it.
        if (index(ctx) < 0 || pw_ <= 0 || ph_ <= 0)
            return {0, 0};
        const double maxW = options_.maxWidth > 0 ? std::min(options_.maxWidth, width) : width;
        // One scale for both directions keeps the proportions. A picture of 400 x 200 pixels in a
        // width of 100 gets 0.25 and becomes 100 x 50; a maxHeight of 40 lowers that to 0.2,
        // giving 80 x 40.
        double scale = std::min(maxW / pw_, options_.maxScale);
        if (options_.maxHeight > 0)
            scale = std::min(scale, options_.maxHeight / ph_);
        return {pw_ * scale, ph_ * scale};
    }

    ImageOptions options_;
    int pw_ = 0, ph_ = 0;
};

class TextField : public Block {
public:
    explicit TextField(TextFieldOptions options) : options_(std::move(options)) {}
    double measure(LayoutContext&, double) const override { return options_.height; }
    double intrinsicWidth(LayoutContext&) const override { return options_.width; }
    void paint(LayoutContext& ctx, double x, double top, double width) const override
    {
        const double w = options_.width > 0 ? std::min(options_.width, width) : width;
        if (options_.border)
            ctx.rect(x, top, w, options_.height, std::nullopt, Color::gray(0.5), 0.5);
        // The field is registered here and not in measure, which may run many times. Each paint
        // adds one more field, so a block painted on two pages makes two fields with the same
        // name.
        ctx.field(Op::Kind::TextField, ctx.addTextField(options_), x, top, w, options_.height);
    }

private:
    TextFieldOptions options_;
};

class CheckBox : public Block {
public:
    explicit CheckBox(CheckBoxOptions options) : options_(std::move(options)) {}
    double measure(LayoutContext&, double) const override { return options_.size; }
    double intrinsicWidth(LayoutContext&) const override { return options_.size; }
    void paint(LayoutContext& ctx, double x, double top, double) const override
    {
        if (options_.border)
            ctx.rect(x, top, options_.size, options_.size, std::nullopt, Color::gray(0.3), 0.6);
        ctx.field(Op::Kind::CheckBox, ctx.addCheckBox(options_), x, top, options_.size, options_.size);
    }

private:
    CheckBoxOptions options_;
};

} // namespace

void flowBlocks(LayoutContext& ctx, Flow& flow, const Blocks& blocks, double gap)
{
    // What each block must keep below itself on its last page: the blocks kept with it that
    // follow, and after the last block what is kept with these blocks as a whole.
    const double outer = flow.keepAfter();
    std::vector<double> keepAfter(std::size_t(blocks.size()), 0.0);
    double after = outer;
    // Runs backwards so that chains add up. If a table is followed by two KeepWithPrevious groups
    // of 20 and 10 with a gap of 5 and nothing outside, the last keeps 0, the first 15 and the
    // table 40. An ordinary block resets the sum to 0.
    for (qsizetype i = blocks.size(); i-- > 0;) {
        keepAfter[std::size_t(i)] = after;
        after = dynamic_cast<const KeepWithPrevious*>(blocks.at(i).get())
                    ? gap + blocks.at(i)->measure(ctx, flow.width()) + after
                    : 0;
    }
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        // Must be set before each block flows, as Block::flow reads it and a nested column
        // overwrites it.
        flow.setKeepAfter(keepAfter[std::size_t(i)]);
        const Block* b = blocks.at(i).get();
        BlockPtr fitted;
        if (const auto* img = dynamic_cast<const Image*>(b); img && img->fillsHeight()) {
            const Blocks rest = blocks.mid(i + 1);
            const double need = stackHeight(ctx, rest, flow.width(), gap) + (rest.isEmpty() ? 0 : gap);
            // Strictly less, so that the room is above 0. If the following blocks leave none, the
            // picture flows like an ordinary block within its own bounds.
            if (need < flow.available()) {
                // The picture's block takes the whole room, the picture standing in its middle:
                // a picture bounded by the width leaves room above and below itself, and what
                // follows still ends at the page's bottom.
                const double room = flow.available() - need;
                fitted = img->fittedTo(room);
                // With 500 left and 100 needed below, the room is 400. A picture that the width
                // holds to a height of 300 leaves 100, split into 50 above and 50 below.
                const double slack = std::max(0.0, room - fitted->measure(ctx, flow.width()));
                flow.advance(slack / 2);
                fitted->flow(ctx, flow);
                flow.advance(slack - slack / 2);
                // need already counted this gap, so it has to be used up here as well.
                if (gap > 0 && i + 1 < blocks.size())
                    flow.advance(std::min(gap, std::max(0.0, flow.available())));
                continue;
            }
        }
        if (dynamic_cast<const KeepWithNext*>(b) && i + 1 < blocks.size()) {
            // Only the beginning of the next block counts, so a long table can still break later.
            // A heading of 20, a gap of 5 and a lead of 30 need 55; with 50 left, the heading
            // starts a new page.
            const double need = b->measure(ctx, flow.width()) + gap + blocks.at(i + 1)->leadHeight(ctx, flow.width());
            if (need > flow.available() + 1e-6 && !flow.atPageStart())
                flow.newPage();
        }
        if (dynamic_cast<const FillSpacer*>(b)) {
            const Blocks rest = blocks.mid(i + 1);
            const double need = stackHeight(ctx, rest, flow.width(), gap) + (rest.isEmpty() ? 0 : gap);
            if (need <= flow.available())
                flow.advance(flow.available() - need);
            continue;
        }
        b->flow(ctx, flow);
        // Cut to the room left, so a gap at the foot of a page is dropped and does not push the
        // next page's first block down.
        if (gap > 0 && i + 1 < blocks.size())
            flow.advance(std::min(gap, std::max(0.0, flow.available())));
    }
    // Gives the caller its own value back, since this function also runs for columns nested in
    // other lists.
    flow.setKeepAfter(outer);
}

bool pngSize(const QByteArray& png, int& width, int& height)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    // 24 bytes reach just past the height: signature at 0, chunk length at 8, "IHDR" at 12, width
    // at 16, height at 20. On failure here width and height are left untouched.
    if (png.size() < 24 || !png.startsWith(QByteArrayView(signature, 8)) || png.mid(12, 4) != "IHDR")
        return false;
    // PNG stores numbers with the high byte first, so 00 00 01 90 is 400. The mask clears the top
    // bit, so the int cannot turn negative.
    width = int(qFromBigEndian<quint32>(png.constData() + 16) & 0x7FFFFFFF);
    height = int(qFromBigEndian<quint32>(png.constData() + 20) & 0x7FFFFFFF);
    return width > 0 && height > 0;
}

BlockPtr spacer(double height)
{
    return std::make_shared<Spacer>(height);
}

BlockPtr fillSpacer()
{
    return std::make_shared<FillSpacer>();
}

BlockPtr divider(double thickness, Color color)
{
    // The spacer paints nothing; it only gives the box its height, and the box's background is the
    // visible rule. With a thickness of 0.5 the whole takes 8.5.
    return column({spacer(4), box({spacer(thickness)}, {.background = color}), spacer(4)});
}

BlockPtr pageBreak()
{
    return std::make_shared<PageBreak>();
}

BlockPtr keepWithNext(const Blocks& blocks)
{
    return std::make_shared<KeepWithNext>(blocks);
}

BlockPtr keepWithPrevious(const Blocks& blocks)
{
    return std::make_shared<KeepWithPrevious>(blocks);
}

BlockPtr continued(BlockPtr body, const Blocks& continuation)
{
    return std::make_shared<Continued>(std::move(body), continuation);
}

BlockPtr image(ImageOptions options)
{
    return std::make_shared<Image>(std::move(options));
}

BlockPtr box(const Blocks& children, const BoxStyle& style)
{
    return std::make_shared<Box>(children, style);
}

BlockPtr column(const Blocks& children, double gap)
{
    return std::make_shared<Column>(children, gap);
}

BlockPtr textField(TextFieldOptions options)
{
    return std::make_shared<TextField>(std::move(options));
}

BlockPtr checkBox(CheckBoxOptions options)
{
    return std::make_shared<CheckBox>(std::move(options));
}

} // namespace velun::pdf
