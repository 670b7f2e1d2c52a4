/*
 * Reads the movements of the active data mode for four lists: entries, group changes, exits and
 * all. Each loader passes its extra condition and sort order to one shared query, which watches
 * the mode and the database.
 */
#include "domain/providers/movement_providers.h"

#include "core/utils/clock.h"
#include "core/utils/local_day.h"
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"

namespace velun {

namespace {

// The extra condition must be empty or start with " AND", as it is appended to the mode test. That
// test holds the first placeholder, so the mode is put before the caller's parameters.
QFuture<QList<MovementData>> select(Ref& ref, const QString& where, QVariantList params, const QString& orderBy)
{
    const QString mode = ref.watch(activeViewProvider);
    params.prepend(mode);
    return ref.watch(databaseProvider)->run([where, params, orderBy](Connection& c) {
        return c.select<MovementsTable>(
            { .where = QStringLiteral("\"data_mode\" = ?") + where, .params = params, .orderBy = orderBy });
    });
}

} // namespace

QFuture<QList<MovementData>> loadEntryMovements(Ref& ref)
{
    // On 17 May the cut-off is 1 May at local midnight.
    const QDate today = Clock::today();
    // A day on or after the first of the month is a moment on or after its local midnight.
    const QDateTime cutOff = startOfLocalDay(QDate(today.year(), today.month(), 1));
    return select(ref,
        QStringLiteral(" AND \"movement_type\" = 'entry' AND \"entry_date\" IS NOT NULL AND \"entry_date\" >= ?"),
        { cutOff }, QStringLiteral("\"entry_date\" ASC"));
}

QFuture<QList<MovementData>> loadOgChangeMovements(Ref& ref)
{
    return select(ref, QStringLiteral(" AND \"movement_type\" = 'og_change'"), {}, QStringLiteral("\"created_at\" DESC"));
}

QFuture<QList<MovementData>> loadExitMovements(Ref& ref)
{
    // IS NULL yields 0 for dated exits and 1 for undated ones, so the dated come first.
    return select(ref, QStringLiteral(" AND \"movement_type\" = 'exit'"), {},
        QStringLiteral("\"exit_date\" IS NULL, \"exit_date\" DESC"));
}

QFuture<QList<MovementData>> loadAllMovements(Ref& ref)
{
    return select(ref, {}, {}, QStringLiteral("\"created_at\" DESC"));
}

} // namespace velun
