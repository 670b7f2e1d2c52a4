/*
 * Builds the side menu from the state held in the providers: header, mode switch, entries, and the
 * controls for arranging them. Clicks do not change the widgets directly; they write to a provider
 * or call the open and close callbacks, and the listeners then bring the menu up to date. A change
 * of structure replaces all the content in rebuild(), while a change of the attention cells only
 * refreshes the badges. Widget pointers handed out or kept as members therefore hold only until
 * the next rebuild, and the focus is carried across by string keys instead.
 */
#include "presentation/dashboard/widgets/side_menu.h"

#include "core/theme/app_theme.h"

#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "core/widgets/confirm_dialog.h"
#include "core/access/focus_keys.h"
#include "core/widgets/pressable_frame.h"
#include "core/widgets/reorder_handle.h"
#include "core/widgets/retire_widgets.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/home_count_providers.h"
#include "domain/providers/layout_providers.h"
#include "domain/providers/settings_provider.h"
#include "presentation/dashboard/dashboard_entries.h"
#include "presentation/dashboard/widgets/pride_logo_tapper.h"
#include "presentation/dashboard/widgets/reorder_column.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {

// One menu line: icon, label; a button unless shown for arranging.
class MenuEntry : public PressableFrame {
public:
    // Looked up at the time of the press, as it is set after construction. It stays empty while
    // the entries are being arranged, and SideMenu::activate() calls it too.
    std::function<void()> onTap;
    MenuEntry(const QIcon& icon, const QString& label, QWidget* parent)
        : PressableFrame(parent)
    {
        setObjectName(QStringLiteral("menuEntry"));
        setAccessibleName(label);
        connect(this, &PressableFrame::pressed, this, [this] {
            if (onTap)
                onTap();
        });
        setMinimumHeight(44);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 4, 16, 4);
        row->setSpacing(16);
        auto* i = new QLabel(this);
        i->setPixmap(icon.pixmap(22, 22));
        row->addWidget(i);
        auto* l = new QLabel(label, this);
        l->setTextFormat(Qt::PlainText);
        row->addWidget(l, 1);
        badge_ = new QLabel(this);
        badge_->setObjectName(QStringLiteral("menuBadge"));
        badge_->setAlignment(Qt::AlignCenter);
        badge_->hide();
        row->addWidget(badge_);
        setStyleSheet(QStringLiteral("QFrame#menuEntry:hover { background: palette(midlight); border-radius: 8px; }"));
    }

    // A count wins over the dot: count 3 with the dot set shows "3", count 0 with it shows the
    // dot, and count 0 without it hides the badge.
    void setBadge(const EntryBadge& badge)
    {
        if (badge.count > 0) {
            badge_->setText(QString::number(badge.count));
            // Lifts the fixed 8 by 8 size left by an earlier dot, which would cut off the number.
            badge_->setMinimumSize(0, 0);
            badge_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            badge_->setStyleSheet(QStringLiteral("QLabel#menuBadge { background: #FF9800; color: white; "
                                                 "font-weight: bold; border-radius: 10px; padding: 1px 7px; }"));
        } else if (badge.dot) {
            badge_->setText(QString());
            badge_->setFixedSize(8, 8);
            badge_->setStyleSheet(QStringLiteral("QLabel#menuBadge { background: %1; border-radius: 4px; }").arg(AppTheme::current().tint(QColor(0xFF9800)).name()));
        }
        badge_->setVisible(badge.count > 0 || badge.dot);
    }
    // The number shown, "•" for the dot, or empty.
    QString badgeText() const
    {
        // Asks whether the badge itself was hidden, not whether it is on screen, so the answer
        // also holds while the menu is closed. The check comes first because a hidden badge keeps
        // its last text.
        if (badge_->isHidden())
            return {};
        return badge_->text().isEmpty() ? QStringLiteral("•") : badge_->text();
    }

private:
    QLabel* badge_;
};

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: palette(midlight);"));
    return line;
}

} // namespace

