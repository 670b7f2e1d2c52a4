#pragma once

#include "data/database/tables/members_table.h"

#include <QStringList>
#include <QString>

namespace velun {

// The "missing contact" filter of member lists. Keys: "Telefonnummer", "Handy", "E-Mail";
// other keys are ignored. No key: every member matches; several keys: a member missing any
// one of them matches.
bool matchesMissingFilter(const MemberData& member, const QStringList& selectedKeys);

bool isPhoneMissing(const MemberData& member);
bool isMobileMissing(const MemberData& member);
bool isEmailMissing(const MemberData& member);

} // namespace velun
