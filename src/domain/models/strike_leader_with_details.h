#pragma once

#include "core/utils/isolated_text.h"
#include "data/database/tables/members_table.h"
#include "data/database/tables/strike_leaders_table.h"

#include <optional>

namespace velun {

// One entry of the strike-leader list: the term's row and the member row that names it.
struct StrikeLeaderWithDetails {
    StrikeLeaderData strikeLeader;
    std::optional<MemberData> member;

    QString displayName() const
    {
        return member ? isolated(member->firstName) + QLatin1Char(' ') + isolated(member->lastName)
                      : QStringLiteral("Unbekannt (") + strikeLeader.memberId + QLatin1Char(')');
    }
    bool operator==(const StrikeLeaderWithDetails&) const = default;
};

} // namespace velun
