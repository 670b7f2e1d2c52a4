/*
 * Pins how members are sorted into groups from free text: gender, contribution group, the sbv
 * field and age. The first tests check the single text rules, the next how MemberCategoryX
 * combines them with the data mode, and the last how groupFilterMatches applies a filter key to a
 * whole member. Dates are passed in, so no result depends on the day the tests run.
 */
#include "domain/services/member_category_service.h"

#include <gtest/gtest.h>

using namespace velun;

namespace {

// A null pointer becomes an absent value and "" a present but empty one, so the tables can test
// both.
std::optional<QString> text(const char* s)
{
    return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt;
}

// Fields left out are absent, not empty.
MemberData member(const char* gender, const char* group = nullptr, const char* sbv = nullptr)
{
    MemberData m;
    m.memberId = QStringLiteral("1");
    m.gender = text(gender);
    m.contributionGroup = text(group);
    m.sbv = text(sbv);
    return m;
}

} // namespace

TEST(MemberCategoryService, GenderTexts)
{
    struct Case {
        const char* gender;
        bool male, female, divers;
    };
    // At most one of the three flags is set in a row, and unknown, empty and absent texts set
    // none. The rows also fix the less obvious results: "Frau" matches none of the three, while
    // "dame" counts as divers.
    const Case cases[] = {
        { "  Weiblich ", false, true, false },
        { "W", false, true, false },
        { "Frau", false, false, false },
        { "Mann", true, false, false },
        { "m", true, false, false },
        { " männlich", true, false, false },
        { "Geschlecht divers", false, false, true },
        { "D", false, false, true },
        { "dame", false, false, true },
        { "x", false, false, false },
        { "", false, false, false },
        { "   ", false, false, false },
        { "\u00a0w", false, true, false }, // no-break space is white space too
        { nullptr, false, false, false },
    };
    for (const auto& c : cases) {
        const auto g = text(c.gender);
        EXPECT_EQ(MemberCategoryService::isMaleGender(g), c.male) << (c.gender ? c.gender : "<absent>");
        EXPECT_EQ(MemberCategoryService::isFemaleGender(g), c.female) << (c.gender ? c.gender : "<absent>");
        EXPECT_EQ(MemberCategoryService::isDiversGender(g), c.divers) << (c.gender ? c.gender : "<absent>");
    }
}

TEST(MemberCategoryService, ContributionGroups)
{
    struct Case {
        const char* group;
        bool senior, beamter;
    };
    // The two rules are independent of each other, so "BEAMTE Senioren" belongs to both groups.
    // Case and outer blanks make no difference, and word stems are found inside longer texts such
    // as "Rentner/Pensionär".
    const Case cases[] = {
        { "Rentner/Pensionär", true, false },
        { "SENIOREN-Beitrag", true, false },
        { "  pension ", true, false },
        { "Beamtin", false, true },
        { "BEAMTE Senioren", true, true },
        { "Vollzahler", false, false },
        { "", false, false },
        { nullptr, false, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MemberCategoryService::isSeniorGroup(text(c.group)), c.senior) << (c.group ? c.group : "<absent>");
        EXPECT_EQ(MemberCategoryService::isBeamterGroup(text(c.group)), c.beamter) << (c.group ? c.group : "<absent>");
    }
}

TEST(MemberCategoryService, CategoriesAndModes)
{
    const MemberData divers = member("divers");
    const MemberData woman = member("weiblich", "Beamte");
    // The second argument decides whether divers members count for the Frauenvertretung; a woman
    // counts without it. MemberCategoryX::matches takes the same switch as its last argument.
    EXPECT_FALSE(MemberCategoryService::isFrauenvertretung(divers, false));
    EXPECT_TRUE(MemberCategoryService::isFrauenvertretung(divers, true));
    EXPECT_TRUE(MemberCategoryService::isFrauenvertretung(woman, false));
    EXPECT_TRUE(MemberCategoryX::matches(MemberCategory::frauenvertretung, divers, true));
    EXPECT_FALSE(MemberCategoryX::matches(MemberCategory::frauenvertretung, divers, false));
    EXPECT_TRUE(MemberCategoryX::matches(MemberCategory::beamte, woman, false));
    EXPECT_FALSE(MemberCategoryX::matches(MemberCategory::senioren, woman, false));

    // All three categories exist in og, but only the Frauenvertretung in lf.
    for (auto c : { MemberCategory::senioren, MemberCategory::beamte, MemberCategory::frauenvertretung }) {
        EXPECT_TRUE(MemberCategoryX::isAvailableInMode(c, "og")) << toText(c).toStdString();
        EXPECT_EQ(MemberCategoryX::isAvailableInMode(c, "lf"), c == MemberCategory::frauenvertretung);
    }
    EXPECT_EQ(toText(MemberCategory::beamte), u"MemberCategory.beamte");
}

