/*
 * Checks how change rows are grouped per member, named, filtered and sorted, and how the providers
 * over stored changes follow the active mode. The grouping tests work on hand-made rows alone and
 * mostly compare the member numbers of the resulting groups in order. The last test stores rows
 * through the fixture's database and reads the providers once they have settled. Its steps build
 * on each other: the sort and filter set before the mode switch are what it looks for afterwards.
 */
#include "domain/providers/active_view_provider.h"
#include "domain/providers/changes_providers.h"

#include "member_fixtures.h"

#include <gtest/gtest.h>

using namespace velun;

namespace {

// A null first or last leaves that name field as the struct creates it, while "" assigns an empty
// text. Tests use both forms, so passing "" where nullptr was meant changes the case being
// checked.
MemberChangeData change(const char* id, const char* type, const char* first = nullptr, const char* last = nullptr,
    QDate date = QDate(2024, 5, 1))
{
    MemberChangeData c;
    c.memberId = QString::fromUtf8(id);
    c.changeType = QString::fromUtf8(type);
    if (first)
        c.firstName = QString::fromUtf8(first);
    if (last)
        c.lastName = QString::fromUtf8(last);
    c.importDate = QDateTime(date, QTime(0, 0));
    return c;
}

// Reduces groups to their member numbers, so that one comparison covers which groups exist and in
// what order. A member split over two groups would show up as a repeated number.
QStringList ids(const QList<MemberChangeGroup>& groups)
{
    QStringList out;
    for (const auto& g : groups)
        out << g.memberId;
    return out;
}

} // namespace

TEST(ChangeGroups, BuildingAndNaming)
{
    EXPECT_TRUE(buildChangeGroups({}, {}).isEmpty());

    MemberData known;
    known.memberId = QStringLiteral("30");
    known.firstName = QStringLiteral("Aus");
    known.lastName = QStringLiteral("Liste");
    const QList<MemberChangeData> rows {
        change("10", "new", "Eva", "Berg"),
        change("20", "removed"),
        change("10", "modified", "Eva", "Berg"),
        change("30", "modified", "", nullptr),
        change("40", "modified", "", "Nur"),
        change("10", "modified"),
    };
    // Only "30" is in the list of known members, so the names of "10" and "40" can come only from
    // their rows, and "20" has no source for a name at all.
    const auto groups = buildChangeGroups(rows, { { "30", known } });
    ASSERT_EQ(ids(groups), (QStringList { "10", "20", "30", "40" }));
    // The rows of "10" stand at positions 0, 2 and 5 and still form one group of three changes.
    // Its types() is a set, so new, modified and modified give two entries.
    EXPECT_EQ(groups[0].changes.size(), 3);
    EXPECT_EQ(groups[0].types(), (QSet<QString> { "new", "modified" }));
    // The last row of "10" carries no names; a nameless row must not wipe the name that earlier
    // rows supplied.
    EXPECT_EQ(groups[0].displayName(), "Eva Berg");
    EXPECT_EQ(groups[1].displayName(), "Mitglied 20"); // removed, not in the list
    EXPECT_EQ(groups[2].displayName(), "Aus Liste"); // from the member list
    EXPECT_EQ(groups[3].displayName(), "Nur"); // that row's names as they are
    EXPECT_EQ(groups[3].firstName, u"");
}

TEST(ChangeGroups, NamedFromTheLoadedListAsFromItsMembersByNumber)
{
    auto member = [](const char* id, const char* first, const char* last) {
        MemberData m;
        m.memberId = QString::fromUtf8(id);
        m.firstName = QString::fromUtf8(first);
        m.lastName = QString::fromUtf8(last);
        return m;
    };
    // A number twice in the list (the later one names it), a named row besides an unnamed one,
    // a member without changes, a number the list lacks.
    const QList<MemberData> members { member("30", "Erst", "Einmal"), member("20", "Zwei", "Te"),
        member("30", "Dann", "Zweimal"), member("50", "Ohne", "Änderung"), member("10", "Aus", "Liste") };
    const QList<MemberChangeData> rows { change("10", "new", "Eva", "Berg"), change("20", "removed"),
        change("30", "modified", "", nullptr), change("10", "modified"), change("60", "removed"),
        change("20", "modified") };
    // QHash::insert replaces the value of a key that is already there, so "30" ends up as "Dann
    // Zweimal". The variant taking a list has to settle duplicates the same way for both results
    // to be equal.
    QHash<QString, MemberData> byId;
    for (const MemberData& m : members)
        byId.insert(m.memberId, m);
    // The second round uses an empty list and an empty hash, so both functions must also agree
    // when names can come only from the rows.
    for (const QList<MemberData>& list : { members, QList<MemberData>() }) {
        QHash<QString, MemberData> hash = list.isEmpty() ? QHash<QString, MemberData>() : byId;
        EXPECT_EQ(buildChangeGroupsFrom(rows, list), buildChangeGroups(rows, hash));
    }
    const auto groups = buildChangeGroupsFrom(rows, members);
    ASSERT_EQ(ids(groups), (QStringList { "10", "20", "30", "60" }));
    EXPECT_EQ(groups[0].displayName(), "Eva Berg");
    EXPECT_EQ(groups[1].displayName(), "Zwei Te");
    EXPECT_EQ(groups[2].displayName(), "Dann Zweimal");
    EXPECT_EQ(groups[3].displayName(), "Mitglied 60");
}

