#include "formats/pdf/pdf_document.h"

#include "core/errors/app_exception.h"
#include "formats/pdf/pdf_layout.h"

#include <QFile>
#include <QHash>

#include <podofo/podofo.h>

#include <deque>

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

// Only TrueType files reach PoDoFo: it would otherwise look the name up among the system's
// fonts and embed whatever it finds.
bool isTrueTypeFile(const QString& path)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(4);
    return head == QByteArray("\x00\x01\x00\x00", 4) || head == "true";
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
    page->text.append(text.toUtf8());
    page->text.append('\0');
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

void Flow::newPage()
{
    top_ = format_.margins.top;
    bottom_ = format_.height - format_.margins.bottom;
    newPageHook_(); // opens the page, may draw a header and lower the bottom for the footer
    pageStart_ = top_;
}

void Flow::place(const Block& block, double height)
{
    block.paint(ctx_, x_, top_, width_);
    top_ += height;
}

// ---- the document -------------------------------------------------------------------------

struct PdfDocument::Private {
    struct Section {
        PageFormat format;
        Blocks header;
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
    std::array<PdfFont*, 6> fonts{};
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
    int addImage(const QByteArray& png);
    std::deque<PageOps> layout(LayoutContext& ctx);
    void paint(const std::deque<PageOps>& pages);
    void paintTextField(PdfPage* page, const PdfRect& rect, const TextFieldOptions& options);
    void paintCheckBox(PdfPage* page, const PdfRect& rect, const CheckBoxOptions& options);
    PdfAcroForm* acroForm();
};

void PdfDocument::Private::createFonts()
{
    const QString files[3] = {theme.regularFontFile, theme.boldFontFile, theme.italicFontFile};
    const char* names[3] = {"VelunRegular", "VelunBold", "VelunItalic"};
    for (int i = 0; i < 3; ++i) {
        if (!isTrueTypeFile(files[i]))
            continue;
        try {
            // Each subset needs its own encoding object: a shared one crashes at destruction.
            fonts[i] = doc.CreateFontSubset(names[i], i == 1, i == 2, false, new PdfIdentityEncoding(0, 0xffff, true),
                                            QFile::encodeName(files[i]).constData());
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
        Flow flow(ctx, s.format, [&] {
            pages.push_back({s.format.width, s.format.height, {}, {}});
            pages.back().ops.reserve(1024);
            pageSections.push_back(&s);
            ctx.page = &pages.back();
            Flow& f = *flowPtr;
            f.setBottom(s.format.height - s.format.margins.bottom - footerHeight);
            for (const auto& b : s.header)
                f.place(*b, b->measure(ctx, f.width()));
        });
        flowPtr = &flow;
        flow.newPage();
        flowBlocks(ctx, flow, s.blocks);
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

PdfAcroForm* PdfDocument::Private::acroForm()
{
    PdfAcroForm* form = doc.GetAcroForm(ePdfCreateObject, ePdfAcroFormDefaultAppearance_None);
    PdfDictionary& dict = form->GetObject()->GetDictionary();
    if (!dict.HasKey("DR")) {
        // Viewers that draw the fields themselves take their fonts from here.
        if (!zapf)
            zapf = doc.CreateFont("ZapfDingbats", false, false, true, PdfEncodingFactory::GlobalWinAnsiEncodingInstance(),
                                  PdfFontCache::eFontCreationFlags_AutoSelectBase14);
        PdfDictionary fontsDict;
        fontsDict.AddKey("Helv", fonts[3]->GetObject()->Reference());
        fontsDict.AddKey("ZaDb", zapf->GetObject()->Reference());
        PdfDictionary dr;
        dr.AddKey("Font", fontsDict);
        dict.AddKey("DR", dr);
        dict.AddKey("DA", PdfString("/Helv 0 Tf 0 g"));
    }
    return form;
}

void PdfDocument::Private::paintTextField(PdfPage* page, const PdfRect& rect, const TextFieldOptions& options)
{
    acroForm();
    PdfTextField field(page, rect, &doc);
    field.SetFieldName(pdfText(options.name));
    if (options.maxLength > 0)
        field.SetMaxLen(options.maxLength);
    field.SetMultiLine(options.multiline);
    field.SetText(pdfText(options.value));
    field.GetFieldObject()->GetDictionary().AddKey(
        "DA", PdfString(QStringLiteral("/Helv %1 Tf 0 g").arg(options.fontSize).toLatin1().constData()));

    PdfXObject appearance(PdfRect(0, 0, rect.GetWidth(), rect.GetHeight()), &doc);
    PdfPainter p;
    p.SetPage(&appearance);
    p.Save();
    p.SetClipRect(0, 0, rect.GetWidth(), rect.GetHeight());
    PdfFont* helv = fonts[3];
    p.SetFont(helv);
    helv->SetFontSize(float(options.fontSize));
    p.SetColor(0, 0, 0);
    const QStringList lines = options.multiline ? options.value.split(QLatin1Char('\n')) : QStringList{options.value};
    double y = options.multiline ? rect.GetHeight() - 2 - options.fontSize : (rect.GetHeight() - options.fontSize) / 2 + 0.22 * options.fontSize;
    for (const QString& l : lines) {
        if (!l.isEmpty())
            p.DrawText(2, y, pdfText(options.multiline ? l : QString(l).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        y -= options.fontSize * 1.15;
    }
    p.Restore();
    p.FinishPage();
    field.GetWidgetAnnotation()->SetAppearanceStream(&appearance);
}

void PdfDocument::Private::paintCheckBox(PdfPage* page, const PdfRect& rect, const CheckBoxOptions& options)
{
    acroForm();
    PdfCheckBox box(page, rect, &doc);
    box.SetFieldName(pdfText(options.name));
    box.GetFieldObject()->GetDictionary().AddKey("DA", PdfString("/ZaDb 0 Tf 0 g"));
    const double s = rect.GetWidth();
    PdfXObject on(PdfRect(0, 0, s, s), &doc);
    PdfXObject off(PdfRect(0, 0, s, s), &doc);
    {
        // The tick is drawn as lines, so it needs no font on the reader's machine.
        PdfPainter p;
        p.SetPage(&on);
        p.SetStrokingColor(0, 0, 0);
        p.SetStrokeWidth(std::max(0.8, s * 0.12));
        p.MoveTo(s * 0.2, s * 0.52);
        p.LineTo(s * 0.42, s * 0.25);
        p.LineTo(s * 0.82, s * 0.8);
        p.Stroke();
        p.FinishPage();
        PdfPainter q;
        q.SetPage(&off);
        q.FinishPage();
    }
    box.SetAppearanceChecked(on);
    box.SetAppearanceUnchecked(off);
    box.SetChecked(options.checked);
}

void PdfDocument::Private::paint(const std::deque<PageOps>& pages)
{
    for (const PageOps& page : pages) {
        PdfPage* pdfPage = doc.CreatePage(PdfRect(0, 0, page.width, page.height));
        const double H = page.height;
        PdfPainter p;
        p.SetPage(pdfPage);
        std::optional<Color> fillColor, strokeColor;
        double strokeWidth = -1;
        const auto setFill = [&](const Color& c) {
            if (fillColor != c) {
                p.SetColor(c.r, c.g, c.b);
                fillColor = c;
            }
        };
        const auto setStroke = [&](const Color& c, double w) {
            if (strokeColor != c) {
                p.SetStrokingColor(c.r, c.g, c.b);
                strokeColor = c;
            }
            if (strokeWidth != w) {
                p.SetStrokeWidth(w);
                strokeWidth = w;
            }
        };
        std::vector<std::pair<const Op*, PdfRect>> fields;
        for (const Op& op : page.ops) {
            switch (op.kind) {
            case Op::Kind::Text: {
                PdfFont* f = fonts[std::size_t(op.font)];
                p.SetFont(f);
                f->SetFontSize(float(op.size));
                setFill(op.fill.color());
                p.DrawText(op.x, H - op.y, PdfString(reinterpret_cast<const pdf_utf8*>(page.text.constData() + op.text)));
                break;
            }
            case Op::Kind::Line:
                setStroke(op.stroke.color(), op.size);
                p.DrawLine(op.x, H - op.y, op.w, H - op.h);
                break;
            case Op::Kind::Rect:
                if (op.hasFill)
                    setFill(op.fill.color());
                if (op.hasStroke)
                    setStroke(op.stroke.color(), op.size);
                p.Rectangle(op.x, H - op.y - op.h, op.w, op.h, op.radius, op.radius);
                if (op.hasFill && op.hasStroke)
                    p.FillAndStroke();
                else if (op.hasFill)
                    p.Fill();
                else
                    p.Stroke();
                break;
            case Op::Kind::Image: {
                PdfImage* img = images[std::size_t(op.index)].get();
                p.DrawImage(op.x, H - op.y - op.h, img, op.w / img->GetWidth(), op.h / img->GetHeight());
                break;
            }
            case Op::Kind::TextField:
            case Op::Kind::CheckBox:
                fields.push_back({&op, PdfRect(op.x, H - op.y - op.h, op.w, op.h)});
                break;
            }
        }
        p.FinishPage();
        for (const auto& [op, rect] : fields) {
            if (op->kind == Op::Kind::TextField)
                paintTextField(pdfPage, rect, textFields[std::size_t(op->index)]);
            else
                paintCheckBox(pdfPage, rect, checkBoxes[std::size_t(op->index)]);
        }
    }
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
    d->current().header = std::move(blocks);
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
