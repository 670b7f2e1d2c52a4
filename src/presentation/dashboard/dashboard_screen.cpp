/*
 * Runs the home screen: an app bar above one page, which is an error, a loading view, a welcome or
 * the arranged blocks. Provider cells drive it. A change of structure goes through
 * scheduleRebuild() and replaces the whole page, while counts and the two list cards are exchanged
 * in place by updateCounts() and updateCard(). Those two find their widgets in tiles_ and blocks_,
 * which rebuild() empties and the build methods fill again. Editing changes the layout notifier,
 * not the widgets, and the result comes back as a rebuild. The side menu lies above all this on
 * its own scrim.
 */
#include "presentation/dashboard/dashboard_screen.h"

#include "core/theme/app_theme.h"
#include "core/access/focus_keys.h"
#include "core/access/tab_order.h"
#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/error_view.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/navigator.h"
#include "core/widgets/reorder_handle.h"
#include "core/widgets/retire_widgets.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/board_providers.h"
#include "domain/providers/communication_providers.h"
#include "domain/providers/dashboard_providers.h"
#include "domain/providers/home_count_providers.h"
#include "domain/providers/layout_providers.h"
#include "domain/providers/settings_provider.h"
#include "presentation/dashboard/dashboard_entries.h"
#include "presentation/dashboard/widgets/birthday_card.h"
#include "presentation/dashboard/widgets/dashboard_tile.h"
#include "presentation/dashboard/widgets/reorder_column.h"
#include "presentation/dashboard/widgets/side_menu.h"
#include "presentation/ehrenamt/widgets/quick_entry_sheet.h"
#include "presentation/import/import_screen.h"
#include "presentation/import/lf_import_screen.h"
#include "presentation/import/xlsx_import_screen.h"
#include "presentation/member/member_list_screen.h"
#include "presentation/offices/widgets/board_jubilee_card.h"

#include <QGraphicsOpacityEffect>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {

const QColor appBarWhite(Qt::white);

// Reads `cell` again, and the settings first where they failed: the cards read through them, so
// a read that failed while another program held the store fails on with them until they are
// read anew.
template <class P> void readAgain(ProviderContainer& container, const P& cell)
{
    if (container.read(settingsProvider).hasError())
        container.refresh(settingsProvider);
    container.refresh(cell);
}

// A QLabel guesses by default whether its text is markup. Fixing the format shows names and
// messages exactly as they are, even with "<" in them.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Scales the label's own font instead of setting a fixed size, so 10 points become 12 and a larger
// base font is followed.
QLabel* sectionHeading(const QString& text, QWidget* parent)
{
    auto* l = plainLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    l->setFont(f);
    return l;
}

// The widget takes ownership of the effect, and a second call replaces the first effect. The
// opacity covers the widget's children too.
void dim(QWidget* w, qreal opacity)
{
    auto* effect = new QGraphicsOpacityEffect(w);
    effect->setOpacity(opacity);
    w->setGraphicsEffect(effect);
}

} // namespace

// The bar and the page stack have to exist before rebuild() runs at the end, because it sets the
// bar's title and icons and adds the page to the stack.
DashboardScreen::DashboardScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("Velun Manager"), this);
    column->addWidget(bar_);
    buildAppBar();
    pages_ = new QStackedWidget(this);
    column->addWidget(pages_, 1);

    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    connect(refreshKey, &QShortcut::activated, this, [this] { refresh(); });

    // What changes the arrangement rebuilds the page; counts and the two lists only replace
    // what shows them, so a start with many cells arriving one after the other stays quick.
    const std::initializer_list<const ProviderBase*> structure { &activeViewProvider, &settingsProvider,
        &memberCountProvider, &dashboardLayoutProvider, &dashboardEditModeProvider, &birthdayFilterProvider,
        &jubileeGroupFilterProvider };
    for (const ProviderBase* cell : structure)
        container_.listen(*cell, this, [this] { scheduleRebuild(); });
    // One listener serves all tiles: whichever cell changes, updateCounts() goes through the tiles
    // on show.
    for (const ProviderBase* cell : std::initializer_list<const ProviderBase*> { &boardMembersCountProvider,
             &auditorsCountProvider, &strikeLeadersCountProvider, &outdatedDataCountProvider, &newEntriesCountProvider,
             &ogChangeCountProvider, &exitsCountProvider, &membersWithoutFamRsCountProvider })
        container_.listen(*cell, this, [this] { updateCounts(); });
    // The number of changed members is heard through this list, although its tile shows it as a
    // count.
    for (const ProviderBase* cell : attentionCells())
        container_.listen(*cell, this, [this] { updateCounts(); });
    container_.listen(todayBirthdaysProvider, this, [this] { updateCard(QStringLiteral("card_birthdays")); });
    container_.listen(currentMonthJubileesProvider, this, [this] { updateCard(QStringLiteral("card_jubilees")); });
    // The board-jubilee card shows only with jubilees ahead, so its arrival changes the page.
    container_.listen(upcomingBoardJubileesProvider, this, [this] { scheduleRebuild(); });
    // The first page is built at once and not through the timer, so page_ and state_ are set when
    // the constructor returns.
    rebuild();
}

