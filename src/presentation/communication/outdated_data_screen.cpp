/*
 * Lists the members supplied by allOutdatedMembersProvider and offers an export and an e-mail to
 * the whole group. GroupExclusionScreen receives the provider, colours and fixed texts at
 * construction and asks for the rest through the overrides, which build titles, the status line on
 * a card and the message text. The overrides keep no state of their own.
 */
#include "presentation/communication/outdated_data_screen.h"

#include "core/utils/isolated_text.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/communication_providers.h"
#include "presentation/member/widgets/member_symbols.h"

namespace velun {

namespace {

const QColor orange(0xF5, 0x7C, 0x00);

} // namespace

OutdatedDataScreen::OutdatedDataScreen(ProviderContainer& container, QWidget* parent)
    : GroupExclusionScreen(container, allOutdatedMembersProvider,
          Frame { Layout::panel, orange, QColor(0xFF, 0xCC, 0x80), 104, QStringLiteral(" Mitglieder"),
              QStringLiteral("Mitglieder einblenden"), QStringLiteral("Mitglieder ausblenden"), false },
          Texts { symbolIcon(Symbol::Warning, orange), QStringLiteral("MTE-Datum älter als 365 Tage"), orange }, parent)
{
    addAppBarButton(symbolIcon(Symbol::Download, Qt::white), QStringLiteral("Exportieren"), [this] { openExport(); });
    addAppBarButton(memberSymbolIcon(MemberSymbol::Mail, Qt::white), QStringLiteral("Email an alle"),
        [this] { sendEmailToAll(); });
    // Runs last, once the app bar buttons are added, and from this constructor so that virtual
    // calls reach the overrides here.
    init();
}

std::optional<GroupScreen::ExportHandOver> OutdatedDataScreen::exportHandOver(bool lf) const
{
    // The empty braces mean that no preset goes along with the export.
    return ExportHandOver { QStringLiteral("veraltet"),
        lf ? QStringLiteral("WB Veraltete Daten Export") : QStringLiteral("Veraltete Daten Export"), {} };
}

QString OutdatedDataScreen::title(bool lf) const
{
    return lf ? QStringLiteral("WB Veraltete Daten") : QStringLiteral("Veraltete Daten");
}

QString OutdatedDataScreen::formatDate(const std::optional<QDateTime>& date)
{
    return date ? date->toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("Unbekannt");
}

GroupCardLine OutdatedDataScreen::statusLine(const MemberData& m) const
{
    // A member without a date still gets a line, "MTE seit: Unbekannt". With a date and a
    // contribution group it reads like "MTE seit: 03.02.2023 | Beamte"; without a group the
    // separator is dropped as well.
    QString text = QStringLiteral("MTE seit: ") + formatDate(m.mteSince);
    if (m.contributionGroup)
        text += QStringLiteral(" | ") + isolated(*m.contributionGroup);
    return { text, GroupCardLine::Style::tinted, symbolIcon(Symbol::Calendar, orange), QColor(0xFF, 0xF3, 0xE0) };
}

std::optional<QString> OutdatedDataScreen::messageText(const MemberData& m) const
{
    return QStringLiteral("Hallo ") + m.firstName + QStringLiteral(", bitte aktualisiere deine Mitgliederdaten.");
}

} // namespace velun
