/*
 * Lets the user choose which fields a member card shows in each of two views, and manage custom
 * fields. The settings are read once into og_ and lf_; after that a switch changes these sets,
 * refreshes its page and stores both. Custom fields go the other way round: a change goes to the
 * service, then the provider is invalidated, and its listener rebuilds the list from the stored
 * data. As this takes time, focusAdded_ and refocus_ remember where the keyboard focus belongs
 * until the list has caught up.
 */
#include "presentation/member/member_card_config_screen.h"

#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/floating_action_button.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/switch_tile.h"
#include "core/widgets/symbol_icon.h"
#include "data/database/app_database.h"
#include "domain/providers/custom_field_providers.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/settings_provider.h"
#include "presentation/member/widgets/custom_field_dialog.h"
#include "presentation/member/widgets/custom_field_list.h"
#include "presentation/member/widgets/custom_field_tile.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velun {

namespace {

// Used for the error texts. Plain text keeps characters such as "<" in an error message from being
// read as markup.
QLabel* centred(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// A key not named here gets the badge, so a new group still has a symbol.
Symbol groupSymbol(const QString& group)
{
    if (group == u"personal")
        return Symbol::Person;
    if (group == u"contact")
        return Symbol::Phone;
    if (group == u"company")
        return Symbol::Business;
    return Symbol::Badge;
}

const QColor openEyeGreen(0x43, 0xA0, 0x47);
const QColor hiddenOrange(0xFB, 0x8C, 0x00);

} // namespace

MemberCardConfigScreen::MemberCardConfigScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("Mitgliederkarte anpassen"), this);
    column->addWidget(bar_);
    pages_ = new QStackedWidget(this);
    loading_ = new LoadingIndicator(QString(), pages_);
    pages_->addWidget(loading_);
    error_ = centred(pages_);
    pages_->addWidget(error_);
    column->addWidget(pages_, 1);

    // The listeners report changes; the direct call below covers settings that are already loaded.
    // A signal for the custom fields that comes before their pages exist is ignored by
    // rebuildCustomFields.
    container_.listen(settingsProvider, this, [this] { onSettings(); });
    container_.listen(customFieldDefinitionsProvider, this, [this] { rebuildCustomFields(); });
    onSettings();
}