DashboardScreen::~DashboardScreen() = default;

// Creates the buttons without icons. rebuild() sets those, since their colour follows the mode and
// the edit button's symbol follows the editing state; it also decides whether the reset button
// shows.
void DashboardScreen::buildAppBar()
{
    menu_ = new QToolButton(bar_);
    menu_->setAutoRaise(true);
    menu_->setIconSize(QSize(24, 24));
    menu_->setToolTip(QStringLiteral("Menü öffnen"));
    connect(menu_, &QToolButton::clicked, this, [this] { openMenu(); });
    // The menu button leads the bar, where a back button would be on other screens.
    if (auto* row = qobject_cast<QHBoxLayout*>(bar_->layout()))
        row->insertWidget(0, menu_);

    auto tool = [this](const QString& tip) {
        auto* b = new QToolButton(bar_);
        b->setAutoRaise(true);
        b->setIconSize(QSize(24, 24));
        b->setToolTip(tip);
        bar_->addActionWidget(b);
        return b;
    };
    reset_ = tool(QStringLiteral("Standard wiederherstellen"));
    connect(reset_, &QToolButton::clicked, this, [this] {
        // Read at the click, so the question names the mode that is active then and not the one at
        // construction.
        const bool lf = container_.read(activeViewProvider) == u"lf";
        ConfirmDialog::ask(this, QStringLiteral("Dashboard zurücksetzen?"),
            QStringLiteral("Die Anordnung des ") + (lf ? QStringLiteral("WB") : QStringLiteral("OG"))
                + QStringLiteral(
                    "-Dashboards wird auf den Standard zurückgesetzt. Der andere Modus bleibt unverändert."),
            QStringLiteral("Abbrechen"), QStringLiteral("Zurücksetzen"))
            .then(uiContext(), whileAlive(this, [this](bool yes) {
                // Cancelling leaves the arrangement alone. After a reset the page follows through
                // the listener on the layout cell.
                if (yes)
                    container_.notifier(dashboardLayoutProvider).reset();
            }));
    });
    edit_ = tool(QStringLiteral("Dashboard anpassen"));
    connect(edit_, &QToolButton::clicked, this, [this] {
        auto& flag = container_.notifier(dashboardEditModeProvider);
        // Only flips the shared flag. The listener on it schedules the rebuild that swaps the page
        // and turns this button into the check mark, or back.
        flag.set(!flag.state());
    });
    search_ = tool(QStringLiteral("Mitglieder suchen"));
    connect(search_, &QToolButton::clicked, this, [this] { open([this] { return new MemberListScreen(container_, true); }); });
}

// One of "error", "loading", "welcome" or "content", as the last rebuild() left it.
QString DashboardScreen::stateName() const
{
    return state_;
}

// Serves both the refresh key and the retry button of the error page. Each readAgain() looks at
// the settings anew, so they are refreshed again only if they still show an error.
void DashboardScreen::refresh()
{
    readAgain(container_, memberCountProvider);
    readAgain(container_, todayBirthdaysProvider);
    readAgain(container_, currentMonthJubileesProvider);
}

// An empty factory is ignored, so a tile without a target does nothing. The factory runs only once
// a navigator is found; otherwise a screen would be made that nobody takes over.
void DashboardScreen::open(const ScreenFactory& target)
{
    if (!target)
        return;
    if (Navigator* nav = Navigator::of(this))
        nav->push(target());
}

// One tile records today's entry on the spot; the others open a screen.
void DashboardScreen::activateTile(const QString& id)
{
    if (id == u"ehrenamt_heute")
        recordToday();
    else
        open(tileTarget(id, container_));
}

