#pragma once

#include "data/database/tables/members_table.h"

#include <functional>

class QWidget;

namespace velun {

class ProviderContainer;

// How a list opens the card of one member: the member card, unless a builder was set in its
// place (tests set one to see what was opened; an empty builder restores the card).
using MemberCardBuilder = std::function<QWidget*(ProviderContainer&, const MemberData&)>;
void setMemberCardBuilder(MemberCardBuilder builder);
// Pushes the member's card onto the navigator that shows `context`; true when one was opened.
bool openMemberCard(QWidget* context, ProviderContainer& container, const MemberData& member);

} // namespace velun
