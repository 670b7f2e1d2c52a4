// Times the jubilee documents on the jubilees of a large group: the year's PDF list grouped by
// month, its workbook and "Formblatt 21" (20 rows a page), each from rows already read.
//   jubilee_export_bench [JUBILEES] [FOLDER]   (FOLDER: also write the three files there)
#include "core/utils/time_zone_lookup.h"
#include "domain/services/export/exporter_base.h"
#include "domain/services/export/jubilee_exporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace velun;
using namespace Qt::StringLiterals;

namespace {

// Makes jubilee members in memory and measures how long three documents take to build from them.
// main creates the rows once, waits for the PDF theme, and passes each build to timed, which
// prints duration and size and hands back the bytes. The files are written only after the last
// measurement, and only when a folder was given, so disk time stays out of the figures.
QList<JubileeMember> jubilees(int count)
{
    const int years[] = {25, 40, 50, 60, 65, 70};
    QList<JubileeMember> rows;
    for (int i = 0; i < count; ++i) {
        // Spreads the dates evenly over the year: with 2000 rows, i = 1999 gives offset 364, which
        // is 31 December.
        const QDate date = QDate(2026, 1, 1).addDays(i * 365 / std::max(count, 1));
        MemberData m{};
        m.firstName = u"Vorname%1"_s.arg(i);
        m.lastName = u"Nachname-Müller%1"_s.arg(i);
        const int n = years[i % 6];
        // 2026 has no 29 February, so month and day are valid in every entry year, such as 2001
        // for n = 25.
        m.entryDate = QDate(2026 - n, date.month(), date.day()).startOfDay();
        // A third of the members get a phone number, a third an e-mail address, and the rest
        // neither.
        if (i % 3 == 0)
            m.mobilePrivate = u"0170 %1"_s.arg(1000000 + i);
        else if (i % 3 == 1)
            m.emailAih = u"mitglied%1@aih.example"_s.arg(i);
        rows.append({m, n, date.startOfDay()});
    }
    return rows;
}

template <class F>
QByteArray timed(const char* what, F&& build)
{
    const auto start = std::chrono::steady_clock::now();
    QByteArray bytes = build();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-22s %8.1f ms  %9lld bytes\n", what, ms, static_cast<long long>(bytes.size()));
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    pinLocalTimeZoneLookup(); // as the application's entry does
    QCoreApplication app(argc, argv);
    // Text that is not a number becomes 0, which gives an empty list.
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    ExporterBase::setFontDirectoryForTesting(QStringLiteral(":/fonts"));
    // result() blocks until the theme is ready, so its loading counts towards no document.
    const pdf::PdfTheme theme = ExporterBase::pdfTheme().result();
    const QList<JubileeMember> rows = jubilees(count);
    std::printf("%d jubilees\n", count);

    const QByteArray list = timed("list PDF", [&] { return JubileeExporter::buildJubileesPdf(rows, 2026, theme, {2026, 12, 13}); });
    const QByteArray book = timed("list workbook", [&] { return JubileeExporter::buildJubileesWorkbook(rows, 2026); });
    // The rows are selected outside the timer, so the next figure covers the PDF alone.
    const QList<Formblatt21Row> form = JubileeExporter::formblatt21Rows(rows, {2026, 1, 1}, {2026, 12, 31});
    const QByteArray formblatt = timed("Formblatt 21", [&] {
        return JubileeExporter::buildFormblatt21Pdf(form, u"OG Köln"_s, u"Nordrhein-Westfalen"_s, theme);
    });

    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        const std::pair<const char*, const QByteArray*> files[] = {
            {"jubilare.pdf", &list}, {"jubilare.xlsx", &book}, {"formblatt21.pdf", &formblatt}};
        for (const auto& [name, bytes] : files) {
            QFile f(folder + u'/' + QLatin1String(name));
            if (!f.open(QIODevice::WriteOnly) || f.write(*bytes) != bytes->size())
                return 1;
        }
    }
    return 0;
}