void DashboardScreen::recordToday()
{
    // A second tap while the month is still being read would create the month twice.
    if (recordingToday_)
        return;
    // Raised before the work starts and lowered only in its continuation, so the flag covers the
    // whole run and not just the call.
    recordingToday_ = true;
    onUiThread(recordEhrenamtToday(this, container_)).then(uiContext(), whileAlive(this, [this] { recordingToday_ = false; }));
}

void DashboardScreen::openMenu()
{
    // A dialog above the home screen (the birthday overview, a sheet) keeps the menu shut:
    // it would open underneath, out of sight and out of reach.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window())
        return;
    // Removes a menu that is still open, so that there is at most one scrim and scrim_ and
    // sideMenu_ belong together.
    closeMenu();
    // The scrim is in no layout, so its geometry is set by hand here and again in resizeEvent().
    scrim_ = new QWidget(this);
    scrim_->setAttribute(Qt::WA_StyledBackground);
    // Only the scrim itself is dimmed, not the menu placed on it.
    scrim_->setObjectName(QStringLiteral("menuScrim"));
    scrim_->setStyleSheet(QStringLiteral("QWidget#menuScrim { background: rgba(0, 0, 0, 90); }"));
    scrim_->setGeometry(rect());
    // Created before the side menu, and therefore stacked beneath it: clicks on the menu reach the
    // menu, and clicks beside it land here and close it.
    auto* closer = new QPushButton(scrim_);
    // The scrim is for the mouse; the keyboard closes the menu with Escape.
    closer->setFocusPolicy(Qt::NoFocus);
    closer->setAccessibleName(QStringLiteral("Menü schließen"));
    closer->setFlat(true);
    closer->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    closer->setGeometry(rect());
    connect(closer, &QPushButton::clicked, this, [this] { closeMenu(); });
    // A child of the scrim, so deleting the scrim in closeMenu() takes the menu with it.
    sideMenu_ = new SideMenu(
        container_,
        [this](const ScreenFactory& target) {
            // The menu closes before the screen opens.
            closeMenu();
            // closeMenu() only queues the menu for deletion, so a `target` that belongs to the
            // menu can still be used here.
            open(target);
        },
        [this] { closeMenu(); }, scrim_);
    // At most 304 pixels wide: a screen 250 wide gives the menu all 250, one 800 wide gives it
    // 304.
    sideMenu_->setGeometry(0, 0, std::min(304, width()), height());
    // A child added to a window that is already visible stays hidden until it is shown. The focus
    // is set afterwards, as a hidden widget cannot take it yet.
    scrim_->show();
    scrim_->raise();
    sideMenu_->focusFirst();
}

void DashboardScreen::closeMenu()
{
    if (!scrim_)
        return;
    // Has to be asked before hide(), which moves the focus out of the scrim and would make the
    // answer false.
    const QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = focus && scrim_->isAncestorOf(focus);
    scrim_->hide();
    // The call often comes from a click on the scrim's button or in the menu. Deleting at once
    // would destroy the sender while its signal is still being handled.
    scrim_->deleteLater();
    // Cleared now and not on deletion, so that a resize or a new openMenu() in between does not
    // touch the retired widgets.
    scrim_ = nullptr;
    sideMenu_ = nullptr;
    // The focus goes back to the menu button only if it was inside the menu; elsewhere on the
    // screen it stays where it is.
    if (hadFocus)
        menu_->setFocus(Qt::OtherFocusReason);
}

void DashboardScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (scrim_) {
        scrim_->setGeometry(rect());
        // The closing button is not kept in a member, so it is looked up. Only direct children
        // count, or the buttons inside the menu would be stretched over the screen as well.
        for (QWidget* child : scrim_->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
            child->setGeometry(rect());
        sideMenu_->setGeometry(0, 0, std::min(304, width()), height());
    }
}

// Changes the tiles in place, so focus and scroll position stay. On a page without tiles the map
// is empty and nothing happens.
void DashboardScreen::updateCounts()
{
    for (auto it = tiles_.cbegin(); it != tiles_.cend(); ++it) {
        if (const FutureProvider<int>* cell = tileCountCell(it.key())) {
            const AsyncValue<int> count = container_.read(*cell);
            // A count that is loading or failed is passed as no value, which keeps it apart from a
            // real 0.
            it.value()->setCount(count.hasData() ? std::optional<int>(count.value()) : std::nullopt);
        }
        it.value()->setWarning(tileWarning(it.key(), container_));
    }
}

