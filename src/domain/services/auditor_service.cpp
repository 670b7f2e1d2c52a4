/*
 * Keeps the list of auditors and their audit records in two tables, each public method handing one
 * piece of work to the database and returning a future. Both readers go through
 * readActiveAuditors, so the screen list and the e-mail list agree on who is active and in what
 * order. Ending a term only sets an end date, which takes the row out of that shared selection.
 */
#include "domain/services/auditor_service.h"

#include "data/database/app_database.h"
#include "domain/services/office_rows.h"

namespace velun {

namespace {

// Reading, appending and moving all use this one condition, so sort positions are worked out over
// the same rows that are listed. It has no placeholder, hence the empty parameter lists beside it.
const QString open = QStringLiteral("end_date IS NULL");

} // namespace

AuditorService::AuditorService(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db))
{
}

QList<AuditorWithDetails> AuditorService::readActiveAuditors(Connection& c)
{
    const auto rows = c.select<AuditorsTable>(SelectQuery { open, {}, QStringLiteral("sort_order, id") });
    QList<AuditorWithDetails> out;
    out.reserve(rows.size());
    for (const AuditorData& row : rows) {
        // One further query per auditor. Newest audit first; the id settles the order of two
        // audits on the same date.
        auto records = c.select<AuditRecordsTable>(SelectQuery { QStringLiteral("auditor_id = ?"), { row.id },
            QStringLiteral("audit_date DESC, id DESC") });
        out << AuditorWithDetails { row, office_rows::namingMember(c, row.memberId), std::move(records) };
    }
    return out;
}

QFuture<QList<AuditorWithDetails>> AuditorService::getActiveAuditorsWithDetails() const
{
    return db_->run([](Connection& c) { return readActiveAuditors(c); });
}

QFuture<qint64> AuditorService::addAuditor(const QString& memberId, const QDateTime& electedDate)
{
    // Finding the next sort position and inserting belong in one transaction; apart, two additions
    // could take the same position.
    return db_->transaction([=](Connection& c) {
        AuditorsCompanion row;
        row.memberId = memberId;
        row.electedDate = electedDate;
        row.sortOrder = office_rows::nextSortOrder<AuditorsTable>(c, open, {});
        return c.insert<AuditorsTable>(row);
    });
}

QFuture<void> AuditorService::reorderAuditor(qint64 id, bool up)
{
    return db_->run([=](Connection& c) { office_rows::moveOpenRow<AuditorsTable>(c, open, {}, id, up); });
}

QFuture<void> AuditorService::updateAuditor(qint64 id, const QDateTime& electedDate)
{
    return db_->run([=](Connection& c) {
        AuditorsCompanion w;
        w.electedDate = electedDate;
        w.updatedAt = QDateTime::currentDateTime();
        c.update<AuditorsTable>(w, QStringLiteral("id = ?"), { id });
    });
}

QFuture<void> AuditorService::removeAuditor(qint64 id)
{
    // The row is kept because its audit records refer to it by auditor_id.
    return db_->run([=](Connection& c) {
        AuditorsCompanion w;
        w.endDate = QDateTime::currentDateTime();
        c.update<AuditorsTable>(w, QStringLiteral("id = ?"), { id });
    });
}

QFuture<void> AuditorService::addAuditRecord(
    qint64 auditorId, const QDateTime& auditDate, const std::optional<QString>& notes)
{
    return db_->run([=](Connection& c) {
        AuditRecordsCompanion row;
        row.auditorId = auditorId;
        row.auditDate = auditDate;
        row.notes = notes;
        c.insert<AuditRecordsTable>(row);
    });
}

QFuture<void> AuditorService::deleteAuditRecord(qint64 id)
{
    // Unlike an auditor, a record is really deleted and leaves no trace.
    return db_->run([=](Connection& c) { c.remove<AuditRecordsTable>(QStringLiteral("id = ?"), { id }); });
}

QFuture<QStringList> AuditorService::getAllAuditorEmails() const
{
    return db_->run([](Connection& c) {
        QStringList out;
        for (const auto& entry : readActiveAuditors(c)) {
            // Auditors without a contact address are skipped, so the result can be shorter than
            // the list of auditors; an address shared by two of them appears twice.
            if (const auto address = office_rows::contactEmail(entry.member))
                out << *address;
        }
        return out;
    });
}

} // namespace velun