// Shows the loading or error page until the settings are there, then builds the tabs a single
// time. An error leaves loaded_ false, so a later successful read still builds them. The signal
// that follows this screen's own save ends at the first check.
void MemberCardConfigScreen::onSettings()
{
    // The page reads the stored fields once; from then on its own sets are the truth.
    if (loaded_)
        return;
    const AsyncValue<SettingsData> settings = container_.read(settingsProvider);
    if (settings.isLoading()) {
        pages_->setCurrentWidget(loading_);
        return;
    }
    if (settings.hasError()) {
        error_->setText(QStringLiteral("Fehler: ") + settings.errorMessage());
        pages_->setCurrentWidget(error_);
        return;
    }
    loaded_ = true;
    // Both sets must be filled before buildModeFields runs, as it sets the switches from them.
    og_ = parseVisibleFields(settings.value().memberCardFieldsOg);
    lf_ = parseVisibleFields(settings.value().memberCardFieldsLf);

    tabs_ = new QTabWidget(pages_);
    tabs_->tabBar()->setAccessibleName(QStringLiteral("Mitgliederkarte anpassen"));
    modeTabs_ = new QTabWidget(tabs_);
    modeTabs_->tabBar()->setAccessibleName(QStringLiteral("Ansicht"));
    modeTabs_->addTab(buildModeFields(QStringLiteral("og")), QStringLiteral("OG-Ansicht"));
    modeTabs_->addTab(buildModeFields(QStringLiteral("lf")), QStringLiteral("WB-Ansicht"));
    tabs_->addTab(modeTabs_, symbolIcon(Symbol::Ballot, AppTheme::current().primary), QStringLiteral("Felder"));

    auto* custom = new QWidget(tabs_);
    auto* customColumn = new QVBoxLayout(custom);
    customColumn->setContentsMargins(0, 0, 0, 0);
    customPages_ = new QStackedWidget(custom);
    customLoading_ = new LoadingIndicator(QString(), customPages_);
    customPages_->addWidget(customLoading_);
    customError_ = centred(customPages_);
    customPages_->addWidget(customError_);
    customEmpty_ = new EmptyState(symbolIcon(Symbol::Notes, AppTheme::current().mutedText),
        QStringLiteral("Noch keine eigenen Felder"), QStringLiteral("Tippe auf + um ein Feld hinzuzufügen"), customPages_);
    customPages_->addWidget(customEmpty_);
    listScroll_ = new QScrollArea(customPages_);
    listScroll_->setWidgetResizable(true);
    listScroll_->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget hands it to the scroll area, which then owns it.
    list_ = new CustomFieldList;
    listScroll_->setWidget(list_);
    connect(list_, &CustomFieldList::editRequested, this,
        [this](const CustomFieldDefinitionData& d) { showCustomFieldDialog(d); });
    connect(list_, &CustomFieldList::deleteRequested, this,
        [this](const CustomFieldDefinitionData& d) { confirmCustomFieldDelete(d); });
    // Only isVisible is set in the update, as the other properties of the field are not meant to
    // change. The reload after a success brings the stored value into the list.
    connect(list_, &CustomFieldList::visibilityChanged, this, [this](qint64 id, bool on) {
        CustomFieldDefinitionUpdate update;
        update.isVisible = on;
        whenDone(
            container_.read(customFieldServiceProvider)->updateFieldDefinition(id, update), this,
            [this] { container_.invalidate(customFieldDefinitionsProvider); },
            [this](const QString& error) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error); });
    });
    connect(list_, &CustomFieldList::moveRequested, this, [this](int from, int to) {
        // A field moved by keyboard keeps the focus where it was on its tile.
        if (CustomFieldTile* t = list_->tile(from); t && t->isAncestorOf(QApplication::focusWidget())) {
            // Notes whether the handle or another part of the tile had the focus. The order is
            // still empty here, which matches no filled list; moveField sets it.
            refocus_ = Refocus { t->definition().id, QApplication::focusWidget() == t->handle(), {} };
        }
        moveField(from, to);
    });
    customPages_->addWidget(listScroll_);
    customColumn->addWidget(customPages_);
    tabs_->addTab(custom, symbolIcon(Symbol::Notes, AppTheme::current().primary), QStringLiteral("Eigene Felder"));
    pages_->addWidget(tabs_);
    pages_->setCurrentWidget(tabs_);

    add_ = new FloatingActionButton(symbolIcon(Symbol::Add, Qt::white), QString(), this);
    add_->setFixedSize(56, 56);
    // The radius is half of the fixed size of 56, which makes the button a circle. Both numbers
    // have to change together.
    add_->setStyleSheet(QStringLiteral("QPushButton { border-radius: 28px; padding: 0; }"));
    add_->setToolTip(QStringLiteral("Feld hinzufügen"));
    add_->setAccessibleName(QStringLiteral("Feld hinzufügen"));
    connect(add_, &QPushButton::clicked, this, [this] { showCustomFieldDialog(std::nullopt); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { updateAddButton(); });
    updateAddButton();
    // Fetches the first state of the custom fields, since signals before this point found no pages
    // to fill.
    rebuildCustomFields();
}

// Index 1 is the tab of the custom fields, which is added second in onSettings; another order of
// tabs needs another number here.
void MemberCardConfigScreen::updateAddButton()
{
    if (add_)
        add_->setVisible(tabs_->currentIndex() == 1);
}

