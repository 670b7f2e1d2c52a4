#include "domain/services/member_import_run.h"

#include "core/errors/app_exception.h"
#include "core/utils/white_space_trim.h"
#include "data/database/app_database.h"
#include "data/database/deferred_indexes.h"
#include "data/database/import_history.h"
#include "data/database/sqlite_exception.h"
#include "data/database/tables/import_records_table.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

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

constexpr int memberIdColumn = [] {
    int i = 0;
    while (std::string_view(MembersTable::columns[i].fieldName) != "memberId")
        ++i;
    return i;
}();

// One member's row; a member number that came before in the same delivery is named.
void insertMember(Connection& c, const EncodedRows& rows, qsizetype row)
{
    try {
        c.insertEncoded<MembersTable>(rows, row);
    } catch (const SqliteException& e) {
        const std::optional<QString> memberId = rows.text(row, memberIdColumn);
        if (!e.isUniqueViolation() || !memberId)
            throw;
        if (memberId->isEmpty())
            throw ImportException(QStringLiteral("Mehrere Mitglieder in der Datei haben keine Mitgliedsnummer."));
        throw ImportException(QStringLiteral("Die Mitgliedsnummer %1 kommt in der Datei mehrfach vor.").arg(*memberId));
    }
}

// Rows of the same columns that go in with one statement.
constexpr qsizetype rowsPerInsert = 16;

// The batch's rows in order, up to rowsPerInsert of the same columns at a time. SQLite undoes
// a statement that breaks a rule as a whole; its rows then go in one by one, so the message
// names the row that broke it, as it would without the grouping.
void insertMembers(Connection& c, const EncodedRows& rows)
{
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype n = 1;
        while (n < rowsPerInsert && i + n < rows.size() && rows.mask(i + n) == rows.mask(i))
            ++n;
        if (n > 1 && !rows.mask(i).none()) {
            try {
                c.insertEncoded<MembersTable>(rows, i, n);
                i += n;
                continue;
            } catch (const SqliteException& e) {
                // Any other failure may have ended the transaction: nothing may follow it.
                if (!e.isConstraintViolation())
                    throw;
            }
        }
        for (const qsizetype end = i + n; i < end; ++i)
            insertMember(c, rows, i);
    }
}

qint64 storedMembers(Connection& c)
{
    return c.query(QStringLiteral("SELECT count(*) FROM \"members\"")).rows.value(0).value(0).toLongLong();
}

// `ofMode`: the members of the plan's mode now, as the field snapshot counted them.
bool replacesMostOfTable(const MemberImportPlan& plan, qint64 ofMode, qint64 all)
{
    return DeferredIndexes::worthIt(ofMode + plan.recordCount, all + plan.recordCount);
}

} // namespace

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
            const qint64 all = storedMembers(t);
            std::optional<DeferredIndexes> deferred;
            if (all > 0 && all == fields.size()) {
                // Every stored member is of this mode: a DELETE without condition lets SQLite
                // empty the table and its indexes page by page instead of row by row.
                t.remove<MembersTable>();
                if (replacesMostOfTable(plan, fields.size(), all))
                    deferred.emplace(t, QString::fromLatin1(MembersTable::name));
            } else {
                if (replacesMostOfTable(plan, fields.size(), all))
                    deferred.emplace(t, QString::fromLatin1(MembersTable::name));
                t.remove<MembersTable>(QStringLiteral("\"data_mode\" = ?"), { plan.dataMode });
            }
            if (plan.afterMembersDeleted)
                plan.afterMembersDeleted(t);
            EncodedRows stored;
            while (std::optional<EncodedRows> batch = plan.nextBatch(std::move(stored))) {
                insertMembers(t, *batch);
                stored = std::move(*batch);
            }
            if (deferred)
                deferred->rebuild();
            ImportSupport::cleanupOrphanedCustomFieldValues(t, plan.dataMode);
            SbvConflicts conflicts = reconcileSbv(t, plan.dataMode, sbv);
            ImportSupport::writeCategorySnapshots(t, recordId, plan.dataDate, plan.dataMode);
            if (plan.beforeChangeLog)
                plan.beforeChangeLog(t, recordId);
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

namespace {

// Batches from the mapping threads to the transaction. Enough wait for the mapping to work
// ahead while a re-import takes its snapshots of the stored members, a few MB; a large file
// is still never held as insert sets all at once.
class BatchChannel {
public:
    static constexpr std::size_t capacity = 64;

