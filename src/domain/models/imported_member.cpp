/*
 * Builds an entry's display name by testing presence alone: a last name that is present but empty
 * still wins over memberId.
 */
#include "domain/models/imported_member.h"

#include "core/utils/isolated_text.h"

namespace velun {

QString ImportedMember::displayName() const
{
    if (lastName && firstName)
        return isolated(*lastName) + QStringLiteral(", ") + isolated(*firstName);
    if (lastName)
        return *lastName;
    if (firstName)
        return *firstName;
    if (memberId)
        return *memberId;
    return QStringLiteral("—");
}

} // namespace velun