// Builds the page of one view: a summary row, then a card for each group with a switch for each of
// its fields. The widgets that change later are collected in a ModePage, through which
// updateModePage finds them again.
QWidget* MemberCardConfigScreen::buildModeFields(const QString& mode)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(12);
    ModePage page;

    auto* summary = new QHBoxLayout;
    page.summaryIcon = new QLabel(content);
    summary->addWidget(page.summaryIcon);
    page.summary = new QLabel(content);
    page.summary->setTextFormat(Qt::PlainText);
    summary->addWidget(page.summary, 1);
    page.showAll = new QPushButton(symbolIcon(Symbol::Restore, AppTheme::current().primary), QStringLiteral("Alle zeigen"), content);
    page.showAll->setProperty("variant", QStringLiteral("text"));
    connect(page.showAll, &QPushButton::clicked, this, [this, mode] { resetMode(mode); });
    summary->addWidget(page.showAll);
    column->addLayout(summary);

    for (const MemberCardGroup& group : memberCardGroups()) {
        auto* card = new QFrame(content);
        card->setProperty("variant", QStringLiteral("card"));
        auto* rows = new QVBoxLayout(card);
        rows->setContentsMargins(12, 10, 12, 10);
        auto* heading = new QHBoxLayout;
        auto* icon = new QLabel(card);
        icon->setPixmap(symbolIcon(groupSymbol(group.key), AppTheme::current().primary).pixmap(22, 22));
        heading->addWidget(icon);
        auto* title = new QLabel(group.title, card);
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        heading->addWidget(title, 1);
        rows->addLayout(heading);
        auto* line = new QFrame(card);
        line->setProperty("variant", QStringLiteral("divider"));
        rows->addWidget(line);
        // Goes through all fields for each group, so within a card they keep the order of
        // memberCardFields(). A field whose group matches no card gets no switch.
        for (const MemberCardField& field : memberCardFields()) {
            if (field.group != group.key)
                continue;
            auto* tile = new SwitchTile(field.label, QString(), card);
            tile->subtitleLabel()->setVisible(false);
            // The connection outlives the loop, so it captures a copy of the key rather than the
            // field.
            const QString key = field.key;
            connect(tile, &SwitchTile::toggled, this, [this, key, mode](bool on) { toggle(key, mode, on); });
            page.switches.insert(key, tile);
            rows->addWidget(tile);
        }
        column->addWidget(card);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    // The page is stored as a copy, so its pointers and switches must be complete by now.
    // updateModePage looks it up by mode and therefore comes after; it gives the switches their
    // first state.
    modePages_.insert(mode, page);
    updateModePage(mode);
    return scroll;
}

// Brings the summary, the button and the switches of one view in line with its set. With 3 of 12
// fields hidden it says "3 von 12 Felder ausgeblendet" and shows the button; with none hidden the
// button disappears. A mode whose page is not built yet is skipped.
void MemberCardConfigScreen::updateModePage(const QString& mode)
{
    auto it = modePages_.find(mode);
    if (it == modePages_.end())
        return;
    const VisibleFields visible = visibleFields(mode);
    const int hidden = hiddenFieldCount(visible);
    const int total = int(memberCardFields().size());
    if (hidden == 0) {
        it->summaryIcon->setPixmap(symbolIcon(Symbol::CheckCircle, openEyeGreen).pixmap(20, 20));
        it->summary->setText(QStringLiteral("Alle %1 Felder sichtbar").arg(total));
    } else {
        it->summaryIcon->setPixmap(symbolIcon(Symbol::Blocked, hiddenOrange).pixmap(20, 20));
        it->summary->setText(QStringLiteral("%1 von %2 Felder ausgeblendet").arg(hidden).arg(total));
    }
    it->showAll->setVisible(hidden > 0);
    for (auto s = it->switches.cbegin(); s != it->switches.cend(); ++s) {
        const bool on = isFieldVisible(visible, s.key());
        if (s.value()->isChecked() != on) {
            // The switch only follows the set here. Without the blocker its toggled signal could
            // run toggle() and store the settings again for each switch that changes, for example
            // after a reset.
            const QSignalBlocker block(s.value());
            s.value()->setChecked(on);
        }
    }
}

// The reference makes the assignment reach the member itself. Any mode but "lf" counts as the OG
// view. The page is refreshed at once, before the store has answered.
void MemberCardConfigScreen::toggle(const QString& key, const QString& mode, bool on)
{
    VisibleFields& set = mode == u"lf" ? lf_ : og_;
    set = withFieldVisible(set, key, on);
    updateModePage(mode);
    saveSettings();
}

// Clears the choice with nullopt instead of listing every field. The switches then follow through
// updateModePage, and the settings are stored a single time.
void MemberCardConfigScreen::resetMode(const QString& mode)
{
    (mode == u"lf" ? lf_ : og_) = std::nullopt;
    updateModePage(mode);
    saveSettings();
}

