#pragma once

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <optional>

namespace velun {

class AppDatabase;
class Connection;

// Enters a person in an office: the person's first open row of that office (end_date empty)
// is ended now, and a new open row is added. Ended rows stay as history; is_active is never
// touched. The Connection forms run inside the caller's transaction; the AppDatabase forms
// are one database job each.
class RoleAssignmentImport {
public:
    // What becomes of the audit records of the auditor row that is ended.
    enum class AuditRecords { Delete, MoveToNewRow };

    // Only an open row of the same data mode is ended, so a faction member entered in one
    // data set never ends a board office of the other.
    static void replaceBoardMember(Connection& c, const QString& dataMode, const QString& memberId,
        const QString& position, qint64 sortOrder, const QDateTime& startDate);
    // Yields the id of the new auditor row.
    static qint64 replaceAuditor(Connection& c, const QDateTime& electedDate, const QString& memberId,
        qint64 sortOrder, AuditRecords records = AuditRecords::Delete);
    static void replaceStrikeLeader(
        Connection& c, const QString& memberId, const std::optional<QString>& notes, qint64 sortOrder);

    static QFuture<void> replaceBoardMember(AppDatabase& db, const QString& dataMode, const QString& memberId,
        const QString& position, qint64 sortOrder, const QDateTime& startDate);
    static QFuture<qint64> replaceAuditor(AppDatabase& db, const QDateTime& electedDate, const QString& memberId,
        qint64 sortOrder, AuditRecords records = AuditRecords::Delete);
    static QFuture<void> replaceStrikeLeader(
        AppDatabase& db, const QString& memberId, const std::optional<QString>& notes, qint64 sortOrder);
};

} // namespace velun
