#pragma once

#include "data/database/tables/import_records_table.h"
#include "data/database/tables/member_stat_snapshots_table.h"
#include "domain/models/stat_date_range.h"
#include "domain/models/stat_series.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace velun {

class Connection;

// The statistics chart's data: the buckets of a dimension and the series to draw, made from
// the import records and the statistics rows of one data mode.
class StatisticsSeries {
public:
    // Without a choice of buckets, this many of the largest are drawn.
    static constexpr int topBucketCount = 6;
    static inline const QString totalLabel = QStringLiteral("Gesamt");

    // The distinct buckets of the rows, in plain code-unit order.
    static QStringList buckets(const QList<MemberStatSnapshotData>& rows);

    // "Gesamt": a point per successful member import (its record count) and per back-filled
    // "total" row, in the range, by date. Always exactly one series.
    static QList<StatSeries> totalSeries(const QList<ImportRecordData>& successfulImports,
        const QList<MemberStatSnapshotData>& totalRows, const std::optional<StatDateRange>& range);

    // One series per bucket, ordered by bucket text: the chosen buckets that have points in
    // the range, or without a choice the six whose latest count in the range is largest.
    static QList<StatSeries> bucketSeries(const QList<MemberStatSnapshotData>& rows, const QSet<QString>& chosen,
        const std::optional<StatDateRange>& range);

    // The same, read inside a database job. `dimension` is the effective one.
    static QStringList loadBuckets(Connection& c, const QString& dataMode, const QString& dimension);
    static QList<StatSeries> loadSeries(Connection& c, const QString& dataMode, const QString& dimension,
        const QSet<QString>& chosen, const std::optional<StatDateRange>& range);
};

} // namespace velun
