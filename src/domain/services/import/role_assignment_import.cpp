/*
 * Records a change of office as two steps in one transaction: endFirstOpenRow closes the person's
 * open row, then a fresh row without an end date is inserted. For auditors a third step moves or
 * removes the audit records that point at the closed row. The AppDatabase overloads hand the
 * matching Connection form to the database as a job and do no work of their own.
 */
#include "domain/services/import/role_assignment_import.h"

#include "data/database/app_database.h"
#include "data/database/tables/auditors_table.h"
#include "data/database/tables/board_members_table.h"
#include "data/database/tables/strike_leaders_table.h"

namespace velun {

namespace {

// The open row of lowest id that `where` selects, ended now; its id, or nothing.
template <class T> std::optional<qint64> endFirstOpenRow(Connection& c, const QString& where, const QVariantList& params)
{
    // The end_date test is appended as text, so `where` must hold conditions joined by AND. With
    // "a = ? OR b = ?" the test would bind to the second half alone and closed rows could be
    // picked. Should a person have several open rows, the limit of 1 leaves the later ones open.
    const auto rows = c.select<T>(SelectQuery { where + QStringLiteral(" AND end_date IS NULL"), params,
        QStringLiteral("id"), 1 });
    // Normal for someone who enters the office for the first time; the callers then just insert.
    if (rows.isEmpty())
        return std::nullopt;
    const qint64 id = rows.first().id;
    typename T::Companion end;
    end.endDate = QDateTime::currentDateTime();
    c.update<T>(end, QStringLiteral("id = ?"), { id });
    return id;
}

} // namespace

void RoleAssignmentImport::replaceBoardMember(Connection& c, const QString& dataMode, const QString& memberId,
    const QString& position, qint64 sortOrder, const QDateTime& startDate)
{
    c.transaction([&](Connection& tx) {
        // Has to come before the insert: for a member without an open row, the search would
        // otherwise find the new row and end it at once.
        endFirstOpenRow<BoardMembersTable>(
            tx, QStringLiteral("member_id = ? AND data_mode = ?"), { memberId, dataMode });
        BoardMembersCompanion row;
        row.memberId = memberId;
        row.position = position;
        row.startDate = startDate;
        row.sortOrder = sortOrder;
        row.dataMode = dataMode;
        tx.insert<BoardMembersTable>(row);
    });
}

qint64 RoleAssignmentImport::replaceAuditor(
    Connection& c, const QDateTime& electedDate, const QString& memberId, qint64 sortOrder, AuditRecords records)
{
    return c.transaction([&](Connection& tx) {
        // Matched by member id alone; the data mode plays no part for auditors. The id is kept
        // because the audit records still refer to it.
        const std::optional<qint64> ended
            = endFirstOpenRow<AuditorsTable>(tx, QStringLiteral("member_id = ?"), { memberId });
        AuditorsCompanion row;
        row.memberId = memberId;
        row.electedDate = electedDate;
        row.sortOrder = sortOrder;
        // Inserted before the records are handled, since moving them needs the new id. If row 7
        // was ended and row 12 added, records with auditor_id 7 are changed to 12.
        const qint64 newId = tx.insert<AuditorsTable>(row);
        if (ended) {
            if (records == AuditRecords::MoveToNewRow) {
                AuditRecordsCompanion move;
                move.auditorId = newId;
                tx.update<AuditRecordsTable>(move, QStringLiteral("auditor_id = ?"), { *ended });
            } else {
                tx.remove<AuditRecordsTable>(QStringLiteral("auditor_id = ?"), { *ended });
            }
        }
        return newId;
    });
}

void RoleAssignmentImport::replaceStrikeLeader(
    Connection& c, const QString& memberId, const std::optional<QString>& notes, qint64 sortOrder)
{
    c.transaction([&](Connection& tx) {
        endFirstOpenRow<StrikeLeadersTable>(tx, QStringLiteral("member_id = ?"), { memberId });
        StrikeLeadersCompanion row;
        row.memberId = memberId;
        row.notes = notes;
        row.sortOrder = sortOrder;
        tx.insert<StrikeLeadersTable>(row);
    });
}

QFuture<void> RoleAssignmentImport::replaceBoardMember(AppDatabase& db, const QString& dataMode,
    const QString& memberId, const QString& position, qint64 sortOrder, const QDateTime& startDate)
{
    // Captured by copy although the parameters are references, because the job may run after this
    // call has returned and the caller's strings are gone.
    return db.run([=](Connection& c) { replaceBoardMember(c, dataMode, memberId, position, sortOrder, startDate); });
}

QFuture<qint64> RoleAssignmentImport::replaceAuditor(
    AppDatabase& db, const QDateTime& electedDate, const QString& memberId, qint64 sortOrder, AuditRecords records)
{
    return db.run([=](Connection& c) { return replaceAuditor(c, electedDate, memberId, sortOrder, records); });
}

QFuture<void> RoleAssignmentImport::replaceStrikeLeader(
    AppDatabase& db, const QString& memberId, const std::optional<QString>& notes, qint64 sortOrder)
{
    return db.run([=](Connection& c) { replaceStrikeLeader(c, memberId, notes, sortOrder); });
}

} // namespace velun