SideMenu::SideMenu(ProviderContainer& container, std::function<void(const ScreenFactory&)> open,
    std::function<void()> close, QWidget* parent)
    : QFrame(parent)
    , container_(container)
    , open_(std::move(open))
    , close_(std::move(close))
{
    setObjectName(QStringLiteral("sideMenu"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QFrame#sideMenu { background: palette(window); }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    body_ = new QWidget(scroll);
    scroll->setWidget(body_);
    // rebuild() casts the body's layout to this type and refills it, so it has to exist before the
    // first call.
    new QVBoxLayout(body_);

    // These decide which widgets there are or how they look, so a change of any of them needs a
    // full rebuild.
    for (const ProviderBase* cell : std::initializer_list<const ProviderBase*> { &activeViewProvider, &settingsProvider,
             &drawerLayoutProvider, &drawerEditModeProvider, &latestImportRecordsProvider, &prideLogoProvider })
        container_.listen(*cell, this, [this] { scheduleRebuild(); });
    // These change only the badges, which are updated in place without touching the widgets or the
    // focus.
    for (const ProviderBase* cell : attentionCells())
        container_.listen(*cell, this, [this] { updateBadges(); });
    // The first build is not deferred, so the items can be asked for as soon as the constructor
    // returns.
    rebuild();
}

// The map holds plain widgets, hence the cast back to the entry type.
void SideMenu::updateBadges()
{
    for (auto it = items_.cbegin(); it != items_.cend(); ++it) {
        if (auto* entry = dynamic_cast<MenuEntry*>(it.value()))
            entry->setBadge(drawerBadge(it.key(), container_));
    }
}

// Empty for an unknown id as well as for an entry without a badge.
QString SideMenu::badgeText(const QString& id) const
{
    auto* entry = dynamic_cast<MenuEntry*>(items_.value(id));
    return entry ? entry->badgeText() : QString();
}

// Waits for the event loop for two reasons. Several providers changing in one go, say the mode and
// the layout, lead to a single rebuild. And a click handler that writes to a provider returns
// before the widget it was called from is retired.
void SideMenu::scheduleRebuild()
{
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a change that comes in during it schedules another one
        // instead of being lost.
        rebuildPending_ = false;
        rebuild();
    });
}

// Besides the listed entries this knows "settings" and "manual". Null for an id that is not shown
// now.
QWidget* SideMenu::item(const QString& id) const
{
    return items_.value(id);
}

// Toggles exist only while the entries are being arranged; otherwise the result is null.
QWidget* SideMenu::visibilityToggle(const QString& id) const
{
    return toggles_.value(id);
}

// Does what a press on the entry does. Nothing happens for an unknown id or for a listed entry
// while arranging, which has no action then.
void SideMenu::activate(const QString& id)
{
    if (auto* entry = dynamic_cast<MenuEntry*>(items_.value(id)); entry && entry->onTap)
        entry->onTap();
}

// Tries the OG button, then the first listed entry, then the settings entry. The first is missing
// when only one mode is enabled, the second when no entry is available or all are hidden.
void SideMenu::focusFirst()
{
    QWidget* first = og_;
    if (!first && !itemIds_.isEmpty())
        first = items_.value(itemIds_.first());
    if (!first)
        first = items_.value(QStringLiteral("settings"));
    if (first)
        first->setFocus(Qt::TabFocusReason);
}

bool SideMenu::event(QEvent* event)
{
    // Accepting the ShortcutOverride makes Qt deliver Escape as an ordinary key press instead of
    // running a shortcut. The menu closes only on that key press, so one stroke calls close_()
    // once.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Taken before the window's own Escape (which leaves a screen).
            if (event->type() == QEvent::KeyPress)
                close_();
            event->accept();
            return true;
        }
    }
    return QFrame::event(event);
}

bool SideMenu::focusNextPrevChild(bool next)
{
    // The menu lies over the page like a dialog: Tab goes round its own controls only.
    QList<QWidget*> stops;
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // the menu. A widget with a focus proxy is left out, as it would pass the focus on and never
    // be found as the focused one.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy())
            stops << w;
    }
    if (stops.isEmpty())
        return false;
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype n = stops.size();
    // Wraps at both ends. With five stops, forward from 4 gives (4 + 1) % 5 = 0 and backward from
    // 0 gives (0 + 4) % 5 = 4. When the focus is on none of the stops, Tab goes to the first and
    // Shift+Tab to the last.
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QString SideMenu::headerTitle() const
{
    return title_;
}

// The texts beside the logo: name and date of the current record, "Keine Daten" when there is
// none, or nothing until the records have loaded.
QStringList SideMenu::dataInfo() const
{
    return dataInfo_;
}