TEST(ChangeGroups, FilterAndSort)
{
    const QList<MemberChangeData> rows {
        change("9", "modified", "Zoe", "adler", QDate(2024, 1, 1)),
        change("10", "new", "Bert", "Zahn", QDate(2024, 3, 1)),
        change("10", "modified", "Bert", "Zahn", QDate(2024, 3, 1)),
        change("A1", "removed", "Carl", "Mai", QDate(2024, 2, 1)),
        change("2", "modified", "Anna", "Adler", QDate(2024, 3, 1)),
        change("007", "odd", "Otto", "Berg", QDate(2023, 1, 1)),
    };
    // Groups follow the first row of each member: 9, 10, A1, 2, 007. The second row of "10" joins
    // the existing group.
    const auto groups = buildChangeGroups(rows, {});

    // An empty filter means no restriction, not an empty result.
    EXPECT_EQ(ids(filterGroupsByType(groups, {})), ids(groups));
    // One matching type is enough: "10" has both new and modified and passes a filter for new
    // alone. The whole group is kept or dropped, and the input order stays.
    EXPECT_EQ(ids(filterGroupsByType(groups, { "new" })), (QStringList { "10" }));
    EXPECT_EQ(ids(filterGroupsByType(groups, { "new", "removed" })), (QStringList { "10", "A1" }));

    struct Case {
        ChangesSort sort;
        QStringList order;
    };
    // The rows contain ties on purpose. By date, "2" and "10" share 1 March 2024 and "2" comes
    // first although "10" precedes it in the input, so ties are not left in input order. By type,
    // removed comes before new, new before modified, and the unknown "odd" comes last; "10" is
    // placed by its new row, not by its modified one.
    const Case cases[] = {
        // Lower-cased "last first": "adler anna" before "adler zoe".
        { ChangesSort::name, { "2", "9", "007", "A1", "10" } },
        { ChangesSort::type, { "A1", "10", "2", "9", "007" } },
        { ChangesSort::date, { "2", "10", "A1", "9", "007" } },
        // Numbers by value first ("007" and "2" before "9" before "10"), then texts.
        { ChangesSort::memberId, { "2", "007", "9", "10", "A1" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(sortGroups(groups, c.sort)), c.order) << changesSortLabel(c.sort).toStdString();
    EXPECT_EQ(ids(groups), (QStringList { "9", "10", "A1", "2", "007" })); // the input stays
    // The high rank of an unknown type is what puts "007" at the end of the order by type.
    EXPECT_EQ(changeTypeRank("odd"), 99);
    EXPECT_EQ(changesSortLabel(ChangesSort::name), "Name (A–Z)");
}

TEST(ChangeCells, OpenChangesOfTheActiveMode)
{
    test::CellsFixture cells("change_cells");
    auto db = cells.db();
    test::await(db->run([](Connection& c) {
        auto add = [&](const char* id, const char* mode, bool acknowledged) {
            MemberChangesCompanion r;
            r.memberId = QString::fromLatin1(id);
            r.dataMode = QString::fromLatin1(mode);
            r.changeType = QStringLiteral("modified");
            r.importDate = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
            r.acknowledged = acknowledged;
            c.insert<MemberChangesTable>(r);
        };
        add("1", "og", false);
        add("1", "og", false);
        add("2", "og", false);
        add("3", "og", true);
        add("4", "lf", false);
    }));
    // Two open rows of "1" count as one member, the acknowledged "3" is left out, and "4" belongs
    // to the other mode. That leaves 1 and 2.
    EXPECT_EQ(cells.settled(changedMemberIdsProvider), (QSet<QString> { "1", "2" }));
    EXPECT_EQ(cells.settled(changedMemberCountProvider), 2);

    // Both are set to something before the switch, so that a reset caused by the new mode would be
    // noticed below.
    cells.container.notifier(changesSortProvider).set(ChangesSort::date);
    cells.container.notifier(changesTypeFilterProvider).set({ "new" });
    test::await(cells.container.notifier(activeViewProvider).setActiveView("lf"));
    EXPECT_EQ(cells.settled(changedMemberCountProvider), 1);
    EXPECT_EQ(cells.container.read(changesSortProvider), ChangesSort::date); // filter and sort stay
    EXPECT_EQ(cells.container.read(changesTypeFilterProvider), (QSet<QString> { "new" }));

    test::await(db->acknowledgeAllChanges("lf"));
    // The acknowledgement is written straight to the database, so the cached rows are invalidated
    // by hand. The count gets no invalidation of its own and must still drop from 1 to 0.
    cells.container.invalidate(memberChangesProvider);
    EXPECT_TRUE(cells.settled(memberChangesProvider).isEmpty());
    EXPECT_EQ(cells.settled(changedMemberCountProvider), 0);
}