// Writes the sets of both views each time, so both must have been loaded; the callers are reached
// only from pages built after that. After a failure the sets keep the user's choice, and the next
// save sends it again.
void MemberCardConfigScreen::saveSettings()
{
    SettingsCompanion values;
    values.memberCardFieldsOg = encodeVisibleFields(og_);
    values.memberCardFieldsLf = encodeVisibleFields(lf_);
    whenDone(
        container_.read(databaseProvider)->updateSettings(values), this,
        [this] { container_.invalidate(settingsProvider); },
        [this](const QString& error) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error); });
}

// Whatever is neither the loading nor the error page counts as the tabs.
QString MemberCardConfigScreen::pageState() const
{
    if (pages_->currentWidget() == loading_)
        return QStringLiteral("loading");
    if (pages_->currentWidget() == error_)
        return QStringLiteral("error");
    return QStringLiteral("tabs");
}

QString MemberCardConfigScreen::customFieldsState() const
{
    // Before the tabs are built there are no custom pages yet, which is reported as loading too.
    if (!customPages_ || customPages_->currentWidget() == customLoading_)
        return QStringLiteral("loading");
    if (customPages_->currentWidget() == customError_)
        return QStringLiteral("error");
    if (customPages_->currentWidget() == customEmpty_)
        return QStringLiteral("empty");
    return QStringLiteral("list");
}

// Shows what the provider holds at the moment: an error first, then loading while there is no
// value, then the empty hint or the list. It runs on each change of the provider and once after
// the tabs are built, and it also completes a pending move of the focus.
void MemberCardConfigScreen::rebuildCustomFields()
{
    if (!customPages_)
        return;
    const AsyncValue<QList<CustomFieldDefinitionData>> value = container_.read(customFieldDefinitionsProvider);
    if (value.hasError()) {
        customError_->setText(QStringLiteral("Fehler: ") + value.errorMessage());
        customPages_->setCurrentWidget(customError_);
        return;
    }
    // Asks for a value rather than for the loading state, so a reload that still carries the
    // earlier value leaves the list on screen.
    if (!value.hasValue()) {
        customPages_->setCurrentWidget(customLoading_);
        return;
    }
    definitions_ = value.value();
    // The tiles stay and show the new fields, also when there are none.
    list_->setDefinitions(definitions_);
    if (definitions_.isEmpty()) {
        customPages_->setCurrentWidget(customEmpty_);
        return;
    }
    customPages_->setCurrentWidget(listScroll_);
    // Compared with the order awaited after a move. If field 1 of 1, 2, 3 went to the end, the
    // awaited order is 2, 3, 1: a refresh with 1, 2, 3 leaves refocus_ waiting, one with 2, 3, 1
    // sets the focus.
    QList<qint64> shownIds;
    for (const auto& d : definitions_)
        shownIds << d.id;
    // Needed here for the case that the dialog was accepted before the list had the new tile.
    focusAddedField();
    // Only once the list shows the new order: a refresh may first bring the old one again.
    if (refocus_ && refocus_->order == shownIds) {
        if (CustomFieldTile* t = list_->tileFor(refocus_->id)) {
            QWidget* target = refocus_->handle ? static_cast<QWidget*>(t->handle()) : t;
            target->setFocus(Qt::OtherFocusReason);
            listScroll_->ensureWidgetVisible(t);
        }
        // Dropped even if no tile was found, so that later refreshes do not pull the focus away
        // from the user.
        refocus_.reset();
    }
}

// Called when the dialog is accepted and after each rebuild that shows the list, as either may
// come first. The id is kept until its tile exists and is visible; then the focus moves once and
// the id is cleared.
void MemberCardConfigScreen::focusAddedField()
{
    if (!focusAdded_ || customPages_->currentWidget() != listScroll_)
        return;
    if (CustomFieldTile* t = list_->tileFor(*focusAdded_); t && t->isVisible()) {
        t->setFocus(Qt::OtherFocusReason);
        listScroll_->ensureWidgetVisible(t);
        focusAdded_.reset();
    }
}

