#pragma once

#include "core/utils/isolated_text.h"
#include "data/database/tables/board_members_table.h"
#include "data/database/tables/members_table.h"

#include <QDateTime>
#include <optional>

namespace velun {

// One entry of a board list: the board row, the holder's member row of the same data mode
// (none when the member number has no row there) and since when the holder is on the board.
struct BoardMemberWithDetails {
    BoardMemberData boardMember;
    std::optional<MemberData> member;
    QDateTime boardSince;

    QString displayName() const
    {
        return member ? isolated(member->firstName) + QLatin1Char(' ') + isolated(member->lastName)
                      : boardMember.memberId + QStringLiteral(" (Nicht gefunden)");
    }
    bool operator==(const BoardMemberWithDetails&) const = default;
};

} // namespace velun
