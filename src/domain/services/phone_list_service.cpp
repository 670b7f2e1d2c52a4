/*
 * Reads and writes the entries and call records of a phone list, kept apart by data mode. The work
 * is done by the static functions on a Connection, while the overloads that return a future wrap
 * the static one of the same name in a job for the database. Entries come into being on demand:
 * recording a call or setting the documents flag first goes through getOrCreateEntry. The static
 * functions open no transaction themselves, so a caller that needs several steps to hold together
 * has to provide one.
 */
#include "domain/services/phone_list_service.h"

#include "data/database/app_database.h"

#include <QDateTime>

namespace velun {

PhoneListService::PhoneListService(std::shared_ptr<AppDatabase> db) : db_(std::move(db)) {}

PhoneListEntries PhoneListService::getAllEntries(Connection& c, const QString& dataMode)
{
    PhoneListEntries out;
    const QList<PhoneListEntryData> rows
        = c.select<PhoneListEntriesTable>({ .where = QStringLiteral("data_mode = ?"), .params = { dataMode } });
    out.reserve(rows.size());
    // Inserting replaces an earlier value under the same key, so the hash holds one entry per
    // member number.
    for (const auto& row : rows)
        out.insert(row.memberId, row);
    return out;
}

PhoneCallRecordsByMember PhoneListService::getAllCallRecordsGrouped(Connection& c, const QString& dataMode)
{
    PhoneCallRecordsByMember out;
    // The query sorts across all members, and appending in that order leaves each member's list
    // newest first. A member without calls gets no key at all, so readers must expect a missing
    // list.
    const QList<PhoneCallRecordData> rows = c.select<PhoneCallRecordsTable>({ .where = QStringLiteral("data_mode = ?"),
        .params = { dataMode }, .orderBy = QStringLiteral("call_date DESC") });
    for (const auto& row : rows)
        out[row.memberId].append(row);
    return out;
}

PhoneListEntryData PhoneListService::getOrCreateEntry(Connection& c, const QString& memberId, const QString& dataMode)
{
    // Looking first is what keeps repeated calls from adding a second entry for the same member
    // and mode.
    const auto found = c.select<PhoneListEntriesTable>(
        { .where = QStringLiteral("member_id = ? AND data_mode = ?"), .params = { memberId, dataMode } });
    if (!found.isEmpty())
        return found.first();
    PhoneListEntriesCompanion entry;
    entry.memberId = memberId;
    entry.dataMode = dataMode;
    const qint64 id = c.insert<PhoneListEntriesTable>(entry);
    // Read back by the new id, so the caller gets the complete stored row, including the id and
    // the columns not set above.
    return c.select<PhoneListEntriesTable>({ .where = QStringLiteral("id = ?"), .params = { id } }).first();
}

void PhoneListService::addCallRecord(Connection& c, const QString& memberId, const QString& dataMode,
    const std::optional<QString>& notes, bool reached)
{
    // Called for its effect only: a member with a call recorded here also has an entry.
    getOrCreateEntry(c, memberId, dataMode);
    PhoneCallRecordsCompanion call;
    call.memberId = memberId;
    call.dataMode = dataMode;
    call.callDate = QDateTime::currentDateTime();
    call.reached = reached;
    call.notes = notes;
    c.insert<PhoneCallRecordsTable>(call);
}

void PhoneListService::setDocuments(Connection& c, const QString& memberId, const QString& dataMode, bool hasDocuments)
{
    // The entry is needed for its id, which limits the update to one row. Clearing the flag for a
    // member without an entry therefore creates one as well.
    const PhoneListEntryData entry = getOrCreateEntry(c, memberId, dataMode);
    PhoneListEntriesCompanion change;
    change.hasDocuments = hasDocuments;
    change.updatedAt = QDateTime::currentDateTime();
    c.update<PhoneListEntriesTable>(change, QStringLiteral("id = ?"), { entry.id });
}

void PhoneListService::deleteCallRecord(Connection& c, qint64 id)
{
    // An id that matches no row removes nothing. The member's entry stays, even when this was the
    // last call.
    c.remove<PhoneCallRecordsTable>(QStringLiteral("id = ?"), { id });
}

void PhoneListService::deleteCallRecordsForMember(Connection& c, const QString& memberId, const QString& dataMode)
{
    // The mode is part of the condition because the same member number can have calls in another
    // mode, and those stay.
    c.remove<PhoneCallRecordsTable>(QStringLiteral("member_id = ? AND data_mode = ?"), { memberId, dataMode });
}

void PhoneListService::resetAll(Connection& c, const QString& dataMode)
{
    c.remove<PhoneCallRecordsTable>(QStringLiteral("data_mode = ?"), { dataMode });
    c.remove<PhoneListEntriesTable>(QStringLiteral("data_mode = ?"), { dataMode });
}

QFuture<PhoneListEntries> PhoneListService::getAllEntries(const QString& dataMode) const
{
    // The mode is captured by value because the job may run after the caller's string is gone. The
    // Connection argument selects the static overload, so the job does not need this object.
    return db_->run([dataMode](Connection& c) { return getAllEntries(c, dataMode); });
}

QFuture<PhoneCallRecordsByMember> PhoneListService::getAllCallRecordsGrouped(const QString& dataMode) const
{
    return db_->run([dataMode](Connection& c) { return getAllCallRecordsGrouped(c, dataMode); });
}

QFuture<PhoneListEntryData> PhoneListService::getOrCreateEntry(const QString& memberId, const QString& dataMode) const
{
    // Look-up and insert share one job.
    return db_->run([memberId, dataMode](Connection& c) { return getOrCreateEntry(c, memberId, dataMode); });
}

QFuture<void> PhoneListService::addCallRecord(const QString& memberId, const QString& dataMode,
    const std::optional<QString>& notes, bool reached) const
{
    // The notes are copied along with the rest, and the call is dated when the job runs, not when
    // it is requested.
    return db_->run(
        [memberId, dataMode, notes, reached](Connection& c) { addCallRecord(c, memberId, dataMode, notes, reached); });
}

QFuture<void> PhoneListService::setDocuments(const QString& memberId, const QString& dataMode, bool hasDocuments) const
{
    return db_->run(
        [memberId, dataMode, hasDocuments](Connection& c) { setDocuments(c, memberId, dataMode, hasDocuments); });
}

QFuture<void> PhoneListService::deleteCallRecord(qint64 id) const
{
    return db_->run([id](Connection& c) { deleteCallRecord(c, id); });
}

QFuture<void> PhoneListService::deleteCallRecordsForMember(const QString& memberId, const QString& dataMode) const
{
    return db_->run([memberId, dataMode](Connection& c) { deleteCallRecordsForMember(c, memberId, dataMode); });
}

QFuture<void> PhoneListService::resetAll(const QString& dataMode) const
{
    // One job covers both removals, so they run one after the other on the same connection.
    return db_->run([dataMode](Connection& c) { resetAll(c, dataMode); });
}

} // namespace velun
