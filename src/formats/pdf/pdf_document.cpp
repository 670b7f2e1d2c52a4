#include "formats/pdf/pdf_document.h"

#include "core/errors/app_exception.h"
#include "formats/pdf/pdf_layout.h"

#include <QFile>
#include <QHash>

#include <podofo/podofo.h>

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <string>
#include <unordered_map>

namespace velun::pdf {

using namespace PoDoFo;

namespace {

PdfString pdfText(const QByteArray& utf8)
{
    return PdfString(reinterpret_cast<const pdf_utf8*>(utf8.constData()));
}

PdfString pdfText(const QString& text)
{
    return pdfText(text.toUtf8());
}

// The bytes of a TrueType face (from a file or from the program's own resources), or nothing.
QByteArray trueTypeBytes(const QString& path)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    if (!bytes.startsWith(QByteArray("\x00\x01\x00\x00", 4)) && !bytes.startsWith("true"))
        return {};
    return bytes;
}

} // namespace

// ---- measuring and recording --------------------------------------------------------------

LayoutContext::LayoutContext(std::array<PdfFont*, 6> fonts)
{
    for (std::size_t i = 0; i < fonts.size(); ++i)
        faces_[i].font = fonts[i];
}

FontSlot LayoutContext::slotFor(FontFace face, char32_t cp)
{
    const auto themed = FontSlot(int(face));
    const auto helvetica = FontSlot(int(face) + 3);
    Face& f = faces_[std::size_t(themed)];
    if (!f.font)
        return helvetica;
    if (cp > 0xFFFF)
        return f.font->GetFontMetrics()->GetGlyphId(long(cp)) != 0 ? themed : helvetica;
    if (f.hasGlyph.empty())
        f.hasGlyph.assign(0x10000, -1);
    std::int8_t& known = f.hasGlyph[cp];
    if (known < 0)
        known = f.font->GetFontMetrics()->GetGlyphId(long(cp)) != 0 ? 1 : 0;
    return known ? themed : helvetica;
}

bool LayoutContext::draws(FontSlot slot, char32_t cp)
{
    Face& f = faces_[std::size_t(slot)];
    if (!f.font || slot < FontSlot::Helvetica)
        return true; // a theme face is only chosen for the characters it has
    if (cp > 0xFFFF)
        return false;
    if (f.hasGlyph.empty())
        f.hasGlyph.assign(0x10000, -1);
    std::int8_t& known = f.hasGlyph[cp];
    if (known < 0) {
        // The simple encoding leaves out what it cannot take instead of failing.
        known = 0;
        try {
            const QByteArray utf8 = QString::fromUcs4(&cp, 1).toUtf8();
            known = f.font->GetEncoding()->ConvertToEncoding(pdfText(utf8), f.font).GetSize() > 0 ? 1 : 0;
        } catch (const PdfError&) {
        }
    }
    return known == 1;
}

void LayoutContext::cannotDraw(FontFace face, char32_t cp) const
{
    if (facesRequired && !faces_[std::size_t(face)].font)
        throw missingFaceError(cp);
}

ExportException missingFaceError(char32_t cp)
{
    return ExportException(QStringLiteral("Das PDF wurde nicht erstellt: Die eingebaute Schrift konnte nicht "
                                          "geladen werden, und ohne sie lässt sich „%1“ nicht drucken.")
                               .arg(QString::fromUcs4(&cp, 1)));
}

double LayoutContext::advance(FontSlot slot, char32_t cp)
{
    Face& f = faces_[std::size_t(slot)];
    if (!f.font)
        return 0.5;
    const auto measure = [&f](char32_t c) {
        // Widths scale with the font's current size; the size is set again before drawing.
        f.font->SetFontSize(100);
        return f.font->GetFontMetrics()->UnicodeCharWidth(static_cast<unsigned short>(c)) / 100.0;
    };
    if (cp > 0xFFFF)
        return 0.5;
    if (f.widths.empty())
        f.widths.assign(0x10000, -1.0f);
    float& w = f.widths[cp];
    if (w < 0)
        w = float(measure(cp));
    return w;
}

namespace {

Op::Rgb rgb(const Color& c)
{
    return {float(c.r), float(c.g), float(c.b)};
}

} // namespace

void LayoutContext::text(double x, double baseline, FontSlot font, double size, Color color, QStringView text)
{
    Op op;
    op.kind = Op::Kind::Text;
    op.font = font;
    op.x = x;
    op.y = baseline;
    op.size = size;
    op.fill = rgb(color);
    op.text = std::uint32_t(page->text.size());
    // Straight into the page's buffer: a temporary per string costs more than the copy.
    const qsizetype start = page->text.size();
    page->text.resize(start + text.size() * 3 + 1);
    char* out = page->text.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text[i].unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            cp = QChar::surrogateToUcs4(char16_t(cp), text[++i].unicode());
        if (cp < 0x80) {
            *out++ = char(cp);
        } else if (cp < 0x800) {
            *out++ = char(0xC0 | (cp >> 6));
            *out++ = char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *out++ = char(0xE0 | (cp >> 12));
            *out++ = char(0x80 | ((cp >> 6) & 0x3F));
            *out++ = char(0x80 | (cp & 0x3F));
        } else {
            *out++ = char(0xF0 | (cp >> 18));
            *out++ = char(0x80 | ((cp >> 12) & 0x3F));
            *out++ = char(0x80 | ((cp >> 6) & 0x3F));
            *out++ = char(0x80 | (cp & 0x3F));
        }
    }
    *out++ = '\0';
    page->text.resize(out - page->text.data());
    page->ops.push_back(std::move(op));
}

