/*
 * Manages the current board and the handover of offices to the position history. Each open row in
 * the board table holds a member's present office, while earlier offices lie in the history table;
 * rotateBoardOffice moves an office there and deleteCurrentBoardOffice brings the latest one back.
 * Both readers share readActiveBoard, which adds the member and the earliest start date to each
 * row. Changes that touch several rows or depend on a value just read run in a transaction.
 */
#include "domain/services/board_service.h"

#include "core/errors/app_exception.h"
#include "data/database/app_database.h"
#include "data/database/tables/position_history_table.h"
#include "domain/services/office_rows.h"

namespace velun {

namespace {

// The placeholder needs the data mode as its parameter wherever this condition is used, so each
// mode has its own board and its own sort order.
const QString openOfMode = QStringLiteral("end_date IS NULL AND data_mode = ?");

} // namespace

BoardService::BoardService(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db))
{
}

QDateTime BoardService::boardSince(Connection& c, const BoardMemberData& row)
{
    // Years on the board count from the earliest office on record, in either data mode.
    const SqlRows r = c.query(
        QStringLiteral("SELECT MIN(start_date) FROM position_history WHERE member_id = ? AND type = 'board'"),
        { row.memberId });
    // MIN over no rows still returns one row, holding NULL, so the null test below is what detects
    // a member without history.
    const QVariant earliest = r.rows.isEmpty() ? QVariant() : r.rows.first().value(0);
    if (!earliest.isNull()) {
        const QDateTime first = QDateTime::fromSecsSinceEpoch(earliest.toLongLong());
        // The history wins only when it is older: an office from 2010 in the history and a current
        // one from 2018 give 2010.
        if (first < row.startDate)
            return first;
    }
    return row.startDate;
}

QList<BoardMemberWithDetails> BoardService::readActiveBoard(Connection& c, const QString& dataMode)
{
    const auto rows
        = c.select<BoardMembersTable>(SelectQuery { openOfMode, { dataMode }, QStringLiteral("sort_order, id") });
    QList<BoardMemberWithDetails> out;
    out.reserve(rows.size());
    for (const BoardMemberData& row : rows)
        out << BoardMemberWithDetails { row, office_rows::memberOfMode(c, row.memberId, dataMode), boardSince(c, row) };
    return out;
}

QFuture<QList<BoardMemberWithDetails>> BoardService::getActiveBoardMembersWithDetails(const QString& dataMode) const
{
    return db_->run([dataMode](Connection& c) { return readActiveBoard(c, dataMode); });
}

QFuture<QStringList> BoardService::getAllBoardEmails(const QString& dataMode) const
{
    return db_->run([dataMode](Connection& c) {
        QStringList out;
        for (const auto& entry : readActiveBoard(c, dataMode)) {
            if (const auto address = office_rows::contactEmail(entry.member))
                out << *address;
        }
        return out;
    });
}

QFuture<void> BoardService::addBoardMember(
    const QString& memberId, const QString& position, const QDateTime& startDate, const QString& dataMode)
{
    // The next position is read and used in one transaction, so that two additions cannot settle
    // on the same one.
    return db_->transaction([=](Connection& c) {
        BoardMembersCompanion row;
        row.memberId = memberId;
        row.position = position;
        row.startDate = startDate;
        row.dataMode = dataMode;
        row.sortOrder = office_rows::nextSortOrder<BoardMembersTable>(c, openOfMode, { dataMode });
        c.insert<BoardMembersTable>(row);
    });
}

QFuture<void> BoardService::reorderBoardMember(qint64 id, bool up, const QString& dataMode)
{
    return db_->run(
        [=](Connection& c) { office_rows::moveOpenRow<BoardMembersTable>(c, openOfMode, { dataMode }, id, up); });
}

