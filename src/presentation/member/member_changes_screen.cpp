/*
 * Shows the open member changes of the active view as a list of cards that can be filtered by
 * type, sorted and acknowledged. The widgets are built once in the constructor; after that,
 * whatever changes in the watched provider cells leads to rebuild(), which reads them anew and
 * picks the page. User input takes the long way round: a chip or sort entry writes to its
 * provider, and the screen follows when that cell reports the change. Acknowledging writes to the
 * database and refreshes the change rows, so cards are not taken out of the model by hand. The
 * confirmation text waits in acknowledged_ until a rebuild sees the new data.
 */
#include "presentation/member/member_changes_screen.h"

#include "core/utils/future_utils.h"
#include "core/access/accessible_interfaces.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/menu_button.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/member_providers.h"
#include "presentation/member/widgets/member_change_card.h"
#include "presentation/member/widgets/member_symbols.h"

#include <QActionGroup>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {

// Accent for every view other than "lf"; rebuild() puts it on the bar, the card and the ticked
// chips.
const QColor ogColor(0x01, 0x81, 0x33);
const QColor lfColor(0x00, 0x79, 0x6B);

// Two check marks, one behind the other.
QIcon doubleCheckIcon(const QColor& color)
{
    // The marks are 32 wide and start at 0 and 14, so together they cover x 0 to 46 of the 48;
    // starting at y 8 leaves 8 above and 8 below.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QIcon check = symbolIcon(Symbol::Check, color);
    check.paint(&p, QRect(0, 8, 32, 32));
    check.paint(&p, QRect(14, 8, 32, 32));
    // Painting has to be finished before the icon takes over the pixmap.
    p.end();
    return QIcon(pixmap);
}

// Plain text matters here because the label also shows error messages: angle brackets in them
// appear as typed and are not read as markup.
QLabel* centredGrey(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: grey; padding: 24px;"));
    return l;
}

// The first string is the key used in the type filter and in chips_, the second the label on the
// chip. The order here is the order of the chips on screen.
const QList<QPair<QString, QString>> chipTypes { { QStringLiteral("new"), QStringLiteral("Neu") },
    { QStringLiteral("modified"), QStringLiteral("Geändert") },
    { QStringLiteral("removed"), QStringLiteral("Entfernt") } };

} // namespace

