/*
 * Moves the entries of an opened call list into the database and sums up what happened. The static
 * functions work on a Connection handed in by the caller, while the overloads that return a future
 * pass the same work to db_->run. A transfer filters the entries, loads the mode's known member
 * numbers once, then handles the entries in list order: create, assign, record the call. The
 * counts it gathers feed the message text.
 */
#include "domain/services/delegation_transfer_service.h"

#include "data/database/app_database.h"
#include "data/database/tables/members_table.h"
#include "domain/services/delegate_service.h"
#include "domain/services/phone_list_service.h"

using namespace Qt::StringLiterals;

namespace velun {

DelegationTransferService::DelegationTransferService(std::shared_ptr<AppDatabase> db) : db_(std::move(db)) {}

QList<ImportedMember> DelegationTransferService::entriesToTransfer(const QList<ImportedMember>& entries)
{
    QList<ImportedMember> out;
    for (const ImportedMember& m : entries) {
        if (m.memberId && !m.memberId->isEmpty())
            out.append(m);
    }
    return out;
}

QSet<QString> DelegationTransferService::knownMemberIds(Connection& c, const QString& dataMode)
{
    QSet<QString> ids;
    c.queryEach(u"SELECT member_id FROM members WHERE data_mode = ?"_s, {dataMode},
        [&](const QVariantList& row) { ids.insert(row.value(0).toString()); });
    return ids;
}

DelegationTransferCounts DelegationTransferService::transfer(Connection& c, const QList<ImportedMember>& entries,
    qint64 delegateId, const QString& dataMode, bool createMissing, const QHash<QString, bool>& keepExisting,
    const QDateTime& now)
{
    return c.transaction([&](Connection& tx) {
        DelegationTransferCounts counts;
        // Read inside the transaction and extended below on each insert, so a number that appears
        // twice in the list is created once; its second entry is still assigned and counted.
        QSet<QString> known = knownMemberIds(tx, dataMode);
        for (const ImportedMember& e : entriesToTransfer(entries)) {
            const QString& id = *e.memberId;
            if (!known.contains(id)) {
                // An unknown member that may not be created is passed over whole: no assignment,
                // no call record, no count.
                if (!createMissing)
                    continue;
                MembersCompanion m;
                m.memberId = id;
                m.lastName = e.lastName.value_or(QString());
                m.firstName = e.firstName.value_or(QString());
                m.street = e.address;
                m.mobilePrivate = e.mobile;
                m.phonePrivate = e.landline;
                m.emailPrivate = e.email;
                m.company1 = e.company;
                m.ogName = e.ogName;
                m.dataMode = dataMode;
                m.importedAt = now;
                tx.insert<MembersTable>(m);
                known.insert(id);
                ++counts.created;
            }
            DelegateService::assignDelegate(tx, id, delegateId, dataMode);
            ++counts.assigned;
            if (!e.isMarked())
                continue;
            // Three outcomes: no entry adds the call, true leaves the stored calls and drops the
            // new one, false deletes the stored calls before the new one is written. A replacement
            // counts under replaced only, not under callsAdded as well.
            const auto decision = keepExisting.constFind(id);
            if (decision == keepExisting.cend()) {
                ++counts.callsAdded;
            } else if (*decision) {
                ++counts.kept;
                continue;
            } else {
                PhoneListService::deleteCallRecordsForMember(tx, id, dataMode);
                ++counts.replaced;
            }
            // An empty list becomes none rather than an empty text; several notes are joined into
            // one text with line breaks between them.
            const std::optional<QString> notes
                = e.callNotes.isEmpty() ? std::nullopt : std::optional<QString>(e.callNotes.join(u'\n'));
            PhoneListService::addCallRecord(tx, id, dataMode, notes, e.reached);
        }
        return counts;
    });
}

QString DelegationTransferService::successMessage(const DelegationTransferCounts& counts)
{
    // Three assignments, one new member and one replaced call give "3 zugeordnet · 1 neu angelegt
    // · 1 ersetzt".
    QStringList parts{QString::number(counts.assigned) + u" zugeordnet"_s};
    const auto add = [&](int n, const QString& text) {
        if (n > 0)
            parts.append(QString::number(n) + text);
    };
    add(counts.created, u" neu angelegt"_s);
    add(counts.callsAdded, u" Anrufe"_s);
    add(counts.replaced, u" ersetzt"_s);
    add(counts.kept, u" behalten"_s);
    return parts.join(u" · "_s);
}

QFuture<QSet<QString>> DelegationTransferService::knownMemberIds(const QString& dataMode) const
{
    return db_->run([dataMode](Connection& c) { return knownMemberIds(c, dataMode); });
}

QFuture<DelegationTransferCounts> DelegationTransferService::transfer(const QList<ImportedMember>& entries,
    qint64 delegateId, const QString& dataMode, bool createMissing, const QHash<QString, bool>& keepExisting) const
{
    return db_->run([=](Connection& c) {
        // The time is taken when the job runs, not when the transfer is requested, and goes into
        // importedAt of created members.
        return transfer(c, entries, delegateId, dataMode, createMissing, keepExisting, QDateTime::currentDateTime());
    });
}

} // namespace velun
