#include "domain/models/imported_member.h"

namespace velun {

QString ImportedMember::displayName() const
{
    if (lastName && firstName)
        return *lastName + QStringLiteral(", ") + *firstName;
    if (lastName)
        return *lastName;
    if (firstName)
        return *firstName;
    if (memberId)
        return *memberId;
    return QStringLiteral("—");
}

} // namespace velun
