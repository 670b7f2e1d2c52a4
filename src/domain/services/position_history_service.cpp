/*
 * Stores, lists and deletes the rows of the position history table that stand for board offices.
 * Each operation is a lambda given to the database's run(), whose future goes straight back to the
 * caller; the lambdas capture their arguments by value, so none depends on the caller's variables.
 * A new entry has to pass the period check inside that job before a row is built, so a refused
 * period throws and inserts nothing.
 */
#include "domain/services/position_history_service.h"

#include "core/errors/app_exception.h"
#include "data/database/app_database.h"

namespace velun {

PositionHistoryService::PositionHistoryService(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db))
{
}

QFuture<QList<PositionHistoryData>> PositionHistoryService::getHistoryByType(const QString& memberId) const
{
    return db_->run([memberId](Connection& c) {
        // The id settles ties: of two offices with the same start date the one with the higher id
        // comes first, so the order is the same on every read.
        return c.select<PositionHistoryTable>(SelectQuery { QStringLiteral("member_id = ? AND type = 'board'"),
            { memberId }, QStringLiteral("start_date DESC, id DESC") });
    });
}

QFuture<qint64> PositionHistoryService::addHistoryEntry(const QString& memberId, const QString& position,
    const QDateTime& startDate, const std::optional<QDateTime>& endDate, const std::optional<QString>& notes)
{
    return db_->run([=](Connection& c) {
        if (const auto refusal = periodRefusal(startDate, endDate))
            throw AppException(*refusal);
        PositionHistoryCompanion row;
        row.memberId = memberId;
        row.type = QStringLiteral("board");
        row.position = position;
        row.startDate = startDate;
        row.endDate = endDate;
        row.notes = notes;
        return c.insert<PositionHistoryTable>(row);
    });
}

std::optional<QString> PositionHistoryService::periodRefusal(
    const QDateTime& start, const std::optional<QDateTime>& end)
{
    // Only the calendar dates are compared: a start on 01.03. at 18:00 and an end on 01.03. at
    // 09:00 pass, an end on 28.02. does not. Without an end there is nothing to compare.
    if (!end || end->date() >= start.date())
        return std::nullopt;
    const QString format = QStringLiteral("dd.MM.yyyy");
    return QStringLiteral("Das Ende des Amtes (%1) liegt vor seinem Beginn (%2).")
        .arg(end->toString(format), start.toString(format));
}

QFuture<bool> PositionHistoryService::deleteHistoryEntry(qint64 id)
{
    return db_->run([id](Connection& c) {
        return c.remove<PositionHistoryTable>(QStringLiteral("id = ?"), { id }) > 0;
    });
}

} // namespace velun