void DashboardScreen::updateCard(const QString& id)
{
    QWidget* old = blocks_.value(id);
    // A pending rebuild will make the card anyway. Without an old card, because it is hidden or
    // another page shows, there is nothing to replace, and while editing the cards show no data.
    if (rebuildPending_ || !old || container_.read(dashboardEditModeProvider))
        return;
    QWidget* card = buildCard(id, container_.read(activeViewProvider), false);
    QLayout* holder = old->parentWidget() ? old->parentWidget()->layout() : nullptr;
    // When the exchange fails, the new card is in no layout, so it is deleted here and the whole
    // page is built again instead.
    if (!replaceAndRetire(holder, old, card)) {
        delete card;
        scheduleRebuild();
        return;
    }
    // Points the map at the new card. The next update would otherwise try to replace the one just
    // retired.
    blocks_.insert(id, card);
    // The new card joined the end of the window's Tab order; Tab goes through the screen as drawn.
    chainLayoutStops(layout());
}

// Gathers changes that arrive together: if settings, member count and layout all report before the
// event loop runs again, the first starts the timer, the other two return early, and the page is
// built once.
void DashboardScreen::scheduleRebuild()
{
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    // With `this` as its context, the timer's call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Lowered before the work, so that a change reported during rebuild() schedules another
        // pass instead of being swallowed.
        rebuildPending_ = false;
        rebuild();
    });
}

// Works in a fixed order: app bar, then scroll position and focus of the old page, then the new
// page, the exchange, and last the restoring of both. The old page must live until its state has
// been read.
void DashboardScreen::rebuild()
{
    const QString mode = container_.read(activeViewProvider);
    const bool lf = mode == u"lf";
    const bool editing = container_.read(dashboardEditModeProvider);
    const AsyncValue<SettingsData> settings = container_.read(settingsProvider);

    // App bar.
    QString title = lf ? QStringLiteral("Tolvar Manager") : QStringLiteral("Velun Manager");
    if (settings.hasData()) {
        // The stored name replaces the default title only once the settings have loaded and the
        // field for this mode is set.
        const std::optional<QString>& stored = lf ? settings.value().lfWahlbetrieb : settings.value().ogName;
        if (stored)
            title = *stored;
    }
    bar_->setTitle(title);
    bar_->setBackgroundColor(lf ? lfAccent : QColor());
    const QColor foreground = lf ? appBarWhite : AppTheme::current().appBarForeground;
    bar_->titleLabel()->setStyleSheet(lf ? QStringLiteral("color: white;") : QString());
    menu_->setIcon(dashboardIcon(DashboardIcon::Menu, foreground));
    reset_->setIcon(dashboardIcon(DashboardIcon::Restart, foreground));
    reset_->setVisible(editing);
    edit_->setIcon(editing ? symbolIcon(Symbol::Check, foreground) : dashboardIcon(DashboardIcon::Layout, foreground));
    edit_->setToolTip(editing ? QStringLiteral("Fertig") : QStringLiteral("Dashboard anpassen"));
    search_->setIcon(symbolIcon(Symbol::Search, foreground));

    // Body.
    if (auto* scroll = page_ ? page_->findChild<QScrollArea*>() : nullptr)
        scrollPosition_ = scroll->verticalScrollBar()->value();
    // Taken as a key and not as a pointer, because the widget goes away with the old page and its
    // successor has to be found on the new one.
    const QString focused = focusedKey(page_);
    // These hold plain pointers into the old page. They are emptied before building, because
    // buildTile() and buildContent() add to them; clearing them deletes no widget.
    blockIds_.clear();
    sectionTiles_.clear();
    tiles_.clear();
    blocks_.clear();
    toggles_.clear();
    tileColumns_.clear();
    blockColumn_ = nullptr;
    welcome_ = nullptr;
    QWidget* next = nullptr;
    const AsyncValue<int> members = container_.read(memberCountProvider);
    // An error is tested before missing data, as a failed read would otherwise look like one that
    // is still loading. Only a count that has arrived and is 0 leads to the welcome page.
    if (members.hasError()) {
        state_ = QStringLiteral("error");
        // Why, too: a store another program holds is the user's to release.
        QString message = QStringLiteral("Fehler beim Laden des Dashboards");
        if (!members.errorMessage().isEmpty())
            message += QStringLiteral(": ") + members.errorMessage();
        next = new ErrorView(message,
            [this] { refresh(); }, pages_);
    } else if (!members.hasData()) {
        state_ = QStringLiteral("loading");
        next = new LoadingIndicator(QStringLiteral("Lade Dashboard..."), pages_);
    } else if (members.value() == 0) {
        state_ = QStringLiteral("welcome");
        next = welcome_ = buildWelcome(mode);
    } else {
        state_ = QStringLiteral("content");
        next = buildContent(mode, editing);
    }
    // The keyboard stays on the toggle or grip it was on (a hidden card, a moved tile), without
    // passing through the first control on the way; else it goes where the toolkit sends it.
    QWidget* again = widgetWithFocusKey(next, focused);
    if (again && QApplication::focusWidget())
        QApplication::focusWidget()->clearFocus();
    // The new page goes in and becomes current before the old one is removed, so the stack is not
    // left empty in between.
    pages_->addWidget(next);
    pages_->setCurrentWidget(next);
    if (page_) {
        // removeWidget() only takes the page out of the stack and does not delete it, so it is
        // retired separately.
        pages_->removeWidget(page_);
        retireWidget(page_);
    }
    page_ = next;
    // The new page has not been laid out yet, so its scroll bar has no range and would cut the
    // value down to 0. With the scroll area as context, the call is dropped if this page goes
    // first. An old page without a scroll area leaves scrollPosition_ as it was.
    if (auto* scroll = page_->findChild<QScrollArea*>())
        QTimer::singleShot(0, scroll, [scroll, pos = scrollPosition_] { scroll->verticalScrollBar()->setValue(pos); });
    // Only possible now that the page is the current one of the stack, since a widget on a hidden
    // page does not get the keyboard.
    if (again)
        again->setFocus(Qt::OtherFocusReason);
}

