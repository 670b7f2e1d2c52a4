/*
 * Checks how board jubilees are worked out from the day a holder joined the board and a list of
 * year counts. Most tests pass hand-made holders and a fixed "today" to the static functions, so
 * neither a database nor the real clock plays a part. The last test goes the whole way: it writes
 * board rows and a history entry to a fresh store and lets the service read them back, which ties
 * the jubilee to the earliest office on record instead of the current one.
 */
#include "domain/services/board_jubilee_service.h"
#include "domain/services/board_service.h"
#include "domain/services/position_history_service.h"
#include "office_store.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace velun;
using namespace velun::test;

namespace {

// Sets both start fields to the same moment, so tests built on this holder cannot tell which one
// the jubilee is counted from. The store test at the end does that, with two different dates.
BoardMemberWithDetails holder(const QString& memberId, const QDateTime& since)
{
    BoardMemberWithDetails e;
    e.boardMember.memberId = memberId;
    e.boardMember.startDate = since;
    e.boardSince = since;
    return e;
}

// Flattens each jubilee to "id:years:dd.MM.yyyy", for example "1:10:15.06.2024", and keeps the
// list order, so one comparison covers the values and the sorting.
QStringList announced(const QList<BoardJubilee>& list)
{
    QStringList out;
    for (const auto& j : list)
        out << QStringLiteral("%1:%2:%3").arg(j.boardMember.boardMember.memberId).arg(j.years).arg(j.date.toString(
                   QStringLiteral("dd.MM.yyyy")));
    return out;
}

} // namespace

