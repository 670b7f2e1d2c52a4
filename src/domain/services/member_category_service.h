#pragma once

#include "data/database/tables/members_table.h"

#include <QDate>
#include <QString>
#include <optional>

namespace velun {

// The groups with a screen of their own, in the order they are offered.
enum class MemberCategory { senioren, beamte, frauenvertretung };

// "MemberCategory.senioren", ...
QString toText(MemberCategory category);

// One rule set for the member groups (youth, seniors, civil servants, women's representation,
// SBV), shared by the member list, the home screen and the group screens. Pure functions of a
// member row; nothing here reads the store.
class MemberCategoryService {
public:
    // Gender texts, trimmed and lower-cased first: "m...", "w...", "d..." or "...divers...".
    static bool isMaleGender(const std::optional<QString>& gender);
    static bool isFemaleGender(const std::optional<QString>& gender);
    static bool isDiversGender(const std::optional<QString>& gender);

    // Contribution-group fragments, lower-cased only.
    static bool isSeniorGroup(const std::optional<QString>& contributionGroup);
    static bool isBeamterGroup(const std::optional<QString>& contributionGroup);

    static bool isFemale(const MemberData& member);
    static bool isDivers(const MemberData& member);
    static bool isSenior(const MemberData& member);
    static bool isBeamter(const MemberData& member);
    static bool isFrauenvertretung(const MemberData& member, bool includeDivers);

    // The member's "sbv" is exactly "1".
    static bool isSbv(const MemberData& member);
};

namespace MemberCategoryX {
bool matches(MemberCategory category, const MemberData& member, bool includeDivers);
// The seniors and civil-servants groups do not exist in the WB data.
bool isAvailableInMode(MemberCategory category, const QString& mode);
} // namespace MemberCategoryX

// The group filter of the birthday and jubilee lists. Keys are compared exactly: "jugend",
// "sbv", "senioren", "beamte", "frauenvertretung"; any other key lets every member through.
// `today` is the date the youth age is taken at (the current date when absent).
bool groupFilterMatches(const MemberData& member, const std::optional<QString>& filter, const QString& dataMode,
    std::optional<int> youthMaxAge = std::nullopt, std::optional<QDate> today = std::nullopt);

} // namespace velun
