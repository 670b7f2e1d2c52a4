/*
 * Sets up the group screen for members without family legal protection by handing the member
 * source, colours and texts to the base class, which builds the panel and the cards. What remains
 * here is the e-mail button, the status line of a card and the prepared message.
 */
#include "presentation/communication/familienrechtsschutz_screen.h"

#include "core/utils/isolated_text.h"
#include "domain/providers/communication_providers.h"
#include "presentation/member/widgets/member_symbols.h"

namespace velun {

namespace {

const QColor purple(0x7B, 0x1F, 0xA2);

} // namespace

FamilienrechtsschutzScreen::FamilienrechtsschutzScreen(ProviderContainer& container, QWidget* parent)
    : GroupExclusionScreen(container, membersWithoutFamRsProvider,
          Frame { Layout::panel, purple, QColor(0xCE, 0x93, 0xD8), 104, QStringLiteral(" Mitglieder"),
              QStringLiteral("Mitglieder einblenden"), QStringLiteral("Mitglieder ausblenden"), false },
          Texts { memberSymbolIcon(MemberSymbol::Groups, purple), QStringLiteral("Mitglieder ohne Familienrechtsschutz"),
              purple },
          parent)
{
    addAppBarButton(memberSymbolIcon(MemberSymbol::Mail, Qt::white), QStringLiteral("Email an alle"),
        [this] { sendEmailToAll(); });
    // Called in the constructor body, where virtual calls already reach the overrides of this
    // class; from a base constructor they would not.
    init();
}

// A contribution group "B2" gives "Kein Familienrechtsschutz | B2"; without one the text ends
// before the bar.
GroupCardLine FamilienrechtsschutzScreen::statusLine(const MemberData& m) const
{
    QString text = QStringLiteral("Kein Familienrechtsschutz");
    if (m.contributionGroup)
        text += QStringLiteral(" | ") + isolated(*m.contributionGroup);
    return { text, GroupCardLine::Style::tinted, memberSymbolIcon(MemberSymbol::Groups, purple), QColor(0xF3, 0xE5, 0xF5) };
}

std::optional<QString> FamilienrechtsschutzScreen::messageText(const MemberData& m) const
{
    return QStringLiteral("Hallo ") + m.firstName
        + QStringLiteral(", ich möchte dich auf den Familienrechtsschutz aufmerksam machen.");
}

} // namespace velun