void LayoutContext::line(double x1, double y1, double x2, double y2, double width, Color color)
{
    Op op;
    op.kind = Op::Kind::Line;
    op.x = x1;
    op.y = y1;
    op.w = x2;
    op.h = y2;
    op.size = width;
    op.stroke = rgb(color);
    page->ops.push_back(std::move(op));
}

void LayoutContext::rect(double x, double y, double w, double h, std::optional<Color> fill,
                         std::optional<Color> stroke, double strokeWidth, double radius)
{
    Op op;
    op.kind = Op::Kind::Rect;
    op.x = x;
    op.y = y;
    op.w = w;
    op.h = h;
    op.hasFill = fill.has_value();
    op.hasStroke = stroke.has_value() && strokeWidth > 0;
    op.fill = rgb(fill.value_or(Color{}));
    op.stroke = rgb(stroke.value_or(Color{}));
    op.size = strokeWidth;
    op.radius = radius;
    page->ops.push_back(std::move(op));
}

void LayoutContext::image(int index, double x, double y, double w, double h)
{
    Op op;
    op.kind = Op::Kind::Image;
    op.index = index;
    op.x = x;
    op.y = y;
    op.w = w;
    op.h = h;
    page->ops.push_back(std::move(op));
}

void LayoutContext::field(Op::Kind kind, int index, double x, double y, double w, double h)
{
    Op op;
    op.kind = kind;
    op.index = index;
    op.x = x;
    op.y = y;
    op.w = w;
    op.h = h;
    page->ops.push_back(std::move(op));
}

// ---- the flow -----------------------------------------------------------------------------

Flow::Flow(LayoutContext& ctx, const PageFormat& format, std::function<void()> newPageHook)
    : ctx_(ctx), format_(format), newPageHook_(std::move(newPageHook))
{
    x_ = format.margins.left;
    width_ = format.contentWidth();
}

void Flow::setPart(int part, int parts)
{
    next_ = {part, parts};
    if (!pageParts_.empty())
        pageParts_.back() = next_;
}

void Flow::newPage()
{
    pageParts_.push_back(next_);
    top_ = format_.margins.top;
    bottom_ = format_.height - format_.margins.bottom;
    const bool continued = continuation_.started; // the header placed below is not the group's
    newPageHook_(); // opens the page, may draw a header and lower the bottom for the footer
    if (continued) {
        for (const auto& b : continuation_.blocks)
            place(*b, b->measure(ctx_, width_));
    }
    continuation_.started = continued;
    pageStart_ = top_;
}

void Flow::place(const Block& block, double height)
{
    block.paint(ctx_, x_, top_, width_);
    top_ += height;
    if (!continuation_.blocks.isEmpty())
        continuation_.started = true;
}

// ---- the document -------------------------------------------------------------------------

struct PdfDocument::Private {
    struct Section {
        PageFormat format;
        PartHeader header;
        Footer footer;
        Blocks blocks;
    };

    PdfTheme theme;
    std::vector<Section> sections;
    bool needAppearances = false;
    QString title;
    int pageCount = 0;
    bool written = false;

    // While writing.
    PdfMemDocument doc;
    FT_Library fontLibrary = doc.GetFontLibrary(); // the faces' metrics keep its address
    std::array<PdfFont*, 6> fonts{};
    std::array<std::unique_ptr<PdfFont>, 3> subsets; // the theme's faces, made outside the cache
    PdfFont* zapf = nullptr;
    std::vector<TextFieldOptions> textFields;
    std::vector<CheckBoxOptions> checkBoxes;
    std::vector<std::unique_ptr<PdfImage>> images;
    QHash<QByteArray, int> imageIndex;

    Section& current()
    {
        if (sections.empty())
            sections.push_back({PageFormat::a4Portrait(), {}, {}, {}});
        return sections.back();
    }

    void createFonts();
    // The face of the fill-in fields: the theme's regular face, embedded, where it loaded.
    PdfFont* fieldFont() const { return fonts[0] ? fonts[0] : fonts[3]; }
    int addImage(const QByteArray& png);
    std::deque<PageOps> layout(LayoutContext& ctx);
    struct Encoder;
    Encoder* fieldCodes = nullptr; // while painting: the codes of the fields' face
    void paint(const std::deque<PageOps>& pages);
    class Deflater;
    static void setContents(PdfXObject& xobject, const std::string& operators);
    void paintTextField(PdfPage* page, const PdfRect& rect, const TextFieldOptions& options);
    void paintCheckBox(PdfPage* page, const PdfRect& rect, const CheckBoxOptions& options);
    PdfAcroForm* acroForm();
    void addFormFont(const PdfName& key, PdfFont* font);
};

