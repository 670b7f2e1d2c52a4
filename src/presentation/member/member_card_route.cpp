/*
 * Opens a member's card on the navigator around a widget, using a replaceable builder kept in a
 * function-local static; while that builder is empty, MemberCardScreen is made instead.
 */
#include "presentation/member/member_card_route.h"

#include "core/widgets/navigator.h"
#include "presentation/member/member_card_screen.h"

namespace velun {

namespace {

MemberCardBuilder& builder()
{
    static MemberCardBuilder b;
    return b;
}

} // namespace

void setMemberCardBuilder(MemberCardBuilder b)
{
    builder() = std::move(b);
}

bool openMemberCard(QWidget* context, ProviderContainer& container, const MemberData& member)
{
    Navigator* nav = Navigator::of(context);
    // Outside a navigator nothing is built.
    if (!nav)
        return false;
    nav->push(builder() ? builder()(container, member) : new MemberCardScreen(container, member));
    return true;
}

} // namespace velun
