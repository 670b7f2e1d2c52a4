#pragma once

// The PDF layout layer: blocks (text, tables, images, boxes, form fields) flowing over A4
// pages, written with PoDoFo. A document in a few lines:
//
//   pdf::PdfDocument doc(theme);                       // faces, see PdfTheme
//   doc.beginSection(pdf::PageFormat::a4Landscape(pdf::Insets::all(28)));
//   doc.setHeader({pdf::text(u"Jubilare 2025"_s, {.size = 16, .face = pdf::FontFace::Bold})});
//   doc.setFooter([](int page, int pages) {
//       return pdf::Blocks{pdf::text(u"Seite %1 von %2"_s.arg(page).arg(pages), {.size = 8}, pdf::Align::Right)};
//   });
//   auto table = std::make_shared<pdf::PdfTable>(QList{pdf::ColumnWidth::flex(2), pdf::ColumnWidth::intrinsic()});
//   table->addHeaderRow({pdf::TableCell::text(u"Name"_s, bold), pdf::TableCell::text(u"Jahre"_s, bold)},
//                       pdf::Color::hex(u"#E0E0E0"));
//   table->addRow({pdf::TableCell::text(u"Anna\nMüller"_s), pdf::TableCell::text(u"25"_s)});
//   doc.add(table);                                    // header row repeats on every page
//   doc.add(pdf::fillSpacer());                        // what follows stands at the page's bottom
//   doc.add(pdf::textField({.name = u"ort"_s, .value = u"Berlin"_s, .width = 200, .maxLength = 40}));
//   QByteArray bytes = doc.toBytes();                  // throws ExportException
//
// Blocks are laid out only in toBytes(); a document is written once.

#include "formats/pdf/pdf_blocks.h"
#include "formats/pdf/pdf_table.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace velun::pdf {

class PdfDocument {
public:
    explicit PdfDocument(PdfTheme theme = {});
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Starts a new page in this format; the blocks added after it flow over as many pages as
    // they need. Adding a block without a section starts an A4 portrait one.
    void beginSection(const PageFormat& format);
    // Drawn at the top of every page of the current section, inside the margins.
    void setHeader(Blocks blocks);
    // The same, made for each page from the part of a table in parts that the page shows (0 of
    // 0 on pages without one). Its height is taken before the page's part is known, so it
    // should not change with the part.
    using PartHeader = std::function<Blocks(int part, int parts)>;
    void setHeaderByPart(PartHeader header);
    // Drawn at the bottom of every page of the current section; page numbers count the whole
    // document. Called once more with (1, 1) to reserve its height.
    using Footer = std::function<Blocks(int page, int pageCount)>;
    void setFooter(Footer footer);

    void add(BlockPtr block);
    void add(const Blocks& blocks);

    // "/NeedAppearances true" in the form dictionary: viewers draw field values themselves.
    void setNeedAppearances(bool on);
    // Document information.
    void setTitle(const QString& title);

    // Lays out and writes the document. Throws ExportException (also for PoDoFo's failures).
    QByteArray toBytes();
    // The number of pages written by toBytes().
    int pageCount() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace velun::pdf
