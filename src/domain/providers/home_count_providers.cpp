/*
 * Loads the home screen's counts and newest import records by querying the shared database handle.
 * The mode is copied into the query, and watching it makes a mode switch load the numbers again;
 * auditors and strike leaders go without it. Single-number queries share one helper, while the
 * member count walks the rows itself.
 */
#include "domain/providers/home_count_providers.h"

#include "core/utils/clock.h"
#include "core/utils/local_day.h"
#include "core/utils/white_space_trim.h"
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"

namespace velun {

namespace {

// Takes the first column of the first row, or 0 when the query gives no row. The statement and its
// parameters are copied into the job, which may run after the caller has returned.
QFuture<int> count(Ref& ref, const QString& sql, QVariantList params)
{
    return ref.watch(databaseProvider)->run([sql, params](Connection& c) {
        const SqlRows rows = c.query(sql, params);
        return rows.isEmpty() ? 0 : rows.rows.at(0).value(0).toInt();
    });
}

} // namespace

QFuture<int> loadMemberCount(Ref& ref)
{
    const QString mode = ref.watch(activeViewProvider);
    return ref.watch(databaseProvider)->run([mode](Connection& c) {
        int n = 0;
        c.queryEachView(QStringLiteral("SELECT first_name, last_name FROM members WHERE data_mode = ? "
                                       "AND is_active = 1 AND is_in_exit_process = 0"),
            { mode }, [&n](const SqlRowView& row) {
                // COUNT(*) alone would not do, as trimWhiteSpace decides what is blank: the names
                // " " and "" are skipped, "" and "Meier" count as one member.
                if (!trimWhiteSpace(row.text(0)).isEmpty() || !trimWhiteSpace(row.text(1)).isEmpty())
                    ++n;
            });
        return n;
    });
}

QFuture<int> loadBoardMembersCount(Ref& ref)
{
    const QString mode = ref.watch(activeViewProvider);
    return count(ref,
        QStringLiteral("SELECT COUNT(*) FROM board_members WHERE data_mode = ? AND end_date IS NULL"), { mode });
}

QFuture<int> loadAuditorsCount(Ref& ref)
{
    return count(ref, QStringLiteral("SELECT COUNT(*) FROM auditors WHERE end_date IS NULL"), {});
}

QFuture<int> loadStrikeLeadersCount(Ref& ref)
{
    return count(ref, QStringLiteral("SELECT COUNT(*) FROM strike_leaders WHERE end_date IS NULL"), {});
}

QFuture<int> loadExitsCount(Ref& ref)
{
    const QString mode = ref.watch(activeViewProvider);
    return count(ref,
        QStringLiteral("SELECT COUNT(*) FROM movements WHERE data_mode = ? AND movement_type = 'exit'"), { mode });
}

QFuture<int> loadOgChangeCount(Ref& ref)
{
    const QString mode = ref.watch(activeViewProvider);
    return count(ref,
        QStringLiteral("SELECT COUNT(*) FROM movements WHERE data_mode = ? AND movement_type = 'og_change'"),
        { mode });
}

QFuture<int> loadNewEntriesCount(Ref& ref)
{
    const QString mode = ref.watch(activeViewProvider);
    // On 17 May the limit becomes 1 May 00:00 local time: an entry of 30 April stays out, one of 1
    // June counts.
    const QDate today = Clock::today();
    // A day on or after the first of the month is a moment on or after its midnight.
    const QDateTime cutOff = startOfLocalDay(QDate(today.year(), today.month(), 1));
    return count(ref,
        QStringLiteral("SELECT COUNT(*) FROM movements WHERE data_mode = ? AND movement_type = 'entry' "
                       "AND entry_date IS NOT NULL AND entry_date >= ?"),
        { mode, cutOff });
}

QFuture<int> loadOutdatedDataCount(Ref& ref)
{
    const QString mode = ref.watch(activeViewProvider);
    // The comparison below is strict, so a confirmation exactly 365 times 24 hours old is not
    // counted yet.
    const QDateTime cutOff = Clock::now().addSecs(-365LL * 24 * 3600);
    return count(ref,
        QStringLiteral("SELECT COUNT(*) FROM members WHERE data_mode = ? AND is_active = 1 "
                       "AND is_in_exit_process = 0 AND mte_since IS NOT NULL AND mte_since < ?"),
        { mode, cutOff });
}

QFuture<QList<ImportRecordData>> loadLatestImportRecords(Ref& ref)
{
    const QString mode = ref.watch(activeViewProvider);
    return ref.watch(databaseProvider)->run([mode](Connection& c) {
        return c.select<ImportRecordsTable>({ .where = QStringLiteral("\"data_mode\" = ?"),
            .params = { mode },
            .orderBy = QStringLiteral("\"import_date\" DESC"),
            .limit = 5 });
    });
}

const ImportRecordData* currentDataRecord(const QList<ImportRecordData>& records)
{
    // Relies on records sorted newest first, as the first match wins: after a successful movement
    // import and a failed "xlsx", a successful "stammdaten" in third place is returned. The
    // pointer leads into `records` and is valid only while that list is alive and unchanged; null
    // means no match.
    for (const ImportRecordData& r : records) {
        const bool masterData = r.importType == u"stammdaten" || r.importType == u"xlsx" || r.importType == u"lf_xlsx";
        if (masterData && r.status == u"success")
            return &r;
    }
    return nullptr;
}

} // namespace velun
