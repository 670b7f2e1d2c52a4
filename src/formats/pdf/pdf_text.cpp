#include "formats/pdf/pdf_hyphenation.h"
#include "formats/pdf/pdf_layout.h"

#include <algorithm>
#include <limits>

namespace velun::pdf {
namespace {

struct Unit {
    char32_t cp;
    int span;
    FontSlot slot;
    double width;
    // What a line may do after this unit: 0 nothing (but after a blank), 1 break, 2 break
    // printing a hyphen (a hyphenation point).
    std::uint8_t breakAfter = 0;
    // Part of an e-mail address in text of another style: it breaks as an address does.
    bool address = false;
};

constexpr double ascentShare = 0.8; // of the font size, from the line's top to its baseline
constexpr char32_t softHyphen = 0xAD;
// Letters a line keeps at least before a hyphenation point, counted from its start or the word's:
// the dictionary's points may stand closer together ("Schwer-be-hin-"), and of such the line
// takes the one that fits, never leaving a piece of one or two letters.
constexpr int pieceLetters = 3;

bool isLetter(char32_t cp)
{
    return QChar::isLetter(cp);
}

bool isBlank(char32_t cp)
{
    return cp == ' ' || cp == '\n';
}

// The words with an "@" inside (a note's "neue Adresse: name@web.de") are e-mail addresses,
// whatever the style of the text around them.
void markAddresses(const RichText& spans, std::vector<Unit>& units)
{
    for (std::size_t begin = 0; begin < units.size();) {
        if (isBlank(units[begin].cp)) {
            ++begin;
            continue;
        }
        std::size_t end = begin;
        bool at = false;
        while (end < units.size() && !isBlank(units[end].cp)) {
            at = at || (units[end].cp == '@' && end > begin && end + 1 < units.size() && !isBlank(units[end + 1].cp));
            ++end;
        }
        if (at)
            for (std::size_t k = begin; k < end; ++k)
                units[k].address = spans.at(units[k].span).style.breaks != WordBreaks::Identifier;
        begin = end;
    }
}

void collectUnits(LayoutContext& ctx, const RichText& spans, std::vector<Unit>& units)
{
    units.clear();
    for (int s = 0; s < spans.size(); ++s) {
        const Span& span = spans.at(s);
        const QString& t = span.text;
        for (qsizetype i = 0; i < t.size(); ++i) {
            char32_t cp = t.at(i).unicode();
            if (QChar::isHighSurrogate(cp) && i + 1 < t.size() && t.at(i + 1).isLowSurrogate()) {
                cp = QChar::surrogateToUcs4(t.at(i), t.at(i + 1));
                ++i;
            }
            if (cp == '\t')
                cp = ' ';
            else if (cp == '\r' || (cp < 0x20 && cp != '\n'))
                continue;
            if (cp == softHyphen) {
                if (!units.empty() && units.back().cp != ' ' && units.back().cp != '\n')
                    units.back().breakAfter = 2;
                continue;
            }
            if (cp == '\n') {
                units.push_back({cp, s, FontSlot::Regular, 0});
                continue;
            }
            FontSlot slot = ctx.slotFor(span.style.face, cp);
            if (!ctx.draws(slot, cp)) {
                // A character no face can draw stands as "?", so a name never vanishes from a
                // list unnoticed.
                if (showsNothing(cp))
                    continue;
                ctx.cannotDraw(span.style.face, cp);
                cp = '?';
                slot = ctx.slotFor(span.style.face, cp);
            }
            units.push_back({cp, s, slot, ctx.advance(slot, cp) * span.style.size});
        }
    }
    markAddresses(spans, units);
    // Where words may break, by the style of their span: a hyphen or slash between letters
    // ("Müller-Lüdenscheidt", "Bundesland/Staat") ends a compound, but not between digits or a
    // letter and a digit ("VA-000145"); ordinary text also breaks after a point before a letter.
    for (std::size_t i = 1; i + 1 < units.size(); ++i) {
        Unit& u = units[i];
        const char32_t before = units[i - 1].cp, after = units[i + 1].cp;
        const WordBreaks breaks = spans.at(u.span).style.breaks;
        if (breaks == WordBreaks::Identifier) {
            // "phone|Private", "velun|AppId": a part of one or two letters stays with its neighbour.
            if (QChar::isLower(u.cp) && QChar::isUpper(after)) {
                int piece = 0, rest = 0;
                for (std::size_t k = i + 1; k > 0 && isLetter(units[k - 1].cp) && (k - 1 == i || !units[k - 1].breakAfter); --k)
                    ++piece;
                for (std::size_t k = i + 1; k < units.size() && isLetter(units[k].cp); ++k)
                    ++rest;
                if (piece >= 3 && rest >= 3)
                    u.breakAfter = std::max<std::uint8_t>(u.breakAfter, 1);
            }
            continue;
        }
        if (breaks == WordBreaks::Email || u.address) {
            const bool inner = before != ' ' && before != '\n' && after != ' ' && after != '\n';
            if (inner && (u.cp == '.' || u.cp == '-'))
                u.breakAfter = std::max<std::uint8_t>(u.breakAfter, 1);
            if (inner && after == '@')
                u.breakAfter = std::max<std::uint8_t>(u.breakAfter, 1);
            continue;
        }
        if ((u.cp == '-' || u.cp == 0x2010 || u.cp == '/') && isLetter(before) && isLetter(after))
            u.breakAfter = std::max<std::uint8_t>(u.breakAfter, 1);
        else if (breaks == WordBreaks::Ordinary && u.cp == '.' && (isLetter(before) || QChar::isDigit(before))
                 && isLetter(after))
            u.breakAfter = std::max<std::uint8_t>(u.breakAfter, 1);
    }
}

// Marks the dictionary's hyphenation points in the letters [begin, end) of one span.
void markPoints(std::vector<Unit>& units, std::size_t begin, std::size_t end, QString& word)
{
    word.clear();
    for (std::size_t k = begin; k < end; ++k)
        word.append(units[k].cp > 0xFFFF ? QChar(0xFFFD) : QChar(char16_t(units[k].cp)));
    for (const int p : hyphenationPoints(word))
        if (units[begin + std::size_t(p) - 1].breakAfter == 0)
            units[begin + std::size_t(p) - 1].breakAfter = 2;
}

// Whether a word of the style breaks at the dictionary's points where it cannot stand whole.
bool breaksAtPointsWhenTooWide(WordBreaks breaks)
{
    return breaks == WordBreaks::Compounds;
}

// Marks the hyphenation points of the words that break at them. In hyphenating spans, the words
// that stand in a run between blanks wider than `limit` (all of them when `limit` is negative):
// a word that fits a line of its own is not broken. In names, streets and towns, once a line is
// `limit` wide, a piece between the places its style lets it break that is wider than the line:
// it must break somewhere, and at a syllable it reads better than at any letter.
void markHyphenation(const RichText& spans, std::vector<Unit>& units, double limit)
{
    bool any = false, tooWide = false;
    for (const Span& s : spans) {
        any = any || s.style.breaks == WordBreaks::Hyphenated;
        tooWide = tooWide || (limit >= 0 && breaksAtPointsWhenTooWide(s.style.breaks));
    }
    thread_local QString word;
    if (tooWide) {
        for (std::size_t p = 0; p < units.size();) {
            if (units[p].cp == ' ' || units[p].cp == '\n') {
                ++p;
                continue;
            }
            std::size_t q = p;
            double width = 0;
            while (q < units.size() && units[q].cp != ' ' && units[q].cp != '\n') {
                width += units[q].width;
                if (units[q++].breakAfter)
                    break;
            }
            if (width > limit) {
                for (std::size_t i = p; i < q;) {
                    const Span& span = spans.at(units[i].span);
                    if (!isLetter(units[i].cp) || units[i].address || !breaksAtPointsWhenTooWide(span.style.breaks)) {
                        ++i;
                        continue;
                    }
                    std::size_t end = i;
                    while (end < q && isLetter(units[end].cp) && units[end].span == units[i].span)
                        ++end;
                    if (end - i >= 6)
                        markPoints(units, i, end, word);
                    i = end;
                }
            }
            p = q;
        }
    }
    if (!any)
        return;
    std::size_t i = 0;
    while (i < units.size()) {
        if (!isLetter(units[i].cp) || units[i].address
            || spans.at(units[i].span).style.breaks != WordBreaks::Hyphenated) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < units.size() && isLetter(units[end].cp) && units[end].span == units[i].span)
            ++end;
        // The word as it must stand on a line: with what joins it up to the next blank, such as
        // the hyphen of "Gesundheits- und" or the rest of "Mitglieds-ID".
        std::size_t from = i, to = end;
        while (from > 0 && units[from - 1].cp != ' ' && units[from - 1].cp != '\n')
            --from;
        while (to < units.size() && units[to].cp != ' ' && units[to].cp != '\n')
            ++to;
        double width = 0;
        for (std::size_t k = from; k < to; ++k)
            width += units[k].width;
        if (width > limit && end - i >= 6)
            markPoints(units, i, end, word);
        i = end;
    }
}

void appendCodePoint(QString& out, char32_t cp)
{
    if (cp > 0xFFFF) {
        out.append(QChar::highSurrogate(cp));
        out.append(QChar::lowSurrogate(cp));
    } else {
        out.append(QChar(char16_t(cp)));
    }
}

// The hyphen that ends a line broken between syllables, in the face of the letter before it.
Unit hyphenAfter(LayoutContext& ctx, const RichText& spans, const Unit& u)
{
    const TextStyle& style = spans.at(u.span).style;
    const FontSlot slot = ctx.slotFor(style.face, '-');
    return {'-', u.span, slot, ctx.advance(slot, '-') * style.size};
}

TextLine makeLine(const RichText& spans, const std::vector<Unit>& units, std::size_t begin, std::size_t end,
                  int fallbackSpan, const Unit* tail = nullptr)
{
    while (end > begin && units[end - 1].cp == ' ')
        --end;
    TextLine line;
    double x = 0;
    const auto add = [&](const Unit& u) {
        const TextStyle* style = &spans.at(u.span).style;
        if (line.fragments.empty() || line.fragments.back().style != style || line.fragments.back().font != u.slot) {
            line.fragments.push_back({u.slot, style, x, 0, {}});
            line.fragments.back().text.reserve(qsizetype(end - begin + 1));
        }
        auto& f = line.fragments.back();
        appendCodePoint(f.text, u.cp);
        f.width += u.width;
        x += u.width;
        line.size = std::max(line.size, style->size);
        line.height = std::max(line.height, style->size * style->lineHeight);
    };
    for (std::size_t i = begin; i < end; ++i)
        add(units[i]);
    if (tail)
        add(*tail);
    line.width = x;
    if (line.fragments.empty() && fallbackSpan >= 0 && fallbackSpan < spans.size()) {
        const TextStyle& style = spans.at(fallbackSpan).style;
        line.size = style.size;
        line.height = style.size * style.lineHeight;
    }
    return line;
}

} // namespace