// Builds every widget before the first rebuild(), which uses the bar, sort menu, chips, card,
// model and all pages without checking for null.
MemberChangesScreen::MemberChangesScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    setObjectName(QStringLiteral("memberChangesScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("Änderungen"), this);
    column->addWidget(bar_);

    sortButton_ = new MenuButton(bar_);
    sortButton_->setAutoRaise(true);
    sortButton_->setIconSize(QSize(24, 24));
    sortButton_->setIcon(memberSymbolIcon(MemberSymbol::Sort, Qt::white));
    sortButton_->setToolTip(QStringLiteral("Sortieren"));
    sortMenu_ = new QMenu(sortButton_);
    // An action group is exclusive by default, so one sort order at most is ticked.
    auto* sortGroup = new QActionGroup(sortMenu_);
    for (ChangesSort sort : { ChangesSort::name, ChangesSort::type, ChangesSort::date, ChangesSort::memberId }) {
        QAction* a = sortMenu_->addAction(changesSortLabel(sort));
        a->setCheckable(true);
        // rebuild() compares this number with the current sort to find the entry to tick.
        a->setData(int(sort));
        sortGroup->addAction(a);
        // triggered comes from a choice in the menu and not from setChecked(), so the ticks
        // rebuild() sets do not write back to the provider.
        connect(a, &QAction::triggered, this, [this, sort] { container_.notifier(changesSortProvider).set(sort); });
    }
    sortButton_->setMenu(sortMenu_);
    bar_->addActionWidget(sortButton_);

    acknowledgeAll_ = new QToolButton(bar_);
    acknowledgeAll_->setAutoRaise(true);
    acknowledgeAll_->setIconSize(QSize(24, 24));
    acknowledgeAll_->setIcon(doubleCheckIcon(Qt::white));
    acknowledgeAll_->setToolTip(QStringLiteral("Alles quittieren"));
    acknowledgeAll_->setAccessibleName(QStringLiteral("Alles quittieren"));
    connect(acknowledgeAll_, &QToolButton::clicked, this, [this] { acknowledgeAll(); });
    bar_->addActionWidget(acknowledgeAll_);

    pages_ = new QStackedWidget(this);
    column->addWidget(pages_, 1);
    loading_ = new QWidget(pages_);
    auto* loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new CircularProgressIndicator(loading_), 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    pages_->addWidget(loading_);
    // Shared by the "error" and "empty" states, which each set its text and style before showing
    // it.
    message_ = centredGrey(pages_);
    pages_->addWidget(message_);

    content_ = new QWidget(pages_);
    auto* contentColumn = new QVBoxLayout(content_);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    auto* chipRow = new QHBoxLayout;
    chipRow->setContentsMargins(12, 8, 12, 8);
    chipRow->setSpacing(8);
    for (const auto& chipType : chipTypes) {
        const QString type = chipType.first;
        auto* chip = new QPushButton(chipType.second, content_);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setObjectName(QStringLiteral("chip_") + type);
        // The filter follows the chip's state, however it was ticked.
        connect(chip, &QPushButton::toggled, this, [this, type](bool on) { setTypeShown(type, on); });
        chips_.insert(type, chip);
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    contentColumn->addLayout(chipRow);
    auto* divider = new QFrame(content_);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: palette(midlight);"));
    contentColumn->addWidget(divider);
    listPages_ = new QStackedWidget(content_);
    contentColumn->addWidget(listPages_, 1);
    model_ = new MemberChangeGroupModel(this);
    list_ = new MemberChangeListView(listPages_);
    list_->setModel(model_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setMouseTracking(true);
    // The card gets the member's id back through this callback, so acknowledging stays with the
    // screen, which knows the view and the database.
    card_ = new MemberChangeCard(model_, [this](const QString& id) { acknowledgeMember(id); }, list_);
    list_->setCard(card_);
    listPages_->addWidget(list_);
    noMatch_ = centredGrey(listPages_);
    noMatch_->setText(QStringLiteral("Keine Änderungen für den gewählten Typ-Filter."));
    listPages_->addWidget(noMatch_);
    pages_->addWidget(content_);

    // These are the cells rebuild() reads. One that is read there but not listed here would leave
    // the screen outdated when it changes.
    for (const ProviderBase* cell : std::initializer_list<const ProviderBase*> { &memberChangesProvider,
             &changesSortProvider, &changesTypeFilterProvider, &allMembersProvider, &activeViewProvider })
        container_.listen(*cell, this, [this] { rebuild(); });
    rebuild();
}

MemberChangesScreen::~MemberChangesScreen() = default;

QString MemberChangesScreen::stateName() const
{
    return state_;
}

// Gives the sentence shown in place of the list; empty while loading and while the list itself is
// visible.
QString MemberChangesScreen::bodyText() const
{
    if (state_ == u"filtered")
        return noMatch_->text();
    return state_ == u"error" || state_ == u"empty" ? message_->text() : QString();
}

const QList<MemberChangeGroup>& MemberChangesScreen::shownGroups() const
{
    return model_->groups();
}

// Keeps the state name and the page in step. The page alone does not tell the state: message_
// serves "error" and "empty", content_ serves "list" and "filtered".
void MemberChangesScreen::showPage(QWidget* page, const QString& state)
{
    state_ = state;
    pages_->setCurrentWidget(page);
}

// Brings the whole screen in line with the providers and can run at any time. Bar, sort ticks and
// chips are set first, since they apply in every state; then the rows decide between error,
// loading, empty and content, with an early return for the first three.
void MemberChangesScreen::rebuild()
{
    const bool lf = container_.read(activeViewProvider) == u"lf";
    const QColor accent = lf ? lfColor : ogColor;
    bar_->setTitle(lf ? QStringLiteral("WB Änderungen") : QStringLiteral("Änderungen"));
    bar_->setBackgroundColor(accent);
    bar_->titleLabel()->setStyleSheet(QStringLiteral("color: white;"));
    card_->setAccent(accent);

    const ChangesSort sort = container_.read(changesSortProvider);
    for (QAction* a : sortMenu_->actions())
        a->setChecked(a->data().toInt() == int(sort));
    const QSet<QString> types = container_.read(changesTypeFilterProvider);
    QColor tint = accent;
    // The alpha becomes 46 of 255, so for the og accent the fill is "#2e018133" beside the solid
    // border "#018133". The fill needs HexArgb, as the plain name() leaves the alpha out.
    tint.setAlphaF(0.18);
    for (auto it = chips_.cbegin(); it != chips_.cend(); ++it) {
        const bool on = types.contains(it.key());
        {
            // The tick only mirrors the filter here. Without the block, toggled would call
            // setTypeShown() in the middle of the rebuild.
            const QSignalBlocker block(it.value());
            it.value()->setChecked(on);
        }
        it.value()->setStyleSheet(
            QStringLiteral("QPushButton { color: palette(text); border: 1px solid %1; border-radius: 8px; "
                           "padding: 6px 12px; background: %2; }")
                .arg(on ? accent.name() : QStringLiteral("palette(mid)"),
                    on ? tint.name(QColor::HexArgb) : QStringLiteral("transparent")));
    }

    // While a refresh runs the previous rows stay; the first read and a failure have none.
    const AsyncValue<QList<MemberChangeData>> rows = container_.read(memberChangesProvider);
    // An error counts as no rows even if an earlier value is still held, matching the order of the
    // checks further down.
    const bool anyRows = !rows.hasError() && rows.hasValue() && !rows.value().isEmpty();
    // The keyboard leaves the button, or the list, before it goes, for the bar's sort button;
    // after the question, also where no window manager gives the window the keyboard back.
    QWidget* focus = window()->focusWidget();
    if (!anyRows && focus && focus->isVisible()
        && (focus == acknowledgeAll_ || content_->isAncestorOf(focus))) {
        // Has to come before the button is hidden and the page switched, because Qt passes the
        // focus of a widget being hidden on to another one by itself.
        sortButton_->setFocus(Qt::OtherFocusReason);
        if (!QApplication::activeWindow())
            window()->activateWindow();
    }
    // Judged by the unfiltered rows: the button stays when the chips hide every group, as
    // acknowledgeAll() does not look at the type filter.
    acknowledgeAll_->setVisible(anyRows);
    // What was acknowledged is said once the list shows it, after the keyboard found its place.
    const auto tellDone = qScopeGuard([this, status = rows.status()] {
        // Runs on each way out of rebuild(), the early returns included. With fresh data the
        // exchange empties the text, so it is said once; an error drops it; any other status, as
        // during a refresh, leaves it for a later rebuild.
        if (status == AsyncValue<QList<MemberChangeData>>::Status::Data && !acknowledged_.isEmpty())
            tellMessage(this, std::exchange(acknowledged_, QString()));
        else if (status == AsyncValue<QList<MemberChangeData>>::Status::Error)
            acknowledged_.clear();
    });
    if (rows.hasError()) {
        model_->setGroups({});
        message_->setText(QStringLiteral("Fehler: ") + rows.errorMessage());
        // Sets a style without the grey, so an error does not look like the quiet "empty" text;
        // that branch sets the grey again on the same label.
        message_->setStyleSheet(QStringLiteral("padding: 24px;"));
        showPage(message_, QStringLiteral("error"));
        return;
    }
    // Reached with no error and no value, so a refresh that still holds its previous rows goes
    // past this to the list.
    if (!rows.hasValue()) {
        model_->setGroups({});
        showPage(loading_, QStringLiteral("loading"));
        return;
    }
    if (rows.value().isEmpty()) {
        model_->setGroups({});
        message_->setText(QStringLiteral("Keine offenen Änderungen.\nNach dem nächsten Import erscheinen hier die "
                                         "Unterschiede zur vorherigen Liste."));
        message_->setStyleSheet(QStringLiteral("color: grey; padding: 24px;"));
        showPage(message_, QStringLiteral("empty"));
        return;
    }

    // Names of groups whose rows carry none come from the member list, when it is there.
    const AsyncValue<QList<MemberData>> members = container_.read(allMembersProvider);
    // Groups are built from all rows, then filtered, then sorted. If the member list is not there
    // yet an empty one stands in, and its arrival triggers another rebuild that fills in the
    // names.
    QList<MemberChangeGroup> groups = sortGroups(
        filterGroupsByType(buildChangeGroupsFrom(rows.value(), members.hasData() ? members.value() : QList<MemberData>()),
            types),
        sort);
    // Taken now because groups may be moved from in the next step.
    const bool none = groups.isEmpty();
    // A rebuild that yields the same groups, for example after a change of the accent only, leaves
    // the model alone.
    if (groups != model_->groups())
        model_->setGroups(std::move(groups));
    // Only the inner page changes when nothing matches; the chips above it stay in reach, so the
    // filter can be widened again.
    listPages_->setCurrentWidget(none ? static_cast<QWidget*>(noMatch_) : list_);
    showPage(content_, none ? QStringLiteral("filtered") : QStringLiteral("list"));
}

// Works on a copy of the set and writes it back whole; the provider's change then restyles the
// chip and filters the list. With "new" in the filter, ticking "modified" stores both. A call that
// would change nothing ends early and causes no rebuild.
void MemberChangesScreen::setTypeShown(const QString& changeType, bool on)
{
    QSet<QString> types = container_.read(changesTypeFilterProvider);
    if (types.contains(changeType) == on)
        return;
    if (on)
        types.insert(changeType);
    else
        types.remove(changeType);
    container_.notifier(changesTypeFilterProvider).set(types);
}

// Acknowledges one member's changes in the active view. The name is looked up before the write,
// while the group is still in the model; without a matching group the text falls back to the
// number, as in "Änderungen von Mitglied 12 quittiert".
void MemberChangesScreen::acknowledgeMember(const QString& memberId)
{
    const QString mode = container_.read(activeViewProvider);
    QString who = QStringLiteral("Mitglied ") + memberId;
    for (const MemberChangeGroup& g : model_->groups()) {
        if (g.memberId == memberId)
            who = g.displayName();
    }
    afterAcknowledging(container_.read(databaseProvider)->acknowledgeMemberChanges(memberId, mode),
        QStringLiteral("Änderungen von %1 quittiert").arg(who));
}

// Returns at once; the write follows only when the question is answered with yes.
void MemberChangesScreen::acknowledgeAll()
{
    ConfirmDialog::ask(this, QStringLiteral("Alles quittieren?"),
        QStringLiteral("Alle offenen Änderungen werden als gesehen markiert und die Marker entfernt."),
        QStringLiteral("Abbrechen"), QStringLiteral("Quittieren"))
        .then(uiContext(), whileAlive(this, [this](bool yes) {
            if (!yes)
                return;
            // Read after the answer, so it is the view active at that moment that gets
            // acknowledged.
            const QString mode = container_.read(activeViewProvider);
            afterAcknowledging(container_.read(databaseProvider)->acknowledgeAllChanges(mode),
                QStringLiteral("Alle Änderungen quittiert"));
        }));
}

void MemberChangesScreen::afterAcknowledging(QFuture<void> done, const QString& saying)
{
    // A failed write keeps the rows as they are and says why. Done, it is said to a screen
    // reader only: the card that goes says it to the eye.
    whenDone(
        done, this,
        [this, saying] {
            // Stored before the refresh, since the rebuild that the refresh sets off is what picks
            // the text up.
            acknowledged_ = saying;
            container_.refresh(memberChangesProvider);
        },
        [this](const QString& error) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error); });
}

} // namespace velun