void PdfDocument::Private::createFonts()
{
    const QString files[3] = {theme.regularFontFile, theme.boldFontFile, theme.italicFontFile};
    // The tag before a subset's name, six capitals; one per face.
    const char* prefixes[3] = {"VELUNR+", "VELUNB+", "VELUNI+"};
    const int styles[3] = {ePdfFont_Normal, ePdfFont_Bold, ePdfFont_Italic};
    for (int i = 0; i < 3; ++i) {
        const QByteArray bytes = trueTypeBytes(files[i]);
        if (bytes.isEmpty())
            continue;
        try {
            // The face is handed over as bytes: PoDoFo's font cache takes a subset's face only as
            // a file, and a copy on disk would need a writable folder the program cannot count on.
            // Each subset needs its own encoding object: a shared one crashes at destruction.
            auto* metrics = new PdfFontMetricsFreetype(&fontLibrary, bytes.constData(), unsigned(bytes.size()), false,
                                                       prefixes[i]);
            subsets[std::size_t(i)].reset(PdfFontFactory::CreateFontObject(
                metrics, ePdfFont_Embedded | ePdfFont_Subsetting | styles[i],
                new PdfIdentityEncoding(0, 0xffff, true), &doc.GetObjects()));
            fonts[i] = subsets[std::size_t(i)].get();
        } catch (const PdfError&) {
            fonts[i] = nullptr; // a broken file: Helvetica stands in
        }
    }
    const char* base14[3] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique"};
    for (int i = 0; i < 3; ++i)
        fonts[3 + i] = doc.CreateFont(base14[i], false, false, false, PdfEncodingFactory::GlobalWinAnsiEncodingInstance(),
                                      PdfFontCache::eFontCreationFlags_AutoSelectBase14);
}

int PdfDocument::Private::addImage(const QByteArray& png)
{
    if (auto it = imageIndex.constFind(png); it != imageIndex.constEnd())
        return *it;
    int index = -1;
    int w = 0, h = 0;
    if (pngSize(png, w, h)) {
        auto image = std::make_unique<PdfImage>(&doc);
        try {
            image->LoadFromPngData(reinterpret_cast<const unsigned char*>(png.constData()), png.size());
            images.push_back(std::move(image));
            index = int(images.size()) - 1;
        } catch (const PdfError&) {
        }
    }
    imageIndex.insert(png, index);
    return index;
}

std::deque<PageOps> PdfDocument::Private::layout(LayoutContext& ctx)
{
    std::deque<PageOps> pages;
    std::vector<const Section*> pageSections;
    for (const Section& s : sections) {
        double footerHeight = 0;
        if (s.footer) {
            double h = 0;
            for (const auto& b : s.footer(1, 1))
                h += b->measure(ctx, s.format.contentWidth());
            footerHeight = h;
        }
        Flow* flowPtr = nullptr;
        const std::size_t firstPage = pages.size();
        Flow flow(ctx, s.format, [&] {
            pages.push_back({s.format.width, s.format.height, {}, {}});
            pages.back().ops.reserve(1024);
            pageSections.push_back(&s);
            ctx.page = &pages.back();
            Flow& f = *flowPtr;
            f.setBottom(s.format.height - s.format.margins.bottom - footerHeight);
            // The header's room now, its text once the page's part is known.
            if (s.header) {
                const Flow::PagePart part = f.pageParts().back();
                for (const auto& b : s.header(part.part, part.parts))
                    f.advance(b->measure(ctx, f.width()));
            }
        });
        flowPtr = &flow;
        flow.newPage();
        flowBlocks(ctx, flow, s.blocks);
        if (!s.header)
            continue;
        for (std::size_t i = firstPage; i < pages.size(); ++i) {
            const Flow::PagePart part = flow.pageParts()[i - firstPage];
            PageOps head{s.format.width, s.format.height, {}, {}};
            ctx.page = &head;
            double top = s.format.margins.top;
            for (const auto& b : s.header(part.part, part.parts)) {
                b->paint(ctx, s.format.margins.left, top, s.format.contentWidth());
                top += b->measure(ctx, s.format.contentWidth());
            }
            // In front of the page's content, as a reader's tools expect the page to begin.
            PageOps& page = pages[i];
            const auto shift = std::uint32_t(head.text.size());
            for (Op& op : page.ops)
                if (op.kind == Op::Kind::Text)
                    op.text += shift;
            page.ops.insert(page.ops.begin(), head.ops.begin(), head.ops.end());
            page.text.prepend(head.text);
        }
    }
    const int total = int(pages.size());
    for (int i = 0; i < total; ++i) {
        const Section& s = *pageSections[std::size_t(i)];
        if (!s.footer)
            continue;
        ctx.page = &pages[std::size_t(i)];
        const Blocks footer = s.footer(i + 1, total);
        const double width = s.format.contentWidth();
        double h = 0;
        for (const auto& b : footer)
            h += b->measure(ctx, width);
        double top = s.format.height - s.format.margins.bottom - h;
        for (const auto& b : footer) {
            b->paint(ctx, s.format.margins.left, top, width);
            top += b->measure(ctx, width);
        }
    }
    return pages;
}

