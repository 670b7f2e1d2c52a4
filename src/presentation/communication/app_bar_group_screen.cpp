/*
 * Supplies what group screens with app-bar buttons have in common: the buttons, the filter panel
 * with two extra check boxes, and the content of the member cards. The check boxes write into two
 * flags; passesScreenFilters() reads these for a member, showInfo() puts them into words and
 * clearScreenFilters() resets them together with the boxes. Derived screens fill in the texts, the
 * panel's first rows and the detail line through the pure virtual methods. Their constructor has
 * to call addButtons() before init().
 */
#include "presentation/communication/app_bar_group_screen.h"

#include "core/utils/isolated_text.h"
#include "core/access/accessible_interfaces.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/member_providers.h"
#include "domain/services/data_validation_service.h"
#include "presentation/member/widgets/member_symbols.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

AppBarGroupScreen::AppBarGroupScreen(ProviderContainer& container, QColor accent, QColor accentLight, QWidget* parent)
    : GroupScreen(container, allMembersProvider,
          Frame { Layout::appBar, accent, accentLight, 92, QString(), QString(), QString(), false }, parent)
{
}

// Sets filterButton_, which afterRebuild() uses without a null check, so this has to run before
// the first rebuild.
void AppBarGroupScreen::addButtons()
{
    addAppBarButton(memberSymbolIcon(MemberSymbol::Count, Qt::white), QStringLiteral("Anzahl anzeigen"),
        [this] { showCount(); }, true);
    addAppBarButton(symbolIcon(Symbol::Info, Qt::white), QStringLiteral("Beschreibung"), [this] { showInfo(); }, true);
    filterButton_ = addAppBarButton(memberSymbolIcon(MemberSymbol::FilterOutlined, Qt::white), QStringLiteral("Filter"),
        [this] { toggle(); });
    addAppBarButton(symbolIcon(Symbol::Download, Qt::white), QStringLiteral("Liste exportieren"), [this] { openExport(); });
    addAppBarButton(memberSymbolIcon(MemberSymbol::Mail, Qt::white), QStringLiteral("Email an alle"),
        [this] { sendEmailToAll(); });
}

// Counts the members left after filtering, and only while the list is showing; in another state
// the tap has no effect.
void AppBarGroupScreen::showCount()
{
    if (stateName() == u"list")
        showFloatingMessage(countText(filteredSelection().size()));
}

void AppBarGroupScreen::showInfo()
{
    // Names the check boxes that are ticked; with neither ticked the list stays empty.
    QStringList extras;
    if (onlyOutdated_)
        extras << QStringLiteral("nur veraltete Beiträge (MTE > 365 Tage)");
    if (onlyWithoutFamRs_)
        extras << QStringLiteral("nur FamRS nicht aktiv");
    showInfoDialog(infoTitle(), infoDescription(), extras);
}

// Creates both check boxes, so it must have run before clearScreenFilters() touches them. The rows
// of the derived screen come first, the reset button last.
void AppBarGroupScreen::buildPanel(QVBoxLayout* panel)
{
    QWidget* host = panel->parentWidget();
    buildPanelTop(panel);
    panel->addWidget(makeHeading(QStringLiteral("Zusätzlich eingrenzen"), host));
    auto* row = new QHBoxLayout;
    // The handler just stores the flag. The call returns the check box, while the tile to lay out
    // is the box's parent, hence parentWidget() below.
    onlyOutdatedBox_ = makeCheckTile(QStringLiteral("Nur veraltete Beiträge"), QStringLiteral("MTE älter als 365 Tage"),
        [this](bool on) { onlyOutdated_ = on; }, host);
    onlyWithoutFamRsBox_ = makeCheckTile(QStringLiteral("Nur FamRS nicht aktiv"),
        QStringLiteral("Ohne Familienrechtsschutz"), [this](bool on) { onlyWithoutFamRs_ = on; }, host);
    row->addWidget(onlyOutdatedBox_->parentWidget());
    row->addWidget(onlyWithoutFamRsBox_->parentWidget());
    panel->addLayout(row);
    panel->addWidget(makeMemberSearch(host)->parentWidget());
    panel->addWidget(makeHeading(QStringLiteral("Filter"), host));
    panel->addWidget(makeChoicesHost(host));
    panel->addWidget(makeResetButton(host), 0, Qt::AlignLeft);
}

