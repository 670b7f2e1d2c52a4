/*
 * Pins down how members are searched, filtered and addressed as a group. Small MemberData records
 * go through the free functions for term search, list search, group exclusion, offered values,
 * e-mail recipients, mail body and outdated contributions. The last test compares MemberNameIndex
 * with the plain searches, so a change to matching in one of them has to be made in the other as
 * well.
 */
#include "domain/services/group_filters.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace velun;

namespace {

MemberData member(const QString& id, const QString& first, const QString& last)
{
    // The braces value-initialise the record, so a field without a default of its own does not
    // start with a random value.
    MemberData m {};
    m.memberId = id;
    m.firstName = first;
    m.lastName = last;
    return m;
}

MemberData withGroup(const char* group)
{
    // A null group leaves contributionGroup untouched, which is how the table below expresses a
    // member without a group.
    MemberData m = member("1", "A", "B");
    if (group)
        m.contributionGroup = QString::fromUtf8(group);
    return m;
}

} // namespace

TEST(GroupFilters, MemberSearchTerms)
{
    const MemberData vada = member("104711", "Johanna", "Müller");
    const MemberData anna = member("2002", "Anna", "Berg");
    struct Case {
        const char* text;
        bool vada;
        bool anna;
    };
    // The text is split at blanks and every term has to occur somewhere, in a name or in the
    // number. For "a m", Johanna Müller has both letters, while Anna Berg has an "a" but no "m"
    // and drops out.
    const Case cases[] = {
        { "", true, true },
        { "   ", true, true },          // blanks filter nothing
        { "nna", true, true },          // inside either first name
        { "MÜL", true, false },         // case ignored, umlauts too
        { "mül johanna", true, false }, // terms in any order
        { "johanna müller", true, false },
        { "hanna mü", true, false },    // across the combined name
        { "4711", true, false },        // part of the member number
        { "anna berg", false, true },
        { "anna x", false, false },     // every term must be found
        { "a m", true, false },         // each term somewhere
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesMemberSearch(vada, QString::fromUtf8(c.text)), c.vada) << c.text;
        EXPECT_EQ(matchesMemberSearch(anna, QString::fromUtf8(c.text)), c.anna) << c.text;
    }
}

TEST(GroupFilters, ListSearchLooksAtNameAndNumberOnly)
{
    MemberData m = member("77", "Ida", "Rot");
    // The company is set only so that the last search would succeed if the list search looked
    // beyond name and number.
    m.company1 = QStringLiteral("Bahn");
    EXPECT_TRUE(matchesListSearch(m, "ida rot"));
    EXPECT_TRUE(matchesListSearch(m, "77"));
    EXPECT_FALSE(matchesListSearch(m, "bahn"));
}

TEST(GroupFilters, GroupExclusionTable)
{
    struct Case {
        const char* group;
        // The boxes are filled by position. As the rows show, the first admits pensioners, the
        // second the bereaved, the third parental leave and the fourth the minimum contribution.
        // Reordering the members of GroupExclusion would change the meaning of these rows without
        // a compile error.
        GroupExclusion boxes;
        bool passes;
    };
    const Case cases[] = {
        { nullptr, {}, true },                              // no group: always listed
        { "Aktiv", {}, true },
        { "Senioren", {}, true },                           // not one of the words
        { "Rentner Ost", {}, false },
        { "RENTNER", {}, false },
        { "Pensionär", {}, false },
        { "Pensionär", { true, false, false, false }, true },
        { "Witwenrente", {}, false },                       // "witwe" anywhere
        { "Hinterbliebene", { false, true, false, false }, true },
        { "Elternzeit", {}, false },
        { "Mindestbeitrag", { false, false, false, true }, true },
        { "Rentner Elternzeit", { true, false, false, false }, false }, // both boxes needed
        { "Rentner Elternzeit", { true, false, true, false }, true },
    };
    // A group can hit several words at once, and each hit needs its own box. "Rentner Elternzeit"
    // with the first box alone is still kept out by "Elternzeit"; it passes once the third is set
    // too.
    for (const Case& c : cases)
        EXPECT_EQ(passesGroupExclusion(withGroup(c.group), c.boxes), c.passes) << (c.group ? c.group : "(none)");
}

TEST(GroupFilters, OfferedValuesAreDistinctInCodeUnitOrder)
{
    QList<MemberData> members;
    for (const char* v : { "Zug", "bahn", "Ärzte", "Bahn", "", "Zug" }) {
        MemberData m = member("1", "A", "B");
        m.company1 = QString::fromUtf8(v);
        members << m;
    }
    members << member("2", "C", "D"); // no company
    // Seven members give four values: the second "Zug", the empty company and the missing one fall
    // away. Sorting compares code units without locale rules, so B (0x42) and Z (0x5A) come before
    // b (0x62), and Ä (0xC4) comes last.
    EXPECT_EQ(offeredValues(members, &MemberData::company1), (QStringList { "Bahn", "Zug", "bahn", "Ärzte" }));
}

