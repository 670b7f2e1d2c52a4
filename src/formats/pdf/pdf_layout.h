#pragma once

// Inside the layout layer: measuring text, recording what a page shows, the flow over pages.
// Blocks paint into a list of operations per page; the document turns them into PoDoFo calls
// once the page count is known.

#include "core/errors/app_exception.h"
#include "formats/pdf/pdf_blocks.h"

#include <QByteArray>
#include <QChar>

#include <array>
#include <functional>
#include <vector>

namespace PoDoFo {
class PdfFont;
}

namespace velun::pdf {

struct TextFieldOptions;
struct CheckBoxOptions;

// The faces a document measures and draws with: the theme's three TrueType faces (where they
// loaded) and the Helvetica family as fallback.
enum class FontSlot : std::uint8_t { Regular, Bold, Italic, Helvetica, HelveticaBold, HelveticaOblique };

struct Op {
    enum class Kind : std::uint8_t { Text, Line, Rect, Image, TextField, CheckBox };
    struct Rgb {
        float r = 0, g = 0, b = 0;
        Color color() const { return {r, g, b}; }
    };
    Kind kind = Kind::Text;
    FontSlot font = FontSlot::Regular;
    bool hasFill = false;
    bool hasStroke = false;
    float x = 0, y = 0, w = 0, h = 0; // y counted down from the page top; Text: y is the baseline
    float size = 0;                   // Text: font size; Line, Rect: stroke width
    float radius = 0;
    Rgb fill{};
    Rgb stroke{};
    std::uint32_t text = 0; // Text: offset of its zero-terminated UTF-8 in the page's text
    int index = -1;         // Image, TextField, CheckBox: index into the document's lists
};

struct PageOps {
    double width = 0, height = 0;
    std::vector<Op> ops{};
    QByteArray text{};
};

class LayoutContext {
public:
    // `fonts` has an entry per FontSlot (theme faces may be null).
    explicit LayoutContext(std::array<PoDoFo::PdfFont*, 6> fonts);

    // The slot that draws `cp` in `face`: the theme face when it has the glyph, else Helvetica.
    FontSlot slotFor(FontFace face, char32_t cp);
    // Whether the slot's face can draw `cp` (the Helvetica faces only take their 8-bit encoding).
    bool draws(FontSlot slot, char32_t cp);
    // Advance of `cp` at size 1 in the slot.
    double advance(FontSlot slot, char32_t cp);
    // No face draws `cp` in `face`: throws where the theme's face is required but missing, as
    // the text then cannot come out right.
    void cannotDraw(FontFace face, char32_t cp) const;
    bool facesRequired = false;

    // Recording: blocks paint into the current page.
    PageOps* page = nullptr;
    void text(double x, double baseline, FontSlot font, double size, Color color, QStringView text);
    void line(double x1, double y1, double x2, double y2, double width, Color color);
    void rect(double x, double y, double w, double h, std::optional<Color> fill, std::optional<Color> stroke,
              double strokeWidth = 0.5, double radius = 0);
    void image(int index, double x, double y, double w, double h);
    void field(Op::Kind kind, int index, double x, double y, double w, double h);

    // Form fields and images live in the document; blocks register theirs here.
    std::function<int(const TextFieldOptions&)> addTextField;
    std::function<int(const CheckBoxOptions&)> addCheckBox;
    // Index of a decodable image, or -1 when the PNG does not decode.
    std::function<int(const QByteArray&)> addImage;

private:
    struct Face {
        PoDoFo::PdfFont* font = nullptr;
        std::vector<float> widths; // BMP advances at size 1; < 0: not yet measured
        std::vector<std::int8_t> hasGlyph; // -1 unknown, 0 no, 1 yes
    };
    std::array<Face, 6> faces_;
};

// Why a document whose required face is missing is not written, naming a character it lacks.
ExportException missingFaceError(char32_t cp);

// The pages of one section as blocks fill them.
class Flow {
public:
    Flow(LayoutContext& ctx, const PageFormat& format, std::function<void()> newPageHook);

