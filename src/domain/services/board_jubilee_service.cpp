/*
 * Works out which board anniversaries fall due soon. The board service supplies the active members
 * with their board-since dates, and upcomingOf tests each member against each requested number of
 * years. The rules are static and take the day or time as an argument, so they need neither the
 * database nor the clock.
 */
#include "domain/services/board_jubilee_service.h"

#include "core/utils/local_day.h"
#include "core/utils/off_thread.h"
#include "domain/services/board_service.h"

#include <QRegularExpression>
#include <algorithm>
#include <set>

namespace velun {

BoardJubileeService::BoardJubileeService(std::shared_ptr<BoardService> board)
    : board_(std::move(board))
{
}

QList<int> BoardJubileeService::parseYears(const std::optional<QString>& text)
{
    // The set sorts and drops duplicates: "25, 5;x 10" gives 5, 10, 20, 25.
    std::set<int> years { 10, 20 };
    if (text && !text->trimmed().isEmpty()) {
        static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
        for (const QString& piece : text->trimmed().split(separators)) {
            bool ok = false;
            const int n = piece.trimmed().toInt(&ok);
            if (ok && n > 0)
                years.insert(n);
        }
    }
    return QList<int>(years.begin(), years.end());
}

QList<BoardJubilee> BoardJubileeService::upcomingOf(
    const QList<BoardMemberWithDetails>& board, int leadDays, const QList<int>& years, const QDate& today)
{
    QList<BoardJubilee> out;
    for (const BoardMemberWithDetails& entry : board) {
        const QDate since = entry.boardSince.date();
        for (const int n : years) {
            QDate day(since.year() + n, since.month(), since.day());
            if (!day.isValid()) // 29 February in a common year
                day = QDate(since.year() + n, 3, 1);
            // Calendar days, so a change of daylight-saving time cannot shift the count.
            const qint64 days = today.daysTo(day);
            // Zero days means the jubilee is today; past ones are negative and drop out. One
            // member can appear more than once if the lead time spans several of the years.
            if (days >= 0 && days <= leadDays)
                out << BoardJubilee { entry, n, startOfLocalDay(day) };
        }
    }
    // The loops run member by member, so dates are still mixed here.
    std::stable_sort(out.begin(), out.end(), [](const BoardJubilee& a, const BoardJubilee& b) { return a.date < b.date; });
    return out;
}

QFuture<QList<BoardJubilee>> BoardJubileeService::getUpcomingBoardJubilees(
    const QString& dataMode, int leadDays, const QList<int>& years, const QDate& today) const
{
    return thenOffThread(board_->getActiveBoardMembersWithDetails(dataMode),
        [=](const QList<BoardMemberWithDetails>& board) { return upcomingOf(board, leadDays, years, today); });
}

std::optional<int> BoardJubileeService::jubileeYearsThisYear(
    const QDateTime& boardSince, const QDateTime& now, const QList<int>& years)
{
    for (const int n : years) {
        // Only calendar years are compared: since December 2015, the 10 already matches in January
        // 2025, before the day itself.
        if (boardSince.date().year() + n == now.date().year())
            return n;
    }
    return std::nullopt;
}

} // namespace velun
