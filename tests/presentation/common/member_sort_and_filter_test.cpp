/*
 * Checks the ordering of member lists, the test for absent contact data and the bar on which a
 * sort is chosen. Small builders turn literals into MemberData, which goes straight into the sort
 * and filter functions; no database or screen takes part. The last test shows a real bar and reads
 * its button texts, colours and widths after each setter, then clicks it and collects the fields
 * it reports.
 */
#include "presentation/common/member_sort_bar.h"
#include "domain/services/missing_contact_filter.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace velun;

namespace {

// An absent og stays nullopt instead of turning into an empty string, so a test can give both
// forms and compare how they sort.
MemberData member(const QString& last, const QString& first, std::optional<QString> og = std::nullopt)
{
    MemberData m{};
    m.memberId = last + first;
    m.lastName = last;
    m.firstName = first;
    m.ogName = og;
    return m;
}

QStringList names(const QList<MemberData>& list)
{
    QStringList out;
    for (const auto& m : list)
        out.append(m.lastName + u' ' + m.firstName);
    return out;
}

// The case table fills this by position, so the order of the fields matters: {{}, {}, "0171", {},
// {}} sets the second mobile number and nothing else.
struct Contacts {
    std::optional<QString> phone, mobile, mobile2, email, emailAih;
};

MemberData withContacts(const Contacts& c)
{
    MemberData m{};
    m.phonePrivate = c.phone;
    m.mobilePrivate = c.mobile;
    m.mobilePrivate2 = c.mobile2;
    m.emailPrivate = c.email;
    m.emailAih = c.emailAih;
    return m;
}

} // namespace

TEST(SortMembers, ByNameBothDirections)
{
    // Mixed case and an umlaut show the comparison at work. "anna" comes before "Bert" because
    // case is ignored, and "Özdemir" lands behind "Zimmer", not among the names with O.
    const QList<MemberData> input{member("zander", "Zoe"), member("Adler", "Bert"), member("Adler", "anna"),
                                  member("Özdemir", "Ali"), member("Zimmer", "Udo"), member("adler", "Carl")};
    EXPECT_EQ(names(MemberSortBar::sortMembers(input, MemberSortField::name, MemberSortOrder::asc)),
              (QStringList{"Adler anna", "Adler Bert", "adler Carl", "zander Zoe", "Zimmer Udo", "Özdemir Ali"}));
    // Descending reverses the whole comparison, the first-name tie-break too.
    EXPECT_EQ(names(MemberSortBar::sortMembers(input, MemberSortField::name, MemberSortOrder::desc)),
              (QStringList{"Özdemir Ali", "Zimmer Udo", "zander Zoe", "adler Carl", "Adler Bert", "Adler anna"}));
    // The input stays as it was.
    EXPECT_EQ(names(input).first(), QStringLiteral("zander Zoe"));
}

TEST(SortMembers, ByLocalGroupThenLastName)
{
    const QList<MemberData> input{member("Berg", "A", QStringLiteral("OG Sued")), member("Adler", "B", QStringLiteral("og nord")),
                                  member("Cramer", "C"), member("Abel", "D", QStringLiteral("OG Nord")),
                                  member("Dorn", "E", QStringLiteral(""))};
    // Members without local group first (absent counts as empty); "og nord" and "OG Nord" are equal.
    EXPECT_EQ(names(MemberSortBar::sortMembers(input, MemberSortField::ogName, MemberSortOrder::asc)),
              (QStringList{"Cramer C", "Dorn E", "Abel D", "Adler B", "Berg A"}));
    // The last name breaks ties in both directions: Cramer has no group and Dorn an empty one, so
    // they tie and swap places here.
    EXPECT_EQ(names(MemberSortBar::sortMembers(input, MemberSortField::ogName, MemberSortOrder::desc)),
              (QStringList{"Berg A", "Adler B", "Abel D", "Dorn E", "Cramer C"}));
}

TEST(SortMembers, EqualMembersKeepTheirOrder)
{
    // The three names differ in case alone and so compare equal. Their ids become the input
    // positions 0, 1 and 2, which makes a swap visible. Descending must keep 0 first as well;
    // sorting ascending and then reversing the list would give 2, 1, 0 and fail.
    QList<MemberData> input{member("Adler", "Anna"), member("adler", "ANNA"), member("ADLER", "anna")};
    for (int i = 0; i < 3; ++i)
        input[i].memberId = QString::number(i);
    for (auto order : {MemberSortOrder::asc, MemberSortOrder::desc}) {
        const auto sorted = MemberSortBar::sortMembers(input, MemberSortField::name, order);
        EXPECT_EQ(sorted[0].memberId, QStringLiteral("0"));
        EXPECT_EQ(sorted[2].memberId, QStringLiteral("2"));
    }
}

