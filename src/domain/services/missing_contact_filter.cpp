/*
 * Decides whether a member belongs in a list filtered by missing contact data: the selected keys
 * are joined by OR, while a kind of contact that has two fields counts as missing only when both
 * are blank.
 */
#include "domain/services/missing_contact_filter.h"

namespace velun {

namespace {

bool isBlank(const std::optional<QString>& text)
{
    // An absent value, an empty text and one of nothing but white space all count as blank.
    return !text || text->trimmed().isEmpty();
}

} // namespace

bool isPhoneMissing(const MemberData& member)
{
    return isBlank(member.phonePrivate);
}

bool isMobileMissing(const MemberData& member)
{
    return isBlank(member.mobilePrivate) && isBlank(member.mobilePrivate2);
}

bool isEmailMissing(const MemberData& member)
{
    return isBlank(member.emailPrivate) && isBlank(member.emailAih);
}

bool matchesMissingFilter(const MemberData& member, const QStringList& selectedKeys)
{
    if (selectedKeys.isEmpty())
        return true;
    return (selectedKeys.contains(QStringLiteral("Telefonnummer")) && isPhoneMissing(member))
        || (selectedKeys.contains(QStringLiteral("Handy")) && isMobileMissing(member))
        || (selectedKeys.contains(QStringLiteral("E-Mail")) && isEmailMissing(member));
}

} // namespace velun
