#include "domain/services/member_import_run.h"

#include "core/errors/app_exception.h"
#include "core/utils/white_space_trim.h"
#include "data/database/app_database.h"
#include "data/database/deferred_indexes.h"
#include "data/database/import_history.h"
#include "data/database/tables/import_records_table.h"

#include <QPromise>

namespace velun {

qint64 MemberImportRun::insertImportRecord(Connection& c, const QString& importType, const QString& fileName,
    const std::optional<QString>& ogName, const QDateTime& importDate, qint64 recordCount, const QString& dataMode)
{
    ImportRecordsCompanion r;
    r.importType = importType;
    r.fileName = fileName;
    r.ogName = ogName;
    r.importDate = importDate;
    r.recordCount = recordCount;
    r.status = ImportRecordStatus::inProgress;
    r.dataMode = dataMode;
    return c.insert<ImportRecordsTable>(r);
}

void MemberImportRun::markSuccess(Connection& c, qint64 importRecordId)
{
    ImportHistory::setImportStatus(c, importRecordId, ImportRecordStatus::success);
}

void MemberImportRun::markError(Connection& c, qint64 importRecordId, const QString& message) noexcept
{
    try {
        ImportHistory::setImportStatus(c, importRecordId, ImportRecordStatus::error, message);
    } catch (...) {
    }
}

SbvConflicts MemberImportRun::reconcileSbv(Connection& c, const QString& dataMode, const SbvSnapshot& snapshot)
{
    SbvConflicts conflicts;
    for (const auto& [memberId, remembered] : snapshot) {
        const QList<MemberData> found
            = c.select<MembersTable>({ .where = QStringLiteral("\"member_id\" = ? AND \"data_mode\" = ?"),
                .params = { memberId, dataMode },
                .limit = 1 });
        if (found.isEmpty())
            continue; // not in this delivery: the flag leaves with the member
        const MemberData& m = found.first();
        if (!m.sbv || m.sbv->isEmpty())
            ImportSupport::updateMemberSbv(c, memberId, dataMode, remembered);
        else if (*m.sbv != remembered)
            conflicts.append(
                { memberId, trimWhiteSpace(QString(m.firstName + u' ' + m.lastName)).toString(), remembered, *m.sbv });
    }
    return conflicts;
}

namespace {

// `ofMode`: the members of the plan's mode now, as the field snapshot counted them.
bool replacesMostOfTable(Connection& c, const MemberImportPlan& plan, qint64 ofMode)
{
    const qint64 all
        = c.query(QStringLiteral("SELECT count(*) FROM \"members\"")).rows.value(0).value(0).toLongLong();
    const qint64 incoming = std::max<qint64>(plan.rowCount, plan.recordCount);
    return DeferredIndexes::worthIt(ofMode + incoming, all + incoming);
}

} // namespace

MemberImportOutcome MemberImportRun::run(Connection& c, const MemberImportPlan& plan)
{
    MemberImportOutcome outcome;
    // Outside the transaction, so the record tells of a run that failed.
    outcome.importRecordId = insertImportRecord(
        c, plan.importType, plan.fileName, plan.ogName, plan.dataDate, plan.recordCount, plan.dataMode);
    outcome.sbvConflicts = replaceMembers(c, plan, outcome.importRecordId);
    return outcome;
}

SbvConflicts MemberImportRun::replaceMembers(Connection& c, const MemberImportPlan& plan, qint64 recordId)
{
    // A replacement touches every page of the members table and its eight indexes; the
    // default page cache of 2 MiB would spill them to the file again and again. The larger
    // cache stays for the rest of the run, which keeps the next import's reads warm too.
    c.execute(QStringLiteral("PRAGMA cache_size = -16384"));
    try {
        return c.transaction([&](Connection& t) {
            const SbvSnapshot sbv = ImportSupport::snapshotSbv(t, plan.dataMode);
            const MemberFieldSnapshot fields = ImportSupport::snapshotMemberFields(t, plan.dataMode);
            std::optional<DeferredIndexes> deferred;
            if (replacesMostOfTable(t, plan, fields.size()))
                deferred.emplace(t, QString::fromLatin1(MembersTable::name));
            t.remove<MembersTable>(QStringLiteral("\"data_mode\" = ?"), { plan.dataMode });
            if (plan.afterMembersDeleted)
                plan.afterMembersDeleted(t);
            if (plan.mappedBatches) {
                for (const QList<MembersCompanion>& batch : plan.mappedBatches())
                    t.batchInsert<MembersTable>(batch);
            } else {
                QDateTime importedAt;
                insertInBatches<MembersTable>(t, plan.rowCount, [&](qsizetype i) {
                    // Stored in whole seconds: one reading per batch is as good as one per row.
                    if (i % batchSize == 0)
                        importedAt = QDateTime::currentDateTimeUtc();
                    MembersCompanion m = plan.mapRow(i, recordId, importedAt);
                    // What the columns' defaults would say, without SQLite working out the
                    // time twice for every row.
                    m.createdAt = importedAt;
                    m.updatedAt = importedAt;
                    return m;
                });
            }
            if (deferred)
                deferred->rebuild();
            ImportSupport::cleanupOrphanedCustomFieldValues(t, plan.dataMode);
            SbvConflicts conflicts = reconcileSbv(t, plan.dataMode, sbv);
            ImportSupport::writeCategorySnapshots(t, recordId, plan.dataDate, plan.dataMode);
            ImportSupport::recordMemberChanges(t, recordId, plan.dataDate, plan.dataMode, fields);
            if (plan.beforeSuccess)
                plan.beforeSuccess(t, recordId);
            markSuccess(t, recordId);
            return conflicts;
        });
    } catch (...) {
        markError(c, recordId, errorText(std::current_exception()));
        throw;
    }
}

MemberImportOutcome MemberImportRun::runMappedAlongside(
    AppDatabase& db, MemberImportPlan plan, const std::function<QList<QList<MembersCompanion>>(qint64)>& mapAll)
{
    MemberImportOutcome outcome;
    outcome.importRecordId = db.run([&plan](Connection& c) {
                                   return insertImportRecord(c, plan.importType, plan.fileName, plan.ogName,
                                       plan.dataDate, plan.recordCount, plan.dataMode);
                               }).result();
    QPromise<QList<QList<MembersCompanion>>> handoff;
    QFuture<QList<QList<MembersCompanion>>> mapped = handoff.future();
    handoff.start();
    plan.mappedBatches = [mapped] { return mapped.result(); };
    const qint64 recordId = outcome.importRecordId;
    QFuture<SbvConflicts> run = db.run([&plan, recordId](Connection& c) { return replaceMembers(c, plan, recordId); });
    try {
        handoff.addResult(mapAll(recordId));
    } catch (...) {
        handoff.setException(std::current_exception());
    }
    handoff.finish();
    outcome.sbvConflicts = run.result();
    return outcome;
}

void MemberImportRun::writeBackfill(
    Connection& c, const QDateTime& date, const QString& dataMode, const QList<MembersCompanion>& rows)
{
    ImportSupport::writeBackfillFromCompanions(c, date, dataMode, rows);
}

} // namespace velun
