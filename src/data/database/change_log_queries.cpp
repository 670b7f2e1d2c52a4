/*
 * Reads, acknowledges and prunes rows per data mode by handing caller-written conditions to the
 * Connection templates, which build the rest of each statement.
 */
#include "data/database/change_log_queries.h"

#include "data/database/connection.h"
#include "data/database/tables/member_stat_snapshots_table.h"

namespace velun {

namespace {

MemberChangesCompanion seen()
{
    // Only `acknowledged` is assigned, so the updates below write that one column and leave the
    // others of each row as they are.
    MemberChangesCompanion values;
    values.acknowledged = true;
    return values;
}

} // namespace

QList<MemberChangeData> ChangeLogQueries::unacknowledgedChanges(Connection& c, const QString& dataMode)
{
    return c.select<MemberChangesTable>({ .where = QStringLiteral("\"data_mode\" = ? AND \"acknowledged\" = 0"),
        .params = { dataMode },
        .orderBy = QStringLiteral("\"import_date\" DESC, \"member_id\" ASC, \"id\" ASC") });
}

void ChangeLogQueries::acknowledgeMemberChanges(Connection& c, const QString& memberId, const QString& dataMode)
{
    // The SET value takes the first placeholder, so the member number is bound as the second and
    // the mode as the third.
    c.update<MemberChangesTable>(
        seen(), QStringLiteral("\"member_id\" = ? AND \"data_mode\" = ?"), { memberId, dataMode });
}

void ChangeLogQueries::acknowledgeAllChanges(Connection& c, const QString& dataMode)
{
    c.update<MemberChangesTable>(seen(), QStringLiteral("\"data_mode\" = ?"), { dataMode });
}

qint64 ChangeLogQueries::deleteStatSnapshotsBefore(Connection& c, const QString& dataMode, const QDateTime& date)
{
    return c.remove<MemberStatSnapshotsTable>(
        QStringLiteral("\"data_mode\" = ? AND \"import_date\" < ?"), { dataMode, date });
}

} // namespace velun
