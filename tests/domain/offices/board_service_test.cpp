/*
 * Runs the board and history services against a real SQLite store and checks the rows they leave
 * behind. Rows are mostly written with plain SQL, so that a test can choose sort orders, end dates
 * and types, then one service call is made and the tables are read back. The two services share
 * one database: rotating an office adds a history entry, and deleting the current office takes the
 * newest entry back. Failure tests install a trigger that aborts one write and compare all rows
 * before and after, which shows that each of these operations is written completely or not at all.
 */
#include "core/errors/app_exception.h"
#include "domain/services/board_service.h"
#include "domain/services/position_history_service.h"
#include "office_store.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace velun;
using namespace velun::test;

namespace {

const QString og = QStringLiteral("og");
const QString lf = QStringLiteral("lf");

// The base class is built first, so db exists by the time both services receive it. On the way out
// the services are destroyed before the base closes the database.
struct Board : OfficeStore {
    explicit Board(const QString& name)
        : OfficeStore(name)
        , service(db)
        , history(db)
    {
    }
    // Writes past the service, so a test can set up states such as equal sort orders or an ended
    // term. Without an endDate the column stays NULL, which makes the row an open one.
    qint64 insertRow(const QString& memberId, const QString& position, qint64 sortOrder, const QString& mode = og,
        const QVariant& endDate = {}, qint64 start = secs(2020, 1, 1))
    {
        exec(QStringLiteral("INSERT INTO board_members (member_id, position, start_date, end_date, data_mode, "
                            "sort_order) VALUES (?, ?, ?, ?, ?, ?)"),
            { memberId, position, start, endDate, mode, sortOrder });
        // The highest id is the new row's as long as ids only grow, which holds here because no
        // test deletes board rows.
        return rows(QStringLiteral("SELECT MAX(id) FROM board_members")).first().first().toLongLong();
    }
    QStringList listed(const QString& mode = og)
    {
        QStringList out;
        for (const auto& e : await(service.getActiveBoardMembersWithDetails(mode)))
            out << e.boardMember.memberId;
        return out;
    }
    // Every board row and history row, to compare before and after a failed write.
    QList<QVariantList> everything()
    {
        // Takes all columns, including updated_at, so even a write that only touched a timestamp
        // would make the two snapshots differ.
        return rows(QStringLiteral("SELECT * FROM board_members ORDER BY id"))
            + rows(QStringLiteral("SELECT * FROM position_history ORDER BY id"));
    }
    BoardService service;
    PositionHistoryService history;
};

} // namespace

TEST(BoardService, NewHolderComesAfterTheHighestOpenSortOrderOfItsMode)
{
    struct Case {
        const char* what;
        QList<qint64> open;
        qint64 expected;
    };
    // The new order is the highest open one plus 1, but at least 1: with -4 and -1 the plain sum
    // would give 0, and the expected value is still 1.
    const Case cases[] = {
        { "empty board", {}, 1 },
        { "3 and 7", { 3, 7 }, 8 },
        { "only negative", { -4, -1 }, 1 },
        { "only zero", { 0 }, 1 },
    };
    for (const auto& c : cases) {
        // Each case gets its own store, which is closed at the end of the loop body before the
        // next one opens under the same name.
        Board b(QStringLiteral("board_add"));
        for (qint64 order : c.open)
            b.insertRow(QStringLiteral("x"), QString(), order);
        // With 50 counted the new row would get 51, and with the lf row's 90 it would get 91, so
        // either mistake is plain to see in the result.
        b.insertRow(QStringLiteral("ended"), QString(), 50, og, secs(2021, 1, 1)); // ended rows do not count
        b.insertRow(QStringLiteral("other"), QString(), 90, lf); // nor the other mode's board
        await(b.service.addBoardMember(QStringLiteral("42"), QString(), day(2024, 2, 1), og));
        const auto added = b.rows(QStringLiteral("SELECT sort_order, position, data_mode, end_date, is_active, "
                                                 "start_date FROM board_members WHERE member_id = '42'"));
        // Stops the test here if the row is missing, since the checks below index into the first
        // row.
        ASSERT_EQ(added.size(), 1) << c.what;
        EXPECT_EQ(added[0][0].toLongLong(), c.expected) << c.what;
        EXPECT_EQ(added[0][1].toString(), QString()) << "the empty position is allowed";
        EXPECT_EQ(added[0][2].toString(), og);
        EXPECT_TRUE(added[0][3].isNull());
        EXPECT_EQ(added[0][4].toLongLong(), 1);
        EXPECT_EQ(added[0][5].toLongLong(), secs(2024, 2, 1));
    }
}

