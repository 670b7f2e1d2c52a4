/*
 * Decides which groups a member belongs to from the texts stored in the member row. Gender is
 * judged mainly by its first letter, the contribution group by fragments found anywhere in it, and
 * SBV by an exact value. The checks on a whole member delegate to the text checks, and both
 * matches and groupFilterMatches choose among them by category or key. The mode "lf" changes the
 * outcome: it has a lower default youth age, and seniors and civil servants are not told apart
 * there.
 */
#include "domain/services/member_category_service.h"

#include "core/utils/white_space_trim.h"

#include <initializer_list>

namespace velun {

namespace {

// A missing gender becomes an empty text, which fits none of the gender checks, so such a member
// is neither male, female nor divers.
QString normalisedGender(const std::optional<QString>& gender)
{
    if (!gender)
        return {};
    return trimWhiteSpace(*gender).toString().toLower();
}

// Only the text is lower-cased, so the fragments must be given in lower case or they never match.
// "Seniorenbeitrag" contains "senior" and counts.
bool groupContains(const std::optional<QString>& text, std::initializer_list<QStringView> fragments)
{
    if (!text)
        return false;
    const QString lower = text->toLower();
    for (QStringView f : fragments) {
        if (lower.contains(f))
            return true;
    }
    return false;
}

// Completed years at `date`; the birthday itself counts as completed.
int completedYears(const QDate& birth, const QDate& date)
{
    int years = date.year() - birth.year();
    // Born 20.05.2000 and asked on 19.05.2025, the year difference of 25 drops to 24; a day later
    // it stays 25. Someone born on 29 February completes the year on 1 March when there is no leap
    // day.
    if (date.month() < birth.month() || (date.month() == birth.month() && date.day() < birth.day()))
        --years;
    return years;
}

int defaultYouthMaxAge(const QString& mode)
{
    return mode == u"lf" ? 25 : 30;
}

} // namespace

QString toText(MemberCategory category)
{
    switch (category) {
    case MemberCategory::senioren:
        return QStringLiteral("MemberCategory.senioren");
    case MemberCategory::beamte:
        return QStringLiteral("MemberCategory.beamte");
    case MemberCategory::frauenvertretung:
        return QStringLiteral("MemberCategory.frauenvertretung");
    }
    return {};
}

bool MemberCategoryService::isMaleGender(const std::optional<QString>& gender)
{
    return normalisedGender(gender).startsWith(u'm');
}

bool MemberCategoryService::isFemaleGender(const std::optional<QString>& gender)
{
    return normalisedGender(gender).startsWith(u'w');
}

bool MemberCategoryService::isDiversGender(const std::optional<QString>& gender)
{
    const QString g = normalisedGender(gender);
    // The checks do not exclude each other: "w/divers" is both female and divers.
    return g.contains(u"divers") || g.startsWith(u'd');
}

bool MemberCategoryService::isSeniorGroup(const std::optional<QString>& contributionGroup)
{
    return groupContains(contributionGroup, { u"senior", u"pension", u"rentner" });
}

bool MemberCategoryService::isBeamterGroup(const std::optional<QString>& contributionGroup)
{
    return groupContains(contributionGroup, { u"beamt" });
}

bool MemberCategoryService::isFemale(const MemberData& member)
{
    return isFemaleGender(member.gender);
}

bool MemberCategoryService::isDivers(const MemberData& member)
{
    return isDiversGender(member.gender);
}

bool MemberCategoryService::isSenior(const MemberData& member)
{
    return isSeniorGroup(member.contributionGroup);
}

bool MemberCategoryService::isBeamter(const MemberData& member)
{
    return isBeamterGroup(member.contributionGroup);
}

bool MemberCategoryService::isFrauenvertretung(const MemberData& member, bool includeDivers)
{
    // `includeDivers` can only widen the group; women belong to it either way.
    if (isFemale(member))
        return true;
    return includeDivers && isDivers(member);
}

bool MemberCategoryService::isSbv(const MemberData& member)
{
    return member.sbv && *member.sbv == u"1";
}

bool MemberCategoryX::matches(MemberCategory category, const MemberData& member, bool includeDivers)
{
    switch (category) {
    case MemberCategory::senioren:
        return MemberCategoryService::isSenior(member);
    case MemberCategory::beamte:
        return MemberCategoryService::isBeamter(member);
    case MemberCategory::frauenvertretung:
        return MemberCategoryService::isFrauenvertretung(member, includeDivers);
    }
    return false;
}

bool MemberCategoryX::isAvailableInMode(MemberCategory category, const QString& mode)
{
    // Any mode other than exactly "lf", even an unknown one, offers all categories.
    if (mode != u"lf")
        return true;
    return category != MemberCategory::senioren && category != MemberCategory::beamte;
}

bool groupFilterMatches(const MemberData& member, const std::optional<QString>& filter, const QString& dataMode,
    std::optional<int> youthMaxAge, std::optional<QDate> today)
{
    if (!filter)
        return true;
    const QString& key = *filter;
    if (key == u"jugend") {
        // Without a birth date the age is unknown, and the member is left out of the youth list.
        if (!member.birthDate)
            return false;
        const QDate date = today.value_or(QDate::currentDate());
        const int limit = youthMaxAge.value_or(defaultYouthMaxAge(dataMode));
        // The limit itself is excluded: with 30, a member counts up to the day before the 30th
        // birthday.
        return completedYears(member.birthDate->date(), date) < limit;
    }
    if (key == u"sbv")
        return MemberCategoryService::isSbv(member);
    if (key == u"senioren")
        return dataMode == u"lf" || MemberCategoryService::isSenior(member);
    if (key == u"beamte")
        return dataMode == u"lf" || MemberCategoryService::isBeamter(member);
    // Asks for women only, so divers members are not included here, unlike in matches, where the
    // caller can include them.
    if (key == u"frauenvertretung")
        return MemberCategoryService::isFemale(member);
    // Reached by keys without a rule, such as the "alle" that JubileeQuery starts with.
    return true;
}

} // namespace velun
