#pragma once

#include "domain/services/export/exporter_base.h"

#include <QByteArray>
#include <QDate>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <optional>

namespace velun {

// The statistics chart on one A4 landscape page: title, breakdown and period, the chart
// picture as large as the page allows, the line names and the date of creation.
class StatisticsExporter : public ExporterBase {
public:
    // Built on a pool thread (a large chart picture takes a moment to compress). A picture
    // that does not decode fails the future with the document writer's message.
    QFuture<QByteArray> buildChartPdf(const QByteArray& chartPng, const QString& dimensionLabel,
        const std::optional<QDate>& start, const std::optional<QDate>& end, const QStringList& seriesLabels,
        const QString& title) const;

    // The document itself, on the caller's thread; `today` is the creation date.
    static QByteArray buildPdf(const pdf::PdfTheme& theme, const QByteArray& chartPng, const QString& dimensionLabel,
        const std::optional<QDate>& start, const std::optional<QDate>& end, const QStringList& seriesLabels,
        const QString& title, QDate today);

    // "Gesamter Zeitraum" unless both ends are known, else "dd.MM.yyyy – dd.MM.yyyy".
    static QString periodText(const std::optional<QDate>& start, const std::optional<QDate>& end);
};

} // namespace velun
