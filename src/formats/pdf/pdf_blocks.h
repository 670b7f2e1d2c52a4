#pragma once

#include "formats/pdf/pdf_style.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace velun::pdf {

class LayoutContext;
class Flow;

// A piece of a page: text, a table, an image, a box of further blocks, a form field. Blocks
// are immutable once built and may be shared (one logo block on every page).
class Block {
public:
    virtual ~Block() = default;
    // Height when laid out in `width`.
    virtual double measure(LayoutContext& ctx, double width) const = 0;
    // Width of the widest line that cannot be broken (for intrinsic table columns).
    virtual double intrinsicWidth(LayoutContext& ctx) const;
    // What a table column learns of the block in one look at its text: its widest line; the
    // widest piece its lines cannot break, below which the block would have to break a word
    // (columns keep it where they can); of those the widest that a column keeps even where it
    // gives way: a number (a piece with a digit: phone number, postcode, date) or a word of a
    // style that keeps its words (a name); and the widest piece that has no syllables to break
    // at either (a piece of an e-mail address, a syllable), so that below it a letter is cut. By
    // default no pieces: a block without text of its own gives way.
    struct TextWidths {
        double line = 0, word = 0, kept = 0, firm = 0;
    };
    virtual TextWidths textWidths(LayoutContext& ctx) const { return {intrinsicWidth(ctx), 0, 0}; }
    // Draws the block with its top-left corner at (x, top), `top` counted down from the page top.
    virtual void paint(LayoutContext& ctx, double x, double top, double width) const = 0;
    // Places the block in a flow of pages. By default a block is kept whole: it moves to the
    // next page when it does not fit the rest of this one.
    virtual void flow(LayoutContext& ctx, Flow& flow) const;
    // Height of what must stand on the page where the block begins (a table: its head and
    // first row). By default the whole block.
    virtual double leadHeight(LayoutContext& ctx, double width) const { return measure(ctx, width); }
};
using BlockPtr = std::shared_ptr<const Block>;
using Blocks = QList<BlockPtr>;

// Text in one style, wrapped at blanks to the width (a word wider than the line is cut).
BlockPtr text(const QString& text, const TextStyle& style = {}, Align align = Align::Left);
// Text on one line whatever its length: line breaks count as blanks; text wider than the width
// is drawn smaller, as a fill-in field's value is (not below 4 pt), and what does not fit even
// then is cut off at the last whole character that does.
BlockPtr textLine(const QString& text, const TextStyle& style = {}, Align align = Align::Left);
// Runs of text in several styles (bold words, underlined parts) wrapped as one paragraph.
BlockPtr paragraph(const RichText& spans, Align align = Align::Left);
// A paragraph behind a bullet ("•"), wrapped lines indented under the text.
BlockPtr bullet(const RichText& spans, double indent = 12);
BlockPtr bullet(const QString& text, const TextStyle& style = {}, double indent = 12);

// Empty space of a fixed height.
BlockPtr spacer(double height);
// Takes all the room left on the page, so the blocks after it stand at the page's bottom
// (signature lines, a closing note). When those do not fit, it takes no room.
BlockPtr fillSpacer();
// A thin horizontal rule with a little space above and below.
BlockPtr divider(double thickness = 0.5, Color color = Color::gray(0.75));
// Ends the page; what follows starts on a new one.
BlockPtr pageBreak();
// Blocks kept on one page with the beginning of the block that follows them (a heading with
// the head and first row of its table): when both do not fit the rest of this page, they
// begin the next.
BlockPtr keepWithNext(const Blocks& blocks);
// Blocks kept on one page with the end of the block before them (a list's total under its
// last rows): when they do not fit below it, its last row or line goes with them to the next
// page, so no page holds them alone.
BlockPtr keepWithPrevious(const Blocks& blocks);
// `body` (a group's table) that begins every further page it runs on to with `continuation`
// (the group's title with "(Fortsetzung)"), under the page header and above the table's
// repeated head.
BlockPtr continued(BlockPtr body, const Blocks& continuation);

// A PNG image scaled into maxWidth x maxHeight keeping its proportions (never enlarged above
// `maxScale` times its pixel size in points). A PNG that does not decode throws
// ExportException when `required`, and otherwise takes no room and draws nothing.
struct ImageOptions {
    QByteArray png{};
    double maxWidth = 0;  // 0: the available width
    double maxHeight = 0; // 0: no bound
    Align align = Align::Left;
    bool required = true;
    double maxScale = 1e9;
    // Scaled (up or down) to the height the blocks after it leave on the page, so they end at
    // the page's bottom; a page chart takes what the text around it does not need.
    bool fillHeight = false;
};
BlockPtr image(ImageOptions options);
// The pixel size of a PNG from its header; false when the bytes are no PNG.
bool pngSize(const QByteArray& png, int& width, int& height);

// Blocks stacked in a box: padding, background, border, rounded corners.
struct BoxStyle {
    Insets padding{};
    std::optional<Color> background{};
    std::optional<Color> borderColor{};
    double borderWidth = 0.5;
    double radius = 0;
    double width = 0; // 0: the available width
    Align align = Align::Left;
};
BlockPtr box(const Blocks& children, const BoxStyle& style = {});
// Blocks stacked with `gap` between them; flows over pages between its children.
BlockPtr column(const Blocks& children, double gap = 0);

// A fill-in text field. The value is drawn in the theme's regular face (embedded; Helvetica
// without it) in its own appearance stream, so every viewer shows it; `/DA` and the form's
// `/DR` name the same face for viewers that redraw. A character the face lacks shows as "?".
// A one-line value wider than the field is drawn in a smaller size, just small enough to fit but
// not below 4 pt, in the picture and in `/DA` alike; an empty field keeps `fontSize` for typing.
struct TextFieldOptions {
    QString name{};
    QString value{};
    double width = 0; // 0: the available width
    double height = 16;
    int maxLength = 0; // 0: unlimited
    double fontSize = 10;
    bool multiline = false;
    bool border = true;
};
BlockPtr textField(TextFieldOptions options);

// A check box field with the states /Yes and /Off, each with its appearance.
struct CheckBoxOptions {
    QString name{};
    bool checked = false;
    double size = 10;
    bool border = true;
};
BlockPtr checkBox(CheckBoxOptions options);

} // namespace velun::pdf
