#include "domain/providers/active_view_provider.h"
#include "domain/providers/member_providers.h"

#include "member_fixtures.h"

#include <gtest/gtest.h>

using namespace velun;
using test::memberRow;

namespace {

template <class Members> QStringList ids(const Members& members)
{
    QStringList out;
    for (const auto& m : members)
        out << m.memberId;
    return out;
}

struct MemberCells : test::CellsFixture {
    explicit MemberCells(const QString& name)
        : CellsFixture(name)
    {
        test::insertMembers(*db(),
            {
                memberRow("1", "Hans", "Rirad", [](auto& m) { m.company1 = QStringLiteral("Deutsche Bahn AG"); }),
                memberRow("2", "Anna", "Müller", [](auto& m) { m.sbv = QStringLiteral("1"); }),
                memberRow("3", "Jörg", "Zander", [](auto& m) { m.sbv = QStringLiteral(" 1"); }),
                memberRow("4", " ", "", [](auto& m) { m.sbv = QStringLiteral("1"); }), // no name: dropped
                memberRow("5", "", "Adler", [](auto& m) {
                    m.activity = QStringLiteral("Lokführer");
                    m.sbv = QStringLiteral("01");
                }),
                memberRow("6", "Inaktiv", "Berg", [](auto& m) { m.isActive = false; }),
                memberRow("7", "Geht", "Berg", [](auto& m) { m.isInExitProcess = true; }),
                memberRow("8", "Andere", "Berg", [](auto& m) {
                    m.dataMode = QStringLiteral("lf");
                    m.sbv = QStringLiteral("1");
                }),
                memberRow("9", "Ute", "MÜLLER-Lüdenscheidt", [](auto& m) { m.location1 = QStringLiteral("Hamburg"); }),
            });
    }
    QStringList search(const QString& text) { return ids(settled(filteredMembersProvider(text))); }
};

} // namespace

TEST(MemberCells, ActiveMembersOfTheModeByLastName)
{
    MemberCells cells("members_all");
    // Plain text order: "MÜLLER-..." before "Müller", both after "Adler"; "Zander" last.
    EXPECT_EQ(ids(cells.settled(allMembersProvider)), (QStringList { "5", "9", "2", "1", "3" }));
    EXPECT_EQ(ids(cells.settled(sbvMembersProvider)), (QStringList { "2" }));
    EXPECT_EQ(cells.settled(sbvCountProvider), 1);

    // The other mode shows its own members only.
    test::await(cells.container.notifier(activeViewProvider).setActiveView("lf"));
    EXPECT_EQ(ids(cells.settled(allMembersProvider)), (QStringList { "8" }));
    EXPECT_EQ(cells.settled(sbvCountProvider), 1);
    EXPECT_EQ(cells.search("ander"), (QStringList { "8" }));
}

TEST(MemberCells, SearchTable)
{
    MemberCells cells("members_search");
    struct Case {
        const char* text;
        QStringList ids;
    };
    const Case cases[] = {
        { "", { "5", "9", "2", "1", "3" } }, // the whole list in its order
        { "RIRAD", { "1" } },
        { "hans rirad", { "1" } },
        { "rirad hans", {} }, // first name, then last name only
        { "bahn", { "1" } }, // company
        { "hamburg", { "9" } }, // location
        { "lokführer", { "5" } }, // activity
        { "LOKFÜHRER", { "5" } }, // umlauts lower-case too
        { "müller", { "9", "2" } },
        { "mü", { "9", "2" } },
        { " ", { "5", "9", "2", "1", "3" } }, // the joined name always holds a blank
        { " adler", { "5" } }, // not trimmed: the blank before the last name counts
        { "1", {} }, // member numbers are not searched
        { "jörg z", { "3" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(cells.search(QString::fromUtf8(c.text)), c.ids) << c.text;

    // The empty search is allMembersProvider's list itself; a search hands out its rows, not copies.
    const auto all = cells.settled(allMembersProvider);
    const MemberSelection whole = cells.settled(filteredMembersProvider(QString()));
    EXPECT_TRUE(whole.isWhole());
    EXPECT_EQ(whole.source().constData(), all.constData());
    EXPECT_EQ(whole.toList(), all);
    const MemberSelection found = cells.settled(filteredMembersProvider(QStringLiteral("mü")));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(&found.at(1), &all.at(2));
    // The routine and the index agree.
    for (const auto& c : cases) {
        if (QString(c.text).isEmpty())
            continue;
        QStringList direct;
        for (const auto& m : all) {
            if (memberMatchesSearch(m, QString::fromUtf8(c.text)))
                direct << m.memberId;
        }
        EXPECT_EQ(direct, c.ids) << c.text;
    }
}

TEST(MemberCells, RefreshFollowsWritesAndErrorsReachDependents)
{
    MemberCells cells("members_refresh");
    EXPECT_EQ(cells.settled(sbvCountProvider), 1);
    EXPECT_EQ(cells.search("zander"), (QStringList { "3" }));
    test::await(cells.db()->updateMemberSbv("3", "og", QStringLiteral("1")));
    test::await(cells.db()->run([](Connection& c) { c.execute("UPDATE members SET last_name = 'Zorn' WHERE member_id = '1'"); }));
    cells.container.invalidate(allMembersProvider);
    EXPECT_EQ(cells.settled(sbvCountProvider), 2);
    EXPECT_EQ(ids(cells.settled(sbvMembersProvider)), (QStringList { "2", "3" }));
    EXPECT_EQ(cells.search("zorn"), (QStringList { "1" }));

    // Refreshing one search instance reads no store: it is made from the loaded list.
    test::await(cells.db()->run([](Connection& c) { c.execute("DELETE FROM members"); }));
    cells.container.invalidate(filteredMembersProvider(QStringLiteral("zorn")));
    EXPECT_EQ(cells.search("zorn"), (QStringList { "1" }));

    // A failing read fails the list and every cell built on it.
    test::await(cells.db()->run([](Connection& c) { c.execute("DROP TABLE members"); }));
    cells.container.invalidate(allMembersProvider);
    EXPECT_THROW(cells.settled(allMembersProvider), std::exception);
    EXPECT_THROW(cells.settled(sbvCountProvider), std::exception);
    EXPECT_THROW(cells.settled(filteredMembersProvider(QStringLiteral("a"))), std::exception);
}

TEST(MemberCells, LastNamesInTheStoresTextOrderEqualNamesByRow)
{
    test::CellsFixture cells("members_text_order");
    // Beyond U+FFFF (a surrogate pair in UTF-16) sorts after U+FB01 in the store; equal
    // names keep the order in which they were stored.
    const char* names[] = { "Zander", "\xF0\x9D\x94\x84" "bel", "\xEF\xAC\x81" "scher", "Öztürk", "Adler", "adler",
        "Zander", "\xEF\xBF\xBD", "Ärmel", "Adler", "Zander" };
    QList<MembersCompanion> rows;
    int n = 0;
    for (const char* name : names)
        rows << memberRow(QString::number(++n), "X", QString::fromUtf8(name));
    test::insertMembers(*cells.db(), rows);

    const SqlRows stored = test::await(cells.db()->run([](Connection& c) {
        return c.query(QStringLiteral("SELECT member_id FROM members ORDER BY last_name, id"));
    }));
    QStringList expected;
    for (qsizetype i = 0; i < stored.size(); ++i)
        expected << stored.value(i, u"member_id").toString();
    EXPECT_EQ(ids(cells.settled(allMembersProvider)), expected);
    EXPECT_EQ(expected.mid(0, 4), (QStringList { "5", "10", "1", "7" }));
}
