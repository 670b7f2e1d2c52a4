/*
 * Checks two rules on member data: when a date is too old, and when family legal protection counts
 * as missing. The first tests call the rules on single records; the others insert members and read
 * the lists and counts that the providers draw from the database. Those lists follow the active
 * view and leave out inactive members and those in the exit process. Where a rule is also narrowed
 * or sorted in the store, the expected result comes from the rule itself or from a plain query, so
 * the two cannot drift apart unnoticed.
 */
#include "domain/providers/active_view_provider.h"
#include "domain/providers/communication_providers.h"
#include "domain/services/data_validation_service.h"

#include "member_fixtures.h"

#include <gtest/gtest.h>

using namespace velun;
using test::memberRow;

namespace {

// Keeps the order of the list, so comparing the result checks sorting too.
QStringList ids(const QList<MemberData>& members)
{
    QStringList out;
    for (const auto& m : members)
        out << m.memberId;
    return out;
}

// Counts days of 86400 seconds, not calendar days. The cast comes before the multiplication
// because an int would overflow from 24856 days on.
QDateTime daysAgo(int days)
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - qint64(days) * 86400);
}

} // namespace

TEST(DataValidationService, OutdatedAtItsLimits)
{
    // One moment serves as reference and as base for every date. Reading the clock again could
    // shift the case on the limit by a second and turn its result.
    const QDateTime now = QDateTime::currentDateTime();
    MemberData m;
    EXPECT_TRUE(DataValidationService::isOutdated(m, now)); // never confirmed
    struct Case {
        qint64 secondsAgo;
        bool outdated;
    };
    // The limit is 365 days, or 31536000 seconds, and only a greater age is outdated.
    const Case cases[] = {
        { 364LL * 86400, false },
        { 365LL * 86400 - 1, false },
        { 365LL * 86400, false }, // exactly on the limit
        { 365LL * 86400 + 1, true },
        { 366LL * 86400, true },
        { -86400, false }, // in the future
    };
    for (const auto& c : cases) {
        m.mteSince = now.addSecs(-c.secondsAgo);
        EXPECT_EQ(DataValidationService::isOutdated(m, now), c.outdated) << c.secondsAgo;
    }
}

TEST(DataValidationService, FamRsRule)
{
    // Surrounding blanks and case do not matter. Empty, "0" and "nein" mean no protection; any
    // other text counts as having it, even "x".
    for (const char* without : { "Nein", "0", "", "  ", " nein " }) {
        MemberData m;
        m.famRs = QString::fromUtf8(without);
        EXPECT_TRUE(DataValidationService::lacksFamRs(m)) << without;
    }
    for (const char* with : { "Ja", "1", "x" }) {
        MemberData m;
        m.famRs = QString::fromUtf8(with);
        EXPECT_FALSE(DataValidationService::lacksFamRs(m)) << with;
    }
    EXPECT_TRUE(DataValidationService::lacksFamRs(MemberData {}));
}

TEST(CommunicationCells, OutdatedAndFamRsListsFollowModeAndExclusions)
{
    test::CellsFixture cells("communication_cells");
    // The inner lambda copies the number of days, since it runs after the call that received it
    // has returned.
    auto at = [](int days) { return [days](MembersCompanion& m) { m.mteSince = daysAgo(days); }; };
    test::insertMembers(*cells.db(),
        {
            memberRow("1", "A", "A", at(400)),
            memberRow("2", "B", "B"), // no date
            memberRow("3", "C", "C", at(800)),
            memberRow("4", "D", "D", at(10)),
            memberRow("5", "E", "E", [](auto& m) {
                m.mteSince = daysAgo(900);
                m.contributionGroup = QStringLiteral("Rentner Ost");
                m.famRs = QStringLiteral("Ja");
            }),
            memberRow("6", "", "", [](auto& m) { m.famRs = QStringLiteral("0"); }), // nameless rows count here
            memberRow("7", "G", "G", [](auto& m) { m.isInExitProcess = true; }),
            memberRow("8", "H", "H", [](auto& m) { m.isActive = false; }),
            memberRow("9", "I", "I", [](auto& m) {
                m.dataMode = QStringLiteral("lf");
                m.famRs = QStringLiteral("nein");
            }),
            memberRow("10", "J", "J", [](auto& m) { m.famRs = QStringLiteral("1"); }),
        });
    // The undated first (among themselves in no set order), then the oldest date first.
    const QStringList outdated = ids(cells.settled(allOutdatedMembersProvider));
    // Six of the ten: 4 is too recent, 7 is in the exit process, 8 is inactive and 9 belongs to
    // "lf". 7 and 8 have no date, so only their status keeps them out.
    ASSERT_EQ(outdated.size(), 6);
    EXPECT_EQ(QSet<QString>(outdated.begin(), outdated.begin() + 3), (QSet<QString> { "2", "6", "10" }));
    // Ages of 900, 800 and 400 days, in that order.
    EXPECT_EQ(outdated.mid(3), (QStringList { "5", "3", "1" }));
    auto service = cells.container.read(dataValidationServiceProvider);
    // An exclusion matches without regard to case and as part of the group's name, so "rentner"
    // hits "Rentner Ost". "Elternzeit" matches nobody here.
    const QStringList kept = ids(test::await(service->getOutdatedMembers("og", { "rentner", "Elternzeit" })));
    EXPECT_EQ(kept.mid(3), (QStringList { "3", "1" })); // "Rentner Ost" goes, the undated without group stay
    EXPECT_EQ(kept.size(), 5);
    // 1 to 4 have no value and 6 has "0"; 5 and 10 have protection.
    EXPECT_EQ(ids(cells.settled(membersWithoutFamRsProvider)), (QStringList { "1", "2", "3", "4", "6" }));
    EXPECT_EQ(cells.settled(membersWithoutFamRsCountProvider), 5);

    // The same providers must now answer for the other mode, where 9 is the only member: undated
    // and with "nein", so on both lists.
    test::await(cells.container.notifier(activeViewProvider).setActiveView("lf"));
    EXPECT_EQ(ids(cells.settled(allOutdatedMembersProvider)), (QStringList { "9" }));
    EXPECT_EQ(cells.settled(membersWithoutFamRsCountProvider), 1);
}