namespace {

// The operators of one page's content stream, written straight into a buffer: going through
// PdfPainter costs a stream format and a resource lookup per string, which dominated long lists.
class ContentWriter {
public:
    std::string out;

    // Thousandths of a point, without trailing zeros, and a blank.
    void number(double v)
    {
        long long n = std::llround(v * 1000);
        char buf[32];
        char* p = buf;
        if (n < 0) {
            *p++ = '-';
            n = -n;
        }
        p = std::to_chars(p, buf + 24, n / 1000).ptr;
        if (int frac = int(n % 1000)) {
            *p++ = '.';
            *p++ = char('0' + frac / 100);
            frac %= 100;
            if (frac) {
                *p++ = char('0' + frac / 10);
                if (frac % 10)
                    *p++ = char('0' + frac % 10);
            }
        }
        *p++ = ' ';
        out.append(buf, std::size_t(p - buf));
    }
    void op(const char* text) { out += text; }
    void color(const Op::Rgb& c, const char* op)
    {
        number(c.r);
        number(c.g);
        number(c.b);
        out += op;
    }
    void rect(double x, double y, double w, double h, double radius)
    {
        if (int(radius) == 0) {
            number(x);
            number(y);
            number(w);
            number(h);
            out += "re\n";
            return;
        }
        // Corners as quarter-circle Béziers, as PoDoFo's painter draws them.
        const double b = 0.4477, r = radius;
        const auto point = [this](double px, double py, const char* op) {
            number(px);
            number(py);
            out += op;
        };
        const auto curve = [this](double x1, double y1, double x2, double y2, double x3, double y3) {
            number(x1), number(y1), number(x2), number(y2), number(x3), number(y3);
            out += "c\n";
        };
        point(x + r, y, "m\n");
        point(x + w - r, y, "l\n");
        curve(x + w - r * b, y, x + w, y + r * b, x + w, y + r);
        point(x + w, y + h - r, "l\n");
        curve(x + w, y + h - r * b, x + w - r * b, y + h, x + w - r, y + h);
        point(x + r, y + h, "l\n");
        curve(x + r * b, y + h, x, y + h - r * b, x, y + h - r);
        point(x, y + r, "l\n");
        curve(x, y + r * b, x + r * b, y, x + r, y);
    }
};

constexpr char hexDigits[] = "0123456789ABCDEF";

std::uint32_t nextCodePoint(const char*& p)
{
    const auto c = static_cast<unsigned char>(*p++);
    if (c < 0x80)
        return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    std::uint32_t cp = c & (0x3F >> extra);
    while (extra-- > 0 && (static_cast<unsigned char>(*p) & 0xC0) == 0x80)
        cp = (cp << 6) | (static_cast<unsigned char>(*p++) & 0x3F);
    return cp;
}

} // namespace

// Each face's codes, asked of its encoding once per character: the encoding is a map from
// characters to codes, so a string's bytes are the concatenation of its characters' bytes.
struct PdfDocument::Private::Encoder {
    struct Code {
        std::int8_t length = -1; // -1: not yet asked
        char hex[7]{};
        float advance = 0; // at size 1
    };
    PdfFont* font = nullptr;
    bool standsInForRequiredFace = false; // what it cannot draw fails the document
    std::vector<Code> bmp;
    std::unordered_map<std::uint32_t, Code> astral;
    std::vector<std::uint32_t> used; // characters drawn, for the subset