// Shown when the store holds no members. Stretches on all four sides keep the column centred in a
// large window, and the scroll area takes over in a small one.
QWidget* DashboardScreen::buildWelcome(const QString& mode)
{
    const bool lf = mode == u"lf";
    const QColor accent = AppTheme::current().ink(modeAccent(mode));
    auto* scroll = new QScrollArea(pages_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    scroll->setWidget(page);
    auto* outer = new QHBoxLayout(page);
    auto* column = new QVBoxLayout;
    outer->addStretch(1);
    outer->addLayout(column, 0);
    outer->addStretch(1);
    column->setSpacing(16);
    column->addStretch(1);

    auto* icon = new QLabel(page);
    icon->setPixmap(dashboardIcon(lf ? DashboardIcon::Ballot : DashboardIcon::Group, accent).pixmap(96, 96));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* heading = plainLabel(QStringLiteral("Willkommen beim\n")
            + (lf ? QStringLiteral("Tolvar Manager") : QStringLiteral("Harnwick Manager")),
        page);
    QFont hf = heading->font();
    hf.setBold(true);
    // Relative to the base font: 10 points become 18.
    hf.setPointSizeF(hf.pointSizeF() * 1.8);
    heading->setFont(hf);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto* hint = plainLabel(lf ? QStringLiteral("Importieren Sie Ihre Wahlbetrieb-Daten, um zu beginnen.")
                               : QStringLiteral("Importieren Sie Ihre Mitgliederdaten, um zu beginnen."),
        page);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().mutedText.name()));
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& text, std::function<QWidget*()> make) {
        auto* b = new QPushButton(text, page);
        b->setObjectName(text);
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 20px; padding: 10px "
                                        "20px; }")
                             .arg(AppTheme::current().fill(modeAccent(mode), Qt::white).name()));
        // `make` is copied into the connection, because the local one is gone when the click
        // comes. The import screen itself is created only then.
        connect(b, &QPushButton::clicked, this, [this, make] { open(make); });
        buttons->addWidget(b);
    };
    if (lf) {
        button(QStringLiteral("WB Daten importieren"), [this] { return new LfImportScreen(container_); });
    } else {
        button(QStringLiteral("CSV Import"), [this] { return new ImportScreen(container_, QStringLiteral("stammdaten")); });
        button(QStringLiteral("XLSX Import"), [this] { return new XlsxImportScreen(container_); });
    }
    column->addLayout(buttons);

    auto* help = new QFrame(page);
    help->setObjectName(QStringLiteral("helpBox"));
    // The rule is tied to the object name. QLabel derives from QFrame, so a plain QFrame rule
    // would give the labels inside the box its background and corners as well.
    help->setStyleSheet(QStringLiteral("QFrame#helpBox { background: %1; border-radius: 12px; }").arg(AppTheme::current().tint(QColor(0xE3F2FD)).name()));
    help->setMaximumWidth(520);
    auto* helpColumn = new QVBoxLayout(help);
    helpColumn->setContentsMargins(16, 16, 16, 16);
    auto* helpTitle = new QHBoxLayout;
    auto* book = new QLabel(help);
    book->setPixmap(dashboardIcon(DashboardIcon::Book, QColor(0x1976D2)).pixmap(24, 24));
    helpTitle->addWidget(book);
    auto* helpHeading = plainLabel(QStringLiteral("Neu hier?"), help);
    QFont bf = helpHeading->font();
    bf.setBold(true);
    helpHeading->setFont(bf);
    helpTitle->addWidget(helpHeading, 1);
    helpColumn->addLayout(helpTitle);
    auto* helpText = plainLabel(
        QStringLiteral("Im Benutzerhandbuch finden Sie eine ausführliche Anleitung zu allen Funktionen der App."), help);
    helpText->setWordWrap(true);
    helpColumn->addWidget(helpText);
    auto* manual = new QPushButton(QStringLiteral("Benutzerhandbuch öffnen"), help);
    manual->setProperty("variant", QStringLiteral("outlined"));
    // The target is worked out at the click; if there is none, open() does nothing.
    connect(manual, &QPushButton::clicked, this, [this] { open(manualTarget(container_)); });
    helpColumn->addWidget(manual);
    column->addWidget(help);
    auto* tip = plainLabel(QStringLiteral("Tipp: Einstellungen finden Sie im Menü (☰)"), page);
    tip->setStyleSheet(QStringLiteral("color: grey; ") + AppTheme::fontSizeCss(12));
    tip->setAlignment(Qt::AlignCenter);
    column->addWidget(tip);
    column->addStretch(1);
    return scroll;
}

