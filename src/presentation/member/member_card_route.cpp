#include "presentation/member/member_card_route.h"

#include "core/widgets/navigator.h"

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
    if (!nav || !builder())
        return false;
    nav->push(builder()(container, member));
    return true;
}

} // namespace velun