QFuture<void> BoardService::updateBoardMember(qint64 id, const QString& position, const QDateTime& startDate)
{
    // Overwrites the current office in place and writes no history, so the former position and
    // start date are lost; rotateBoardOffice is the way to keep them.
    return db_->run([=](Connection& c) {
        BoardMembersCompanion w;
        w.position = position;
        w.startDate = startDate;
        w.updatedAt = QDateTime::currentDateTime();
        c.update<BoardMembersTable>(w, QStringLiteral("id = ?"), { id });
    });
}

QFuture<void> BoardService::rotateBoardOffice(qint64 id, const QString& memberId, const QString& newPosition,
    const QDateTime& newStartDate, const QString& oldPosition, const QDateTime& oldStartDate)
{
    // The history entry and the changed board row must come together: with only the first the old
    // office would be both past and current, with only the second it would be gone. The check
    // stands before both writes.
    return db_->transaction([=](Connection& c) {
        // The office moving into the history would otherwise end before it began.
        if (const auto refusal = takeOverRefusal(newStartDate, oldStartDate))
            throw AppException(*refusal);
        PositionHistoryCompanion past;
        past.memberId = memberId;
        past.type = QStringLiteral("board");
        past.position = oldPosition;
        past.startDate = oldStartDate;
        // The old office ends at the moment the new one starts. Chair from 2018 and treasurer from
        // 2022 leave a history entry 2018 to 2022 and a board row starting in 2022.
        past.endDate = newStartDate;
        c.insert<PositionHistoryTable>(past);

        // The same row carries on with the new office, so its id and place in the list stay as
        // they were.
        BoardMembersCompanion w;
        w.position = newPosition;
        w.startDate = newStartDate;
        w.updatedAt = QDateTime::currentDateTime();
        c.update<BoardMembersTable>(w, QStringLiteral("id = ?"), { id });
    });
}

std::optional<QString> BoardService::takeOverRefusal(const QDateTime& newStart, const QDateTime& oldStart)
{
    // Only the dates count, so a new office on the very day the old one began is accepted whatever
    // the times.
    if (newStart.date() >= oldStart.date())
        return std::nullopt;
    return QStringLiteral("Das neue Amt kann nicht vor dem Beginn des bisherigen Amtes (%1) beginnen.")
        .arg(oldStart.toString(QStringLiteral("dd.MM.yyyy")));
}

QFuture<void> BoardService::deleteCurrentBoardOffice(qint64 id, const QString& memberId)
{
    // Undoes the latest rotation: the newest history entry becomes the current office again. With
    // offices from 2015 in the history and 2020 on the board, the row goes back to 2015 and the
    // 2020 office disappears without a history entry.
    return db_->transaction([=](Connection& c) {
        const auto newest = c.select<PositionHistoryTable>(SelectQuery { QStringLiteral("member_id = ? AND type = 'board'"),
            { memberId }, QStringLiteral("start_date DESC, id DESC"), 1 });
        BoardMembersCompanion w;
        // No earlier office to return to, so the member leaves the board; the row stays with an
        // end date.
        if (newest.isEmpty()) {
            w.endDate = QDateTime::currentDateTime();
            c.update<BoardMembersTable>(w, QStringLiteral("id = ?"), { id });
            return;
        }
        w.position = newest.first().position;
        w.startDate = newest.first().startDate;
        w.updatedAt = QDateTime::currentDateTime();
        c.update<BoardMembersTable>(w, QStringLiteral("id = ?"), { id });
        // The office is current again; left in the history, it would be restored a second time by
        // the next call.
        c.remove<PositionHistoryTable>(QStringLiteral("id = ?"), { newest.first().id });
    });
}

QFuture<void> BoardService::removeBoardMember(qint64 id)
{
    // Ends the term without writing to the position history; the closed row drops out of the open
    // selection.
    return db_->run([=](Connection& c) {
        BoardMembersCompanion w;
        w.endDate = QDateTime::currentDateTime();
        c.update<BoardMembersTable>(w, QStringLiteral("id = ?"), { id });
    });
}

} // namespace velun