// Makes a tile without a parent, which the caller's layout then adopts, and enters it in tiles_ so
// that updateCounts() can reach it later.
DashboardTile* DashboardScreen::buildTile(const QString& id, const QString& mode, bool editing)
{
    const EntryLook look = tileLook(id, mode);
    auto* tile = new DashboardTile(id, look.label, look.icon, look.color);
    if (const FutureProvider<int>* cell = tileCountCell(id)) {
        const AsyncValue<int> count = container_.read(*cell);
        tile->setCount(count.hasData() ? std::optional<int>(count.value()) : std::nullopt);
    }
    tile->setWarning(tileWarning(id, container_));
    // While editing, a tile is there to be moved: it is not interactive, and its press is not
    // connected either.
    tile->setInteractive(!editing);
    if (!editing)
        connect(tile, &PressableFrame::pressed, this, [this, id] { activateTile(id); });
    tiles_.insert(id, tile);
    return tile;
}

// Returns a card without a parent for the caller to place. Both buildContent() and updateCard()
// use it, so a card replaced later is made the same way as the first one.
QWidget* DashboardScreen::buildCard(const QString& id, const QString& mode, bool editing)
{
    const QColor accent = AppTheme::current().ink(modeAccent(mode));
    // The arrangement needs only a symbol and a name, so no cell is read and loading or errors do
    // not matter here.
    if (editing) {
        auto* card = new QFrame;
        card->setProperty("variant", QStringLiteral("card"));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 12, 16, 12);
        auto* icon = new QLabel(card);
        const DashboardIcon symbol = id == u"card_birthdays" ? DashboardIcon::Cake
            : id == u"card_jubilees"                         ? DashboardIcon::Star
                                                             : DashboardIcon::Badge;
        icon->setPixmap(dashboardIcon(symbol, accent).pixmap(24, 24));
        row->addWidget(icon);
        row->addWidget(plainLabel(cardTitle(id), card), 1);
        return card;
    }
    // Gives the loading and error views a titled card frame, so that the block keeps its place and
    // heading until the list arrives.
    auto stateCard = [&](const QString& title, QWidget* inner) {
        auto* card = new QFrame;
        cardFrame(card, title, accent, id == u"card_birthdays")->addWidget(inner);
        return card;
    };
    if (id == u"card_birthdays") {
        const AsyncValue<QList<MemberData>> today = container_.read(todayBirthdaysProvider);
        // The retry reads this one list again. Its listener then exchanges this card alone and
        // leaves the rest of the page standing.
        if (today.hasError())
            return stateCard(QStringLiteral("Geburtstage"),
                new ErrorView(QStringLiteral("Fehler beim Laden der Geburtstage"),
                    [this] { readAgain(container_, todayBirthdaysProvider); }));
        if (!today.hasData())
            return stateCard(QStringLiteral("Geburtstage"), new LoadingIndicator(QStringLiteral("Lade Geburtstage...")));
        return new BirthdayCard(container_, today.value(), mode);
    }
    // Any id other than the birthdays ends up here. The board jubilees must not reach this point,
    // and buildContent() makes their card itself outside the arrangement.
    const AsyncValue<QList<JubileeMember>> month = container_.read(currentMonthJubileesProvider);
    if (month.hasError())
        return stateCard(QStringLiteral("Jubilare"),
            new ErrorView(QStringLiteral("Fehler beim Laden der Jubiläen"),
                [this] { readAgain(container_, currentMonthJubileesProvider); }));
    if (!month.hasData())
        return stateCard(QStringLiteral("Jubilare"), new LoadingIndicator(QStringLiteral("Lade Jubiläen...")));
    return new JubileeCard(container_, month.value(), mode);
}

