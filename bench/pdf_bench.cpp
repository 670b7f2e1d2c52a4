// Times the PDF layout layer on a member list: a 6-column table of 20,000 rows (about 700
// A4 landscape pages) with the header row repeated on every page and a page footer, set in
// the embedded Roboto subsets. Prints wall and CPU time and the peak memory.
//   pdf_bench [ROWS] [FILE]   (FILE: also write the document there)
#include "formats/pdf/pdf_document.h"

#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include "velun_assets.h"

using namespace velun;
using namespace Qt::StringLiterals;

namespace {

// Builds the whole document in memory, turns it into bytes and reports what that cost. Both clocks
// start before the fonts are named and are read after toBytes(), so font loading, filling the
// table and layout all count, while writing the file does not. The processor clock covers all
// threads of the process, so it can exceed the wall time if work runs in parallel.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number gives 0, which leaves a table with just its header row.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuMs();

    const QString fonts = QStringLiteral(VELUN_ASSETS_DIR "/fonts/");
    pdf::PdfDocument doc({fonts + u"Roboto-Regular.ttf"_s, fonts + u"Roboto-Bold.ttf"_s, fonts + u"Roboto-Italic.ttf"_s});
    doc.beginSection(pdf::PageFormat::a4Landscape(pdf::Insets::all(28)));
    doc.setHeader({pdf::text(u"Mitgliederliste OG Köln – Stand 07.03.2025"_s, {.size = 14, .face = pdf::FontFace::Bold}),
                   pdf::spacer(6)});
    // A function is needed because the number of pages is known only once the table has been laid
    // out; page 3 of 700 reads "Seite 3 von 700".
    doc.setFooter([](int page, int pages) {
        return pdf::Blocks{pdf::text(u"Seite %1 von %2"_s.arg(page).arg(pages), {.size = 8}, pdf::Align::Right)};
    });
    // One width per column, in the order of the six cells that the header and each row add.
    auto table = std::make_shared<pdf::PdfTable>(QList{pdf::ColumnWidth::intrinsic(), pdf::ColumnWidth::flex(2),
                                                       pdf::ColumnWidth::flex(3), pdf::ColumnWidth::flex(2),
                                                       pdf::ColumnWidth::flex(3), pdf::ColumnWidth::intrinsic()});
    const pdf::TextStyle head{.size = 9, .face = pdf::FontFace::Bold};
    const pdf::TextStyle cell{.size = 9};
    table->addHeaderRow({pdf::TableCell::text(u"Mitglieds-ID"_s, head), pdf::TableCell::text(u"Name"_s, head),
                         pdf::TableCell::text(u"Adresse"_s, head), pdf::TableCell::text(u"Telefon"_s, head),
                         pdf::TableCell::text(u"E-Mail"_s, head), pdf::TableCell::text(u"Geburtsdatum"_s, head)},
                        pdf::Color::hex(u"#E0E0E0"));
    for (int i = 0; i < rows; ++i) {
        // Row 4 gets the date 05.03.1970, padded to two digits. The no-break space keeps the phone
        // number on one line, and odd rows get a light grey fill.
        table->addRow({pdf::TableCell::text(QString::number(4000000 + i), cell),
                       pdf::TableCell::text(u"Müller, Jürgen"_s, cell),
                       pdf::TableCell::text(u"Hauptstraße %1, 50667 Köln"_s.arg(i % 300 + 1), cell),
                       pdf::TableCell::text(u"0171\u00a0%1"_s.arg(1000000 + i), cell),
                       pdf::TableCell::text(u"j.mueller%1@example.org"_s.arg(i), cell),
                       pdf::TableCell::text(u"%1.03.1970"_s.arg(i % 28 + 1, 2, 10, QLatin1Char('0')), cell)},
                      i % 2 ? std::optional(pdf::Color::gray(0.96)) : std::nullopt);
    }
    doc.add(table);
    // Has to come before pageCount() is read for the output.
    const QByteArray bytes = doc.toBytes();

    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    // Linux reports ru_maxrss in KiB, so 204,800 prints as 200. It is the peak of the whole
    // process, not of the layout alone.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%d rows, %d pages, %.1f MB: %.0f ms wall, %.0f ms CPU, peak %.0f MB\n", rows, doc.pageCount(),
                double(bytes.size()) / 1e6, wall, cpuMs() - cpuStart, double(usage.ru_maxrss) / 1024.0);
    if (argc > 2) {
        QFile f(QString::fromLocal8Bit(argv[2]));
        // A failed open or a short write ends with exit code 1, after the figures have been
        // printed.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
    }
    return 0;
}
