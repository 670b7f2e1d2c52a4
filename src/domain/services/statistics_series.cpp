/*
 * Turns import records and statistics rows into the series a chart draws. The two load functions
 * read through ImportHistory on the caller's connection and pass the rows on to functions that
 * need no database. The total has its own path because it merges two sources into one series,
 * while the other dimensions are grouped by bucket. The date range is applied before anything is
 * ranked, so the buckets picked without a choice depend on the range.
 */
#include "domain/services/statistics_series.h"

#include "data/database/import_history.h"
#include "data/database/import_support.h"

#include <algorithm>

namespace velun {

namespace {

bool inRange(const std::optional<StatDateRange>& range, const QDateTime& d)
{
    // No range means no limit.
    return !range || range->contains(d);
}

void sortByDate(QList<StatPoint>& points)
{
    // Stable, so points of the same date stay in the order they were appended; in the total an
    // import's point comes before the back-filled one.
    std::stable_sort(points.begin(), points.end(),
        [](const StatPoint& a, const StatPoint& b) { return a.date < b.date; });
}

} // namespace

QStringList StatisticsSeries::buckets(const QList<MemberStatSnapshotData>& rows)
{
    QSet<QString> seen;
    QStringList out;
    for (const auto& row : rows) {
        if (!seen.contains(row.bucket)) {
            seen.insert(row.bucket);
            out.append(row.bucket);
        }
    }
    // Comparing code units puts "Z" before "a", and "Ä" after "z".
    std::sort(out.begin(), out.end());
    return out;
}

QList<StatSeries> StatisticsSeries::totalSeries(const QList<ImportRecordData>& successfulImports,
    const QList<MemberStatSnapshotData>& totalRows, const std::optional<StatDateRange>& range)
{
    StatSeries total { totalLabel, {} };
    for (const auto& record : successfulImports) {
        if (inRange(range, record.importDate))
            total.points.append({ record.importDate, record.recordCount });
    }
    for (const auto& row : totalRows) {
        if (inRange(range, row.importDate))
            total.points.append({ row.importDate, row.memberCount });
    }
    // A back-fill of an imported date keeps both points.
    sortByDate(total.points);
    return { total };
}

QList<StatSeries> StatisticsSeries::bucketSeries(const QList<MemberStatSnapshotData>& rows,
    const QSet<QString>& chosen, const std::optional<StatDateRange>& range)
{
    QList<StatSeries> collected; // in the order the buckets first occur
    // Holds positions in `collected` rather than pointers, since appending may move the elements.
    QHash<QString, qsizetype> index;
    for (const auto& row : rows) {
        // Rows outside the range are dropped before their bucket gets a series, so each collected
        // series has at least one point. The ranking below relies on that when it calls
        // constLast().
        if (!inRange(range, row.importDate))
            continue;
        auto it = index.find(row.bucket);
        if (it == index.end()) {
            it = index.insert(row.bucket, collected.size());
            collected.append({ row.bucket, {} });
        }
        collected[*it].points.append({ row.importDate, row.memberCount });
    }
    for (auto& s : collected)
        sortByDate(s.points);

    QList<StatSeries> shown;
    if (!chosen.isEmpty()) {
        for (const auto& s : collected) {
            // A chosen bucket without points in the range is left out, and the top limit does not
            // apply to a choice.
            if (chosen.contains(s.label))
                shown.append(s);
        }
    } else {
        shown = collected;
        // Equal counts keep their first-occurrence order, so the cut is the same every time.
        std::stable_sort(shown.begin(), shown.end(), [](const StatSeries& a, const StatSeries& b) {
            // The points are sorted by date, so the last one is the latest. A bucket going from 10
            // to 40 ranks above one going from 50 to 30.
            return a.points.constLast().count > b.points.constLast().count;
        });
        if (shown.size() > topBucketCount)
            shown.resize(topBucketCount);
    }
    // The count only decides which buckets stay; the result is ordered by label.
    std::sort(shown.begin(), shown.end(), [](const StatSeries& a, const StatSeries& b) { return a.label < b.label; });
    return shown;
}

QStringList StatisticsSeries::loadBuckets(Connection& c, const QString& dataMode, const QString& dimension)
{
    if (dimension == StatDimension::total)
        return {};
    return buckets(ImportHistory::statSnapshots(c, dataMode, dimension));
}

QList<StatSeries> StatisticsSeries::loadSeries(Connection& c, const QString& dataMode, const QString& dimension,
    const QSet<QString>& chosen, const std::optional<StatDateRange>& range)
{
    if (dimension == StatDimension::total) {
        return totalSeries(ImportHistory::successfulMemberImports(c, dataMode),
            ImportHistory::statSnapshots(c, dataMode, StatDimension::total), range);
    }
    return bucketSeries(ImportHistory::statSnapshots(c, dataMode, dimension), chosen, range);
}

} // namespace velun
