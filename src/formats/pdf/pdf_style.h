#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace velun::pdf {

// Lengths are PDF points (1/72 inch); A4 is 595 x 842 points.

struct Color {
    double r = 0, g = 0, b = 0;

    static Color rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
    static Color gray(double level) { return {level, level, level}; }
    // "#4CAF50" or "4CAF50"; anything else is black.
    static Color hex(QStringView text);
    bool operator==(const Color&) const = default;
};

enum class FontFace { Regular, Bold, Italic };
enum class Align { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// Where a line may end inside a word, besides blanks and line breaks. A word that cannot
// break where its style allows and is wider than the line is cut at the last letter that fits.
enum class WordBreaks : std::uint8_t {
    // After a hyphen or slash between letters, after a point before a letter.
    Ordinary,
    // Only after a hyphen or slash between letters ("Müller-|Lüdenscheidt", "Mülheim-|Styrum"):
    // names, places and numbers ("VA-000145", "01.03.1980") stay whole. A word wider than the
    // line breaks at the hyphenation points of the German dictionary before it is cut.
    Compounds,
    // An e-mail address: after a point or hyphen and before the "@". In text of the other
    // styles, a word with an "@" inside breaks so too.
    Email,
    // As Compounds, and where a word wider than the line must break, at the hyphenation points
    // of the German dictionary (never leaving fewer than three letters), printing a hyphen.
    Hyphenated,
    // A key written as one word ("phonePrivate"): only before a capital that starts a new part,
    // never leaving fewer than three letters, without a hyphen.
    Identifier,
};

struct TextStyle {
    double size = 10;
    FontFace face = FontFace::Regular;
    Color color{};
    bool underline = false;
    double lineHeight = 1.2; // line distance as a multiple of the size
    WordBreaks breaks = WordBreaks::Ordinary;
    // Its words are kept whole where a table column gives way, as numbers are (a name): only a
    // word too wide for the column's share breaks.
    bool keepWords = false;

    TextStyle withSize(double s) const { auto t = *this; t.size = s; return t; }
    TextStyle bold() const { auto t = *this; t.face = FontFace::Bold; return t; }
    TextStyle italic() const { auto t = *this; t.face = FontFace::Italic; return t; }
    TextStyle underlined() const { auto t = *this; t.underline = true; return t; }
    TextStyle withColor(Color c) const { auto t = *this; t.color = c; return t; }
    TextStyle withBreaks(WordBreaks b) const { auto t = *this; t.breaks = b; return t; }
    TextStyle keepingWords() const { auto t = *this; t.keepWords = true; return t; }
};

// A run of text in one style. U+000A starts a new line; U+00A0 never breaks. Lines break at
// blanks, where the style's WordBreaks allow and at a soft hyphen U+00AD, which prints as "-"
// only there.
struct Span {
    QString text{};
    TextStyle style{};
};
using RichText = QList<Span>;

struct Insets {
    double left = 0, top = 0, right = 0, bottom = 0;

    static Insets all(double v) { return {v, v, v, v}; }
    static Insets symmetric(double horizontal, double vertical)
    {
        return {horizontal, vertical, horizontal, vertical};
    }
    double horizontal() const { return left + right; }
    double vertical() const { return top + bottom; }
};

struct PageFormat {
    double width = 595.28;
    double height = 841.89;
    Insets margins = Insets::all(40);

    static PageFormat a4Portrait(Insets margins = Insets::all(40)) { return {595.28, 841.89, margins}; }
    static PageFormat a4Landscape(Insets margins = Insets::all(40)) { return {841.89, 595.28, margins}; }
    double contentWidth() const { return width - margins.horizontal(); }
    double contentHeight() const { return height - margins.vertical(); }
};

// The faces a document is set in: TrueType files (or the program's resources) embedded as
// subsets. A face without a file (or whose file fails to load) is set in the matching Helvetica;
// characters a face lacks are drawn in Helvetica too, and as "?" where Helvetica lacks them.
struct PdfTheme {
    QString regularFontFile{};
    QString boldFontFile{};
    QString italicFontFile{};
    // The faces were meant to be there: a character that Helvetica, standing in for a missing
    // face, cannot draw fails the document (ExportException) instead of printing as "?".
    bool facesRequired = false;
};

} // namespace velun::pdf
