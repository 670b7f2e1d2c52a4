/*
 * Checks which members the phone list shows, in which order and with which numbers. A small
 * fixture of three members feeds the table of filter steps. A second, larger list compares a
 * filter that works everything out itself with one given ranks, statuses and search texts prepared
 * beforehand; both must agree. The remaining tests cover resetting the filter state and choosing
 * the phone numbers of a member.
 */
#include "domain/services/phone_list_filter.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace velun;

namespace {

MemberData member(const char* id, const char* last, const char* first)
{
    MemberData m {};
    m.memberId = QString::fromUtf8(id);
    m.lastName = QString::fromUtf8(last);
    m.firstName = QString::fromUtf8(first);
    return m;
}

// A delegate of nullopt means the member is assigned to nobody, which the unassigned filter and
// assign mode look for.
PhoneListEntryData entry(const char* id, std::optional<qint64> delegate, bool documents = false)
{
    PhoneListEntryData e {};
    e.memberId = QString::fromUtf8(id);
    e.delegateId = delegate;
    e.hasDocuments = documents;
    return e;
}

// Three members chosen so that each filter splits them differently. The first has two mobile
// numbers in one field and a landline, the second only a landline and an e-mail address, the third
// only a second mobile number.
struct Fixture {
    QList<MemberData> members;
    PhoneListEntries entries;
    PhoneCallRecordsByMember calls;

    Fixture()
    {
        MemberData a = member("1", "Dozad", "Zedu");
        a.ogName = QStringLiteral("OG Nord");
        a.company1 = QStringLiteral("Werk A");
        a.activity = QStringLiteral("Lokführer");
        a.mobilePrivate = QStringLiteral("0171 1111111 / 0172 2");
        a.phonePrivate = QStringLiteral("030 9");
        MemberData b = member("2", "Radozo", "Johanna");
        b.ogName = QStringLiteral("OG Süd");
        b.phonePrivate = QStringLiteral("030 5");
        b.emailPrivate = QStringLiteral("j@example.org");
        MemberData c = member("3", "Zavize", "Reze");
        c.mobilePrivate2 = QStringLiteral("0160 3");
        members = { a, b, c };
        entries.insert("1", entry("1", 7, true));
        entries.insert("2", entry("2", std::nullopt));
        entries.insert("3", entry("3", 99)); // a delegate that is not listed still counts as assigned
    }
    QStringList ids(const PhoneListFilterState& state, const std::vector<char>* outdated = nullptr) const
    {
        // A new filter for each call picks up the current mode. applyFilters returns positions in
        // the member list, which are turned into member numbers here so that expectations stay
        // readable.
        PhoneListFilter f(members, entries, calls, mode);
        f.setOutdatedFlags(outdated);
        QStringList out;
        for (int p : f.applyFilters(state))
            out << members[p].memberId;
        return out;
    }
    QString mode = QStringLiteral("og");
};

} // namespace