TEST(MissingContactFilter, TableOfMembersAndKeys)
{
    const QString phoneKey = QStringLiteral("Telefonnummer");
    const QString mobileKey = QStringLiteral("Handy");
    const QString emailKey = QStringLiteral("E-Mail");
    struct Case {
        const char* what;
        Contacts contacts;
        QStringList keys;
        bool matches;
    };
    // A mobile number or e-mail counts as missing when both of its fields are absent, empty or
    // whitespace. Several keys match if one of them is missing, and an unknown key matches nobody
    // by itself, unlike an empty key list, which matches everyone.
    const Case cases[] = {
        {"no keys: everyone", {}, {}, true},
        {"no keys, full contacts", {"1", "2", "3", "a@x", "b@x"}, {}, true},
        {"only the second mobile is there", {{}, {}, "0171", {}, {}}, {mobileKey}, false},
        {"both mobiles blank or whitespace", {{}, " ", "\t\n", {}, {}}, {mobileKey}, true},
        {"first mobile there", {{}, "0171", {}, {}, {}}, {mobileKey}, false},
        {"phone but no e-mail, keys combine with or", {"030", {}, {}, {}, {}}, {phoneKey, emailKey}, true},
        {"phone and office e-mail", {"030", {}, {}, {}, "a@x"}, {phoneKey, emailKey}, false},
        {"private e-mail blank, office e-mail there", {{}, {}, {}, "  ", "a@x"}, {emailKey}, false},
        {"both e-mails empty", {{}, {}, {}, "", ""}, {emailKey}, true},
        {"blank phone", {"   ", {}, {}, {}, {}}, {phoneKey}, true},
        {"unknown keys are ignored", {}, {QStringLiteral("Adresse")}, false},
        {"unknown key beside a known one", {{}, "0171", {}, {}, {}}, {QStringLiteral("Adresse"), mobileKey}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesMissingFilter(withContacts(c.contacts), c.keys), c.matches) << c.what;

    const MemberData m = withContacts({{}, {}, "0171", " ", {}});
    EXPECT_TRUE(isPhoneMissing(m));
    EXPECT_FALSE(isMobileMissing(m));
    EXPECT_TRUE(isEmailMissing(m));
}

TEST(MemberSortBar, ChoicesAccentAndTaps)
{
    // Declared before the bar because the callback holds a reference to it.
    QList<MemberSortField> taps;
    MemberSortBar bar(MemberSortField::name, MemberSortOrder::asc, [&](MemberSortField f) { taps.append(f); },
                      false, false);
    bar.resize(400, 40);
    bar.show();
    // A child of a window that is not shown reports isVisible() as false anyway, so the bar goes
    // on screen before the OG button is checked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    auto* name = bar.findChild<QPushButton*>(QStringLiteral("sortName"));
    auto* og = bar.findChild<QPushButton*>(QStringLiteral("sortOg"));
    EXPECT_EQ(name->text(), QStringLiteral("Name ↑"));
    EXPECT_FALSE(og->isVisible()); // "OG" only when offered
    EXPECT_EQ(bar.accentColor(), QColor(QStringLiteral("#018133")));
    EXPECT_TRUE(name->styleSheet().contains(QStringLiteral("#018133")));

    bar.setSort(MemberSortField::name, MemberSortOrder::desc);
    EXPECT_EQ(name->text(), QStringLiteral("Name ↓"));

    bar.setShowOgOption(true);
    bar.setLfAccent(true);
    EXPECT_TRUE(og->isVisible());
    EXPECT_EQ(bar.accentColor(), QColor(QStringLiteral("#00796B")));
    EXPECT_NEAR(og->width(), name->width(), 1); // equal shares
    bar.setSort(MemberSortField::ogName, MemberSortOrder::asc);
    EXPECT_EQ(og->text(), QStringLiteral("OG ↑"));
    EXPECT_EQ(name->text(), QStringLiteral("Name"));
    // The style sheet holds the colour in lower case, so the search text has to be lower case too.
    EXPECT_TRUE(og->styleSheet().contains(QStringLiteral("#00796b")));
    EXPECT_FALSE(name->styleSheet().contains(QStringLiteral("#00796b")));

    bar.setAccentColor(QColor(0x39, 0x49, 0xAB)); // a given colour wins over the mode's
    EXPECT_TRUE(og->styleSheet().contains(QStringLiteral("#3949ab")));

    // Each click reports its field, whether or not that field is the current sort; here the bar is
    // sorted by ogName.
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::mouseClick(og, Qt::LeftButton);
    EXPECT_EQ(taps, (QList<MemberSortField>{MemberSortField::name, MemberSortField::ogName}));
}
