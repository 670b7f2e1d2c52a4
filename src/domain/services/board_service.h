#pragma once

#include "domain/models/board_member_with_details.h"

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

// The board of each data mode ("Vorstand" in og, "Fraktionsmitglieder" in lf): its open rows
// in list order, and what becomes of an office when its holder takes another or gives it up.
// Ended rows stay in the table and are never shown again.
class BoardService {
public:
    explicit BoardService(std::shared_ptr<AppDatabase> db);

    QFuture<QList<BoardMemberWithDetails>> getActiveBoardMembersWithDetails(
        const QString& dataMode = QStringLiteral("og")) const;
    // In board order; neither trimmed nor made unique.
    QFuture<QStringList> getAllBoardEmails(const QString& dataMode) const;

    QFuture<void> addBoardMember(
        const QString& memberId, const QString& position, const QDateTime& startDate, const QString& dataMode);
    QFuture<void> reorderBoardMember(qint64 id, bool up, const QString& dataMode);
    QFuture<void> updateBoardMember(qint64 id, const QString& position, const QDateTime& startDate);
    // The old office goes into the history (ending on the new start date); the row takes the new one.
    // A new office that would begin on a day before the old one is refused, nothing written.
    QFuture<void> rotateBoardOffice(qint64 id, const QString& memberId, const QString& newPosition,
        const QDateTime& newStartDate, const QString& oldPosition, const QDateTime& oldStartDate);
    // The newest history entry becomes the current office again; without one the term ends.
    QFuture<void> deleteCurrentBoardOffice(qint64 id, const QString& memberId);
    // Ends the term.
    QFuture<void> removeBoardMember(qint64 id);

    // Why a new office from `newStart` cannot take over from one begun at `oldStart`; nothing
    // when it can. Days count, not times: a take-over on the day the old office began is fine.
    static std::optional<QString> takeOverRefusal(const QDateTime& newStart, const QDateTime& oldStart);

    // The board as above, for readers already on the database worker.
    static QList<BoardMemberWithDetails> readActiveBoard(Connection& c, const QString& dataMode);

private:
    static QDateTime boardSince(Connection& c, const BoardMemberData& row);

    std::shared_ptr<AppDatabase> db_;
};

} // namespace velun
