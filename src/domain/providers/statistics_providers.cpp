/*
 * Computes the bucket names and data series of the statistics for the active data mode. Both
 * loaders first watch their inputs, including the chosen dimension, and then run the query in a
 * database job that works on copies of those values. A change of any watched input therefore leads
 * to a new query.
 */
#include "domain/providers/statistics_providers.h"

#include "data/database/app_database.h"
#include "data/database/import_support.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "domain/services/statistics_series.h"

namespace velun {

namespace {

bool isLf(Ref& ref)
{
    return ref.watch(activeViewProvider) == QLatin1String("lf");
}

} // namespace

// The two modes differ in one entry: lf offers ogName where the other offers company.
OrderedTextMap statDimensionsFor(bool isLf)
{
    if (isLf) {
        return { { StatDimension::total, QStringLiteral("Gesamt") },
            { StatDimension::activity, QStringLiteral("Berufsgruppe") },
            { StatDimension::ogName, QStringLiteral("Ortsgruppe") },
            { StatDimension::contributionGroup, QStringLiteral("Beitragsgruppe") } };
    }
    return { { StatDimension::total, QStringLiteral("Gesamt") },
        { StatDimension::activity, QStringLiteral("Berufsgruppe") },
        { StatDimension::company, QStringLiteral("Unternehmen") },
        { StatDimension::contributionGroup, QStringLiteral("Beitragsgruppe") } };
}

// The stored choice may not exist in the current mode. With company chosen, lf mode falls back to
// total; the choice itself is not changed, so it applies again after switching back.
QString effectiveStatDimension(const QString& chosen, bool isLf)
{
    return statDimensionsFor(isLf).contains(chosen) ? chosen : StatDimension::total;
}

QFuture<QStringList> computeStatBuckets(Ref& ref)
{
    const bool lf = isLf(ref);
    const QString mode = ref.watch(activeViewProvider);
    const QString dimension = effectiveStatDimension(ref.watch(statDimensionProvider), lf);
    return ref.watch(databaseProvider)->run([mode, dimension](Connection& c) {
        return StatisticsSeries::loadBuckets(c, mode, dimension);
    });
}

QFuture<QList<StatSeries>> computeStatSeries(Ref& ref)
{
    const bool lf = isLf(ref);
    const QString mode = ref.watch(activeViewProvider);
    const QString dimension = effectiveStatDimension(ref.watch(statDimensionProvider), lf);
    // Buckets and date range are watched here but not in computeStatBuckets, so changing them does
    // not reload the bucket list.
    const QSet<QString> chosen = ref.watch(statSelectedBucketsProvider);
    const std::optional<StatDateRange> range = ref.watch(statDateRangeProvider);
    return ref.watch(databaseProvider)->run([mode, dimension, chosen, range](Connection& c) {
        return StatisticsSeries::loadSeries(c, mode, dimension, chosen, range);
    });
}

} // namespace velun