TEST(BoardService, AddingAHolderTwiceListsThemTwice)
{
    Board b(QStringLiteral("board_twice"));
    b.addMember(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"));
    await(b.service.addBoardMember(QStringLiteral("1"), QStringLiteral("Vorsitz"), day(2024, 1, 1), og));
    await(b.service.addBoardMember(QStringLiteral("1"), QStringLiteral("Kasse"), day(2024, 1, 1), og));
    // The list goes by board rows and not by persons: two open rows of one member give two
    // entries, and neither is merged away.
    EXPECT_EQ(b.listed(), (QStringList { QStringLiteral("1"), QStringLiteral("1") }));
    EXPECT_TRUE(b.listed(lf).isEmpty());
}

TEST(BoardService, ListNamesHoldersByTheirMemberRowOfTheSameMode)
{
    Board b(QStringLiteral("board_list"));
    b.addMember(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"), og, QString(),
        QStringLiteral("ada@privat.de")); // empty AIH address is taken, then dropped
    b.addMember(QStringLiteral("2"), QStringLiteral("Ben"), QStringLiteral("Cole"), lf, QStringLiteral("ben@aih.de"));
    // With no AIH address given, the private one is used. It equals the AIH address of member 4,
    // which produces the duplicate expected below.
    b.addMember(QStringLiteral("3"), QStringLiteral("Cem"), QStringLiteral("Dorn"), og, {}, QStringLiteral("x@y.de"));
    b.addMember(QStringLiteral("4"), QStringLiteral("Dana"), QStringLiteral("Eck"), og, QStringLiteral("x@y.de"));
    // Sort order 2 is written before 1, so a list in order of insertion would put Cem before Ada
    // and fail.
    b.insertRow(QStringLiteral("3"), QStringLiteral("Kasse"), 2);
    b.insertRow(QStringLiteral("1"), QStringLiteral("Vorsitz"), 1);
    b.insertRow(QStringLiteral("2"), QStringLiteral("Beisitz"), 3); // only an lf member row
    b.insertRow(QStringLiteral("4"), QStringLiteral("Schrift"), 4);
    b.insertRow(QStringLiteral("5"), QStringLiteral("Alt"), 0, og, secs(2021, 1, 1)); // ended

    const auto board = await(b.service.getActiveBoardMembersWithDetails());
    ASSERT_EQ(board.size(), 4);
    EXPECT_EQ(board[0].displayName(), QStringLiteral("Ada Berg"));
    EXPECT_EQ(board[1].displayName(), QStringLiteral("Cem Dorn"));
    // Member 2 exists only under lf, and a name is taken only from the same mode. The holder still
    // stays on the list, without a member and with the id in place of the name.
    EXPECT_FALSE(board[2].member.has_value());
    EXPECT_EQ(board[2].displayName(), QStringLiteral("2 (Nicht gefunden)"));
    EXPECT_EQ(board[3].member->firstName, QStringLiteral("Dana"));

    // Duplicates stay; a missing member and an empty AIH address give nothing.
    EXPECT_EQ(await(b.service.getAllBoardEmails(og)), (QStringList { QStringLiteral("x@y.de"), QStringLiteral("x@y.de") }));
    // Ben has an lf address but no lf board row, and addresses are collected from the board's
    // holders, not from the members table.
    EXPECT_TRUE(await(b.service.getAllBoardEmails(lf)).isEmpty());
    EXPECT_TRUE(await(b.service.getActiveBoardMembersWithDetails(lf)).isEmpty());
}

TEST(BoardService, BoardSinceIsTheEarliestBoardOfficeOnRecord)
{
    Board b(QStringLiteral("board_since"));
    b.insertRow(QStringLiteral("1"), QStringLiteral("Vorsitz"), 1, og, {}, secs(2020, 1, 1));
    b.insertRow(QStringLiteral("2"), QStringLiteral("Kasse"), 2, og, {}, secs(2020, 1, 1));
    b.insertRow(QStringLiteral("3"), QStringLiteral("Beisitz"), 3, og, {}, secs(2020, 1, 1));
    // History rows carry no mode: one made while the lf board was shown counts too.
    await(b.history.addHistoryEntry(QStringLiteral("1"), QStringLiteral("WB"), day(2012, 3, 1), day(2015, 1, 1), {}));
    // A second, later entry for the same member: the earliest start of 2012 has to win, not that
    // of the entry added last.
    await(b.history.addHistoryEntry(QStringLiteral("1"), QStringLiteral("Alt"), day(2016, 3, 1), {}, {}));
    await(b.history.addHistoryEntry(QStringLiteral("2"), QStringLiteral("Gleich"), day(2020, 1, 1), {}, {}));
    // Written with SQL because the type has to differ from board. Its start in 2001 would win by
    // far if the type were ignored.
    b.exec(QStringLiteral("INSERT INTO position_history (member_id, type, position, start_date) VALUES "
                          "('3', 'committee', 'Anderes', ?)"),
        { secs(2001, 1, 1) });

    const auto board = await(b.service.getActiveBoardMembersWithDetails(og));
    ASSERT_EQ(board.size(), 3);
    // The history start of 2012 lies before the row's own start of 2020 and replaces it. For the
    // other two holders nothing earlier qualifies, so the row's start remains.
    EXPECT_EQ(board[0].boardSince, day(2012, 3, 1));
    EXPECT_EQ(board[1].boardSince, day(2020, 1, 1)) << "an equal start leaves the row's";
    EXPECT_EQ(board[2].boardSince, day(2020, 1, 1)) << "only history of type board counts";
}

TEST(BoardService, MovingSwapsNeighboursAndRenumbersEqualOrders)
{
    struct Case {
        const char* what;
        QList<qint64> orders; // of rows A, B, C
        int moved; // index of the row moved
        bool up;
        const char* expected;
    };
    // With equal orders a mere swap of the two values would change nothing, so the rows need
    // distinct numbers first. For 0, 0, 0 the list reads A, B, C, and moving C up gives A, C, B.
    // For 5, 5, 9 moving A down gives B, A, C.
    const Case cases[] = {
        { "B up", { 1, 2, 3 }, 1, true, "BAC" },
        { "B down", { 1, 2, 3 }, 1, false, "ACB" },
        { "first up", { 1, 2, 3 }, 0, true, "ABC" },
        { "last down", { 1, 2, 3 }, 2, false, "ABC" },
        { "equal orders, C up", { 0, 0, 0 }, 2, true, "ACB" },
        { "equal orders, A down", { 5, 5, 9 }, 0, false, "BAC" },
    };
    for (const auto& c : cases) {
        Board b(QStringLiteral("board_move"));
        QList<qint64> ids;
        // Row i is named by the letter A plus i, so ids[i], the case's index and the letters in
        // the expected string all refer to the same row.
        for (int i = 0; i < 3; ++i)
            ids << b.insertRow(QString(QChar('A' + i)), QString(), c.orders[i]);
        // Has the same sort order as one of the og rows in some cases. A neighbour search that
        // forgot the mode could pick it.
        b.insertRow(QStringLiteral("L"), QString(), 1, lf);
        // Sets a marker value in all rows. The count further down then proves that a move leaves
        // updated_at alone.
        b.exec(QStringLiteral("UPDATE board_members SET updated_at = 5"));
        await(b.service.reorderBoardMember(ids[c.moved], c.up, og));
        EXPECT_EQ(b.listed().join(QString()), QString::fromLatin1(c.expected)) << c.what;
        EXPECT_EQ(b.listed(lf), QStringList { QStringLiteral("L") }) << c.what;
        EXPECT_EQ(b.rows(QStringLiteral("SELECT COUNT(*) FROM board_members WHERE updated_at <> 5")).first().first().toInt(),
            0)
            << c.what;
    }
    // An id not on this mode's board changes nothing.
    Board b(QStringLiteral("board_move_other"));
    b.insertRow(QStringLiteral("A"), QString(), 1);
    // The id is real but belongs to the lf board, while the call below names og. The mode decides
    // which rows can be moved, so nothing is written.
    const qint64 lfRow = b.insertRow(QStringLiteral("L"), QString(), 2, lf);
    const auto before = b.everything();
    await(b.service.reorderBoardMember(lfRow, true, og));
    EXPECT_EQ(b.everything(), before);
}

TEST(BoardService, FailedMoveLeavesBothRows)
{
    Board b(QStringLiteral("board_move_fail"));
    const qint64 a = b.insertRow(QStringLiteral("A"), QString(), 1);
    b.insertRow(QStringLiteral("B"), QString(), 2);
    // The second of the two updates (the neighbour's) fails.
    b.exec(QStringLiteral("CREATE TRIGGER half BEFORE UPDATE ON board_members WHEN NEW.id = %1 "
                          "BEGIN SELECT RAISE(ABORT, 'boom'); END")
               .arg(a));
    const auto before = b.everything();
    // B was inserted right after A into a fresh table, so its id is a + 1.
    EXPECT_ANY_THROW(await(b.service.reorderBoardMember(a + 1, true, og)));
    EXPECT_EQ(b.everything(), before);
}

TEST(BoardService, UpdateAndRemoveChangeOnlyTheirColumns)
{
    Board b(QStringLiteral("board_update"));
    const qint64 id = b.insertRow(QStringLiteral("1"), QStringLiteral("Kasse"), 4);
    b.exec(QStringLiteral("UPDATE board_members SET updated_at = 5"));
    // The blanks around the text are deliberate: the position is stored exactly as given, without
    // trimming.
    await(b.service.updateBoardMember(id, QStringLiteral(" Kassierer "), day(2021, 4, 1)));
    auto row = b.rows(QStringLiteral("SELECT position, start_date, updated_at, sort_order, end_date FROM board_members"));
    EXPECT_EQ(row[0][0].toString(), QStringLiteral(" Kassierer "));
    EXPECT_EQ(row[0][1].toLongLong(), secs(2021, 4, 1));
    EXPECT_GT(row[0][2].toLongLong(), 5);
    EXPECT_EQ(row[0][3].toLongLong(), 4);
    EXPECT_TRUE(row[0][4].isNull());
    // A plain update corrects the current office. Unlike a rotation, it leaves no entry in the
    // history.
    EXPECT_TRUE(b.rows(QStringLiteral("SELECT * FROM position_history")).isEmpty());

    // Puts the marker back after the update has changed it, so that the checks below can show that
    // removal leaves updated_at as it was.
    b.exec(QStringLiteral("UPDATE board_members SET updated_at = 5"));
    // Taken before the call and compared with "at least", because the stored time has whole
    // seconds and may fall in the same second.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    await(b.service.removeBoardMember(id));
    row = b.rows(QStringLiteral("SELECT end_date, updated_at, is_active FROM board_members"));
    ASSERT_EQ(row.size(), 1) << "the row stays";
    EXPECT_GE(row[0][0].toLongLong(), before);
    EXPECT_EQ(row[0][1].toLongLong(), 5);
    // Removal sets the end date and nothing else. The row leaves the list although is_active is
    // still 1, so the end date is what decides whether a term is open.
    EXPECT_EQ(row[0][2].toLongLong(), 1);
    EXPECT_TRUE(b.listed().isEmpty());
}

TEST(BoardService, RotatingMovesTheOldOfficeIntoTheHistory)
{
    Board b(QStringLiteral("board_rotate"));
    // The rows before and after hold orders 1 and 3, so the final list shows that the rotated row
    // keeps its place between them.
    b.insertRow(QStringLiteral("0"), QString(), 1);
    const qint64 id = b.insertRow(QStringLiteral("1"), QStringLiteral("Kassenwart"), 2, og, {}, secs(2019, 1, 1));
    b.insertRow(QStringLiteral("2"), QString(), 3);
    // The old office as the dialog passes it, corrected there: not read again from the row.
    await(b.service.rotateBoardOffice(id, QStringLiteral("1"), QStringLiteral("Vorsitzender"), day(2024, 3, 1),
        QStringLiteral("Kassierer"), day(2019, 2, 1)));

    // The same row carries on with the new office: id, sort order and mode remain, and the end
    // date stays empty because the term on the board goes on.
    const auto row = b.rows(QStringLiteral("SELECT position, start_date, sort_order, end_date, data_mode FROM "
                                           "board_members WHERE id = ?"),
        { id });
    EXPECT_EQ(row[0][0].toString(), QStringLiteral("Vorsitzender"));
    EXPECT_EQ(row[0][1].toLongLong(), secs(2024, 3, 1));
    EXPECT_EQ(row[0][2].toLongLong(), 2);
    EXPECT_TRUE(row[0][3].isNull());
    EXPECT_EQ(b.listed(), (QStringList { QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2") }));

    // The entry has the passed values, Kassierer from 1 February 2019, and not the row's
    // Kassenwart from 1 January. It ends at the moment the new office starts, 1 March 2024, so the
    // two periods meet without a gap.
    const auto past = await(b.history.getHistoryByType(QStringLiteral("1")));
    ASSERT_EQ(past.size(), 1);
    EXPECT_EQ(past[0].position, QStringLiteral("Kassierer"));
    EXPECT_EQ(past[0].type, QStringLiteral("board"));
    EXPECT_EQ(past[0].startDate, day(2019, 2, 1));
    EXPECT_EQ(past[0].endDate, day(2024, 3, 1));
    EXPECT_FALSE(past[0].notes.has_value());
}

TEST(BoardService, DeletingTheCurrentOfficeTakesBackTheNewestOrEndsTheTerm)
{
    Board b(QStringLiteral("board_undo"));
    const qint64 withHistory = b.insertRow(QStringLiteral("1"), QStringLiteral("Vorsitz"), 1, og, {}, secs(2020, 1, 1));
    const qint64 without = b.insertRow(QStringLiteral("2"), QStringLiteral("Kasse"), 2);
    // Two entries, the older one first, so the undo has to choose by date and cannot simply take
    // the first row.
    await(b.history.addHistoryEntry(QStringLiteral("1"), QStringLiteral("Beisitz"), day(2010, 5, 1), day(2015, 3, 1), {}));
    await(b.history.addHistoryEntry(
        QStringLiteral("1"), QStringLiteral("Schrift"), day(2015, 3, 1), day(2020, 1, 1), QStringLiteral("n")));

    // Position and start date of the newest entry, Schrift from 1 March 2015, go back into the
    // row, and that entry leaves the history. The older one from 2010 remains for a further undo.
    await(b.service.deleteCurrentBoardOffice(withHistory, QStringLiteral("1")));
    auto row = b.rows(QStringLiteral("SELECT position, start_date, end_date FROM board_members WHERE id = ?"),
        { withHistory });
    EXPECT_EQ(row[0][0].toString(), QStringLiteral("Schrift"));
    EXPECT_EQ(row[0][1].toLongLong(), secs(2015, 3, 1));
    EXPECT_TRUE(row[0][2].isNull());
    const auto left = await(b.history.getHistoryByType(QStringLiteral("1")));
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].startDate, day(2010, 5, 1));

    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // With no history there is no office to go back to, so the row gets an end date and keeps its
    // position. The holder then drops off the list.
    await(b.service.deleteCurrentBoardOffice(without, QStringLiteral("2")));
    row = b.rows(QStringLiteral("SELECT position, end_date FROM board_members WHERE id = ?"), { without });
    EXPECT_EQ(row[0][0].toString(), QStringLiteral("Kasse"));
    EXPECT_GE(row[0][1].toLongLong(), before);
    EXPECT_EQ(b.listed(), QStringList { QStringLiteral("1") });
}

TEST(BoardService, FailedRotationOrUndoLeavesEveryRow)
{
    {
        Board b(QStringLiteral("board_rotate_fail"));
        const qint64 id = b.insertRow(QStringLiteral("1"), QStringLiteral("Kasse"), 1);
        // Makes the second write of the rotation fail. The history entry already inserted must
        // then vanish too, or the office would be both current and past.
        b.failOn(QStringLiteral("board_members"), QStringLiteral("UPDATE")); // after the history insert
        const auto before = b.everything();
        EXPECT_ANY_THROW(await(b.service.rotateBoardOffice(
            id, QStringLiteral("1"), QStringLiteral("Vorsitz"), day(2024, 1, 1), QStringLiteral("Kasse"), day(2020, 1, 1))));
        EXPECT_EQ(b.everything(), before);
    }
    {
        Board b(QStringLiteral("board_undo_fail"));
        const qint64 id = b.insertRow(QStringLiteral("1"), QStringLiteral("Kasse"), 1);
        await(b.history.addHistoryEntry(QStringLiteral("1"), QStringLiteral("Alt"), day(2010, 1, 1), {}, {}));
        // The undo writes in the other order, the board row first and the history second. If the
        // delete fails, the row must get its old office back.
        b.failOn(QStringLiteral("position_history"), QStringLiteral("DELETE")); // after the row update
        const auto before = b.everything();
        EXPECT_ANY_THROW(await(b.service.deleteCurrentBoardOffice(id, QStringLiteral("1"))));
        EXPECT_EQ(b.everything(), before);
    }
}

TEST(PositionHistoryService, HistoryIsTheMembersBoardOfficesNewestFirst)
{
    Board b(QStringLiteral("history"));
    const qint64 older
        = await(b.history.addHistoryEntry(QStringLiteral("1"), QStringLiteral("A"), day(2010, 1, 1), {}, {}));
    await(b.history.addHistoryEntry(
        QStringLiteral("1"), QStringLiteral(" B "), day(2015, 1, 1), day(2018, 12, 31), QStringLiteral(" n ")));
    await(b.history.addHistoryEntry(QStringLiteral("2"), QStringLiteral("C"), day(2016, 1, 1), {}, {}));
    // Started in 2020, later than the others, so it would stand first in the list if the type were
    // not checked.
    b.exec(QStringLiteral("INSERT INTO position_history (member_id, type, position, start_date) "
                          "VALUES ('1', 'other', 'D', ?)"),
        { secs(2020, 1, 1) });

    auto h = await(b.history.getHistoryByType(QStringLiteral("1")));
    ASSERT_EQ(h.size(), 2);
    // Newest first: the office from 2015 comes before the one from 2010, although it was added
    // later. Blanks in position and notes are kept.
    EXPECT_EQ(h[0].position, QStringLiteral(" B "));
    EXPECT_EQ(h[0].notes, QStringLiteral(" n "));
    EXPECT_EQ(h[0].endDate, day(2018, 12, 31));
    EXPECT_FALSE(h[1].endDate.has_value());

    // The result tells whether a row was really deleted. A second call with the same id finds none
    // and returns false instead of throwing.
    EXPECT_TRUE(await(b.history.deleteHistoryEntry(older)));
    EXPECT_FALSE(await(b.history.deleteHistoryEntry(older)));
    EXPECT_EQ(await(b.history.getHistoryByType(QStringLiteral("1"))).size(), 1);
}

TEST(BoardService, ATakeOverBeforeTheCurrentOfficeBeganIsRefusedWithNothingWritten)
{
    struct Case {
        const char* what;
        QDateTime newStart;
        bool refused;
    };
    // The time of 10:30 is needed for the case of the same day: a take-over at 00:00 on 16
    // December is earlier by the clock but still allowed, because only calendar days are compared.
    // 23:59 on the day before is refused, though less than eleven hours separate the two.
    const QDateTime began(QDate(2026, 12, 16), QTime(10, 30));
    const Case cases[] = {
        { "fifteen days before", day(2026, 12, 1), true },
        { "the day before, late", QDateTime(QDate(2026, 12, 15), QTime(23, 59)), true },
        { "the same day, earlier in it", day(2026, 12, 16), false },
        { "later", day(2027, 1, 1), false },
    };
    for (const auto& c : cases) {
        Board b(QStringLiteral("board_rotate_early"));
        const qint64 id = b.insertRow(QStringLiteral("1"), QStringLiteral("Kasse"), 1, og, {}, began.toSecsSinceEpoch());
        const auto before = b.everything();
        // Remains empty if nothing is thrown, so an accepted case can be checked by comparing with
        // an empty text.
        QString error;
        try {
            await(b.service.rotateBoardOffice(
                id, QStringLiteral("1"), QStringLiteral("Vorsitz"), c.newStart, QStringLiteral("Kasse"), began));
        } catch (const std::exception& e) {
            error = errorText(e);
        }
        if (c.refused) {
            EXPECT_EQ(error, u"Das neue Amt kann nicht vor dem Beginn des bisherigen Amtes (16.12.2026) beginnen.")
                << c.what;
            // The refusal must come before any write or undo all of them: both the board row and
            // the history are as they were.
            EXPECT_EQ(b.everything(), before) << c.what;
        } else {
            EXPECT_EQ(error, QString()) << c.what;
            const auto past = b.rows(QStringLiteral("SELECT start_date, end_date FROM position_history"));
            ASSERT_EQ(past.size(), 1) << c.what;
            // The old office ends exactly at the new start, time of day included. On the same day
            // this end, 00:00, lies before the stored start of 10:30.
            EXPECT_EQ(past[0][1].toLongLong(), c.newStart.toSecsSinceEpoch()) << c.what;
        }
    }
}

TEST(PositionHistoryService, AnOfficeEndingBeforeItBeganIsRefused)
{
    struct Case {
        const char* what;
        QDateTime start;
        std::optional<QDateTime> end;
        const char* error; // nullptr: stored
    };
    // Days are compared here too. An end at 00:00 on the day of a 12:00 start is stored, while
    // 23:00 on the day before an 08:00 start is refused, with both dates in the message.
    const Case cases[] = {
        { "end a year early", day(2018, 1, 1), day(2017, 1, 1), "Das Ende des Amtes (01.01.2017) liegt vor seinem Beginn (01.01.2018)." },
        { "end the day before", QDateTime(QDate(2018, 1, 2), QTime(8, 0)), QDateTime(QDate(2018, 1, 1), QTime(23, 0)),
            "Das Ende des Amtes (01.01.2018) liegt vor seinem Beginn (02.01.2018)." },
        { "same day", QDateTime(QDate(2018, 1, 1), QTime(12, 0)), day(2018, 1, 1), nullptr },
        { "no end", day(2018, 1, 1), std::nullopt, nullptr },
    };
    for (const auto& c : cases) {
        Board b(QStringLiteral("history_period"));
        QString error;
        try {
            await(b.history.addHistoryEntry(QStringLiteral("1"), QStringLiteral("A"), c.start, c.end, {}));
        } catch (const std::exception& e) {
            error = errorText(e);
        }
        EXPECT_EQ(error, c.error ? QString::fromUtf8(c.error) : QString()) << c.what;
        // A refused period leaves no row, an accepted one exactly one. The store is new for each
        // case, so earlier cases do not add to the count.
        EXPECT_EQ(b.rows(QStringLiteral("SELECT count(*) FROM position_history")).first().first().toInt(), c.error ? 0 : 1)
            << c.what;
    }
}