TEST(GroupFilters, GroupEmailAddressesPreferTheOfficeAddress)
{
    MemberData a = member("1", "A", "A");
    a.emailAih = QStringLiteral("a@aih");
    a.emailPrivate = QStringLiteral("a@privat");
    MemberData b = member("2", "B", "B");
    b.emailPrivate = QStringLiteral("b@privat");
    MemberData emptyAih = member("3", "C", "C");
    emptyAih.emailAih = QString(""); // present but empty: no address, the private one is not taken
    emptyAih.emailPrivate = QStringLiteral("c@privat");
    MemberData none = member("4", "D", "D");
    // Twin shares its address with the first member. The expected list holds "a@aih" twice, so the
    // result follows the members one by one and is not reduced to distinct addresses.
    MemberData twin = member("5", "E", "E");
    twin.emailAih = QStringLiteral("a@aih");
    EXPECT_EQ(groupEmailAddresses({ a, b, emptyAih, none, twin }), (QStringList { "a@aih", "b@privat", "a@aih" }));
    EXPECT_EQ(singleEmailRecipient(b), QStringLiteral("b@privat"));
    EXPECT_EQ(singleEmailRecipient(a), QStringLiteral("a@aih"));
    EXPECT_FALSE(singleEmailRecipient(none));
}

TEST(GroupFilters, GroupBodyEmptiesOnlyTheMemberPlaceholders)
{
    SettingsData s {};
    s.ogName = QStringLiteral("OG Nord");
    // The signature holds a placeholder of its own, which must be filled in too: {{signature}}
    // ends up as "Gruß, OG Nord". {{anrede}} is not among the emptied placeholders and stays in
    // the text as written.
    s.emailSignature = QStringLiteral("Gruß, {{ogName}}");
    EXPECT_EQ(groupEmailBody(QStringLiteral("Hallo {{firstName}}, {{anrede}} {{lastName}}{{memberId}}{{company}}"
                                            "{{location}}\n{{signature}}"),
                  s),
        QStringLiteral("Hallo , {{anrede}} \nGruß, OG Nord"));
    // QString compares null and empty as equal, so this accepts either one for a missing body.
    EXPECT_EQ(groupEmailBody(std::nullopt, s), QString());
    s.emailSignature.reset();
    EXPECT_EQ(groupEmailBody(QStringLiteral("x {{signature}}"), s), QStringLiteral("x "));
}

TEST(GroupFilters, OutdatedContributionNeedsADateOlderThanAYear)
{
    const QDateTime now(QDate(2025, 6, 15), QTime(12, 0));
    MemberData m = member("1", "A", "B");
    EXPECT_FALSE(isOutdatedContribution(m, now)); // no date: not outdated here
    m.mteSince = now.addDays(-364);
    EXPECT_FALSE(isOutdatedContribution(m, now));
    // Goes back 31,536,000 elapsed seconds, whereas addDays keeps the local clock time and may
    // differ by an hour when the UTC offset changes. The comparison is strict: exactly 365 days
    // still counts as current.
    m.mteSince = now.addSecs(-365LL * 24 * 3600);
    EXPECT_FALSE(isOutdatedContribution(m, now)); // exactly on the limit
    m.mteSince = now.addDays(-366);
    EXPECT_TRUE(isOutdatedContribution(m, now));
}

TEST(GroupFilters, NameIndexAnswersAsTheSearchesDo)
{
    // Shared and repeated names, umlauts, blanks inside names, an empty name, letters in numbers.
    const QString shared = QStringLiteral("MÜLLER");
    const QList<MemberData> members { member("104711", "Johanna", shared), member("2002", "Anna", "Berg"),
        member("AB-77", "Anna Lena", shared), member("9", "", "Öztürk"), member("12", "Jo", "Hanna") };
    const MemberNameIndex index(members);
    EXPECT_TRUE(index.isFor(members));
    // The copy is built from iterators, so it has equal contents but its own storage. The index
    // must refuse it: it belongs to one particular list, not to any list with the same members.
    EXPECT_FALSE(index.isFor(QList<MemberData>(members.begin(), members.end())));
    // An index of a group covers the group's positions alone.
    const MemberNameIndex ofGroup(MemberSelection(members, { 0, 2, 3 }));
    EXPECT_TRUE(ofGroup.isFor(members));
    // Positions are always those of the full list, also for the group's index: 3 means the fourth
    // member, not the fourth of the group.
    for (qsizetype p = 0; p < members.size(); ++p)
        EXPECT_EQ(ofGroup.covers(p), p == 0 || p == 2 || p == 3) << p;
    for (const char* text : { "", "anna", "ANNA mü", "jo hanna", "a l", "ab-", "öz", "na mü", "johanna müller",
             "  ", "77 anna", "x" }) {
        const QString t = QString::fromUtf8(text);
        const QStringList terms = memberSearchTerms(t);
        // The two searches take differently prepared input: separate terms for one, a single
        // lower-cased and trimmed string for the other. Both come from the same text, so each row
        // tests both paths.
        const QString lowered = t.toLower().trimmed();
        for (qsizetype p = 0; p < members.size(); ++p) {
            EXPECT_EQ(index.matchesTerms(p, terms), matchesMemberSearchTerms(members.at(p), terms)) << text << p;
            EXPECT_EQ(index.matchesListText(p, lowered), matchesListSearch(members.at(p), lowered)) << text << p;
            // The group's index is asked only about positions it covers, and there it must agree
            // with the full index.
            if (ofGroup.covers(p)) {
                EXPECT_EQ(ofGroup.matchesTerms(p, terms), index.matchesTerms(p, terms)) << text << p;
                EXPECT_EQ(ofGroup.matchesListText(p, lowered), index.matchesListText(p, lowered)) << text << p;
            }
        }
    }
}