std::vector<TextLine> layoutText(LayoutContext& ctx, const RichText& spans, double width)
{
    thread_local std::vector<Unit> units;
    collectUnits(ctx, spans, units);
    const double limit = width + 1e-6;
    markHyphenation(spans, units, limit);
    std::vector<TextLine> lines;
    std::size_t start = 0;
    std::size_t lastBreak = 0; // the line may end before this unit; 0: nowhere yet
    bool soft = false;         // ... and then prints a hyphen
    double breakWidth = 0;     // ... and is this wide
    double lineWidth = 0;
    int letters = 0; // since the line's start or its last blank
    // Takes in unit k of the current line: its width and the break after it, if the line
    // ending there fits.
    const auto take = [&](std::size_t k) {
        const Unit& u = units[k];
        lineWidth += u.width;
        letters = u.cp == ' ' ? 0 : letters + isLetter(u.cp);
        if (u.cp == ' ') {
            lastBreak = k + 1;
            soft = false;
            breakWidth = lineWidth;
        } else if (u.breakAfter && (u.breakAfter == 1 || letters >= pieceLetters)) {
            const double hyphen = u.breakAfter == 2 ? hyphenAfter(ctx, spans, u).width : 0;
            if (lineWidth + hyphen <= limit) {
                lastBreak = k + 1;
                soft = u.breakAfter == 2;
                breakWidth = lineWidth + hyphen;
            }
        }
    };
    for (std::size_t i = 0; i < units.size(); ++i) {
        const Unit& u = units[i];
        if (u.cp == '\n') {
            lines.push_back(makeLine(spans, units, start, i, u.span));
            start = i + 1;
            lastBreak = 0;
            lineWidth = 0;
            letters = 0;
            continue;
        }
        if (u.cp != ' ' && lineWidth + u.width > limit && i > start) {
            if (lastBreak > start) {
                const Unit hyphen = soft ? hyphenAfter(ctx, spans, units[lastBreak - 1]) : Unit{};
                lines.push_back(makeLine(spans, units, start, lastBreak, u.span, soft ? &hyphen : nullptr));
                start = lastBreak;
            } else {
                // Nowhere to break: the word is cut at the last letter that fits.
                lines.push_back(makeLine(spans, units, start, i, u.span));
                start = i;
            }
            lastBreak = 0;
            lineWidth = 0;
            letters = 0;
            for (std::size_t k = start; k < i; ++k)
                take(k);
        }
        take(i);
    }
    const int lastSpan = units.empty() ? int(spans.size()) - 1 : units.back().span;
    lines.push_back(makeLine(spans, units, start, units.size(), lastSpan));
    return lines;
}

