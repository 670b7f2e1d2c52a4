#pragma once

#include "domain/models/board_jubilee.h"

#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace velun {

class BoardService;

// Board jubilees: 10 and 20 years on the board, and further years the user adds. Years count
// from the board-since date, the earliest board office on record.
class BoardJubileeService {
public:
    explicit BoardJubileeService(std::shared_ptr<BoardService> board);

    // Ascending distinct positive numbers, always with 10 and 20; pieces that are no
    // positive whole number are skipped.
    static QList<int> parseYears(const std::optional<QString>& text);

    // The jubilees from today to `leadDays` days ahead, by date; equal dates keep board order.
    QFuture<QList<BoardJubilee>> getUpcomingBoardJubilees(const QString& dataMode, int leadDays,
        const QList<int>& years, const QDate& today = QDate::currentDate()) const;
    static QList<BoardJubilee> upcomingOf(
        const QList<BoardMemberWithDetails>& board, int leadDays, const QList<int>& years, const QDate& today);

    // The first of `years` that the holder completes in the calendar year of `now`.
    static std::optional<int> jubileeYearsThisYear(
        const QDateTime& boardSince, const QDateTime& now, const QList<int>& years);

private:
    std::shared_ptr<BoardService> board_;
};

} // namespace velun