    // An empty batch to encode the next rows into: one the transaction has stored, whose
    // buffers are already as large as a batch needs, when there is one. Fresh buffers of that
    // size would be mapped anew and faulted in page by page for every batch.
    EncodedRows spare()
    {
        std::lock_guard lock(mutex_);
        if (stored_.empty())
            return {};
        EncodedRows rows = std::move(stored_.back());
        stored_.pop_back();
        rows.clear();
        return rows;
    }
    // Blocks while the channel is full; false once the transaction no longer takes batches.
    bool push(EncodedRows&& batch)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return batches_.size() < capacity || closed_; });
        if (closed_)
            return false;
        batches_.push_back(std::move(batch));
        changed_.notify_all();
        return true;
    }
    // The mapping ended, with the failure that ended it, if any.
    void finish(std::exception_ptr error)
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        error_ = std::move(error);
        changed_.notify_all();
    }
    // The next batch; no value after the last; the mapping's failure is rethrown. `stored`,
    // the batch taken before, goes back for the mapping to fill again.
    std::optional<EncodedRows> pop(EncodedRows&& stored)
    {
        std::unique_lock lock(mutex_);
        if (!stored.isEmpty() && !closed_)
            stored_.push_back(std::move(stored));
        changed_.wait(lock, [this] { return !batches_.empty() || finished_; });
        if (!batches_.empty()) {
            EncodedRows batch = std::move(batches_.front());
            batches_.pop_front();
            changed_.notify_all();
            return batch;
        }
        if (error_)
            std::rethrow_exception(error_);
        return std::nullopt;
    }
    // The transaction has ended (or never ran): the mapping stops at its next batch.
    void close()
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        batches_.clear();
        stored_.clear();
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<EncodedRows> batches_;
    std::vector<EncodedRows> stored_;
    bool finished_ = false;
    bool closed_ = false;
    std::exception_ptr error_;
};

// Closes the channel when the job that holds it is done with, whether it ran or was refused.
struct CloseOnRelease {
    explicit CloseOnRelease(std::shared_ptr<BatchChannel> c)
        : channel(std::move(c))
    {
    }
    CloseOnRelease(const CloseOnRelease&) = delete;
    CloseOnRelease& operator=(const CloseOnRelease&) = delete;
    ~CloseOnRelease() { channel->close(); }
    std::shared_ptr<BatchChannel> channel;
};

// Encodes mapped members into `rows`; on a member the table refuses, the members before it
// stay in `rows` and the failure is rethrown.
void encodeMembers(const QList<MembersCompanion>& batch, EncodedRows& rows)
{
    for (const MembersCompanion& m : batch)
        TableOps<MembersTable>::encode(m, rows);
}

// Inserts the record, then runs the transaction on the worker while `feed` hands it the
// batches through the channel (from the calling thread and any it starts). Blocks until the
// run ends.
MemberImportOutcome runFedBy(
    AppDatabase& db, MemberImportPlan plan, const std::function<void(qint64 importRecordId, BatchChannel&)>& feed)
{
    MemberImportOutcome outcome;
    outcome.importRecordId = db.run([&plan](Connection& c) {
                                   return MemberImportRun::insertImportRecord(c, plan.importType, plan.fileName,
                                       plan.ogName, plan.dataDate, plan.recordCount, plan.dataMode);
                               }).result();
    auto channel = std::make_shared<BatchChannel>();
    plan.nextBatch = [channel](EncodedRows&& stored) { return channel->pop(std::move(stored)); };
    const qint64 recordId = outcome.importRecordId;
    auto release = std::make_shared<CloseOnRelease>(channel);
    QFuture<SbvConflicts> run = db.run([&plan, recordId, release = std::move(release)](Connection& c) {
        const CloseOnRelease done(release->channel);
        return MemberImportRun::replaceMembers(c, plan, recordId);
    });
    try {
        feed(recordId, *channel);
        channel->finish(nullptr);
    } catch (...) {
        channel->finish(std::current_exception());
    }
    outcome.sbvConflicts = run.result();
    return outcome;
}