// from is the index of a field, to is a gap between fields, so to may equal the size, meaning
// behind the last one. Values outside these ranges are ignored. definitions_ stays unchanged: the
// new order arrives with the reload.
void MemberCardConfigScreen::moveField(int from, int to)
{
    if (from < 0 || from >= definitions_.size() || to < 0 || to > definitions_.size())
        return;
    QList<CustomFieldDefinitionData> copy = definitions_;
    const auto moved = copy.takeAt(from);
    // Taking the field out moves the later ones up by one, so a gap behind it shrinks by one. In
    // A, B, C, D a move from 0 to 3 inserts at 2 and gives B, C, A, D; from 3 to 1 it inserts at 1
    // and gives A, D, B, C.
    copy.insert(from < to ? to - 1 : to, moved);
    QList<qint64> ids;
    for (const auto& d : copy)
        ids << d.id;
    // Set before the order is stored, so that the refresh that follows has something to be
    // compared with.
    if (refocus_)
        refocus_->order = ids;
    persistOrder(ids);
}

// Stores the complete list of ids in their new order and reloads. After a failure refocus_ is
// dropped, as it would wait for an order that was not stored.
void MemberCardConfigScreen::persistOrder(const QList<qint64>& ids)
{
    whenDone(
        container_.read(customFieldServiceProvider)->reorderFields(ids), this,
        [this] { container_.invalidate(customFieldDefinitionsProvider); },
        [this](const QString& error) {
            // The list goes back to the stored order.
            refocus_.reset();
            container_.invalidate(customFieldDefinitionsProvider);
            SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error);
        });
}

// Without a definition the dialog adds a field, with one it edits that field; only an added field
// moves the focus. open() returns at once, so the caller gets a dialog that is still open.
CustomFieldDialog* MemberCardConfigScreen::showCustomFieldDialog(const std::optional<CustomFieldDefinitionData>& definition)
{
    auto* dialog = new CustomFieldDialog(container_, definition, this, this);
    if (!definition) {
        // The user hears and reaches the new field where it was added, not the button again.
        connect(dialog, &QDialog::accepted, this, [this, dialog] {
            // The dialog is the sender of this signal, so it still exists when its id is read.
            focusAdded_ = dialog->createdId();
            focusAddedField();
        });
    }
    dialog->open();
    return dialog;
}

// Asks before a field and its values are deleted. The dialog closes itself only after the service
// has reported success; until then the button merely starts the deletion.
void MemberCardConfigScreen::confirmCustomFieldDelete(const CustomFieldDefinitionData& definition)
{
    auto* dialog = new ConfirmDialog(QStringLiteral("Feld löschen?"),
        u'"' + definition.fieldName + QStringLiteral("\" und alle gespeicherten Werte werden unwiderruflich gelöscht."),
        QStringLiteral("Abbrechen"), QStringLiteral("Löschen"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->yesButton()->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; }").arg(AppTheme::current().tint(QColor(0xE53935)).name()));
    // The callbacks run after this method has returned, so they take a copy of the id instead of
    // the reference.
    const qint64 id = definition.id;
    // The answer is handled here so that a failure leaves the question open.
    disconnect(dialog->yesButton(), nullptr, dialog, nullptr);
    // The dialog deletes itself when closed, which can happen while the deletion is still running.
    // The guard then turns null and accept() is skipped.
    QPointer<ConfirmDialog> guard(dialog);
    connect(dialog->yesButton(), &QPushButton::clicked, this, [this, guard, id] {
        whenDone(
            container_.read(customFieldServiceProvider)->deleteFieldDefinition(id), this,
            [this, guard] {
                // The list is reloaded even if the user has closed the dialog in the meantime.
                container_.invalidate(customFieldDefinitionsProvider);
                if (guard)
                    guard->accept();
            },
            [this](const QString& error) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error); });
    });
    dialog->open();
}

// Null for a mode whose page is not built yet, and for a key without a switch on it.
SwitchTile* MemberCardConfigScreen::fieldSwitch(const QString& mode, const QString& key) const
{
    return modePages_.contains(mode) ? modePages_[mode].switches.value(key) : nullptr;
}

// Null until the page of the mode is built; the same holds for showAllButton.
QLabel* MemberCardConfigScreen::summaryLabel(const QString& mode) const
{
    return modePages_.contains(mode) ? modePages_[mode].summary : nullptr;
}

QPushButton* MemberCardConfigScreen::showAllButton(const QString& mode) const
{
    return modePages_.contains(mode) ? modePages_[mode].showAll : nullptr;
}

} // namespace velun
