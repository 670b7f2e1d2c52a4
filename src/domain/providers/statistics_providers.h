#pragma once

#include "core/state/providers.h"
#include "domain/models/ordered_text_map.h"
#include "domain/models/stat_date_range.h"
#include "domain/models/stat_series.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace velun {

// The dimensions of the statistics, key to label, in the order offered: "total", "activity",
// then "company" ("og") or "ogName" ("lf"), then "contributionGroup".
OrderedTextMap statDimensionsFor(bool isLf);

// The chosen dimension when the mode offers it, else "total"; the choice itself stays.
QString effectiveStatDimension(const QString& chosen, bool isLf);

// The statistics screen's choices; they live for the run and survive closing the screen.
inline const StateProvider<QString> statDimensionProvider { "statDimensionProvider",
    [](Ref&) { return std::make_unique<StateController<QString>>(QStringLiteral("total")); } };
// Empty: the six largest buckets are drawn.
inline const StateProvider<QSet<QString>> statSelectedBucketsProvider { "statSelectedBucketsProvider",
    [](Ref&) { return std::make_unique<StateController<QSet<QString>>>(QSet<QString> {}); } };
// Absent: every date.
inline const StateProvider<std::optional<StatDateRange>> statDateRangeProvider { "statDateRangeProvider",
    [](Ref&) { return std::make_unique<StateController<std::optional<StatDateRange>>>(std::nullopt); } };

QFuture<QStringList> computeStatBuckets(Ref& ref);
QFuture<QList<StatSeries>> computeStatSeries(Ref& ref);

// Every bucket of the effective dimension in the active mode; empty for "total".
inline const FutureProvider<QStringList> statBucketsProvider { "statBucketsProvider", &computeStatBuckets };
// The series to draw for the active mode and the choices above.
inline const FutureProvider<QList<StatSeries>> statSeriesProvider { "statSeriesProvider", &computeStatSeries };

} // namespace velun
