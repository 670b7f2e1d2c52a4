/*
 * Builds the two dashboard cards that congratulate members, one for today's birthdays and one for
 * this month's jubilees. Each constructor sets up the shared frame, adds a group filter and a
 * calendar button to the header, then shows either a grey text or a list with one entry per
 * person. The people are handed in ready; the card itself reads only the stored filter key from
 * the container. A tap returns from the list view as an index into a copy of the people, and the
 * congrats functions do the rest. Nothing is updated in place, so new data needs a new card.
 */
#include "presentation/dashboard/widgets/birthday_card.h"

#include "core/theme/app_theme.h"

#include "core/utils/isolated_text.h"
#include "core/errors/app_exception.h"
#include "core/state/providers.h"
#include "core/utils/clock.h"
#include "core/utils/future_utils.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/dashboard_providers.h"
#include "presentation/dashboard/congrats_actions.h"
#include "presentation/dashboard/dashboard_entries.h"
#include "presentation/dashboard/widgets/congrats_list.h"
#include "presentation/dashboard/widgets/dashboard_icons.h"
#include "presentation/dashboard/widgets/group_filter_button.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {

// QLabel guesses the format of its text by default and would render anything that looks like
// markup, so plain text is forced and the words appear as written.
QLabel* plain(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The button carries no caption, so the tooltip is its only explanation. The icon colour is worked
// out once, here; the button does not follow a later theme change by itself.
QToolButton* headerButton(const QColor& color, const QString& tip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setIcon(symbolIcon(Symbol::Calendar, AppTheme::current().ink(color)));
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setToolTip(tip);
    return b;
}

void addEmptyText(QVBoxLayout* column, const QString& text, QWidget* owner)
{
    auto* none = plain(text, owner);
    none->setAlignment(Qt::AlignCenter);
    none->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().mutedText.name()));
    column->addWidget(none);
}

// Stores the chosen key; a failed write leaves the key for this run and says so.
template <class P>
std::function<void(const QString&)> filterSetter(QWidget* owner, ProviderContainer& container, const P& cell)
{
    // Looked up now, while the owner exists, because a failed write may be reported after the card
    // has been replaced. The owner must already have its parent, which holds in the constructor
    // bodies that call this.
    QWidget* screen = congrats::screenOf(owner);
    ProviderContainer* cells = &container;
    // The screen is held weakly, and if it is gone when the write fails, the message is dropped.
    // The container and the cell are held by plain address, so both must outlive the filter
    // button; a temporary must not be passed as cell.
    return [screen = QPointer<QWidget>(screen), cells, &cell](const QString& key) {
        onUiThread(cells->notifier(cell).setFilter(key)).onFailed(uiContext(), [screen](const std::exception& e) {
            if (screen)
                SnackBarUtils::showErrorSnackBar(screen, QStringLiteral("Fehler: ") + errorText(e));
        });
    };
}

} // namespace