TEST(CommunicationCells, StoreNarrowingKeepsEveryMemberTheRulesKeep)
{
    test::CellsFixture cells("communication_narrowing");
    // Values of family legal protection as files bring them; the list holds exactly those the
    // rule lets through, in store order.
    const char16_t* const values[] = { u"\tNEIN\u00A0", u"\uFEFF0", u"\u3000", u"Nein.", u"nein danke", u"00", u"nie",
        u"ja", u"0 ", u"N E I N", u"\u0130" };
    QList<MembersCompanion> rows;
    QStringList lacking;
    // Ids count from 1, so id "9" is values[8].
    for (int i = 0; i < int(std::size(values)); ++i) {
        const QString id = QString::number(i + 1);
        const QString value = QString::fromUtf16(values[i]);
        rows << memberRow(id, "A", "A", [value](auto& m) { m.famRs = value; });
        MemberData probe;
        probe.famRs = value;
        if (DataValidationService::lacksFamRs(probe))
            lacking << id;
    }
    // Kept are "NEIN" between a tab and a no-break space, "0" after a byte order mark, a lone
    // ideographic space, and "0 ". SQLite's trim() strips only plain blanks by default, so a
    // condition in SQL must not drop these rows before the rule sees them.
    EXPECT_EQ(lacking, (QStringList { "1", "2", "3", "9" }));
    // Dates just either side of the span, and one on the far side by a second's margin only.
    const qint64 span = DataValidationService::outdatedSpanSeconds;
    // The minute of margin covers the time between building the row and reading the list, which
    // use different clock readings. "ja" keeps both rows off the other list, so `lacking` still
    // holds.
    rows << memberRow("20", "B", "B", [&](auto& m) { m.mteSince = daysAgo(0).addSecs(-span + 60); m.famRs = QStringLiteral("ja"); });
    rows << memberRow("21", "B", "B", [&](auto& m) { m.mteSince = daysAgo(0).addSecs(-span - 60); m.famRs = QStringLiteral("ja"); });
    test::insertMembers(*cells.db(), rows);
    EXPECT_EQ(ids(cells.settled(membersWithoutFamRsProvider)), lacking);
    EXPECT_EQ(cells.settled(membersWithoutFamRsCountProvider), lacking.size());
    const QStringList outdated = ids(cells.settled(allOutdatedMembersProvider));
    EXPECT_EQ(outdated.size(), 12); // the eleven without a date, then the one past the span
    EXPECT_EQ(outdated.last(), "21");
}

TEST(CommunicationCells, OutdatedOrderIsTheStoreOrderOfWholeRows)
{
    test::CellsFixture cells("communication_outdated_order");
    // Many equal dates on rows whose ids run against their insertion, wide enough that sorting
    // whole rows spills past SQLite's cache; some dates stored as real numbers or as text.
    QList<MembersCompanion> rows;
    const QString wide(900, u'x');
    for (int i = 0; i < 3000; ++i) {
        rows << memberRow(QString::number(i), "A", "A", [&](auto& m) {
            // 7919 and 3000 share no factor, so each i gets a different id from 1 to 3000: 0 gives
            // 1, 1 gives 1920, 2 gives 839.
            m.id = 1 + (i * 7919) % 3000;
            // Every ninth row stays undated; the others are 366 to 370 days old, past the limit,
            // so all 3000 belong on the list.
            if (i % 9)
                m.mteSince = daysAgo(366 + i % 5);
            m.street = wide;
        });
    }
    test::insertMembers(*cells.db(), rows);
    // A null date stays null under both updates. The query sorts by date alone, which leaves the
    // order among equal dates to the store; the list must match even that, so the expected order
    // is queried and not sorted here.
    const SqlRows expected = test::await(cells.db()->run([](Connection& c) {
        c.execute(QStringLiteral("UPDATE members SET mte_since = mte_since + 0.5 WHERE id % 7 = 0"));
        c.execute(QStringLiteral("UPDATE members SET mte_since = CAST(mte_since AS TEXT) WHERE id % 11 = 0"));
        return c.query(QStringLiteral("SELECT member_id FROM members WHERE is_active = 1 AND is_in_exit_process = 0 "
                                      "AND data_mode = 'og' ORDER BY mte_since ASC"));
    }));
    QStringList storeOrder;
    for (qsizetype i = 0; i < expected.size(); ++i)
        storeOrder << expected.value(i, u"member_id").toString();
    EXPECT_EQ(ids(cells.settled(allOutdatedMembersProvider)), storeOrder);
}
