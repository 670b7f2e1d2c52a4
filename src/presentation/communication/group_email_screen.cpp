/*
 * Puts together recipients from all members through filters and single exclusions, and sends them
 * one bulk e-mail. The panel offers the search, the banner for excluded members, the choice
 * filters and a check box for outdated data, whose flag passesScreenFilters() tests for a member.
 * Sending ends in sendEmailToMembers(), which takes the addresses from the selection and the
 * subject from the settings or the built-in one. The cards show which address a member has and can
 * exclude that member.
 */
#include "presentation/communication/group_email_screen.h"

#include "core/utils/isolated_text.h"
#include "core/widgets/bulk_email_sender.h"
#include "domain/models/email_subjects.h"
#include "domain/providers/member_providers.h"
#include "domain/providers/settings_provider.h"
#include "domain/services/template_service.h"
#include "presentation/member/widgets/member_symbols.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

GroupEmailScreen::GroupEmailScreen(ProviderContainer& container, QWidget* parent)
    : GroupScreen(container, allMembersProvider,
          Frame { Layout::panel, QColor(0x19, 0x76, 0xD2), QColor(0x90, 0xCA, 0xF9), 84, QStringLiteral(" Empfänger"),
              QStringLiteral("Empfänger einblenden"), QStringLiteral("Empfänger ausblenden"), true },
          parent)
{
    // Needs to stay in this constructor: during the base constructor virtual calls would not yet
    // reach the overrides of this class.
    init();
}

QString GroupEmailScreen::title(bool lf) const
{
    return lf ? QStringLiteral("WB Gruppen-Email") : QStringLiteral("Gruppen-Email");
}

// Each row ties a label to a MemberData field by member pointer, along with the text for "no
// choice". The occupation row has a kind of its own; the others are plain single choices.
QList<ChoiceControl> GroupEmailScreen::controls() const
{
    return {
        { QStringLiteral("Ortsgruppe"), ChoiceKind::single, &MemberData::ogName, QStringLiteral("Alle Ortsgruppen"),
            false, true },
        { QStringLiteral("Beitragsgruppe"), ChoiceKind::single, &MemberData::contributionGroup,
            QStringLiteral("Alle Beitragsgruppen"), true, false },
        { QStringLiteral("Berufsgruppe"), ChoiceKind::occupation, &MemberData::activity,
            QStringLiteral("Alle Berufsgruppen"), true, true },
        { QStringLiteral("Unternehmen"), ChoiceKind::single, &MemberData::company1, QStringLiteral("Alle Unternehmen"),
            true, false },
        { QStringLiteral("Betrieb"), ChoiceKind::single, &MemberData::location1, QStringLiteral("Alle Betriebe"), true,
            false },
        { QStringLiteral("Wahlbetrieb"), ChoiceKind::single, &MemberData::preferredLocation,
            QStringLiteral("Alle Wahlbetriebe"), true, false },
    };
}

// Creates outdatedBox_, which clearScreenFilters() and afterRebuild() use without a null check, so
// the panel must be built before either runs.
void GroupEmailScreen::buildPanel(QVBoxLayout* panel)
{
    QWidget* host = panel->parentWidget();
    panel->addWidget(makeMemberSearch(host)->parentWidget());
    panel->addWidget(makeExcludedBanner(host));
    panel->addWidget(makeHeading(QStringLiteral("Filter"), host));
    panel->addWidget(makeChoicesHost(host));
    // The handler only stores the flag; the tile around the box is its parent widget, and that is
    // what the layout takes.
    outdatedBox_ = makeCheckTile(
        QStringLiteral("Nur veraltete Daten (>365 Tage)"), QString(), [this](bool on) { onlyOutdated_ = on; }, host);
    panel->addWidget(outdatedBox_->parentWidget());
    panel->addWidget(makeResetButton(host), 0, Qt::AlignLeft);
}

// With the box unticked everyone passes and the date is not looked at.
bool GroupEmailScreen::passesScreenFilters(const MemberData& m, const QDateTime& now) const
{
    return !onlyOutdated_ || isOutdatedContribution(m, now);
}

void GroupEmailScreen::clearScreenFilters()
{
    onlyOutdated_ = false;
    // Keeps the box from reporting the change during the reset; the flag is already cleared above.
    const QSignalBlocker quiet(outdatedBox_);
    outdatedBox_->setChecked(false);
}

void GroupEmailScreen::afterRebuild()
{
    // Hides the whole tile, not just the box, so its label goes too.
    outdatedBox_->parentWidget()->setVisible(!isLf());
}

QList<GroupCardLine> GroupEmailScreen::cardLines(const MemberData& m) const
{
    QList<GroupCardLine> lines { { isolated(m.firstName) + u' ' + isolated(m.lastName), GroupCardLine::Style::name } };
    // The contribution group alone does not bring up this line; it joins in when an activity,
    // company or location is stored. With group "B2" and company "Bahn" the line reads "B2 •
    // Bahn".
    if (m.activity || m.company1 || m.location1) {
        QStringList parts;
        // Pointers to the optionals avoid copying the strings; the first star reaches the
        // optional, the second its text. Empty texts are skipped so that no separators double up.
        for (const auto* v : { &m.contributionGroup, &m.activity, &m.company1, &m.location1 }) {
            if (*v && !(*v)->isEmpty())
                parts << **v;
        }
        lines.append(GroupCardLine(joinIsolated(parts, u" • ")));
    }
    // The AIH address goes before the private one; the card says so in words when neither is
    // stored.
    const std::optional<QString> address = m.emailAih ? m.emailAih : m.emailPrivate;
    lines.append(GroupCardLine(address ? *address : QStringLiteral("Keine Email")));
    return lines;
}

QList<GroupCardButton> GroupEmailScreen::cardButtons(const MemberData&) const
{
    return { { GroupCardButton::Action::exclude, QStringLiteral("Ausschließen"),
        memberSymbolIcon(MemberSymbol::PersonRemove, QColor(0xE5, 0x39, 0x35)) } };
}

// A search of blanks only counts as no search and gets the general text. Otherwise the message
// quotes the needle trimmed and in lower case: " Berg " appears as "berg".
QString GroupEmailScreen::emptyText() const
{
    const QString needle = listSearchText().toLower().trimmed();
    if (!needle.isEmpty())
        return QStringLiteral("Keine Treffer für \"") + needle + u'"';
    return QStringLiteral("Keine Mitglieder mit diesen Filtern gefunden");
}

void GroupEmailScreen::sendEmailToMembers(const MemberSelection& members)
{
    // The settings as the cell holds them now; without them the built-in subject serves.
    const AsyncValue<SettingsData> settings = container().read(settingsProvider);
    // With settings loaded, the subject for the key "group" is resolved from the stored subjects
    // and filled with the settings' values. While they are loading or have failed, the built-in
    // subject is filled with no settings at all, so sending does not have to wait. The pointer
    // passed refers to the local copy above, which outlives the call.
    const QString subject = settings.hasValue()
        ? TemplateService::fillSubject(
              EmailSubjects::fromJson(settings.value().emailSubjects).resolve(subjectKey()), &settings.value())
        : TemplateService::fillSubject(EmailSubjects::builtInSubject(subjectKey()), nullptr);
    sendBulkEmail(this, groupEmailAddresses(members), subject);
}

} // namespace velun
