#include "domain/services/member_import_run.h"

#include "core/errors/app_exception.h"
#include "core/utils/white_space_trim.h"
#include "data/database/import_history.h"
#include "data/database/tables/import_records_table.h"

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

MemberImportOutcome MemberImportRun::run(Connection& c, const MemberImportPlan& plan)
{
    MemberImportOutcome outcome;
    // Outside the transaction, so the record tells of a run that failed.
    outcome.importRecordId = insertImportRecord(
        c, plan.importType, plan.fileName, plan.ogName, plan.dataDate, plan.recordCount, plan.dataMode);
    const qint64 recordId = outcome.importRecordId;
    // A replacement touches every page of the members table and its eight indexes; the
    // default page cache of 2 MiB would spill them to the file again and again. The larger
    // cache stays for the rest of the run, which keeps the next import's reads warm too.
    c.execute(QStringLiteral("PRAGMA cache_size = -16384"));
    try {
        c.transaction([&](Connection& t) {
            const SbvSnapshot sbv = ImportSupport::snapshotSbv(t, plan.dataMode);
            const MemberFieldSnapshot fields = ImportSupport::snapshotMemberFields(t, plan.dataMode);
            t.remove<MembersTable>(QStringLiteral("\"data_mode\" = ?"), { plan.dataMode });
            if (plan.afterMembersDeleted)
                plan.afterMembersDeleted(t);
            QDateTime importedAt;
            insertInBatches<MembersTable>(t, plan.rowCount, [&](qsizetype i) {
                // Stored in whole seconds: one reading per batch is as good as one per row.
                if (i % batchSize == 0)
                    importedAt = QDateTime::currentDateTimeUtc();
                return plan.mapRow(i, recordId, importedAt);
            });
            ImportSupport::cleanupOrphanedCustomFieldValues(t, plan.dataMode);
            outcome.sbvConflicts = reconcileSbv(t, plan.dataMode, sbv);
            ImportSupport::writeCategorySnapshots(t, recordId, plan.dataDate, plan.dataMode);
            ImportSupport::recordMemberChanges(t, recordId, plan.dataDate, plan.dataMode, fields);
            if (plan.beforeSuccess)
                plan.beforeSuccess(t, recordId);
            markSuccess(t, recordId);
        });
    } catch (...) {
        markError(c, recordId, errorText(std::current_exception()));
        throw;
    }
    return outcome;
}

void MemberImportRun::writeBackfill(
    Connection& c, const QDateTime& date, const QString& dataMode, const QList<MembersCompanion>& rows)
{
    ImportSupport::writeBackfillFromCompanions(c, date, dataMode, rows);
}

} // namespace velun
