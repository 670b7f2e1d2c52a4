#pragma once

#include "domain/models/strike_leader_with_details.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace velun {

class AppDatabase;
class Connection;

// The local group's strike leaders ("Streikleiter") in list order, each with a free note.
// A strike leader is listed while end_date is empty and is_active is 1.
class StrikeLeaderService {
public:
    explicit StrikeLeaderService(std::shared_ptr<AppDatabase> db);

    QFuture<QList<StrikeLeaderWithDetails>> getActiveStrikeLeaders() const;
    // Yields the new row's id; the new strike leader comes last.
    QFuture<qint64> addStrikeLeader(const QString& memberId, const std::optional<QString>& notes);
    QFuture<void> reorderStrikeLeader(qint64 id, bool up);
    // Stores the note as given; none clears it.
    QFuture<void> updateNotes(qint64 id, const std::optional<QString>& notes);
    // Ends the term: end date, is_active 0 and updated_at in one update.
    QFuture<void> removeStrikeLeader(qint64 id);
    QFuture<QStringList> getStrikeLeaderEmails() const;

    // The list as above, for readers already on the database worker.
    static QList<StrikeLeaderWithDetails> readActiveStrikeLeaders(Connection& c);

private:
    std::shared_ptr<AppDatabase> db_;
};

} // namespace velun
