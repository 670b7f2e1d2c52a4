#pragma once

#include "data/database/tables/members_table.h"

#include <QDateTime>

namespace velun {

// One membership jubilee: the member, the completed membership years in the asked year and
// the anniversary of joining in that year (local midnight).
struct JubileeMember {
    MemberData member;
    int years = 0;
    QDateTime date;

    bool operator==(const JubileeMember&) const = default;
};

} // namespace velun