// Builds the page from the stored layout, block by block in its order. Normally blocks go straight
// into a column; while editing each becomes a row of a ReorderColumn, with a grip and, for cards
// and tiles, an eye.
QWidget* DashboardScreen::buildContent(const QString& mode, bool editing)
{
    const AsyncValue<SettingsData> settingsValue = container_.read(settingsProvider);
    // Points into the local `settingsValue`, so it is valid only within this call and must not be
    // captured by a connection.
    const SettingsData* settings = settingsValue.hasData() ? &settingsValue.value() : nullptr;
    const DashboardLayout layout = container_.read(dashboardLayoutProvider);
    const QColor accent = AppTheme::current().ink(modeAccent(mode));

    auto* scroll = new QScrollArea(pages_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    scroll->setWidget(page);
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* column = new QVBoxLayout;
    column->setSpacing(16);
    outer->addStretch(0);
    outer->addLayout(column, 1);
    outer->addStretch(0);
    // A frame, so that its blocks are read in the order shown however late a card is made.
    auto* holder = new QFrame(page);
    holder->setFrameShape(QFrame::NoFrame);
    holder->setMaximumWidth(960);
    auto* blocksColumn = new QVBoxLayout(holder);
    blocksColumn->setContentsMargins(0, 0, 0, 0);
    blocksColumn->setSpacing(16);
    // No horizontal alignment: that would hold the column at its size hint; bounded by its
    // maximum width it is centred instead.
    column->addWidget(holder, 0, Qt::AlignTop);
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column->addStretch(1);

    auto eyeFor = [&](const QString& id) {
        const bool hidden = layout.isHidden(id);
        auto* eye = new QToolButton;
        eye->setAutoRaise(true);
        eye->setIcon(dashboardIcon(hidden ? DashboardIcon::EyeOff : DashboardIcon::Eye, accent));
        eye->setToolTip(hidden ? QStringLiteral("Einblenden") : QStringLiteral("Ausblenden"));
        // Read with what it hides: the arrangement has one such toggle per card and tile.
        eye->setAccessibleName(
            visibilityToggleName(id.startsWith(u"card_") ? cardTitle(id) : tileLook(id, mode).label, hidden));
        // Captures `id` by value, as the click comes long after this function has ended. The
        // changed layout then rebuilds the page.
        connect(eye, &QToolButton::clicked, this, [this, id] { container_.notifier(dashboardLayoutProvider).toggleHidden(id); });
        // Lets rebuild() find the same toggle on the next page: after "youth" is hidden, the focus
        // returns to "eye:youth".
        setFocusKey(eye, QStringLiteral("eye:") + id);
        toggles_.insert(id, eye);
        return eye;
    };
    auto arrange = [&](ReorderColumn* column, QWidget* content, QWidget* trailing, const QString& id, const QString& name) {
        setFocusKey(column->addRow(content, trailing, name), QStringLiteral("grip:") + id);
    };

    if (editing) {
        // Exists only while editing; rebuild() has reset the pointer, so it stays null on the
        // normal page.
        blockColumn_ = new ReorderColumn(holder);
        blocksColumn->addWidget(blockColumn_);
    }
    for (const QString& id : layout.blocks) {
        if (DashboardLayout::isSectionBlock(id)) {
            QStringList available;
            for (const QString& t : layout.tilesOf(id)) {
                // A tile the mode does not offer is left out in both cases. A hidden one stays in
                // the arrangement, where its eye is the way to bring it back.
                if (isTileAvailable(t, mode, settings) && (editing || !layout.isHidden(t)))
                    available << t;
            }
            // A section without tiles gets no panel and no heading, for instance one in "lf" mode
            // that holds only "auditors" and "strike_leaders".
            if (available.isEmpty())
                continue;
            auto* panel = new QFrame;
            panel->setObjectName(QStringLiteral("sectionPanel"));
            auto* panelColumn = new QVBoxLayout(panel);
            panelColumn->setSpacing(8);
            if (editing) {
                // Bound to the panel's name, so that the tiles and labels inside do not get a
                // border of their own.
                panel->setStyleSheet(QStringLiteral("QFrame#sectionPanel { border: 1px solid palette(midlight); "
                                                    "border-radius: 12px; }"));
                panelColumn->setContentsMargins(12, 12, 12, 12);
            } else {
                panelColumn->setContentsMargins(0, 0, 0, 0);
            }
            panelColumn->addWidget(sectionHeading(sectionTitle(id, mode), panel));
            if (editing) {
                auto* tilesColumn = new ReorderColumn(panel);
                for (const QString& t : available) {
                    DashboardTile* tile = buildTile(t, mode, true);
                    if (layout.isHidden(t))
                        tile->setDimmed(true);
                    arrange(tilesColumn, tile, eyeFor(t), t, tileLook(t, mode).label);
                }
                // `from` and `to` count the rows shown, not the stored tiles. With A, B and C
                // stored and B unavailable, row 1 is C, so the list shown is copied and passed
                // along.
                connect(tilesColumn, &ReorderColumn::moved, this, [this, id, available](int from, int to) {
                    container_.notifier(dashboardLayoutProvider).reorderTiles(id, available, from, to);
                });
                tileColumns_.insert(id, tilesColumn);
                panelColumn->addWidget(tilesColumn);
            } else {
                for (const QString& t : available)
                    panelColumn->addWidget(buildTile(t, mode, false));
            }
            sectionTiles_.insert(id, available);
            blocks_.insert(id, panel);
            blockIds_ << id;
            if (editing)
                arrange(blockColumn_, panel, nullptr, id, sectionTitle(id, mode));
            else
                blocksColumn->addWidget(panel);
            continue;
        }
        // Only cards reach this test. Sections have no eye of their own and disappear through
        // their tiles.
        if (!editing && layout.isHidden(id))
            continue;
        QWidget* card = nullptr;
        // While editing, the card goes through buildCard() like the others, so it can be placed or
        // hidden even when no jubilee lies ahead.
        if (id == u"card_board_jubilees" && !editing) {
            // Shown only while board jubilees lie ahead.
            const AsyncValue<QList<BoardJubilee>> ahead = container_.read(upcomingBoardJubileesProvider);
            // Loading and failed reads also leave the card out. Its cell is listened to with a
            // full rebuild, so it appears once the data is there.
            if (!ahead.hasData() || ahead.value().isEmpty())
                continue;
            card = new BoardJubileeCard(container_, ahead.value(), mode == u"lf");
        } else {
            card = buildCard(id, mode, editing);
        }
        // updateCard() looks its card up here, so a card that was skipped above is simply not
        // found and not updated.
        blocks_.insert(id, card);
        blockIds_ << id;
        if (editing) {
            // Fades a hidden card as a whole, while its eye stays at full strength because it is a
            // separate widget of the row.
            if (layout.isHidden(id))
                dim(card, 0.4);
            arrange(blockColumn_, card, eyeFor(id), id, cardTitle(id));
        } else {
            blocksColumn->addWidget(card);
        }
    }
    if (editing) {
        // Copied after the loop, when the list is complete. The rows count only the blocks shown,
        // without skipped sections, and the member is cleared by the next rebuild.
        const QStringList listed = blockIds_;
        connect(blockColumn_, &ReorderColumn::moved, this, [this, listed](int from, int to) {
            container_.notifier(dashboardLayoutProvider).reorderBlocks(listed, from, to);
        });
    }
    return scroll;
}

} // namespace velun