double naturalWidth(LayoutContext& ctx, const RichText& spans)
{
    thread_local std::vector<Unit> units;
    collectUnits(ctx, spans, units);
    double widest = 0, line = 0, trailing = 0;
    for (const Unit& u : units) {
        if (u.cp == '\n') {
            widest = std::max(widest, line - trailing);
            line = trailing = 0;
            continue;
        }
        line += u.width;
        trailing = u.cp == ' ' ? trailing + u.width : 0;
    }
    return std::max(widest, line - trailing);
}

namespace {

// The widest piece of units [from, to) once its runs of `syllabic` letters break at every
// hyphenation point of the dictionary, a hyphen printed there; `tail`: the width the piece
// itself ends with (its own hyphen). Narrower than that, a letter is cut.
template <class Syllabic>
double widestSyllable(LayoutContext& ctx, const RichText& spans, const std::vector<Unit>& units, std::size_t from,
                      std::size_t to, double tail, const Syllabic& syllabic)
{
    thread_local QString word;
    double widest = 0, piece = 0;
    for (std::size_t k = from; k < to;) {
        if (!syllabic(units[k])) {
            piece += units[k++].width;
            continue;
        }
        std::size_t end = k;
        while (end < to && syllabic(units[end]) && units[end].span == units[k].span)
            ++end;
        std::vector<int> points;
        if (end - k >= 6) {
            word.clear();
            for (std::size_t i = k; i < end; ++i)
                word.append(QChar(char16_t(units[i].cp)));
            points = hyphenationPoints(word);
        }
        auto point = points.begin();
        for (std::size_t i = k; i < end; ++i) {
            piece += units[i].width;
            if (point != points.end() && std::size_t(*point) == i - k + 1) {
                ++point;
                widest = std::max(widest, piece + hyphenAfter(ctx, spans, units[i]).width);
                piece = 0;
            }
        }
        k = end;
    }
    return std::max(widest, piece + tail);
}

} // namespace

