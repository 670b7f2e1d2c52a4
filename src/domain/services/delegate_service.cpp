/*
 * Keeps the delegates and the link from members to them; the link lives in the phone-list entry,
 * not in the delegate's row. The static functions do the work on a connection handed in, and the
 * member functions of the same name pass copies of their arguments to them in a database job.
 * Counting builds on grouping, unassigning on assigning, and finding by name on listing and
 * creating, so a change to one of these shows in the other.
 */
#include "domain/services/delegate_service.h"

#include "data/database/app_database.h"
#include "data/database/tables/phone_list_entries_table.h"

#include <QDateTime>

namespace velun {

DelegateService::DelegateService(std::shared_ptr<AppDatabase> db) : db_(std::move(db)) {}

QList<DelegateData> DelegateService::getAllDelegates(Connection& c, const QString& dataMode)
{
    return c.select<DelegatesTable>(
        { .where = QStringLiteral("data_mode = ?"), .params = { dataMode }, .orderBy = QStringLiteral("name ASC") });
}

DelegateData DelegateService::createDelegate(Connection& c, const QString& name, const QString& dataMode,
    std::optional<qint64> color, const std::optional<QString>& notes)
{
    DelegatesCompanion row;
    row.name = name;
    row.dataMode = dataMode;
    row.color = color;
    row.notes = notes;
    const qint64 id = c.insert<DelegatesTable>(row);
    // The row is read back so that the caller also gets the id and whatever else the store filled
    // in; first() relies on the insert having succeeded.
    return c.select<DelegatesTable>({ .where = QStringLiteral("id = ?"), .params = { id } }).first();
}

void DelegateService::updateDelegate(
    Connection& c, qint64 id, const QString& name, const std::optional<QString>& notes, std::optional<qint64> color)
{
    // The data mode is not among the values set, so a delegate stays in its mode.
    DelegatesCompanion change;
    change.name = name;
    change.notes = notes;
    change.color = color;
    change.updatedAt = QDateTime::currentDateTime();
    c.update<DelegatesTable>(change, QStringLiteral("id = ?"), { id });
}

void DelegateService::deleteDelegate(Connection& c, qint64 id)
{
    // Frees the entries before the delegate goes, so that none points to a removed row. The
    // entries themselves stay; a field set to none writes NULL, while a field not set is left
    // alone.
    PhoneListEntriesCompanion free;
    free.delegateId = std::nullopt;
    c.update<PhoneListEntriesTable>(free, QStringLiteral("delegate_id = ?"), { id });
    c.remove<DelegatesTable>(QStringLiteral("id = ?"), { id });
}

void DelegateService::assignDelegate(
    Connection& c, const QString& memberId, std::optional<qint64> delegateId, const QString& dataMode)
{
    // Number and mode together find the entry, so one member number can have different delegates
    // in the two modes.
    const auto found = c.select<PhoneListEntriesTable>(
        { .where = QStringLiteral("member_id = ? AND data_mode = ?"), .params = { memberId, dataMode } });
    // This also holds for a call without a delegate: unassigning a member who has no entry makes
    // one whose delegate is empty.
    if (found.isEmpty()) {
        PhoneListEntriesCompanion entry;
        entry.memberId = memberId;
        entry.dataMode = dataMode;
        entry.delegateId = delegateId;
        c.insert<PhoneListEntriesTable>(entry);
        return;
    }
    PhoneListEntriesCompanion change;
    change.delegateId = delegateId;
    change.updatedAt = QDateTime::currentDateTime();
    c.update<PhoneListEntriesTable>(change, QStringLiteral("id = ?"), { found.first().id });
}

void DelegateService::unassignDelegate(Connection& c, const QString& memberId, const QString& dataMode)
{
    assignDelegate(c, memberId, std::nullopt, dataMode);
}

MembersByDelegate DelegateService::getMembersByDelegate(Connection& c, const QString& dataMode)
{
    MembersByDelegate out;
    const auto rows = c.select<PhoneListEntriesTable>(
        { .where = QStringLiteral("data_mode = ? AND delegate_id IS NOT NULL"), .params = { dataMode } });
    // The query has left out the rows without a delegate, so the dereference always finds a value.
    for (const auto& row : rows)
        out[*row.delegateId].append(row.memberId);
    return out;
}

DelegateMemberCounts DelegateService::getDelegateMemberCounts(Connection& c, const QString& dataMode)
{
    // Derived from the grouping: a delegate listed with two member numbers counts 2.
    DelegateMemberCounts out;
    for (const auto& [id, members] : getMembersByDelegate(c, dataMode))
        out.insert(id, int(members.size()));
    return out;
}

qint64 DelegateService::findOrCreateByName(Connection& c, const QString& name, const QString& dataMode)
{
    // Only the comparison is in lower case. With "anna" stored, "ANNA" yields its id; with no
    // match, the new delegate gets the name just as given.
    const QString wanted = name.toLower();
    for (const auto& d : getAllDelegates(c, dataMode)) {
        if (d.name.toLower() == wanted)
            return d.id;
    }
    return createDelegate(c, name, dataMode, std::nullopt).id;
}

QFuture<QList<DelegateData>> DelegateService::getAllDelegates(const QString& dataMode) const
{
    // The argument is copied into the job, as the reference may be gone when it runs. The
    // connection as first argument selects the static form.
    return db_->run([dataMode](Connection& c) { return getAllDelegates(c, dataMode); });
}

QFuture<DelegateData> DelegateService::createDelegate(const QString& name, const QString& dataMode,
    std::optional<qint64> color, const std::optional<QString>& notes) const
{
    return db_->run(
        [name, dataMode, color, notes](Connection& c) { return createDelegate(c, name, dataMode, color, notes); });
}

QFuture<void> DelegateService::updateDelegate(
    qint64 id, const QString& name, const std::optional<QString>& notes, std::optional<qint64> color) const
{
    return db_->run([id, name, notes, color](Connection& c) { updateDelegate(c, id, name, notes, color); });
}

QFuture<void> DelegateService::deleteDelegate(qint64 id) const
{
    return db_->run([id](Connection& c) { deleteDelegate(c, id); });
}

QFuture<void> DelegateService::assignDelegate(
    const QString& memberId, std::optional<qint64> delegateId, const QString& dataMode) const
{
    return db_->run(
        [memberId, delegateId, dataMode](Connection& c) { assignDelegate(c, memberId, delegateId, dataMode); });
}

QFuture<void> DelegateService::unassignDelegate(const QString& memberId, const QString& dataMode) const
{
    return db_->run([memberId, dataMode](Connection& c) { unassignDelegate(c, memberId, dataMode); });
}

QFuture<MembersByDelegate> DelegateService::getMembersByDelegate(const QString& dataMode) const
{
    return db_->run([dataMode](Connection& c) { return getMembersByDelegate(c, dataMode); });
}

QFuture<DelegateMemberCounts> DelegateService::getDelegateMemberCounts(const QString& dataMode) const
{
    return db_->run([dataMode](Connection& c) { return getDelegateMemberCounts(c, dataMode); });
}

QFuture<qint64> DelegateService::findOrCreateByName(const QString& name, const QString& dataMode) const
{
    return db_->run([name, dataMode](Connection& c) { return findOrCreateByName(c, name, dataMode); });
}

} // namespace velun
