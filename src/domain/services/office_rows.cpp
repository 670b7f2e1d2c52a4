/*
 * Look-ups for the people behind an office: one finds a member by exact mode, one by preference,
 * and contactEmail takes either result, found or not.
 */
#include "domain/services/office_rows.h"

namespace velun::office_rows {

std::optional<MemberData> memberOfMode(Connection& c, const QString& memberId, const QString& dataMode)
{
    const auto rows = c.select<MembersTable>(
        SelectQuery { QStringLiteral("member_id = ? AND data_mode = ?"), { memberId, dataMode }, {}, 1 });
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

std::optional<MemberData> namingMember(Connection& c, const QString& memberId)
{
    // No order is asked for, so without an "og" row the one returned is whichever the store lists
    // first.
    const auto rows = c.select<MembersTable>(SelectQuery { QStringLiteral("member_id = ?"), { memberId } });
    for (const MemberData& m : rows) {
        if (m.dataMode == QLatin1String("og"))
            return m;
    }
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

std::optional<QString> contactEmail(const std::optional<MemberData>& member)
{
    if (!member)
        return std::nullopt;
    // Both branches are lvalues of one type, so nothing is copied here.
    const std::optional<QString>& address = member->emailAih ? member->emailAih : member->emailPrivate;
    if (!address || address->isEmpty())
        return std::nullopt;
    return address;
}

} // namespace velun::office_rows