// The two boxes narrow the list together: with both ticked a member must have an outdated
// contribution and also lack FamRS. With none ticked everyone passes.
bool AppBarGroupScreen::passesScreenFilters(const MemberData& m, const QDateTime& now) const
{
    if (onlyOutdated_ && !isOutdatedContribution(m, now))
        return false;
    return !onlyWithoutFamRs_ || DataValidationService::lacksFamRs(m);
}

// Has to name the same flags as passesScreenFilters(); a further filter belongs in both, and in
// clearScreenFilters().
bool AppBarGroupScreen::screenFiltersActive() const
{
    return onlyOutdated_ || onlyWithoutFamRs_;
}

void AppBarGroupScreen::clearScreenFilters()
{
    onlyOutdated_ = false;
    onlyWithoutFamRs_ = false;
    for (QCheckBox* box : { onlyOutdatedBox_, onlyWithoutFamRsBox_ }) {
        // Unticking would otherwise signal a change for each box in the middle of the reset. The
        // flags are therefore cleared by hand above and not through the handlers.
        const QSignalBlocker quiet(box);
        box->setChecked(false);
    }
}

// Up to three lines: the name as "Berg, Anna", the derived screen's detail line if it has one,
// then the work line.
QList<GroupCardLine> AppBarGroupScreen::cardLines(const MemberData& m) const
{
    QList<GroupCardLine> lines { { isolated(m.lastName) + QStringLiteral(", ") + isolated(m.firstName),
        GroupCardLine::Style::name } };
    if (auto detail = detailLine(m))
        lines.append(*detail);
    // Missing and empty values are both left out, so no separator stands alone: "Lokführer" and
    // "Bahn" give "Lokführer • Bahn", the activity alone gives "Lokführer", and with neither the
    // line is dropped.
    QStringList work;
    if (m.activity && !m.activity->isEmpty())
        work << *m.activity;
    if (m.company1 && !m.company1->isEmpty())
        work << *m.company1;
    if (!work.isEmpty())
        lines.append(GroupCardLine(joinIsolated(work, u" • ")));
    return lines;
}

QList<GroupCardButton> AppBarGroupScreen::cardButtons(const MemberData& m) const
{
    QList<GroupCardButton> out;
    if (m.phonePrivate || m.mobilePrivate)
        out.append({ GroupCardButton::Action::call, QStringLiteral("Anrufen"),
            memberSymbolIcon(MemberSymbol::Phone, frame().accent) });
    // A message needs the mobile number, whereas a call is also offered for a landline alone.
    if (m.mobilePrivate)
        out.append({ GroupCardButton::Action::message, QStringLiteral("Nachricht"),
            memberSymbolIcon(MemberSymbol::Chat, frame().accent) });
    if (m.emailPrivate || m.emailAih)
        out.append({ GroupCardButton::Action::email, QStringLiteral("E-Mail"),
            memberSymbolIcon(MemberSymbol::Mail, QColor(0x1E, 0x88, 0xE5)) });
    return out;
}

// Brings the button in line with the panel: the filled symbol while it is open, the outlined one
// while it is closed.
void AppBarGroupScreen::afterRebuild()
{
    filterButton_->setIcon(
        memberSymbolIcon(isToggled() ? MemberSymbol::Filter : MemberSymbol::FilterOutlined, Qt::white));
    // The filters take the list's place: the button says whether they are open.
    setButtonExpanded(filterButton_, isToggled());
}

} // namespace velun
