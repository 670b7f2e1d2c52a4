/*
 * Supplies the panel, filters and cards for group screens that leave out certain groups unless a
 * check box brings them back in. The four boxes write into exclusion_, which passesScreenFilters()
 * hands on with the member to be tested; outside "og" the boxes are hidden and a default value
 * takes its place. Derived screens contribute the member source, the colours and texts, and a
 * status line for the card. The panel must be built before a reset or rebuild, since both use the
 * widgets created there.
 */
#include "presentation/communication/group_exclusion_screen.h"

#include "core/utils/isolated_text.h"
#include "core/widgets/symbol_icon.h"
#include "presentation/dashboard/widgets/dashboard_icons.h"
#include "presentation/member/widgets/member_symbols.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QGridLayout>
#include <QVBoxLayout>

namespace velun {

GroupExclusionScreen::GroupExclusionScreen(ProviderContainer& container,
    const FutureProvider<QList<MemberData>>& cell, Frame frame, Texts texts, QWidget* parent)
    : GroupScreen(container, cell, std::move(frame), parent)
    , texts_(std::move(texts))
{
}

// The same for all derived screens except the last flag of the company row, which each decides
// through companyInLf().
QList<ChoiceControl> GroupExclusionScreen::controls() const
{
    return {
        { QStringLiteral("Ortsgruppe"), ChoiceKind::single, &MemberData::ogName, QStringLiteral("Alle Ortsgruppen"),
            false, true },
        { QStringLiteral("Berufsgruppe"), ChoiceKind::occupation, &MemberData::activity,
            QStringLiteral("Alle Berufsgruppen"), true, true },
        { QStringLiteral("Unternehmen"), ChoiceKind::single, &MemberData::company1, QStringLiteral("Alle Unternehmen"),
            true, companyInLf() },
        { QStringLiteral("Betrieb"), ChoiceKind::single, &MemberData::location1, QStringLiteral("Alle Betriebe"), true,
            false },
        { QStringLiteral("Wahlbetrieb"), ChoiceKind::single, &MemberData::preferredLocation,
            QStringLiteral("Alle Wahlbetriebe"), true, false },
    };
}

// Runs from the information box through search, banner, check boxes and choices to the reset
// button. The widgets get the panel's own widget as parent, so Qt deletes them with it.
void GroupExclusionScreen::buildPanel(QVBoxLayout* panel)
{
    QWidget* host = panel->parentWidget();
    const QColor accent = frame().accent;
    panel->addWidget(makeInfoBox(
        {
            { texts_.infoIcon, texts_.infoLine },
            { symbolIcon(Symbol::Document, accent), QStringLiteral("Email-Vorlage aus Einstellungen wird verwendet") },
            { dashboardIcon(DashboardIcon::EyeOff, accent),
                QStringLiteral("Gruppen-Email: Empfänger als BCC (nicht sichtbar füreinander)") },
        },
        accent, host));
    panel->addWidget(makeMemberSearch(host)->parentWidget());
    panel->addWidget(makeExcludedBanner(host));

    // The heading and the boxes share one widget so that afterRebuild() can show or hide them in a
    // single step.
    exclusionArea_ = new QWidget(host);
    auto* area = new QVBoxLayout(exclusionArea_);
    area->setContentsMargins(0, 0, 0, 0);
    area->addWidget(makeHeading(QStringLiteral("Ausgeschlossene Gruppen einbeziehen"), exclusionArea_));
    auto* grid = new QGridLayout;
    const QStringList labels { QStringLiteral("Senioren / Pensionäre"), QStringLiteral("Verwitwet"),
        QStringLiteral("Elternzeit"), QStringLiteral("Mindestbeitrag") };
    // Runs parallel to the labels: the same index must mean the same group. The loop counts the
    // labels, so a new label needs its flag here at the same place, or the read goes past the end
    // of the array.
    bool GroupExclusion::*flags[] = { &GroupExclusion::seniors, &GroupExclusion::widowed, &GroupExclusion::parental,
        &GroupExclusion::minimumFee };
    for (int i = 0; i < labels.size(); ++i) {
        // A copy of the member pointer for the handler to capture by value; the array is gone by
        // the time a box is clicked.
        bool GroupExclusion::*flag = flags[i];
        QCheckBox* box = makeCheckTile(labels.at(i), QString(), [this, flag](bool on) { exclusion_.*flag = on; },
            exclusionArea_);
        // Two columns, filled row by row: indices 0 to 3 land at (0,0), (0,1), (1,0) and (1,1).
        grid->addWidget(box->parentWidget(), i / 2, i % 2);
        boxes_.append(box);
    }
    area->addLayout(grid);
    panel->addWidget(exclusionArea_);

    panel->addWidget(makeHeading(QStringLiteral("Filter"), host));
    panel->addWidget(makeChoicesHost(host));
    panel->addWidget(makeResetButton(host), 0, Qt::AlignLeft);
}

bool GroupExclusionScreen::passesScreenFilters(const MemberData& m, const QDateTime&) const
{
    // The boxes exist in "og" only: in "lf" these groups are never listed.
    return passesGroupExclusion(m, filteringInLf() ? GroupExclusion {} : exclusion_);
}

void GroupExclusionScreen::clearScreenFilters()
{
    // Back to the default value, the same one that "lf" filters with.
    exclusion_ = {};
    for (QCheckBox* box : boxes_) {
        // Stops the four boxes from each signalling a change while the reset is still under way.
        const QSignalBlocker quiet(box);
        box->setChecked(false);
    }
}

void GroupExclusionScreen::afterRebuild()
{
    exclusionArea_->setVisible(!isLf());
}

// The name and the derived screen's status line are always there; the company stands between them
// when one is stored.
QList<GroupCardLine> GroupExclusionScreen::cardLines(const MemberData& m) const
{
    QList<GroupCardLine> lines { { isolated(m.firstName) + u' ' + isolated(m.lastName), GroupCardLine::Style::name } };
    if (m.company1)
        lines.append(GroupCardLine(*m.company1));
    lines.append(statusLine(m));
    return lines;
}

QList<GroupCardButton> GroupExclusionScreen::cardButtons(const MemberData& m) const
{
    QList<GroupCardButton> out;
    // One test for two buttons: calling and messaging are both offered with a mobile or a landline
    // number.
    const bool phone = m.mobilePrivate || m.phonePrivate;
    if (phone)
        out.append({ GroupCardButton::Action::call, QStringLiteral("Anrufen"),
            memberSymbolIcon(MemberSymbol::Phone, QColor(0x42, 0x42, 0x42)) });
    if (m.emailPrivate || m.emailAih)
        out.append({ GroupCardButton::Action::email, QStringLiteral("Email"),
            memberSymbolIcon(MemberSymbol::Mail, QColor(0x1E, 0x88, 0xE5)) });
    if (phone)
        out.append({ GroupCardButton::Action::message, QStringLiteral("Nachricht"),
            memberSymbolIcon(MemberSymbol::Chat, texts_.messageColor) });
    // Added without a condition, so a member with no contact data can still be taken off the list
    // of recipients.
    out.append({ GroupCardButton::Action::exclude, QStringLiteral("Ausschließen"),
        memberSymbolIcon(MemberSymbol::PersonRemove, QColor(0xE5, 0x39, 0x35)) });
    return out;
}

// Mobile numbers come before the landline. The list has three entries even when numbers are
// missing, so the reader has to skip the empty ones.
QList<std::optional<QString>> GroupExclusionScreen::messageNumbers(const MemberData& m) const
{
    return { m.mobilePrivate, m.mobilePrivate2, m.phonePrivate };
}

} // namespace velun