TEST(PhoneListFilter, EachStepKeepsTheMembersThatPass)
{
    Fixture f;
    // One flag per member, by position: the second and third are outdated.
    const std::vector<char> outdated { 0, 1, 1 };
    struct Case {
        const char* what;
        std::function<void(PhoneListFilterState&)> set;
        QStringList expected;
        const char* mode = "og";
    };
    // Each search part must be found in the first or last name: "anna r" finds Johanna Radozo
    // through "anna" in one and "r" in the other. For documents, false is a choice of its own and
    // keeps those without any, unlike leaving it unset. The third member's second mobile number is
    // enough for not missing a mobile.
    const QList<Case> cases {
        { "nothing set", [](PhoneListFilterState&) {}, { "1", "2", "3" } },
        { "both search parts in first or last name", [](PhoneListFilterState& s) { s.search = "anna r"; }, { "2" } },
        { "a leading blank matches everybody's empty part", [](PhoneListFilterState& s) { s.search = " zed"; }, { "1" } },
        { "search is not trimmed into the member number", [](PhoneListFilterState& s) { s.search = "2"; }, {} },
        { "companies in og", [](PhoneListFilterState& s) { s.areas = { "Werk A" }; }, { "1" } },
        { "local groups in lf", [](PhoneListFilterState& s) { s.areas = { QStringLiteral("OG Süd") }; }, { "2" }, "lf" },
        { "activity", [](PhoneListFilterState& s) { s.activities = { QStringLiteral("Lokführer") }; }, { "1" } },
        { "documents yes", [](PhoneListFilterState& s) { s.documents = true; }, { "1" } },
        { "documents no", [](PhoneListFilterState& s) { s.documents = false; }, { "2", "3" } },
        { "outdated", [](PhoneListFilterState& s) { s.outdated = true; }, { "2", "3" } },
        { "missing mobile", [](PhoneListFilterState& s) { s.missing = { "Handy" }; }, { "2" } },
        { "missing e-mail", [](PhoneListFilterState& s) { s.missing = { "E-Mail" }; }, { "1", "3" } },
        { "delegate filter", [](PhoneListFilterState& s) { s.delegateIds = { 7 }; }, { "1" } },
        { "delegate filter or unassigned",
          [](PhoneListFilterState& s) {
              s.delegateIds = { 99 };
              s.unassigned = true;
          },
          { "2", "3" } },
        { "selected delegate wins over the filters",
          [](PhoneListFilterState& s) {
              s.selectedDelegate = 7;
              s.unassigned = true;
          },
          { "1" } },
        { "assign mode wins over a selected delegate",
          [](PhoneListFilterState& s) {
              s.assignMode = true;
              s.selectedDelegate = 7;
          },
          { "2" } },
    };
    // Every row starts from an empty state and sets the mode again, so the lf row does not affect
    // the ones after it.
    for (const Case& c : cases) {
        PhoneListFilterState state;
        c.set(state);
        f.mode = QString::fromLatin1(c.mode);
        EXPECT_EQ(f.ids(state, &outdated), c.expected) << c.what;
    }
    // Without flags for the list the outdated filter keeps nobody.
    PhoneListFilterState state;
    state.outdated = true;
    f.mode = "og";
    EXPECT_TRUE(f.ids(state).isEmpty());
}

