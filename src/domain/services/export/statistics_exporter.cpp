/*
 * Puts an already rendered chart image on an A4 landscape page, between a title with breakdown and
 * period above and the series names and creation date below. The public call copies its inputs
 * into a pool job, which waits for the theme and then lays out the blocks in the order they are
 * added.
 */
#include "domain/services/export/statistics_exporter.h"

#include "core/utils/clock.h"
#include "core/utils/off_thread.h"

using namespace Qt::StringLiterals;

namespace velun {

QString StatisticsExporter::periodText(const std::optional<QDate>& start, const std::optional<QDate>& end)
{
    // One missing bound is enough for the whole period to be named; a lone start or end date is
    // not shown.
    if (!start || !end)
        return u"Gesamter Zeitraum"_s;
    return formatDate(*start) + u" – "_s + formatDate(*end);
}

QByteArray StatisticsExporter::buildPdf(const pdf::PdfTheme& theme, const QByteArray& chartPng,
    const QString& dimensionLabel, const std::optional<QDate>& start, const std::optional<QDate>& end,
    const QStringList& seriesLabels, const QString& title, QDate today)
{
    const pdf::Color grey = pdf::Color::hex(u"#616161");
    pdf::PdfDocument doc(theme);
    doc.setTitle(title);
    doc.beginSection(pdf::PageFormat::a4Landscape(pdf::Insets::all(28)));
    doc.add(pdf::text(title, { .size = 20, .face = pdf::FontFace::Bold }));
    doc.add(pdf::spacer(4));
    doc.add(pdf::text(u"Aufschlüsselung: "_s + dimensionLabel + u"   ·   "_s + periodText(start, end),
        { .size = 11, .color = grey }));
    doc.add(pdf::spacer(12));
    doc.add(pdf::image({ .png = chartPng, .align = pdf::Align::Center, .fillHeight = true }));
    doc.add(pdf::spacer(8));
    // Without series only this line drops out; the spacers around it stay.
    if (!seriesLabels.isEmpty())
        doc.add(pdf::text(u"Linien: "_s + seriesLabels.join(u", "_s), { .size = 9, .color = grey }));
    doc.add(pdf::spacer(4));
    doc.add(pdf::text(u"Erstellt am "_s + formatDate(today), { .size = 8, .color = pdf::Color::hex(u"#9E9E9E") }));
    return doc.toBytes();
}

QFuture<QByteArray> StatisticsExporter::buildChartPdf(const QByteArray& chartPng, const QString& dimensionLabel,
    const std::optional<QDate>& start, const std::optional<QDate>& end, const QStringList& seriesLabels,
    const QString& title) const
{
    // Read before the job is queued, so the page shows the day of the request even if the job runs
    // after midnight.
    const QDate today = Clock::today();
    return runOffThread([=] {
        return buildPdf(pdfTheme().result(), chartPng, dimensionLabel, start, end, seriesLabels, title, today);
    });
}

} // namespace velun
