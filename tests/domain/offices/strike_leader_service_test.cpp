/*
 * Checks the list of strike leaders against a real SQLite store: who is listed and under which
 * name, which address is used, and what adding, moving and removing do to the rows. Leaders are
 * added through the service, and SQL is used for states it does not produce and for reading
 * columns back. Unlike the board, this list has no mode of its own, so names may come from an og
 * or an lf member row.
 */
#include "domain/services/strike_leader_service.h"
#include "office_store.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace velun;
using namespace velun::test;

namespace {

// The base opens the store before the service is built on its db, and closes it after the service
// is gone.
struct StrikeLeaders : OfficeStore {
    explicit StrikeLeaders(const QString& name)
        : OfficeStore(name)
        , service(db)
    {
    }
    QStringList listed()
    {
        QStringList out;
        for (const auto& e : await(service.getActiveStrikeLeaders()))
            out << e.displayName();
        return out;
    }
    StrikeLeaderService service;
};

} // namespace

TEST(StrikeLeaderService, ListsActiveRowsNamedByTheirMember)
{
    StrikeLeaders s(QStringLiteral("strike_list"));
    // Member 1 has rows in both modes, the lf one written first. The expected "Ada Berg" shows
    // that the og row is preferred and not simply the first one found.
    s.addMember(QStringLiteral("1"), QStringLiteral("Lf"), QStringLiteral("Name"), QStringLiteral("lf"));
    s.addMember(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"), QStringLiteral("og"),
        QStringLiteral("ada@aih.de"), QStringLiteral("ada@privat.de"));
    // Exists under lf only and is still listed by name, so lf serves when there is no og row.
    // There is no AIH address either, so the private one is used.
    s.addMember(QStringLiteral("2"), QStringLiteral("Ben"), QStringLiteral("Cole"), QStringLiteral("lf"), {},
        QStringLiteral("ben@privat.de"));
    EXPECT_EQ(await(s.service.addStrikeLeader(QStringLiteral("1"), {})) > 0, true);
    await(s.service.addStrikeLeader(QStringLiteral("2"), QStringLiteral("Halle 3")));
    // Has no member row at all: the list shows a substitute name with the id, and the address list
    // leaves the entry out.
    await(s.service.addStrikeLeader(QStringLiteral("9"), {}));
    await(s.service.addStrikeLeader(QStringLiteral("1"), {}));
    // Ended by an import: end date set, is_active still 1.
    s.exec(QStringLiteral("INSERT INTO strike_leaders (member_id, end_date, sort_order) VALUES ('2', 1, 0)"));

    EXPECT_EQ(s.listed(), (QStringList { QStringLiteral("Ada Berg"), QStringLiteral("Ben Cole"),
                              QStringLiteral("Unbekannt (9)"), QStringLiteral("Ada Berg") }));
    // Four open rows were added one after the other and got the orders 1 to 4. The ended row does
    // not disturb the numbering.
    EXPECT_EQ(s.rows(QStringLiteral("SELECT sort_order FROM strike_leaders WHERE end_date IS NULL ORDER BY id"))
                  .last()
                  .first()
                  .toInt(),
        4);
    EXPECT_EQ(await(s.service.getStrikeLeaderEmails()),
        (QStringList { QStringLiteral("ada@aih.de"), QStringLiteral("ben@privat.de"), QStringLiteral("ada@aih.de") }));
}

TEST(StrikeLeaderService, NotesAreStoredAsGivenAndRemovalEndsTheTerm)
{
    StrikeLeaders s(QStringLiteral("strike_notes"));
    const qint64 id = await(s.service.addStrikeLeader(QStringLiteral("1"), QStringLiteral("a")));
    // A marker, so that the check for more than 5 proves that changing the notes also sets
    // updated_at.
    s.exec(QStringLiteral("UPDATE strike_leaders SET updated_at = 5"));
    await(s.service.updateNotes(id, QStringLiteral("  Tor 2  ")));
    auto row = s.rows(QStringLiteral("SELECT notes, updated_at FROM strike_leaders"));
    EXPECT_EQ(row[0][0].toString(), QStringLiteral("  Tor 2  "));
    EXPECT_GT(row[0][1].toLongLong(), 5);
    // No value clears the column to NULL, which is different from storing an empty text.
    await(s.service.updateNotes(id, std::nullopt));
    EXPECT_TRUE(s.rows(QStringLiteral("SELECT notes FROM strike_leaders"))[0][0].isNull());

    await(s.service.updateNotes(id, QStringLiteral("bleibt")));
    s.exec(QStringLiteral("UPDATE strike_leaders SET updated_at = 5"));
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // Ends the term in three columns: end_date, is_active and updated_at. Removing a board member
    // sets only the end date. The row and its notes are kept.
    await(s.service.removeStrikeLeader(id));
    row = s.rows(QStringLiteral("SELECT end_date, is_active, updated_at, notes FROM strike_leaders"));
    EXPECT_GE(row[0][0].toLongLong(), before);
    EXPECT_EQ(row[0][1].toInt(), 0);
    EXPECT_GE(row[0][2].toLongLong(), before);
    EXPECT_EQ(row[0][3].toString(), QStringLiteral("bleibt"));
    EXPECT_TRUE(s.listed().isEmpty());
    // The next one starts at 1 again: ended rows do not count.
    await(s.service.addStrikeLeader(QStringLiteral("2"), {}));
    EXPECT_EQ(s.rows(QStringLiteral("SELECT sort_order FROM strike_leaders WHERE member_id = '2'"))[0][0].toInt(), 1);
}

TEST(StrikeLeaderService, MovingSwapsNeighbours)
{
    StrikeLeaders s(QStringLiteral("strike_move"));
    // The id doubles as the first name, so "2 X" in the list stands for member 2 and the order can
    // be read off directly.
    for (const char* m : { "1", "2", "3" }) {
        s.addMember(QString::fromLatin1(m), QString::fromLatin1(m), QStringLiteral("X"));
        await(s.service.addStrikeLeader(QString::fromLatin1(m), {}));
    }
    const auto ids = s.rows(QStringLiteral("SELECT id FROM strike_leaders ORDER BY id"));
    await(s.service.reorderStrikeLeader(ids[0][0].toLongLong(), true)); // first up: nothing
    await(s.service.reorderStrikeLeader(ids[2][0].toLongLong(), false)); // last down: nothing
    EXPECT_EQ(s.listed(), (QStringList { QStringLiteral("1 X"), QStringLiteral("2 X"), QStringLiteral("3 X") }));
    // Swaps the first row with the second, while the third keeps its place.
    await(s.service.reorderStrikeLeader(ids[0][0].toLongLong(), false));
    EXPECT_EQ(s.listed(), (QStringList { QStringLiteral("2 X"), QStringLiteral("1 X"), QStringLiteral("3 X") }));
}