// Guards the shortcut through prepared results: a rank that orders even one pair of names
// differently would change the list. The names beyond and just below the end of the basic plane
// matter because UTF-16 stores the former as surrogates, D800 to DFFF, so comparing code units and
// comparing code points can give opposite orders.
TEST(PhoneListFilter, RanksAndStatusesWorkedOutOnceGiveTheSameListsAndCounts)
{
    // Equal names, names apart only in case, an umlaut or the first name, an empty first name,
    // and a character beyond the basic plane beside one just below its end.
    const char* const names[][2] = { { "Müller", "Anna" }, { "müller", "Anna" }, { "Muller", "Zoe" },
        { "Müller", "Anna" }, { "Müller", "Bert" }, { "Adler", "Zoe" }, { "Ärger", "Anna" }, { "Zebra", "" },
        { "\xF0\x9D\x94\x84rm", "X" }, { "\xEF\xAC\x80x", "Y" }, { "Adler", "Anna" }, { "Müller", "anna" } };
    QList<MemberData> members;
    PhoneListEntries entries;
    PhoneCallRecordsByMember calls;
    for (int i = 0; i < int(std::size(names)); ++i) {
        const QByteArray id = QByteArray::number(i);
        members << member(id.constData(), names[i][0], names[i][1]);
        // The different steps mix the cases: positions 0, 3, 6 and 9 have a call, reached only for
        // 0 and 6, and positions 0, 4 and 8 have an entry, with documents only for 0 and 8.
        if (i % 3 == 0) {
            PhoneCallRecordData r {};
            r.memberId = QString::fromLatin1(id);
            r.reached = i % 2 == 0;
            calls.insert(r.memberId, { r });
        }
        if (i % 4 == 0)
            entries.insert(QString::fromLatin1(id), entry(id.constData(), i, i % 8 == 0));
    }
    const PhoneListFilter plain(members, entries, calls, QStringLiteral("og"));
    PhoneListFilter quick(members, entries, calls, QStringLiteral("og"));
    const PhoneListNameRanks ranks = quick.nameRanks();
    const std::vector<PhoneListStatus> statuses = quick.statuses();
    const std::vector<QString> texts = quick.searchTexts();
    quick.setNameRanks(&ranks);
    quick.setStatuses(&statuses);
    quick.setSearchTexts(&texts);
    // Ranks and statuses of another list are left aside.
    const QList<MemberData> fewer = members.mid(2, 5);
    const PhoneListFilter plainFewer(fewer, entries, calls, QStringLiteral("og"));
    PhoneListFilter other(fewer, entries, calls, QStringLiteral("og"));
    other.setNameRanks(&ranks);
    other.setStatuses(&statuses);
    other.setSearchTexts(&texts);
    for (const PhoneListSortField field : { PhoneListSortField::name, PhoneListSortField::status }) {
        for (const PhoneListSortOrder order : { PhoneListSortOrder::asc, PhoneListSortOrder::desc }) {
            for (const bool narrowed : { false, true }) {
                PhoneListFilterState s;
                s.sortField = field;
                s.sortOrder = order;
                // Narrowing leaves gaps in the ranks, which were worked out over all members; the
                // remaining ones must still sort as if compared directly.
                if (narrowed) {
                    s.called = true;
                    s.search = QStringLiteral("ü");
                }
                const QList<int> listed = plain.listed(s);
                EXPECT_EQ(quick.listed(s), listed) << int(field) << int(order) << narrowed;
                EXPECT_EQ(quick.summarize(listed), plain.summarize(listed));
                EXPECT_EQ(other.listed(s), plainFewer.listed(s)) << int(field) << int(order) << narrowed;
            }
        }
    }
    // Covers prepared search texts with a search of two parts, together with the entries'
    // delegates.
    PhoneListFilterState unassigned;
    unassigned.unassigned = true;
    unassigned.search = QStringLiteral("anna m");
    EXPECT_EQ(quick.listed(unassigned), plain.listed(unassigned));
}

TEST(PhoneListFilter, ResetLeavesDelegateAssignModeAndSort)
{
    PhoneListFilterState s;
    s.search = "x";
    s.called = false;
    s.missing = { "Handy" };
    s.selectedDelegate = 3;
    s.assignMode = true;
    s.sortField = PhoneListSortField::status;
    // After the reset no filter counts as active although a delegate, assign mode and a sort field
    // are still set, so hasActiveFilters must not look at those three.
    EXPECT_TRUE(s.hasActiveFilters());
    s.resetFilters();
    EXPECT_FALSE(s.hasActiveFilters());
    EXPECT_EQ(s.selectedDelegate, std::optional<qint64>(3));
    EXPECT_TRUE(s.assignMode);
    EXPECT_EQ(s.sortField, PhoneListSortField::status);
}

TEST(PhoneListFilter, NumbersShownAndCalled)
{
    Fixture f;
    // A field with several numbers is split at the slash: phoneOf takes the first, shownNumbers
    // all of them. The landline comes in only when there is no mobile number, as for the second
    // member.
    EXPECT_EQ(PhoneListFilter::phoneOf(f.members[0]), QStringLiteral("0171 1111111"));
    EXPECT_EQ(PhoneListFilter::shownNumbers(f.members[0]), (QStringList { "0171 1111111", "0172 2" })); // no landline
    EXPECT_EQ(PhoneListFilter::phoneOf(f.members[1]), QStringLiteral("030 5"));
    EXPECT_EQ(PhoneListFilter::shownNumbers(f.members[1]), QStringList { "030 5" });
    // Only a second mobile number: no phone at all.
    EXPECT_FALSE(PhoneListFilter::phoneOf(f.members[2]).has_value());
    EXPECT_TRUE(PhoneListFilter::shownNumbers(f.members[2]).isEmpty());
}