TEST(BoardJubileeService, ParseYearsKeepsPositiveWholeNumbersWithTenAndTwenty)
{
    struct Case {
        std::optional<QString> text;
        QList<int> expected;
    };
    // Whatever the text holds, 10 and 20 are in the result, which is ascending and free of
    // duplicates. In the last case 0 and 2.5 are dropped whole (2.5 does not turn into 2 and 5),
    // while +35 counts as 35.
    const Case cases[] = {
        { std::nullopt, { 10, 20 } },
        { QStringLiteral("   "), { 10, 20 } },
        { QStringLiteral("5, 25, 30"), { 5, 10, 20, 25, 30 } },
        { QStringLiteral("20;x;-3"), { 10, 20 } },
        { QStringLiteral("5,,25"), { 5, 10, 20, 25 } },
        { QStringLiteral(" 40\t15 ; +35, 0, 2.5"), { 10, 15, 20, 35, 40 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoardJubileeService::parseYears(c.text), c.expected) << c.text.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(BoardJubileeService, AnnouncedFromTodayToTheLeadDays)
{
    const QList<int> years { 10, 20 };
    struct Case {
        const char* what;
        QDateTime since;
        QDate today;
        int lead;
        QStringList expected;
    };
    // The window runs from today to today plus the lead, both ends included. A 29 February start
    // has no such day in 2022 and moves to 1 March. The longest lead ends on 26.02.2025, 3650 days
    // after 01.03.2015, so the 20 years due on 01.03.2025 just miss it and only the 10 years are
    // listed.
    const Case cases[] = {
        { "14 days ahead", day(2014, 6, 15), { 2024, 6, 1 }, 30, { "1:10:15.06.2024" } },
        { "beyond the lead", day(2014, 6, 15), { 2024, 6, 1 }, 10, {} },
        { "today, lead 0", day(2014, 6, 15), { 2024, 6, 15 }, 0, { "1:10:15.06.2024" } },
        { "yesterday", day(2014, 6, 15), { 2024, 6, 16 }, 30, {} },
        { "across the year's end", day(2015, 1, 5), { 2024, 12, 20 }, 30, { "1:10:05.01.2025" } },
        { "29 February in a common year", day(2012, 2, 29), { 2022, 2, 20 }, 30, { "1:10:01.03.2022" } },
        { "the longest lead", day(2005, 3, 1), { 2015, 3, 1 }, 3650, { "1:10:01.03.2015" } },
        // Calendar days: the night of a clock change is no shorter day.
        { "tomorrow after a clock change, lead 0", day(2014, 4, 1), { 2024, 3, 31 }, 0, {} },
        { "time of day is ignored", QDateTime(QDate(2014, 6, 15), QTime(23, 30)), { 2024, 6, 15 }, 0,
            { "1:10:15.06.2024" } },
    };
    for (const auto& c : cases) {
        const auto got = BoardJubileeService::upcomingOf({ holder(QStringLiteral("1"), c.since) }, c.lead, years, c.today);
        EXPECT_EQ(announced(got), c.expected) << c.what;
    }
    // Several years of one holder within the lead days each count.
    const auto both = BoardJubileeService::upcomingOf(
        { holder(QStringLiteral("1"), day(2014, 6, 15)) }, 3650, { 5, 10 }, QDate(2019, 6, 1));
    // One holder gives two entries here, sorted by date: 2014 plus 5 years, then 2014 plus 10.
    EXPECT_EQ(announced(both), (QStringList { QStringLiteral("1:5:15.06.2019"), QStringLiteral("1:10:15.06.2024") }));
}

TEST(BoardJubileeService, SameDateKeepsBoardOrderAndEarlierDatesComeFirst)
{
    // "b" stands before "a" so that a sort by id would show up as a failure, and "c" is last on
    // the board although its date, 20 June, comes first.
    const QList<BoardMemberWithDetails> board { holder(QStringLiteral("b"), day(2014, 7, 1)),
        holder(QStringLiteral("a"), day(2014, 7, 1)), holder(QStringLiteral("c"), day(2004, 6, 20)) };
    const auto got = BoardJubileeService::upcomingOf(board, 30, { 10, 20 }, QDate(2024, 6, 10));
    EXPECT_EQ(announced(got),
        (QStringList { QStringLiteral("c:20:20.06.2024"), QStringLiteral("b:10:01.07.2024"),
            QStringLiteral("a:10:01.07.2024") }));
}

TEST(BoardJubileeService, BadgeYearIsTheWholeCalendarYear)
{
    const QList<int> years = BoardJubileeService::parseYears(QStringLiteral("5, 25, 30"));
    const QDateTime since = day(2014, 6, 15);
    // The anniversary is 15 June, yet 1 January and 31 December 2024 both give 10: only the
    // difference of the calendar years counts. In 2025 that difference is 11, which is not in the
    // list, so there is no badge.
    EXPECT_EQ(BoardJubileeService::jubileeYearsThisYear(since, day(2024, 1, 1), years), 10);
    EXPECT_EQ(BoardJubileeService::jubileeYearsThisYear(since, QDateTime(QDate(2024, 12, 31), QTime(23, 59)), years), 10);
    EXPECT_EQ(BoardJubileeService::jubileeYearsThisYear(since, day(2019, 3, 1), years), 5);
    EXPECT_EQ(BoardJubileeService::jubileeYearsThisYear(since, day(2025, 6, 15), years), std::nullopt);
}

TEST(BoardJubileeService, UpcomingReadsTheBoardWithItsEarliestOffice)
{
    OfficeStore s(QStringLiteral("jubilee_board"));
    auto board = std::make_shared<BoardService>(s.db);
    PositionHistoryService history(s.db);
    await(board->addBoardMember(QStringLiteral("1"), QStringLiteral("Vorsitz"), day(2020, 1, 1), QStringLiteral("og")));
    await(board->addBoardMember(QStringLiteral("2"), QStringLiteral("Kasse"), day(2014, 6, 20), QStringLiteral("lf")));
    // The current office began in 2020 and alone would make 4 years in 2024. This older office
    // moves the start back to 15.06.2014 and so brings the 10 years into the window.
    await(history.addHistoryEntry(QStringLiteral("1"), QStringLiteral("Beisitz"), day(2014, 6, 15), day(2020, 1, 1), {}));

    BoardJubileeService service(board);
    const auto og = await(service.getUpcomingBoardJubilees(QStringLiteral("og"), 30, { 10, 20 }, QDate(2024, 6, 1)));
    EXPECT_EQ(announced(og), QStringList { QStringLiteral("1:10:15.06.2024") });
    const auto lf = await(service.getUpcomingBoardJubilees(QStringLiteral("lf"), 30, { 10, 20 }, QDate(2024, 6, 1)));
    EXPECT_EQ(announced(lf), QStringList { QStringLiteral("2:10:20.06.2024") });
}
