/*
 * Keeps the list of strike leaders, where leaving is an update that closes the row, not a
 * deletion. A single SQL condition says which rows are listed, and reading, numbering and moving
 * all use it, so they work on the same set. The list and the e-mail addresses come from one reader
 * that takes a connection, which lets it run inside a job already under way.
 */
#include "domain/services/strike_leader_service.h"

#include "data/database/app_database.h"
#include "domain/services/office_rows.h"

namespace velun {

namespace {

// Both parts must hold, so either field alone is enough to take a row off the list;
// removeStrikeLeader sets both.
const QString open = QStringLiteral("end_date IS NULL AND is_active = 1");

} // namespace

StrikeLeaderService::StrikeLeaderService(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db))
{
}

QList<StrikeLeaderWithDetails> StrikeLeaderService::readActiveStrikeLeaders(Connection& c)
{
    // The id orders rows that share a sort_order.
    const auto rows = c.select<StrikeLeadersTable>(SelectQuery { open, {}, QStringLiteral("sort_order, id") });
    QList<StrikeLeaderWithDetails> out;
    out.reserve(rows.size());
    for (const StrikeLeaderData& row : rows)
        out << StrikeLeaderWithDetails { row, office_rows::namingMember(c, row.memberId) };
    return out;
}

QFuture<QList<StrikeLeaderWithDetails>> StrikeLeaderService::getActiveStrikeLeaders() const
{
    return db_->run([](Connection& c) { return readActiveStrikeLeaders(c); });
}

QFuture<qint64> StrikeLeaderService::addStrikeLeader(const QString& memberId, const std::optional<QString>& notes)
{
    // A transaction, because the next sort number is read first and then used in the insert; the
    // two belong together.
    return db_->transaction([=](Connection& c) {
        StrikeLeadersCompanion row;
        row.memberId = memberId;
        row.notes = notes;
        row.sortOrder = office_rows::nextSortOrder<StrikeLeadersTable>(c, open, {});
        return c.insert<StrikeLeadersTable>(row);
    });
}

QFuture<void> StrikeLeaderService::reorderStrikeLeader(qint64 id, bool up)
{
    return db_->run([=](Connection& c) { office_rows::moveOpenRow<StrikeLeadersTable>(c, open, {}, id, up); });
}

QFuture<void> StrikeLeaderService::updateNotes(qint64 id, const std::optional<QString>& notes)
{
    return db_->run([=](Connection& c) {
        StrikeLeadersCompanion w;
        // The note is assigned even when absent, which is what clears the stored one.
        w.notes = notes;
        w.updatedAt = QDateTime::currentDateTime();
        c.update<StrikeLeadersTable>(w, QStringLiteral("id = ?"), { id });
    });
}

QFuture<void> StrikeLeaderService::removeStrikeLeader(qint64 id)
{
    return db_->run([=](Connection& c) {
        // The clock is read once, so end date and updated_at hold the same moment.
        const QDateTime now = QDateTime::currentDateTime();
        StrikeLeadersCompanion w;
        w.endDate = now;
        w.isActive = false;
        w.updatedAt = now;
        c.update<StrikeLeadersTable>(w, QStringLiteral("id = ?"), { id });
    });
}

QFuture<QStringList> StrikeLeaderService::getStrikeLeaderEmails() const
{
    return db_->run([](Connection& c) {
        QStringList out;
        for (const auto& entry : readActiveStrikeLeaders(c)) {
            // A strike leader without an address is skipped, so this list can be shorter than the
            // one it is read from. Equal addresses are not merged.
            if (const auto address = office_rows::contactEmail(entry.member))
                out << *address;
        }
        return out;
    });
}

} // namespace velun