    const Code& code(std::uint32_t cp)
    {
        Code* c;
        if (cp <= 0xFFFF) {
            if (bmp.empty())
                bmp.resize(0x10000);
            c = &bmp[cp];
        } else {
            c = &astral[cp];
        }
        if (c->length < 0) {
            c->length = 0;
            // A subset's Identity codes take any character, one the face lacks as glyph 0.
            const bool lacking = font->IsSubsetting() && font->GetFontMetrics()->GetGlyphId(long(cp)) == 0;
            QByteArray utf8 = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1).toUtf8();
            try {
                const PdfRefCountedBuffer bytes
                    = lacking ? PdfRefCountedBuffer() : font->GetEncoding()->ConvertToEncoding(pdfText(utf8), font);
                const std::size_t n = std::min<std::size_t>(bytes.GetSize(), 3);
                for (std::size_t i = 0; i < n; ++i) {
                    const auto byte = static_cast<unsigned char>(bytes.GetBuffer()[i]);
                    c->hex[2 * i] = hexDigits[byte >> 4];
                    c->hex[2 * i + 1] = hexDigits[byte & 15];
                }
                c->length = std::int8_t(2 * n);
            } catch (const PdfError&) {
            }
            if (c->length > 0) {
                // Widths scale with the size, which is set again before drawing; beyond the
                // BMP the metrics give none, so such a letter counts as wide as the layout takes it.
                font->SetFontSize(100);
                c->advance = cp <= 0xFFFF
                    ? float(font->GetFontMetrics()->UnicodeCharWidth(static_cast<unsigned short>(cp)) / 100.0)
                    : 0.5f;
            }
            // A character the face cannot draw shows as "?", as in running text, where the
            // layout has replaced such characters already (form field values are drawn here).
            if (c->length == 0 && cp != '?' && !QChar::isSpace(cp) && !showsNothing(char32_t(cp))) {
                if (standsInForRequiredFace)
                    throw missingFaceError(char32_t(cp));
                return *c = code('?');
            }
            if (font->IsSubsetting())
                used.push_back(cp);
        }
        return *c;
    }

    void write(std::string& out, const char* utf8)
    {
        out += '<';
        for (const char* p = utf8; *p;) {
            const Code& c = code(nextCodePoint(p));
            out.append(c.hex, std::size_t(c.length));
        }
        out += "> Tj\n";
    }

    // The width of the text as write() draws it, at size 1.
    double width(const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        double w = 0;
        for (const char* p = utf8.constData(); *p;)
            w += code(nextCodePoint(p)).advance;
        return w;
    }

    // A viewer draws what is typed into a field with the field's face, and leaves out what the
    // subset lacks: the fields' face keeps the Latin letters of names in every European
    // language and Vietnamese, with the punctuation of German text.
    void addLatinLetters()
    {
        if (!font->IsSubsetting())
            return;
        static constexpr std::pair<std::uint32_t, std::uint32_t> ranges[] = {
            {0x20, 0x7E}, {0xA0, 0x24F}, {0x1E00, 0x1EFF}, {0x2013, 0x2026}, {0x20AC, 0x20AC}};
        for (const auto& [first, last] : ranges) {
            for (std::uint32_t cp = first; cp <= last; ++cp) {
                if (font->GetFontMetrics()->GetGlyphId(long(cp)) != 0)
                    code(cp);
            }
        }
    }

    // The subset is cut at writing to the characters handed over here.
    void registerGlyphs()
    {
        if (!font || !font->IsSubsetting() || used.empty())
            return;
        const QString text = QString::fromUcs4(reinterpret_cast<const char32_t*>(used.data()), qsizetype(used.size()));
        const PdfString s = pdfText(text);
        font->AddUsedSubsettingGlyphs(s, long(text.size()));
    }
};

// Deflates the content streams at a fast level: a list's pages are mostly short strings and
// numbers, which the default level packs only a sixth tighter at three times the cost. The
// compressor and its buffer live as long as the document is painted: made afresh for every page,
// they made the heap grow and shrink around each one.
class PdfDocument::Private::Deflater {
public:
    Deflater()
    {
        if (deflateInit(&stream_, 1) != Z_OK)
            throw ExportException(QStringLiteral("Das PDF-Dokument konnte nicht erstellt werden (zlib)."));
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void write(PdfObject* contents, const std::string& operators)
    {
        deflateReset(&stream_);
        const uLong bound = deflateBound(&stream_, uLong(operators.size()));
        if (packed_.size() < bound)
            packed_.resize(bound);
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(operators.data()));
        stream_.avail_in = uInt(operators.size());
        stream_.next_out = reinterpret_cast<Bytef*>(packed_.data());
        stream_.avail_out = uInt(packed_.size());
        if (deflate(&stream_, Z_FINISH) != Z_STREAM_END)
            throw ExportException(QStringLiteral("Das PDF-Dokument konnte nicht erstellt werden (zlib)."));
        const auto size = pdf_long(stream_.total_out);
        PdfMemoryInputStream input(packed_.data(), size);
        contents->GetStream()->SetRawData(&input, size);
        contents->GetDictionary().AddKey(PdfName::KeyFilter, PdfName("FlateDecode"));
    }

private:
    z_stream stream_{};
    std::string packed_;
};

// Form appearances are a few operators: stored as they are.
void PdfDocument::Private::setContents(PdfXObject& xobject, const std::string& operators)
{
    xobject.GetContentsForAppending()->GetStream()->Set(operators.data(), pdf_long(operators.size()), TVecFilters());
}

PdfAcroForm* PdfDocument::Private::acroForm()
{
    return doc.GetAcroForm(ePdfCreateObject, ePdfAcroFormDefaultAppearance_None);
}

