#pragma once

#include "data/database/tables/members_table.h"

#include <functional>

class QWidget;

namespace velun {

class ProviderContainer;

// How a list opens the card of one member. The member card registers its screen here, so
// that every list can open it without depending on it; until then a tap opens nothing.
using MemberCardBuilder = std::function<QWidget*(ProviderContainer&, const MemberData&)>;
void setMemberCardBuilder(MemberCardBuilder builder);
// Pushes the member's card onto the navigator that shows `context`; true when one was opened.
bool openMemberCard(QWidget* context, ProviderContainer& container, const MemberData& member);

} // namespace velun