// Installs the column as the card's layout and puts the header row in it first, so whatever the
// caller adds to the column lands below the header. The caller owns neither layout: both belong to
// the card.
QVBoxLayout* cardFrame(QFrame* card, const QString& title, const QColor& accent, bool withIcon, QHBoxLayout** headerOut)
{
    card->setProperty("variant", QStringLiteral("card"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    auto* header = new QHBoxLayout;
    if (withIcon) {
        auto* icon = new QLabel(card);
        icon->setPixmap(dashboardIcon(DashboardIcon::Cake, AppTheme::current().ink(accent)).pixmap(28, 28));
        header->addWidget(icon);
    }
    auto* heading = plain(title, card);
    QFont f = heading->font();
    f.setBold(true);
    // Scaled from the label's own font, so the heading keeps its proportion: 10 pt becomes 13 pt.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);
    // The stretch of 1 gives the heading all spare width, which pushes the buttons that callers
    // append later to the right edge.
    header->addWidget(heading, 1);
    column->addLayout(header);
    if (headerOut)
        *headerOut = header;
    return column;
}

// Shows the members in the given order, without filtering or sorting. With no members it returns
// early, and list_ stays null and names_ empty, so users of list() must check for null.
BirthdayCard::BirthdayCard(
    ProviderContainer& container, const QList<MemberData>& members, const QString& mode, QWidget* parent)
    : QFrame(parent)
{
    const bool lf = mode == u"lf";
    const QColor accent = modeAccent(mode);
    QHBoxLayout* header = nullptr;
    QVBoxLayout* column = cardFrame(this, QStringLiteral("Geburtstage"), accent, true, &header);
    const QString stored = container.read(birthdayFilterProvider);
    const QString shown = coerceGroupFilterForMode(stored, lf);
    // The button receives the key as stored, while the empty text and the overview use the key
    // coerced to the mode, so the two can differ after a change of mode.
    filter_ = new GroupFilterButton(stored, lf, accent, filterSetter(this, container, birthdayFilterProvider), this);
    header->addWidget(filter_);
    overview_ = headerButton(accent, QStringLiteral("Geburtstage im Zeitraum"), this);
    header->addWidget(overview_);
    ProviderContainer* cells = &container;
    // The coerced key is captured by value: the overview opens with the filter this card was built
    // for.
    connect(overview_, &QToolButton::clicked, this, [this, cells, accent, shown, lf] {
        congrats::showBirthdayOverview(this, *cells, accent, shown, lf);
    });

    if (members.isEmpty()) {
        // The group is named only when a filter narrows the list; for "alle" the plain sentence is
        // enough.
        empty_ = shown == u"alle" ? QStringLiteral("Keine Geburtstage heute")
                                  : QStringLiteral("Keine Geburtstage heute (") + groupFilterLabel(shown) + u')';
        addEmptyText(column, empty_, this);
        return;
    }
    QList<CongratsEntry> entries;
    for (int i = 0; i < members.size(); ++i) {
        const MemberData& m = members[i];
        const QString name = isolated(m.firstName) + u' ' + isolated(m.lastName);
        names_ << name;
        CongratsEntry e;
        // The position in members is the link back from a tapped entry to its member.
        e.source = i;
        e.lines.append({name, CongratsEntry::LineStyle::Name});
        if (m.birthDate)
            e.lines.append({QStringLiteral("wird %1 Jahre alt").arg(congrats::calculateAge(m.birthDate->date())),
                            CongratsEntry::LineStyle::Accent});
        // Either number allows a call, but a message needs the mobile one. A member with only a
        // landline and no email address therefore gets "call" and "copy"; copying needs no contact
        // data and is offered to everyone.
        if (m.mobilePrivate || m.phonePrivate)
            e.actions.append({QStringLiteral("call"), QStringLiteral("Anrufen"), DashboardIcon::Phone});
        if (m.mobilePrivate)
            e.actions.append({QStringLiteral("message"), QStringLiteral("Nachricht senden"), DashboardIcon::Chat});
        if (m.emailPrivate || m.emailAih)
            e.actions.append({QStringLiteral("email"), QStringLiteral("Email senden"), DashboardIcon::Mail});
        e.actions.append({QStringLiteral("copy"), QStringLiteral("Nachricht kopieren"), DashboardIcon::Copy});
        entries.append(e);
    }
    list_ = new CongratsListView(accent, this);
    list_->setAccessibleName(QStringLiteral("Geburtstage heute"));
    list_->setEntries(std::move(entries));
    list_->fitToContents();
    column->addWidget(list_);
    // The lambda keeps its own copy of members, because the constructor's reference may be gone by
    // the time of a tap. The indexes stay valid as that copy never changes.
    connect(list_, &CongratsListView::actionTriggered, this, [this, cells, members, lf](int i, const QString& key) {
        const MemberData& m = members[i];
        // The screen, not the card: the card is rebuilt whenever its list changes.
        QWidget* screen = congrats::screenOf(this);
        // These keys must match the ones put into the entries above; an unknown key does nothing.
        if (key == u"call")
            congrats::call(screen, m);
        else if (key == u"message")
            congrats::sendBirthdayMessage(screen, *cells, m, lf);
        else if (key == u"email")
            congrats::sendBirthdayEmail(screen, *cells, m);
        else if (key == u"copy")
            congrats::copyBirthdayMessage(screen, *cells, m, lf);
    });
    connect(list_, &CongratsListView::personTriggered, this,
        [this, cells, members](int i) { congrats::openMemberCard(this, *cells, members[i]); });
}

// Follows the same steps as the birthday card, but its frame has no icon and its entries have no
// "copy" action, so a member without numbers or addresses gets no buttons at all.
JubileeCard::JubileeCard(
    ProviderContainer& container, const QList<JubileeMember>& jubilees, const QString& mode, QWidget* parent)
    : QFrame(parent)
{
    const bool lf = mode == u"lf";
    const QColor accent = modeAccent(mode);
    QHBoxLayout* header = nullptr;
    QVBoxLayout* column = cardFrame(this, QStringLiteral("Jubilare"), accent, false, &header);
    const QString stored = container.read(jubileeGroupFilterProvider);
    const QString shown = coerceGroupFilterForMode(stored, lf);
    filter_ = new GroupFilterButton(stored, lf, accent, filterSetter(this, container, jubileeGroupFilterProvider), this);
    header->addWidget(filter_);
    listButton_ = headerButton(accent, QStringLiteral("Alle Jubilare dieses Jahr"), this);
    header->addWidget(listButton_);
    ProviderContainer* cells = &container;
    // Unlike the birthday overview, the yearly list is given neither the filter key nor the mode.
    connect(listButton_, &QToolButton::clicked, this,
        [this, cells, accent] { congrats::showYearlyJubilees(this, *cells, accent); });

    if (jubilees.isEmpty()) {
        empty_ = shown == u"alle" ? QStringLiteral("Keine Jubilare diesen Monat")
                                  : QStringLiteral("Keine Jubilare diesen Monat (") + groupFilterLabel(shown) + u')';
        addEmptyText(column, empty_, this);
        return;
    }
    QList<CongratsEntry> entries;
    for (int i = 0; i < jubilees.size(); ++i) {
        const JubileeMember& j = jubilees[i];
        const MemberData& m = j.member;
        const QString name = isolated(m.firstName) + u' ' + isolated(m.lastName);
        names_ << name;
        CongratsEntry e;
        e.source = i;
        e.lines.append({name, CongratsEntry::LineStyle::Name});
        // The years come ready with the jubilee and are not derived from the entry date, so a
        // member without one still gets this line: 25 gives "25 Jahre Mitgliedschaft".
        e.lines.append({QString::number(j.years) + QStringLiteral(" Jahre Mitgliedschaft"), CongratsEntry::LineStyle::Accent});
        e.lines.append({QStringLiteral("Jubiläum am ") + j.date.toString(QStringLiteral("dd.MM.yyyy")),
                        CongratsEntry::LineStyle::Plain});
        if (m.entryDate)
            e.lines.append({QStringLiteral("Eintritt ") + m.entryDate->toString(QStringLiteral("dd.MM.yyyy")),
                            CongratsEntry::LineStyle::Plain});
        if (m.mobilePrivate || m.phonePrivate)
            e.actions.append({QStringLiteral("call"), QStringLiteral("Anrufen"), DashboardIcon::Phone});
        if (m.mobilePrivate)
            e.actions.append({QStringLiteral("message"), QStringLiteral("Nachricht senden"), DashboardIcon::Chat});
        if (m.emailPrivate || m.emailAih)
            e.actions.append({QStringLiteral("email"), QStringLiteral("Email senden"), DashboardIcon::Mail});
        entries.append(e);
    }
    list_ = new CongratsListView(accent, this);
    list_->setAccessibleName(QStringLiteral("Jubilare diesen Monat"));
    list_->setEntries(std::move(entries));
    list_->fitToContents();
    column->addWidget(list_);
    // Captures the jubilees rather than bare members, since the message needs the jubilee as well
    // as the person.
    connect(list_, &CongratsListView::actionTriggered, this, [this, cells, jubilees](int i, const QString& key) {
        const JubileeMember& j = jubilees[i];
        QWidget* screen = congrats::screenOf(this);
        if (key == u"call")
            congrats::call(screen, j.member);
        else if (key == u"message")
            congrats::sendJubileeMessage(screen, *cells, j);
        else if (key == u"email")
            congrats::sendPlainEmail(screen, j.member);
    });
    connect(list_, &CongratsListView::personTriggered, this,
        [this, cells, jubilees](int i) { congrats::openMemberCard(this, *cells, jubilees[i].member); });
}

} // namespace velun
