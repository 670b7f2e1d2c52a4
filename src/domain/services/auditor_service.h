#pragma once

#include "domain/models/auditor_with_details.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace velun {

class AppDatabase;
class Connection;

// The local group's auditors ("Kassenprüfer") in list order, with their audit records. An
// ended term keeps its row and records but is never shown again.
class AuditorService {
public:
    explicit AuditorService(std::shared_ptr<AppDatabase> db);

    QFuture<QList<AuditorWithDetails>> getActiveAuditorsWithDetails() const;
    // Yields the new row's id; the new auditor comes last.
    QFuture<qint64> addAuditor(const QString& memberId, const QDateTime& electedDate);
    QFuture<void> reorderAuditor(qint64 id, bool up);
    QFuture<void> updateAuditor(qint64 id, const QDateTime& electedDate);
    // Ends the term; the audit records stay.
    QFuture<void> removeAuditor(qint64 id);
    QFuture<void> addAuditRecord(qint64 auditorId, const QDateTime& auditDate, const std::optional<QString>& notes);
    QFuture<void> deleteAuditRecord(qint64 id);
    QFuture<QStringList> getAllAuditorEmails() const;

    // The list as above, for readers already on the database worker.
    static QList<AuditorWithDetails> readActiveAuditors(Connection& c);

private:
    std::shared_ptr<AppDatabase> db_;
};

} // namespace velun