// Viewers that draw the fields themselves take the fonts named in the fields' /DA from the
// form's /DR.
void PdfDocument::Private::addFormFont(const PdfName& key, PdfFont* font)
{
    PdfDictionary& form = acroForm()->GetObject()->GetDictionary();
    if (!form.HasKey("DR")) {
        PdfDictionary dr;
        dr.AddKey("Font", PdfDictionary());
        form.AddKey("DR", dr);
    }
    PdfObject* fontsDict = form.GetKey("DR")->GetDictionary().GetKey("Font");
    if (!fontsDict->GetDictionary().HasKey(key))
        fontsDict->GetDictionary().AddKey(key, font->GetObject()->Reference());
}

namespace {

// Room between a field's edge and its value, as viewers that draw a field anew leave it.
constexpr double fieldTextInset = 2;

} // namespace

void PdfDocument::Private::paintTextField(PdfPage* page, const PdfRect& rect, const TextFieldOptions& options)
{
    PdfFont* font = fieldFont();
    const QString singleLine = QString(options.value).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A value wider than its field is drawn just small enough to fit, as far as it still reads:
    // a name cut at the field's edge reads as another name. /DA gets the same size, so a viewer
    // that draws the field anew draws it alike; an empty field keeps its size for typing.
    double fontSize = options.fontSize;
    if (!options.multiline && !singleLine.isEmpty()) {
        fontSize = fittedFontSize(fontSize, fieldCodes->width(singleLine), rect.GetWidth() - 2 * fieldTextInset);
    }
    const std::string& fontName = font->GetIdentifier().GetName();
    addFormFont(font->GetIdentifier(), font);
    PdfDictionary& form = acroForm()->GetObject()->GetDictionary();
    if (!form.HasKey("DA"))
        form.AddKey("DA", PdfString(("/" + fontName + " 0 Tf 0 g").c_str()));
    PdfTextField field(page, rect, &doc);
    field.SetFieldName(pdfText(options.name));
    if (options.maxLength > 0)
        field.SetMaxLen(options.maxLength);
    field.SetMultiLine(options.multiline);
    field.SetText(pdfText(options.value));
    const QByteArray da = '/' + QByteArray::fromStdString(fontName) + ' ' + QByteArray::number(fontSize) + " Tf 0 g";
    field.GetFieldObject()->GetDictionary().AddKey("DA", PdfString(da.constData()));

    // The appearance is written as the pages are: a painter opens a compressor per stream.
    PdfXObject appearance(PdfRect(0, 0, rect.GetWidth(), rect.GetHeight()), &doc);
    ContentWriter w;
    w.op("q\n");
    w.rect(0, 0, rect.GetWidth(), rect.GetHeight(), 0);
    w.op("W n\n0 0 0 rg\nBT\n/");
    w.out += fontName;
    w.out += ' ';
    w.number(fontSize);
    w.op("Tf\n");
    const QStringList lines = options.multiline ? options.value.split(QLatin1Char('\n')) : QStringList{singleLine};
    double y = options.multiline ? rect.GetHeight() - 2 - fontSize : (rect.GetHeight() - fontSize) / 2 + 0.22 * fontSize;
    for (const QString& l : lines) {
        if (!l.isEmpty()) {
            w.op("1 0 0 1 ");
            w.number(fieldTextInset);
            w.number(y);
            w.op("Tm ");
            fieldCodes->write(w.out, l.toUtf8().constData());
        }
        y -= fontSize * 1.15;
    }
    w.op("ET\nQ\n");
    appearance.AddResource(font->GetIdentifier(), font->GetObject()->Reference(), PdfName("Font"));
    setContents(appearance, w.out);
    field.GetWidgetAnnotation()->SetAppearanceStream(&appearance);
}

void PdfDocument::Private::paintCheckBox(PdfPage* page, const PdfRect& rect, const CheckBoxOptions& options)
{
    if (!zapf)
        zapf = doc.CreateFont("ZapfDingbats", false, false, true, PdfEncodingFactory::GlobalWinAnsiEncodingInstance(),
                              PdfFontCache::eFontCreationFlags_AutoSelectBase14);
    addFormFont(PdfName("ZaDb"), zapf);
    PdfCheckBox box(page, rect, &doc);
    box.SetFieldName(pdfText(options.name));
    box.GetFieldObject()->GetDictionary().AddKey("DA", PdfString("/ZaDb 0 Tf 0 g"));
    const double s = rect.GetWidth();
    PdfXObject on(PdfRect(0, 0, s, s), &doc);
    PdfXObject off(PdfRect(0, 0, s, s), &doc);
    {
        // The tick is drawn as lines, so it needs no font on the reader's machine.
        ContentWriter w;
        w.op("0 0 0 RG\n");
        w.number(std::max(0.8, s * 0.12));
        w.op("w\n");
        w.number(s * 0.2);
        w.number(s * 0.52);
        w.op("m\n");
        w.number(s * 0.42);
        w.number(s * 0.25);
        w.op("l\n");
        w.number(s * 0.82);
        w.number(s * 0.8);
        w.op("l\nS\n");
        setContents(on, w.out);
        setContents(off, {});
    }
    box.SetAppearanceChecked(on);
    box.SetAppearanceUnchecked(off);
    box.SetChecked(options.checked);
}