// Hands the batches of several mapping threads to the channel in file order: a thread that
// has mapped a batch waits for its turn. The first failure in file order ends the mapping,
// after the rows before it, as one thread alone would.
class BatchTurns {
public:
    explicit BatchTurns(qsizetype batches)
        : batches_(batches)
    {
    }
    // The next batch to map; none when all are taken or the mapping has ended.
    std::optional<qsizetype> claim()
    {
        std::lock_guard lock(mutex_);
        if (ended_ || claimed_ == batches_)
            return std::nullopt;
        return claimed_++;
    }
    // Waits until every batch before `batch` is handed over; false when the mapping ended.
    bool awaitTurn(qsizetype batch)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return handed_ == batch || ended_; });
        return !ended_;
    }
    void handedOver()
    {
        std::lock_guard lock(mutex_);
        ++handed_;
        changed_.notify_all();
    }
    // Ends the mapping, with the failure that ends it, if any.
    void end(std::exception_ptr error = nullptr)
    {
        std::lock_guard lock(mutex_);
        if (!ended_)
            error_ = std::move(error);
        ended_ = true;
        changed_.notify_all();
    }
    std::exception_ptr error()
    {
        std::lock_guard lock(mutex_);
        return error_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const qsizetype batches_;
    qsizetype claimed_ = 0;
    qsizetype handed_ = 0;
    bool ended_ = false;
    std::exception_ptr error_;
};

// One mapping thread's share: batches as they come free, each handed over in its turn.
void mapInTurn(BatchTurns& turns, BatchChannel& channel, const MemberImportRun::MapRows& mapRows, qint64 recordId,
    qsizetype rowCount)
{
    try {
        while (const std::optional<qsizetype> batch = turns.claim()) {
            const qsizetype first = *batch * MemberImportRun::batchSize;
            EncodedRows rows = channel.spare();
            std::exception_ptr failure;
            try {
                encodeMembers(mapRows(recordId, first, std::min(MemberImportRun::batchSize, rowCount - first)), rows);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!turns.awaitTurn(*batch))
                return;
            // The rows before a refused one go in first, as they would one by one.
            if (!rows.isEmpty() && !channel.push(std::move(rows))) {
                turns.end(); // the run failed; its failure is what counts
                return;
            }
            if (failure) {
                turns.end(failure);
                return;
            }
            turns.handedOver();
        }
    } catch (...) {
        turns.end(std::current_exception());
    }
}

} // namespace

MemberImportOutcome MemberImportRun::runMappedAlongside(AppDatabase& db, MemberImportPlan plan,
    const std::function<void(qint64 importRecordId, const BatchSink& hand)>& mapAll)
{
    return runFedBy(db, std::move(plan), [&mapAll](qint64 recordId, BatchChannel& channel) {
        // Encoded here, on the mapping thread: the worker then reads a few compact buffers
        // instead of every write set's strings, which this thread's cache holds.
        mapAll(recordId, [&channel](QList<MembersCompanion>&& batch) {
            EncodedRows rows = channel.spare();
            try {
                encodeMembers(batch, rows);
            } catch (...) {
                // The rows before the one refused go in first, as they would one by one.
                if (!rows.isEmpty())
                    channel.push(std::move(rows));
                throw;
            }
            return channel.push(std::move(rows));
        });
    });
}

MemberImportOutcome MemberImportRun::runMappedInParallel(
    AppDatabase& db, MemberImportPlan plan, qsizetype rowCount, const MapRows& mapRows, int mappers)
{
    if (mappers <= 0) {
        // The database worker keeps a core busy; the mapping takes the others, up to the three
        // that keep the worker fed. On two cores a second one would take turns with the worker.
        mappers = std::clamp(QThread::idealThreadCount() - 1, 1, 3);
    }
    return runFedBy(db, std::move(plan), [&](qint64 recordId, BatchChannel& channel) {
        BatchTurns turns((rowCount + batchSize - 1) / batchSize);
        std::vector<std::thread> helpers;
        for (int i = 1; i < mappers; ++i) {
            try {
                helpers.emplace_back([&] { mapInTurn(turns, channel, mapRows, recordId, rowCount); });
            } catch (const std::system_error&) {
                break; // the threads there are map the rest
            }
        }
        mapInTurn(turns, channel, mapRows, recordId, rowCount);
        for (std::thread& helper : helpers)
            helper.join();
        if (const std::exception_ptr error = turns.error())
            std::rethrow_exception(error);
    });
}

void MemberImportRun::writeBackfill(
    Connection& c, const QDateTime& date, const QString& dataMode, const QList<MembersCompanion>& rows)
{
    ImportSupport::writeBackfillFromCompanions(c, date, dataMode, rows);
}

} // namespace velun