Block::TextWidths textWidths(LayoutContext& ctx, const RichText& spans)
{
    // One thread-local lookup per call: this runs for every cell a table measures.
    struct Scratch {
        std::vector<Unit> units;
        std::vector<std::size_t> ends; // of the pieces: after these units
        std::vector<double> best;      // per end: the narrowest widest piece up to it
    };
    thread_local Scratch scratch;
    auto& [units, ends, best] = scratch;
    collectUnits(ctx, spans, units);
    Block::TextWidths out;
    double line = 0, trailing = 0;
    for (const Unit& u : units) {
        if (u.cp == '\n') {
            out.line = std::max(out.line, line - trailing);
            line = trailing = 0;
            continue;
        }
        line += u.width;
        trailing = u.cp == ' ' ? trailing + u.width : 0;
    }
    out.line = std::max(out.line, line - trailing);
    markHyphenation(spans, units, -1);
    // A piece a column keeps: one with a digit outside an e-mail address, or of a name.
    const auto keeps = [&](const Unit& u) {
        const TextStyle& style = spans.at(u.span).style;
        return style.keepWords || (QChar::isDigit(u.cp) && style.breaks != WordBreaks::Email && !u.address);
    };
    // A letter of a word that breaks at the dictionary's points where it is too wide. Such a
    // piece of seven letters or more likely has a point (the dictionary knows no word with a
    // letter outside Latin-1), so a column narrower than it breaks it at a syllable; below its
    // widest syllable ("deutsch-" of "Mitteldeutschland"), as below any other piece, a letter
    // is cut.
    const auto syllabic = [&](const Unit& u) {
        const TextStyle& style = spans.at(u.span).style;
        return isLetter(u.cp) && u.cp < 0x100 && style.breaks == WordBreaks::Compounds && !style.keepWords
               && !u.address;
    };
    constexpr int syllabicLetters = 7;
    // Per word, the narrowest its widest piece can be: of the ways to break it where it may
    // break, the one whose widest piece is narrowest.
    double& widest = out.word;
    for (std::size_t begin = 0; begin < units.size();) {
        if (units[begin].cp == '\n' || units[begin].cp == ' ') {
            ++begin;
            continue;
        }
        // Where no hyphenation point stands closer than three letters to the break before it,
        // the widest piece between the places it breaks (a hyphen printed at a point).
        std::size_t end = begin, pieceStart = begin;
        bool close = false, kept = false, keptWord = false, breakable = false;
        int run = 0;
        double piece = 0, pieces = 0, firm = 0;
        for (; end < units.size() && units[end].cp != '\n' && units[end].cp != ' '; ++end) {
            piece += units[end].width;
            kept = kept || keeps(units[end]);
            run = syllabic(units[end]) ? run + 1 : 0;
            breakable = breakable || run >= syllabicLetters;
            if (!units[end].breakAfter)
                continue;
            const bool point = units[end].breakAfter == 2;
            if (point && !close) {
                int letters = 0;
                for (std::size_t k = pieceStart; k <= end && letters < pieceLetters; ++k)
                    letters += isLetter(units[k].cp);
                close = letters < pieceLetters;
            }
            const double width = piece + (point ? hyphenAfter(ctx, spans, units[end]).width : 0);
            pieces = std::max(pieces, width);
            if (kept)
                out.kept = std::max(out.kept, width);
            firm = std::max(firm, breakable ? widestSyllable(ctx, spans, units, pieceStart, end + 1,
                                                             width - piece, syllabic)
                                            : width);
            keptWord = keptWord || kept;
            piece = 0;
            kept = breakable = false;
            run = 0;
            pieceStart = end + 1;
        }
        if (kept)
            out.kept = std::max(out.kept, piece);
        firm = std::max(firm, breakable ? widestSyllable(ctx, spans, units, pieceStart, end, 0, syllabic) : piece);
        keptWord = keptWord || kept;
        if (!close) {
            widest = std::max({widest, pieces, piece});
            out.firm = std::max(out.firm, firm);
            begin = end;
            continue;
        }
        ends.clear();
        for (std::size_t k = begin; k + 1 < end; ++k)
            if (units[k].breakAfter)
                ends.push_back(k);
        ends.push_back(end - 1);
        best.assign(ends.size(), std::numeric_limits<double>::infinity());
        for (std::size_t j = 0; j < ends.size(); ++j) {
            const Unit& last = units[ends[j]];
            const bool soft = last.breakAfter == 2 && j + 1 < ends.size();
            const double hyphen = soft ? hyphenAfter(ctx, spans, last).width : 0;
            double width = 0;
            int letters = 0;
            // The piece from after end i (or the word's start) to end j.
            for (std::size_t i = j + 1, k = ends[j] + 1; i-- > 0;) {
                const std::size_t from = i == 0 ? begin : ends[i - 1] + 1;
                for (; k > from; --k) {
                    width += units[k - 1].width;
                    letters += isLetter(units[k - 1].cp);
                }
                const double before = i == 0 ? 0 : best[i - 1];
                if (!soft || letters >= pieceLetters)
                    best[j] = std::min(best[j], std::max(before, width + hyphen));
            }
        }
        widest = std::max(widest, best.back());
        out.firm = std::max(out.firm, best.back()); // its syllables
        // A word that breaks at syllables and holds a digit counts as a number as a whole piece
        // would: no finer than its narrowest way to break.
        if (keptWord)
            out.kept = std::max(out.kept, best.back());
        begin = end;
    }
    out.firm = std::max(out.firm, out.kept);
    return out;
}

