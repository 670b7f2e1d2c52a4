#pragma once

#include "data/database/tables/position_history_table.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace velun {

class AppDatabase;

// The earlier board offices of a member number, shared by both data modes.
class PositionHistoryService {
public:
    explicit PositionHistoryService(std::shared_ptr<AppDatabase> db);

    // The member's board offices, newest start first.
    QFuture<QList<PositionHistoryData>> getHistoryByType(const QString& memberId) const;
    // Yields the new row's id; texts are stored as passed. An end before the start is refused.
    QFuture<qint64> addHistoryEntry(const QString& memberId, const QString& position, const QDateTime& startDate,
        const std::optional<QDateTime>& endDate, const std::optional<QString>& notes);
    // Whether a row went.
    QFuture<bool> deleteHistoryEntry(qint64 id);

    // Why an office from `start` to `end` cannot be kept; nothing when it can. Days count:
    // an office may end on the day it began.
    static std::optional<QString> periodRefusal(const QDateTime& start, const std::optional<QDateTime>& end);

private:
    std::shared_ptr<AppDatabase> db_;
};

} // namespace velun