TEST(GroupFilterMatches, KeysModesAndYouthLimit)
{
    const QDate today(2024, 6, 15);
    MemberData plain = member(nullptr);
    MemberData divers = member("d");
    MemberData woman = member("w", "Senioren");
    // A filter that does not apply lets everybody through instead of nobody. That holds for
    // "alle", for no key, for an unknown key such as the capitalised "Jugend", and for senioren
    // and beamte in lf, where those categories are not available. So plain, who is in no group,
    // passes here but fails senioren in og.
    EXPECT_TRUE(groupFilterMatches(plain, QStringLiteral("alle"), "og", std::nullopt, today));
    EXPECT_TRUE(groupFilterMatches(plain, std::nullopt, "og", std::nullopt, today));
    EXPECT_TRUE(groupFilterMatches(plain, QStringLiteral("Jugend"), "og", std::nullopt, today)); // exact keys
    EXPECT_TRUE(groupFilterMatches(plain, QStringLiteral("senioren"), "lf", std::nullopt, today));
    EXPECT_FALSE(groupFilterMatches(plain, QStringLiteral("senioren"), "og", std::nullopt, today));
    EXPECT_TRUE(groupFilterMatches(plain, QStringLiteral("beamte"), "lf", std::nullopt, today));
    EXPECT_TRUE(groupFilterMatches(woman, QStringLiteral("senioren"), "og", std::nullopt, today));
    EXPECT_TRUE(groupFilterMatches(woman, QStringLiteral("frauenvertretung"), "og", std::nullopt, today));
    // The filter counts divers members out of the Frauenvertretung, as isFrauenvertretung does
    // with its switch off.
    EXPECT_FALSE(groupFilterMatches(divers, QStringLiteral("frauenvertretung"), "og", std::nullopt, today));

    // Only the exact text "1" counts; it is neither trimmed nor read as a number.
    for (const char* sbv : { "1", " 1", "01", "ja", "" }) {
        const MemberData m = member(nullptr, nullptr, sbv);
        EXPECT_EQ(groupFilterMatches(m, QStringLiteral("sbv"), "og", std::nullopt, today), QString(sbv) == "1") << sbv;
    }

    // Youth: strictly below the limit, the birthday itself counting as completed.
    EXPECT_FALSE(groupFilterMatches(plain, QStringLiteral("jugend"), "og", 30, today)); // no birth date
    struct Case {
        QDate birth;
        std::optional<int> limit;
        const char* mode;
        bool youth;
    };
    // Without a limit the mode decides: 30 in og, 25 in lf. On 15 June 2024 someone born on 16
    // June 1994 is still 29 and passes a limit of 30, while someone born a day earlier has turned
    // 30 and does not.
    const Case cases[] = {
        { QDate(1994, 6, 15), 30, "og", false }, // 30 today
        { QDate(1994, 6, 16), 30, "og", true }, // 30 tomorrow
        { QDate(1994, 6, 16), std::nullopt, "og", true }, // default 30 in og
        { QDate(1999, 6, 16), std::nullopt, "lf", true }, // 24: below the lf default of 25
        { QDate(1999, 6, 15), std::nullopt, "lf", false }, // 25 today
    };
    for (const auto& c : cases) {
        // A fresh copy for each row, so only the birth date differs from plain.
        MemberData m = plain;
        m.birthDate = QDateTime(c.birth, QTime(0, 0));
        EXPECT_EQ(groupFilterMatches(m, QStringLiteral("jugend"), c.mode, c.limit, today), c.youth)
            << c.birth.toString(Qt::ISODate).toStdString() << " " << c.mode;
    }

    // Born on 29 February: 24 completed years only from 29 February 2024 on.
    MemberData leap = plain;
    leap.birthDate = QDateTime(QDate(2000, 2, 29), QTime(0, 0));
    EXPECT_TRUE(groupFilterMatches(leap, QStringLiteral("jugend"), "og", 24, QDate(2024, 2, 28)));
    EXPECT_FALSE(groupFilterMatches(leap, QStringLiteral("jugend"), "og", 24, QDate(2024, 2, 29)));
}