void paintLine(LayoutContext& ctx, const TextLine& line, double x, double top, double width, Align align)
{
    double left = x;
    if (align == Align::Center)
        left += (width - line.width) / 2;
    else if (align == Align::Right)
        left += width - line.width;
    const double baseline = top + (line.height - line.size) / 2 + ascentShare * line.size;
    for (const auto& f : line.fragments) {
        const TextStyle& s = *f.style;
        ctx.text(left + f.x, baseline, f.font, s.size, s.color, f.text);
        if (s.underline)
            ctx.line(left + f.x, baseline + s.size * 0.12, left + f.x + f.width, baseline + s.size * 0.12,
                     std::max(0.4, s.size * 0.06), s.color);
    }
}

namespace {

// A paragraph keeps only the height of its last layout (a table measures a cell, then paints
// it) and lays its lines out again to paint them: keeping the lines of every cell of a long
// table until the document is written cost more than laying them out twice.
class Paragraph : public Block {
public:
    Paragraph(RichText spans, Align align, double indent = 0, QString marker = {})
        : spans_(std::move(spans)), align_(align), indent_(indent), marker_(std::move(marker))
    {
    }

    double measure(LayoutContext& ctx, double width) const override
    {
        if (cacheCtx_ != &ctx || cacheWidth_ != width) {
            double h = 0;
            for (const auto& l : lines(ctx, width))
                h += l.height;
            cacheHeight_ = h;
            cacheCtx_ = &ctx;
            cacheWidth_ = width;
        }
        return cacheHeight_;
    }

