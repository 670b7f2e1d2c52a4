#pragma once

#include "data/database/connection.h"
#include "data/database/import_support.h"
#include "data/database/tables/members_table.h"
#include "domain/models/sbv_conflict.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace velun {

class AppDatabase;
class Connection;

// One member import as every member file takes it (text file or workbook): what to store and
// how to get the rows. The hooks let a workbook import add its own steps at their places.
struct MemberImportPlan {
    QString importType; // "stammdaten", "xlsx" or "lf_xlsx"
    QString fileName;
    QString ogName; // the import's group name (the record's, not the members')
    QDateTime dataDate;
    QString dataMode;
    qint64 recordCount = 0; // what the import record reports
    // The member rows, mapped by the caller while the transaction runs (see
    // runMappedAlongside) and taken one encoded batch at a time, each call handing back the
    // batch taken before once it is stored; no value ends the rows.
    std::function<std::optional<EncodedRows>(EncodedRows&& stored)> nextBatch;
    // Inside the transaction, right after the mode's members were deleted.
    std::function<void(Connection&)> afterMembersDeleted;
    // Inside the transaction, after the members and snapshots, before the change log (members
    // added here are in the log's comparison).
    std::function<void(Connection&, qint64 importRecordId)> beforeChangeLog;
    // Inside the transaction, after the change log, before the record reads "success".
    std::function<void(Connection&, qint64 importRecordId)> beforeSuccess;
};

struct MemberImportOutcome {
    qint64 importRecordId = 0;
    SbvConflicts sbvConflicts;
};

// The shared run of a member import on the database worker: the import record goes in with
// "in_progress" as a statement of its own; then one transaction snapshots the SBV flags and
// tracked fields, replaces the mode's members in batches, removes orphaned custom-field
// values, restores the SBV flags, writes the category snapshots and the change log, and sets
// the record to "success". When the transaction fails, everything in it is rolled back, the
// record is set to "error" with the failure's text, and the failure is rethrown.
class MemberImportRun {
public:
    static constexpr qsizetype batchSize = 100;

    // The transaction alone, for a record inserted before; on failure the record is set to
    // "error" and the failure rethrown.
    static SbvConflicts replaceMembers(Connection& c, const MemberImportPlan& plan, qint64 importRecordId);
    // Hands one mapped batch to the running transaction; false when the run has ended (failed)
    // and takes no more.
    using BatchSink = std::function<bool(QList<MembersCompanion>&& batch)>;
    // From a thread other than the database worker: inserts the record, starts the
    // transaction and maps the rows on the calling thread meanwhile (`mapAll` gets the new
    // record's id and hands over batches of at most batchSize), so mapping and the database
    // work overlap and only a limited number of batches is held at a time. Blocks until the
    // run ends.
    static MemberImportOutcome runMappedAlongside(AppDatabase& db, MemberImportPlan plan,
        const std::function<void(qint64 importRecordId, const BatchSink& hand)>& mapAll);
    // Maps the rows [first, first + count) of a file whose rows can be mapped in any order;
    // called from several threads at once, each time for rows of its own.
    using MapRows = std::function<QList<MembersCompanion>(qint64 importRecordId, qsizetype first, qsizetype count)>;
    // As runMappedAlongside, for `rowCount` such rows: with cores to spare beside the
    // database worker, up to two more threads map batches too, and the batches still go in
    // in file order. `mappers` 0 lets the cores the process may use decide.
    static MemberImportOutcome runMappedInParallel(
        AppDatabase& db, MemberImportPlan plan, qsizetype rowCount, const MapRows& mapRows, int mappers = 0);

    // Inserts `count` rows in batches of `batchSize`, mapping each batch just before it goes
    // in (so a large file is never held as insert sets all at once).
    template <class T, class Map> static void insertInBatches(Connection& c, qsizetype count, Map&& mapOne);

    // Import record statements, also for the movement import.
    static qint64 insertImportRecord(Connection& c, const QString& importType, const QString& fileName,
        const std::optional<QString>& ogName, const QDateTime& importDate, qint64 recordCount, const QString& dataMode);
    static void markSuccess(Connection& c, qint64 importRecordId);
    // Best effort after a rollback: the failure being reported matters more than this write.
    static void markError(Connection& c, qint64 importRecordId, const QString& message) noexcept;

    // Puts remembered SBV flags back on members that arrived without one; a member who
    // arrived with a different value becomes a conflict for the user to settle.
    static SbvConflicts reconcileSbv(Connection& c, const QString& dataMode, const SbvSnapshot& snapshot);

    // Statistics of an older file only: no record, no member, no change log.
    static void writeBackfill(
        Connection& c, const QDateTime& date, const QString& dataMode, const QList<MembersCompanion>& rows);
};

template <class T, class Map> void MemberImportRun::insertInBatches(Connection& c, qsizetype count, Map&& mapOne)
{
    QList<typename T::Companion> batch;
    batch.reserve(batchSize);
    for (qsizetype start = 0; start < count; start += batchSize) {
        batch.clear();
        const qsizetype end = std::min(count, start + batchSize);
        for (qsizetype i = start; i < end; ++i)
            batch.append(mapOne(i));
        c.batchInsert<T>(batch);
    }
}

} // namespace velun