// Reads the state once, clears the old content, then builds from top to bottom. The handlers below
// capture mode and editing state by value, which holds because a change of either leads here again
// and replaces them.
void SideMenu::rebuild()
{
    const QString mode = container_.read(activeViewProvider);
    const bool lf = mode == u"lf";
    const QColor accent = modeAccent(mode);
    // The accent as a text or symbol on the menu's own background.
    const QColor accentInk = AppTheme::current().ink(accent);
    const AsyncValue<SettingsData> settingsValue = container_.read(settingsProvider);
    // Null as long as the settings have no data. It must not be captured by a handler, since it is
    // only meant to last for this call.
    const SettingsData* settings = settingsValue.hasData() ? &settingsValue.value() : nullptr;
    const DrawerLayout layout = container_.read(drawerLayoutProvider);
    const bool editing = container_.read(drawerEditModeProvider);
    const bool pride = container_.read(prideLogoProvider);

    auto* column = static_cast<QVBoxLayout*>(body_->layout());
    // The focus stays on the same entry, toggle or grip across a rebuild.
    QWidget* f = QApplication::focusWidget();
    const bool focusInside = f && body_->isAncestorOf(f);
    // Has to be read before the focus is cleared and the widgets go, or there would be no key to
    // return to.
    const QString focused = focusedKey(body_);
    // Not through the next control on the way, as the widgets go.
    if (focusInside)
        f->clearFocus();
    // Widgets of nested rows are children of the body too: every one goes, hidden first.
    for (QWidget* w : body_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        retireWidget(w);
    // Removes the spacers and nested layouts too, which are no widgets and would otherwise pile up
    // with each rebuild. Deleting an item does not delete the widget in it; those were retired
    // above.
    while (QLayoutItem* it = column->takeAt(0))
        delete it;
    items_.clear();
    toggles_.clear();
    itemIds_.clear();
    dataInfo_.clear();
    // Not every rebuild creates these again, so they must not keep pointing to retired widgets.
    // The logo and the edit button are always made anew and need no reset.
    og_ = wb_ = nullptr;
    reset_ = nullptr;
    reorder_ = nullptr;
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(2);

    // Header.
    auto* header = new QFrame(body_);
    header->setObjectName(QStringLiteral("menuHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    // The pride logo swaps the two colours: accent text on white instead of white text on the
    // accent.
    const QColor background = pride ? QColor(Qt::white) : accent;
    const QColor titleColor = pride ? accent : QColor(Qt::white);
    QColor secondary = titleColor;
    secondary.setAlphaF(0.7);
    header->setStyleSheet(QStringLiteral("QFrame#menuHeader { background: %1; }").arg(background.name()));
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 24, 16, 16);
    title_ = lf ? QStringLiteral("Tolvar Manager") : QStringLiteral("Harnwick Manager");
    auto* title = new QLabel(title_, header);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.4);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(titleColor.name()));
    headerColumn->addWidget(title);
    auto* logoRow = new QHBoxLayout;
    logo_ = new PrideLogoTapper(container_, lf, 38, header);
    logoRow->addWidget(logo_);
    logoRow->addSpacing(12);
    auto* info = new QVBoxLayout;
    info->setSpacing(0);
    const AsyncValue<QList<ImportRecordData>> records = container_.read(latestImportRecordsProvider);
    if (records.hasData()) {
        const ImportRecordData* record = currentDataRecord(records.value());
        // Written with its alpha part, as the plain colour name would drop the 70 percent opacity.
        const QString secondaryCss = QStringLiteral("color: %1;").arg(secondary.name(QColor::HexArgb));
        if (!record) {
            auto* none = new QLabel(QStringLiteral("Keine Daten"), header);
            none->setStyleSheet(secondaryCss);
            info->addWidget(none);
            dataInfo_ << none->text();
        } else {
            if (record->ogName) {
                // A long name may break after each slash.
                QString shown = *record->ogName;
                shown.replace(u'/', QStringLiteral("/\u200B"));
                auto* name = new QLabel(shown, header);
                name->setTextFormat(Qt::PlainText);
                name->setWordWrap(true);
                QFont nf = name->font();
                nf.setBold(true);
                nf.setPointSize(14);
                // Shrinks down to 9 points to fit in two lines.
                const int width = 304 - 32 - 38 - 12;
                // The width is 222: 304 less the header margins of 16 on each side, the logo's 38
                // and the gap of 12. At 9 points the loop stops even if the name still needs more
                // lines, and the maximum height below then holds it to two.
                while (nf.pointSize() > 9
                    && QFontMetrics(nf).boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, shown).height()
                        > 2 * QFontMetrics(nf).lineSpacing())
                    nf.setPointSize(nf.pointSize() - 1);
                name->setFont(nf);
                name->setMaximumHeight(2 * QFontMetrics(nf).lineSpacing() + 2);
                name->setStyleSheet(QStringLiteral("color: %1;").arg(titleColor.name()));
                info->addWidget(name);
                // Kept without the invisible break marks that the label's text has.
                dataInfo_ << *record->ogName;
            }
            // The month is that of the local time: 31 January 23:30 UTC reads as month 02 in a
            // zone one hour ahead.
            auto* stand = new QLabel(
                QStringLiteral("Stand: ") + record->importDate.toLocalTime().toString(QStringLiteral("MM/yy")), header);
            stand->setStyleSheet(secondaryCss);
            info->addWidget(stand);
            dataInfo_ << stand->text();
        }
    }
    logoRow->addLayout(info, 1);
    headerColumn->addLayout(logoRow);
    column->addWidget(header);

    // Mode switch.
    if (!settings || settings->enabledModes == u"both") {
        auto* switchRow = new QHBoxLayout;
        switchRow->setContentsMargins(16, 12, 16, 4);
        switchRow->setSpacing(0);
        auto segment = [&](const QString& label, DashboardIcon icon, const QString& value) {
            auto* b = new QPushButton(dashboardIcon(icon, value == mode ? QColor(Qt::white) : accentInk), label, body_);
            b->setCheckable(true);
            b->setChecked(value == mode);
            b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; padding: 6px; color: %1; "
                                            "background: transparent; border-radius: 0; }"
                                            "QPushButton:checked { background: %2; color: white; }")
                                 .arg(accentInk.name(), AppTheme::current().fill(accent, Qt::white).name()));
            // One of the two is always on; turning the other on switches the mode.
            b->setAutoExclusive(true);
            // Connected after setChecked(), so marking the current mode does not count as a
            // switch. Turning one button on turns the other off, and that second signal is ignored
            // here.
            connect(b, &QPushButton::toggled, this, [this, value, mode](bool on) {
                if (!on)
                    return;
                if (value != mode)
                    onUiThread(container_.notifier(activeViewProvider).setActiveView(value)).onFailed([] {});
                close_();
            });
            // A click on the button that is already on toggles nothing, so closing the menu is
            // done here. For the other button the toggled handler has done it already.
            connect(b, &QPushButton::clicked, this, [this, value, mode] {
                if (value == mode)
                    close_();
            });
            switchRow->addWidget(b, 1);
            return b;
        };
        og_ = segment(QStringLiteral("OG"), DashboardIcon::Group, QStringLiteral("og"));
        wb_ = segment(QStringLiteral("WB"), DashboardIcon::Ballot, QStringLiteral("lf"));
        column->addLayout(switchRow);
    }
    column->addWidget(divider(body_));

    // Items.
    QStringList listed;
    // Keeps the stored order. Entries that do not fit the mode or the settings are left out even
    // while arranging; hidden ones are listed then, so that they can be shown again.
    for (const QString& id : layout.items) {
        if (isDrawerItemAvailable(id, mode, settings) && (editing || !layout.isHidden(id)))
            listed << id;
    }
    itemIds_ = listed;
    auto makeEntry = [&](const QString& id) {
        const EntryLook look = drawerLook(id, mode);
        auto* entry = new MenuEntry(dashboardIcon(look.icon, accentInk), look.label, body_);
        // Set here too, because updateBadges() runs only when an attention cell changes.
        entry->setBadge(drawerBadge(id, container_));
        const ScreenFactory target = drawerTarget(id, container_, mode);
        if (!editing) {
            entry->onTap = [this, target] { open_(target); };
        } else {
            // An entry being arranged is not a button and gets no action, so a press on it cannot
            // leave the menu.
            entry->setPressable(false);
        }
        setFocusKey(entry, id);
        items_.insert(id, entry);
        return entry;
    };
    if (!editing) {
        for (const QString& id : listed)
            column->addWidget(makeEntry(id));
    } else {
        reorder_ = new ReorderColumn(body_);
        for (const QString& id : listed) {
            auto* entry = makeEntry(id);
            const bool hidden = layout.isHidden(id);
            if (hidden) {
                // Dims a hidden entry to 40 percent; the entry takes ownership of the effect.
                auto* effect = new QGraphicsOpacityEffect(entry);
                effect->setOpacity(0.4);
                entry->setGraphicsEffect(effect);
            }
            auto* eye = new QToolButton(body_);
            eye->setAutoRaise(true);
            eye->setIcon(dashboardIcon(hidden ? DashboardIcon::EyeOff : DashboardIcon::Eye, accentInk));
            eye->setToolTip(hidden ? QStringLiteral("Einblenden") : QStringLiteral("Ausblenden"));
            eye->setAccessibleName(visibilityToggleName(drawerLook(id, mode).label, hidden));
            // Only the provider is written. The new icon, name and dimming come with the rebuild
            // that follows.
            connect(eye, &QToolButton::clicked, this,
                [this, id] { container_.notifier(drawerLayoutProvider).toggleHidden(id); });
            // The prefixes keep the three controls of a row apart: the entry has the bare id, its
            // toggle "eye:" and its grip "grip:" before it.
            setFocusKey(eye, QStringLiteral("eye:") + id);
            toggles_.insert(id, eye);
            setFocusKey(reorder_->addRow(entry, eye, drawerLook(id, mode).label), QStringLiteral("grip:") + id);
        }
        // The positions count within the listed entries, not the whole stored layout, so the list
        // goes along with them. If the layout is a, b, c and b is not available, moving c to the
        // top reports 1 and 0, although c is third in the layout.
        connect(reorder_, &ReorderColumn::moved, this, [this, listed](int from, int to) {
            container_.notifier(drawerLayoutProvider).reorderItems(listed, from, to);
        });
        column->addWidget(reorder_);
    }
    column->addWidget(divider(body_));

    // This entry and the next are not part of the layout: they cannot be moved or hidden, are
    // missing from itemIds_ and can be pressed while arranging too.
    auto* settingsEntry = new MenuEntry(dashboardIcon(DashboardIcon::Settings, accentInk), QStringLiteral("Einstellungen"), body_);
    const ScreenFactory settingsScreen = settingsTarget(container_);
    settingsEntry->onTap = [this, settingsScreen] { open_(settingsScreen); };
    setFocusKey(settingsEntry, QStringLiteral("settings"));
    items_.insert(QStringLiteral("settings"), settingsEntry);
    column->addWidget(settingsEntry);
    auto* manualEntry = new MenuEntry(dashboardIcon(DashboardIcon::Book, accentInk), QStringLiteral("Benutzerhandbuch"), body_);
    const ScreenFactory manual = manualTarget(container_);
    manualEntry->onTap = [this, manual] { open_(manual); };
    setFocusKey(manualEntry, QStringLiteral("manual"));
    items_.insert(QStringLiteral("manual"), manualEntry);
    column->addWidget(manualEntry);

    // Edit controls.
    auto* controls = new QVBoxLayout;
    controls->setContentsMargins(16, 8, 16, 0);
    if (editing) {
        reset_ = new QPushButton(dashboardIcon(DashboardIcon::Restart, accentInk), QStringLiteral("Standard wiederherstellen"), body_);
        reset_->setProperty("variant", QStringLiteral("text"));
        // The question belongs to the menu, not to the button, which a rebuild may replace while
        // the dialog is open. The answer is dropped if the menu is gone by then.
        connect(reset_, &QPushButton::clicked, this, [this, lf] {
            ConfirmDialog::ask(this, QStringLiteral("Sidebar zurücksetzen?"),
                QStringLiteral("Die Anordnung der ") + (lf ? QStringLiteral("WB") : QStringLiteral("OG"))
                    + QStringLiteral(
                        "-Sidebar wird auf den Standard zurückgesetzt. Der andere Modus bleibt unverändert."),
                QStringLiteral("Abbrechen"), QStringLiteral("Zurücksetzen"))
                .then(uiContext(), whileAlive(this, [this](bool yes) {
                    if (yes)
                        container_.notifier(drawerLayoutProvider).reset();
                }));
        });
        controls->addWidget(reset_);
    }
    editToggle_ = new QPushButton(editing ? symbolIcon(Symbol::Check, accentInk) : dashboardIcon(DashboardIcon::Pencil, accentInk),
        editing ? QStringLiteral("Sidebar – fertig") : QStringLiteral("Sidebar"), body_);
    editToggle_->setProperty("variant", QStringLiteral("text"));
    // Leaves or enters arranging by writing the opposite of the state this button was built for;
    // the rebuild then brings the matching button.
    connect(editToggle_, &QPushButton::clicked, this, [this, editing] {
        container_.notifier(drawerEditModeProvider).set(!editing);
    });
    controls->addWidget(editToggle_);
    column->addLayout(controls);
    column->addStretch(1);
    // The old key may have no widget any more, as with a grip once arranging has ended. Focus that
    // was outside the menu's content is left alone.
    if (focusInside && !focusKey(body_, focused))
        focusFirst();
}

} // namespace velun
