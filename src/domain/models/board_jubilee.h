#pragma once

#include "domain/models/board_member_with_details.h"

#include <QDateTime>

namespace velun {

// A board jubilee ahead: the holder, the number of years completed and the day (local midnight).
struct BoardJubilee {
    BoardMemberWithDetails boardMember;
    int years = 0;
    QDateTime date;

    bool operator==(const BoardJubilee&) const = default;
};

} // namespace velun