void PdfDocument::Private::paint(const std::deque<PageOps>& pages)
{
    std::array<Encoder, 6> encoders;
    for (std::size_t i = 0; i < encoders.size(); ++i)
        encoders[i].font = fonts[i];
    fieldCodes = &encoders[std::size_t(fieldFont() == fonts[0] ? FontSlot::Regular : FontSlot::Helvetica)];
    fieldCodes->standsInForRequiredFace = theme.facesRequired && !fonts[0];

    std::vector<PdfRect> sizes;
    sizes.reserve(pages.size());
    for (const PageOps& page : pages)
        sizes.emplace_back(0, 0, page.width, page.height);
    // One call for all pages, and the pages then taken from the root's kids in order: creating
    // or fetching pages one by one walks the page tree each time.
    const int firstPage = doc.GetPageCount();
    doc.CreatePages(sizes);
    PdfObject* root = doc.GetPagesTree()->GetObject();
    const PdfObject* kids = root->GetDictionary().GetKey(PdfName("Kids"));
    const bool flat = firstPage == 0 && kids && kids->IsArray() && kids->GetArray().size() == pages.size();
    std::unique_ptr<PdfPage> wrapper;

    ContentWriter w;
    Deflater deflater;
    int pageIndex = firstPage;
    for (const PageOps& page : pages) {
        PdfPage* pdfPage = nullptr;
        if (flat) {
            const PdfObject& kid = kids->GetArray()[std::size_t(pageIndex++)];
            wrapper = std::make_unique<PdfPage>(doc.GetObjects().GetObject(kid.GetReference()), std::deque<PdfObject*>{root});
            pdfPage = wrapper.get();
        } else {
            pdfPage = doc.GetPage(pageIndex++);
        }
        const double H = page.height;
        w.out.clear();
        w.out.reserve(page.ops.size() * 48 + 256);
        std::optional<Op::Rgb> fillColor, strokeColor;
        double strokeWidth = -1;
        int font = -1;
        double fontSize = -1;
        bool inText = false;
        bool pendingStroke = false; // rectangles collected into one path, stroked together
        std::uint8_t fontsUsed = 0;
        std::vector<int> imagesUsed;
        const auto same = [](const Op::Rgb& a, const Op::Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
        const auto flush = [&] {
            if (pendingStroke)
                w.op("S\n");
            pendingStroke = false;
            if (inText)
                w.op("ET\n");
            inText = false;
        };
        const auto setFill = [&](const Op::Rgb& c) {
            if (!fillColor || !same(*fillColor, c)) {
                w.color(c, "rg\n");
                fillColor = c;
            }
        };
        const auto setStroke = [&](const Op::Rgb& c, double width) {
            if (!strokeColor || !same(*strokeColor, c)) {
                w.color(c, "RG\n");
                strokeColor = c;
            }
            if (strokeWidth != width) {
                w.number(width);
                w.op("w\n");
                strokeWidth = width;
            }
        };
        std::vector<std::pair<const Op*, PdfRect>> fields;
        for (const Op& op : page.ops) {
            switch (op.kind) {
            case Op::Kind::Text: {
                if (pendingStroke) {
                    w.op("S\n");
                    pendingStroke = false;
                }
                if (!inText) {
                    w.op("BT\n");
                    inText = true;
                }
                const int slot = int(op.font);
                if (font != slot || fontSize != op.size) {
                    w.out += '/';
                    w.out += fonts[std::size_t(slot)]->GetIdentifier().GetName();
                    w.out += ' ';
                    w.number(op.size);
                    w.op("Tf\n");
                    font = slot;
                    fontSize = op.size;
                    fontsUsed |= std::uint8_t(1u << slot);
                }
                setFill(op.fill);
                w.op("1 0 0 1 ");
                w.number(op.x);
                w.number(H - op.y);
                w.op("Tm ");
                encoders[std::size_t(slot)].write(w.out, page.text.constData() + op.text);
                break;
            }
            case Op::Kind::Line:
                flush();
                setStroke(op.stroke, op.size);
                w.number(op.x);
                w.number(H - op.y);
                w.op("m ");
                w.number(op.w);
                w.number(H - op.h);
                w.op("l S\n");
                break;
            case Op::Kind::Rect: {
                const bool strokeOnly = op.hasStroke && !op.hasFill && int(op.radius) == 0;
                if (strokeOnly && pendingStroke && same(*strokeColor, op.stroke) && strokeWidth == op.size) {
                    w.rect(op.x, H - op.y - op.h, op.w, op.h, 0);
                    break;
                }
                flush();
                if (op.hasFill)
                    setFill(op.fill);
                if (op.hasStroke)
                    setStroke(op.stroke, op.size);
                w.rect(op.x, H - op.y - op.h, op.w, op.h, op.radius);
                if (strokeOnly)
                    pendingStroke = true;
                else
                    w.op(op.hasFill && op.hasStroke ? "B\n" : op.hasFill ? "f\n" : "S\n");
                break;
            }
            case Op::Kind::Image: {
                flush();
                PdfImage* img = images[std::size_t(op.index)].get();
                w.op("q ");
                w.number(op.w);
                w.op("0 0 ");
                w.number(op.h);
                w.number(op.x);
                w.number(H - op.y - op.h);
                w.out += "cm /";
                w.out += img->GetIdentifier().GetName();
                w.op(" Do Q\n");
                if (std::find(imagesUsed.begin(), imagesUsed.end(), op.index) == imagesUsed.end())
                    imagesUsed.push_back(op.index);
                break;
            }
            case Op::Kind::TextField:
            case Op::Kind::CheckBox:
                fields.push_back({&op, PdfRect(op.x, H - op.y - op.h, op.w, op.h)});
                break;
            }
        }
        flush();

        for (std::size_t i = 0; i < fonts.size(); ++i)
            if (fontsUsed & (1u << i))
                pdfPage->AddResource(fonts[i]->GetIdentifier(), fonts[i]->GetObject()->Reference(), PdfName("Font"));
        for (int index : imagesUsed) {
            PdfImage* img = images[std::size_t(index)].get();
            pdfPage->AddResource(img->GetIdentifier(), img->GetObjectReference(), PdfName("XObject"));
        }
        deflater.write(pdfPage->GetContentsForAppending(), w.out);

        for (const auto& [op, rect] : fields) {
            if (op->kind == Op::Kind::TextField)
                paintTextField(pdfPage, rect, textFields[std::size_t(op->index)]);
            else
                paintCheckBox(pdfPage, rect, checkBoxes[std::size_t(op->index)]);
        }
    }
    if (!textFields.empty())
        fieldCodes->addLatinLetters();
    for (Encoder& e : encoders)
        e.registerGlyphs();
}

PdfDocument::PdfDocument(PdfTheme theme) : d(std::make_unique<Private>())
{
    d->theme = std::move(theme);
}

PdfDocument::~PdfDocument() = default;

void PdfDocument::beginSection(const PageFormat& format)
{
    d->sections.push_back({format, {}, {}, {}});
}

void PdfDocument::setHeader(Blocks blocks)
{
    d->current().header = [blocks = std::move(blocks)](int, int) { return blocks; };
}

void PdfDocument::setHeaderByPart(PartHeader header)
{
    d->current().header = std::move(header);
}

void PdfDocument::setFooter(Footer footer)
{
    d->current().footer = std::move(footer);
}

void PdfDocument::add(BlockPtr block)
{
    if (block)
        d->current().blocks.append(std::move(block));
}

void PdfDocument::add(const Blocks& blocks)
{
    for (const auto& b : blocks)
        add(b);
}

void PdfDocument::setNeedAppearances(bool on)
{
    d->needAppearances = on;
}

void PdfDocument::setTitle(const QString& title)
{
    d->title = title;
}

int PdfDocument::pageCount() const
{
    return d->pageCount;
}

QByteArray PdfDocument::toBytes()
{
    if (d->written)
        throw ExportException(QStringLiteral("Das PDF-Dokument wurde bereits geschrieben."));
    d->written = true;
    d->current();
    try {
        d->createFonts();
        LayoutContext ctx(d->fonts);
        ctx.facesRequired = d->theme.facesRequired;
        ctx.addTextField = [this](const TextFieldOptions& s) {
            d->textFields.push_back(s);
            return int(d->textFields.size()) - 1;
        };
        ctx.addCheckBox = [this](const CheckBoxOptions& s) {
            d->checkBoxes.push_back(s);
            return int(d->checkBoxes.size()) - 1;
        };
        ctx.addImage = [this](const QByteArray& png) { return d->addImage(png); };
        const auto pages = d->layout(ctx);
        d->pageCount = int(pages.size());
        d->paint(pages);
        if (d->needAppearances)
            d->acroForm()->SetNeedAppearances(true);
        if (!d->title.isEmpty())
            d->doc.GetInfo()->SetTitle(pdfText(d->title));
        // The document embeds only the subsets of its own font cache.
        for (const auto& subset : d->subsets) {
            if (subset)
                subset->EmbedSubsetFont();
        }
        PdfRefCountedBuffer buffer;
        PdfOutputDevice device(&buffer);
        d->doc.Write(&device);
        return QByteArray(buffer.GetBuffer(), qsizetype(device.GetLength()));
    } catch (const PdfError& e) {
        // PoDoFo's errors are no std::exception: they would not reach a future's caller.
        throw ExportException(QStringLiteral("Das PDF-Dokument konnte nicht erstellt werden (%1).")
                                  .arg(QString::fromUtf8(PdfError::ErrorName(e.GetError()))));
    }
}

} // namespace velun::pdf