    double x() const { return x_; }
    double width() const { return width_; }
    double top() const { return top_; }
    double available() const { return bottom_ - top_; }
    // True when nothing but the repeated header stands on this page yet.
    bool atPageStart() const { return top_ <= pageStart_ + 0.01; }
    void setBottom(double bottom) { bottom_ = bottom; }

    // How far below the repeated header the current position is.
    double offsetOnPage() const { return top_ - pageStart_; }

    // The height of what must stand below the end of the block now flowing, on the page of its
    // last piece (a list's total under its last rows): that piece goes to the next page with it
    // rather than leave it alone there.
    double keepAfter() const { return keepAfter_; }
    void setKeepAfter(double height) { keepAfter_ = height; }

    void newPage();
    // Paints a block of `height` at the current position and moves below it.
    void place(const Block& block, double height);
    void advance(double height) { top_ += height; }
    void markPageStart() { pageStart_ = top_; }

    // What begins every page a group runs on to, under the page header: its title with
    // "(Fortsetzung)". Drawn only once the group has placed something, so a group that moves
    // to the next page as a whole does not begin as its own continuation.
    struct Continuation {
        Blocks blocks{};
        bool started = false;
    };
    const Continuation& continuation() const { return continuation_; }
    void setContinuation(Continuation continuation) { continuation_ = std::move(continuation); }

    // Which part of a table in parts the current page shows, and the pages opened after it
    // (0 of 0: none), for the page header.
    struct PagePart {
        int part = 0, parts = 0;
    };
    void setPart(int part, int parts);
    // Only the pages opened from now on.
    void setPartOfNextPages(int part, int parts) { next_ = {part, parts}; }
    // The part of each page this flow opened, in order.
    const std::vector<PagePart>& pageParts() const { return pageParts_; }

private:
    LayoutContext& ctx_;
    PageFormat format_;
    std::function<void()> newPageHook_;
    double x_ = 0, width_ = 0, top_ = 0, bottom_ = 0, pageStart_ = 0, keepAfter_ = 0;
    Continuation continuation_;
    PagePart next_{};
    std::vector<PagePart> pageParts_;
};

// Joiners and variation selectors: they have nothing to show, so a face without them leaves
// them out instead of printing "?".
inline bool showsNothing(char32_t cp)
{
    return QChar::category(cp) == QChar::Other_Format || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF);
}

// Text laid out in lines: used by paragraphs, bullets and the intrinsic widths of cells.
struct TextLine {
    struct Fragment {
        FontSlot font;
        const TextStyle* style;
        double x;
        double width;
        QString text;
    };
    std::vector<Fragment> fragments{};
    double width = 0;
    double height = 0;
    double size = 0; // largest font size on the line
};
// Lets each block flow in turn; a fillSpacer() pushes the blocks after it to the page's bottom.
void flowBlocks(LayoutContext& ctx, Flow& flow, const Blocks& blocks, double gap = 0);

std::vector<TextLine> layoutText(LayoutContext& ctx, const RichText& spans, double width);
// The first line of `spans` cut to `width` at the last whole character that fits.
TextLine layoutClippedLine(LayoutContext& ctx, const RichText& spans, double width);
double naturalWidth(LayoutContext& ctx, const RichText& spans);
// In one pass over the text: its natural width, the widest run the lines cannot break (between
// blanks, line breaks and the other places a line may end, the hyphenation points of
// hyphenating styles included, with their hyphen) and the widest such run that a column keeps:
// one with a digit outside an e-mail address, or in a style that keeps its words.
Block::TextWidths textWidths(LayoutContext& ctx, const RichText& spans);
void paintLine(LayoutContext& ctx, const TextLine& line, double x, double top, double width, Align align);

// The size a one-line value of `widthAtOne` (its width at size 1) is drawn in to fit `room`:
// `size` when it fits, else just small enough to fit, but not below 4 pt. A value cut at a box's
// edge reads as another value; one printed small still reads as itself.
double fittedFontSize(double size, double widthAtOne, double room);

} // namespace velun::pdf