    double intrinsicWidth(LayoutContext& ctx) const override { return naturalWidth(ctx, spans_) + indent_; }
    TextWidths textWidths(LayoutContext& ctx) const override
    {
        const TextWidths t = pdf::textWidths(ctx, spans_);
        return {t.line + indent_, t.word + indent_, t.kept > 0 ? t.kept + indent_ : 0,
                t.firm > 0 ? t.firm + indent_ : 0};
    }

    void paint(LayoutContext& ctx, double x, double top, double width) const override
    {
        const auto ls = lines(ctx, width);
        if (!ls.empty())
            paintMarker(ctx, x, top, ls.front());
        double y = top;
        for (const auto& l : ls) {
            paintLine(ctx, l, x + indent_, y, width - indent_, align_);
            y += l.height;
        }
    }

    void flow(LayoutContext& ctx, Flow& flow) const override
    {
        const auto ls = lines(ctx, flow.width());
        const Paragraph* self = this;
        for (std::size_t i = 0; i < ls.size(); ++i) {
            const double below = i + 1 == ls.size() ? flow.keepAfter() : 0;
            if (ls[i].height + below > flow.available() + 1e-6 && !flow.atPageStart())
                flow.newPage();
            LinePiece piece(self, ls[i], i == 0);
            flow.place(piece, ls[i].height);
        }
    }

private:
    // One line of a paragraph placed on its own (a paragraph flows line by line).
    class LinePiece : public Block {
    public:
        LinePiece(const Paragraph* p, const TextLine& line, bool first) : p_(p), line_(line), first_(first) {}
        double measure(LayoutContext&, double) const override { return line_.height; }
        void paint(LayoutContext& ctx, double x, double top, double width) const override
        {
            if (first_)
                p_->paintMarker(ctx, x, top, line_);
            paintLine(ctx, line_, x + p_->indent_, top, width - p_->indent_, p_->align_);
        }

    private:
        const Paragraph* p_;
        const TextLine& line_;
        bool first_;
    };

    std::vector<TextLine> lines(LayoutContext& ctx, double width) const
    {
        return layoutText(ctx, spans_, std::max(1.0, width - indent_));
    }

    // The bullet or number before the first line, as high as that line.
    void paintMarker(LayoutContext& ctx, double x, double top, const TextLine& first) const
    {
        if (marker_.isEmpty())
            return;
        // A laid-out line points at the styles of its text, so the marker's text lives until
        // its line is painted.
        const RichText marker{{marker_, spans_.isEmpty() ? TextStyle{} : spans_.first().style}};
        const std::vector<TextLine> markerLines = layoutText(ctx, marker, indent_);
        if (markerLines.empty())
            return;
        TextLine ml = markerLines.front();
        ml.height = first.height;
        ml.size = first.size;
        paintLine(ctx, ml, x, top, indent_, Align::Left);
    }

    RichText spans_;
    Align align_;
    double indent_;
    QString marker_;
    mutable double cacheHeight_ = 0;
    mutable const LayoutContext* cacheCtx_ = nullptr;
    mutable double cacheWidth_ = -1;
};

class ClippedLine : public Block {
public:
    ClippedLine(const QString& text, const TextStyle& style, Align align) : spans_(RichText {Span {text, style}}), align_(align)
    {
        spans_.first().text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }

    double measure(LayoutContext&, double) const override
    {
        const TextStyle& s = spans_.first().style;
        return s.size * s.lineHeight;
    }

    double intrinsicWidth(LayoutContext& ctx) const override { return naturalWidth(ctx, spans_); }

    void paint(LayoutContext& ctx, double x, double top, double width) const override
    {
        const TextStyle& style = spans_.first().style;
        const double size = fittedFontSize(style.size, naturalWidth(ctx, spans_) / style.size, width);
        if (size >= style.size) {
            paintLine(ctx, layoutClippedLine(ctx, spans_, width), x, top, width, align_);
            return;
        }
        // Smaller, on the middle of the line it takes at its own size.
        const RichText smaller{Span{spans_.first().text, style.withSize(size)}};
        const TextLine line = layoutClippedLine(ctx, smaller, width);
        paintLine(ctx, line, x, top + (style.size * style.lineHeight - line.height) / 2, width, align_);
    }

private:
    RichText spans_;
    Align align_;
};

} // namespace

TextLine layoutClippedLine(LayoutContext& ctx, const RichText& spans, double width)
{
    thread_local std::vector<Unit> units;
    collectUnits(ctx, spans, units);
    std::size_t end = 0;
    double used = 0;
    for (; end < units.size(); ++end) {
        if (units[end].cp == '\n')
            break;
        if (used + units[end].width > width + 1e-6)
            break;
        used += units[end].width;
    }
    const int lastSpan = units.empty() ? int(spans.size()) - 1 : units[end == 0 ? 0 : end - 1].span;
    return makeLine(spans, units, 0, end, lastSpan);
}

double fittedFontSize(double size, double widthAtOne, double room)
{
    constexpr double smallest = 4;
    if (widthAtOne * size <= room || widthAtOne <= 0)
        return size;
    return std::min(size, std::max(smallest, std::floor(room / widthAtOne * 100) / 100));
}

BlockPtr textLine(const QString& text, const TextStyle& style, Align align)
{
    return std::make_shared<ClippedLine>(text, style, align);
}

BlockPtr text(const QString& text, const TextStyle& style, Align align)
{
    return std::make_shared<Paragraph>(RichText{{text, style}}, align);
}

BlockPtr paragraph(const RichText& spans, Align align)
{
    return std::make_shared<Paragraph>(spans, align);
}

BlockPtr bullet(const RichText& spans, double indent)
{
    return std::make_shared<Paragraph>(spans, Align::Left, indent, QStringLiteral("\u2022"));
}

BlockPtr bullet(const QString& text, const TextStyle& style, double indent)
{
    return bullet(RichText{{text, style}}, indent);
}

} // namespace velun::pdf
