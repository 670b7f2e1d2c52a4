/*
 * Shows the active view's members as a searchable, sortable list with filters, delegate chips and
 * an assignment mode. A change in one of the observed providers leads to rebuild(), which gathers
 * their values into a fresh snapshot and then runs the refresh methods. User actions change state_
 * or selection_ and call just the refresh methods they need, so the snapshot stays as it is until
 * the data changes. Writes go through the services; afterwards the affected providers are
 * invalidated, and the new data comes back through rebuild(). The refresh methods therefore write
 * state_ and the snapshot into the widgets and do not load anything themselves.
 */
#include "presentation/phone_list/phone_list_screen.h"

#include "core/theme/app_theme.h"
#include "core/utils/isolated_text.h"
#include "core/widgets/control_character_filter.h"
#include "core/widgets/line_edit_icon.h"
#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "core/access/accessible_interfaces.h"
#include "core/access/tab_order.h"
#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/utils/isolated_text.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/control_character_filter.h"
#include "core/widgets/line_edit_icon.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/menu_button.h"
#include "core/widgets/multi_select_filter_field.h"
#include "core/widgets/navigator.h"
#include "core/widgets/phone_action_utils.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/member_providers.h"
#include "domain/providers/phone_list_providers.h"
#include "domain/services/data_validation_service.h"
#include "presentation/phone_list/delegate_colors.h"
#include "presentation/phone_list/delegates_management_screen.h"
#include "presentation/phone_list/delegation_export_screen.h"
#include "presentation/phone_list/delegation_import_screen.h"
#include "presentation/phone_list/widgets/delegate_chip.h"
#include "presentation/phone_list/widgets/filter_checkbox.h"
#include "presentation/phone_list/widgets/member_details_sheet.h"
#include "presentation/phone_list/widgets/phone_member_list_view.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace velun {

namespace {

// ARGB values with the alpha in the top byte: FF keeps the colour opaque when accent() and
// lightAccent() convert it with fromRgba.
constexpr QRgb kOgAccent = 0xFF018133, kLfAccent = 0xFF00796B;
constexpr QRgb kOgLight = 0xFFC8E6C9, kLfLight = 0xFFB2DFDB;
const QColor kGreen(0x43, 0xA0, 0x47);
const QColor kOrange(0xFB, 0x8C, 0x00);
const QColor kAmber(0xFF, 0xC1, 0x07);
const QColor kRed(0xE5, 0x39, 0x35);

// The chosen labels go into state_.missing unchanged, so these texts are filter values as well as
// captions.
const QStringList kMissingOptions { QStringLiteral("Telefonnummer"), QStringLiteral("Handy"), QStringLiteral("E-Mail") };

// Runs `then` once, as soon as `window` is the active window: a screen reader passes over what a
// window tells before it is active again (a sheet just closed over it).
class OnceActive : public QObject {
public:
    // The owner becomes the QObject parent: if it is destroyed before the window is activated,
    // this object goes with it and `then` is not run on a dead screen.
    OnceActive(QWidget* window, QObject* owner, std::function<void()> then) : QObject(owner), then_(std::move(then))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            // The filter is removed before the callback, so an activation caused by the callback
            // itself cannot run it again. Deletion is deferred because this object is still inside
            // its own event handler.
            watched->removeEventFilter(this);
            then_();
            deleteLater();
        }
        // The event is only observed; returning true would keep the activation from the window.
        return false;
    }

private:
    std::function<void()> then_;
};

// Builds the notice for a finished series: 1 gives "1 Mitglied an X zugewiesen", 3 gives "3
// Mitglieder an X zugewiesen".
QString assignedMessage(int count, const QString& delegateName)
{
    return (count == 1 ? QStringLiteral("1 Mitglied") : QString::number(count) + QStringLiteral(" Mitglieder"))
        + QStringLiteral(" an ") + delegateName + QStringLiteral(" zugewiesen");
}

// A QSet has no dependable order, so the values are sorted to give the filter fields the same
// sequence at each refresh. QString's plain comparison goes by code unit, which puts "Ä" after
// "Z".
QStringList sortedList(const QSet<QString>& set)
{
    QStringList out(set.cbegin(), set.cend());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Gives one flag per member at the same position as in `members`, so the result fits only the list
// it was made from. All members are judged against the one instant passed in, even if the run
// takes a while.
std::vector<char> PhoneListScreen::outdatedFlags(const QList<MemberData>& members, const QDateTime& now)
{
    // The same instant in UTC: the rule's date arithmetic then needs no time-zone look-up.
    const QDateTime nowUtc = now.toUTC();
    std::vector<char> flags;
    flags.reserve(std::size_t(members.size()));
    for (const MemberData& m : members)
        flags.push_back(DataValidationService::isOutdated(m, nowUtc) ? 1 : 0);
    return flags;
}

// Builds the page from top to bottom, connects it, subscribes to the providers and finally calls
// rebuild(). That call has to stay last, since it writes to nearly all the widgets made before it
// and picks the first page to show.
PhoneListScreen::PhoneListScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QString(), this);
    bar_->titleLabel()->setStyleSheet(QStringLiteral("color: white;"));

    filterButton_ = new QToolButton(bar_);
    filterButton_->setObjectName(QStringLiteral("filter"));
    filterButton_->setToolTip(QStringLiteral("Filter"));
    filterButton_->setAccessibleName(QStringLiteral("Filter"));
    filterButton_->setAutoRaise(true);
    filterButton_->setIconSize(QSize(24, 24));
    // Closing the area leaves the filters in force; refreshFilterArea() keeps the filled icon as
    // long as one of them is active.
    connect(filterButton_, &QToolButton::clicked, this, [this] {
        filterShown_ = !filterShown_;
        refreshFilterArea();
    });
    bar_->addActionWidget(filterButton_);

    menuButton_ = new MenuButton(bar_);
    menuButton_->setObjectName(QStringLiteral("delegation"));
    menuButton_->setToolTip(QStringLiteral("Delegation"));
    menuButton_->setAccessibleName(QStringLiteral("Delegation"));
    menuButton_->setAutoRaise(true);
    menuButton_->setIconSize(QSize(24, 24));
    menu_ = new QMenu(menuButton_);
    // Left without a text here because refreshMenu() sets it to match the assignment mode, for the
    // first time in the rebuild() at the end of the constructor.
    assignAction_ = menu_->addAction(QString());
    connect(assignAction_, &QAction::triggered, this, [this] { setAssignMode(!state_.assignMode); });
    menu_->addSeparator();
    QAction* manage = menu_->addAction(symbolIcon(Symbol::People, AppTheme::current().mutedText), QStringLiteral("Delegierte verwalten"));
    connect(manage, &QAction::triggered, this, [this] {
        if (auto* nav = Navigator::of(this))
            nav->push(new DelegatesManagementScreen(container_));
    });
    QAction* exportAction = menu_->addAction(symbolIcon(Symbol::Upload, AppTheme::current().mutedText), QStringLiteral("Delegation exportieren"));
    exportAction->setObjectName(QStringLiteral("delegationExport"));
    connect(exportAction, &QAction::triggered, this, [this] {
        if (auto* nav = Navigator::of(this))
            nav->push(new DelegationExportScreen(container_));
    });
    QAction* importAction = menu_->addAction(symbolIcon(Symbol::Download, AppTheme::current().mutedText), QStringLiteral("Delegation importieren"));
    importAction->setObjectName(QStringLiteral("delegationImport"));
    connect(importAction, &QAction::triggered, this, [this] {
        if (auto* nav = Navigator::of(this))
            nav->push(new DelegationImportScreen(container_));
    });
    menu_->addSeparator();
    QAction* reset = menu_->addAction(symbolIcon(Symbol::Delete, kRed), QStringLiteral("Daten zurücksetzen"));
    reset->setObjectName(QStringLiteral("reset"));
    connect(reset, &QAction::triggered, this, [this] { showResetDialog(); });
    menuButton_->setMenu(menu_);
    bar_->addActionWidget(menuButton_);
    column->addWidget(bar_);

    body_ = new QStackedWidget(this);
    loading_ = addLoadingPage(body_);
    error_ = addErrorPage(body_);

    content_ = new QWidget(body_);
    auto* contentColumn = new QVBoxLayout(content_);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(4);
    buildFilterArea(content_);
    contentColumn->addWidget(filterScroll_);

    auto* sortRow = new QHBoxLayout;
    sortRow->setContentsMargins(12, 8, 12, 0);
    sortRow->setSpacing(8);
    sortName_ = new QPushButton(QStringLiteral("Name"), content_);
    sortStatus_ = new QPushButton(QStringLiteral("Status"), content_);
    for (auto [button, field] : { std::pair { sortName_, PhoneListSortField::name },
                                  std::pair { sortStatus_, PhoneListSortField::status } }) {
        button->setObjectName(field == PhoneListSortField::name ? QStringLiteral("sortName") : QStringLiteral("sortStatus"));
        button->setAutoDefault(false);
        button->setLayoutDirection(Qt::RightToLeft); // the arrow after the label
        // The init-capture `field = field` makes a real variable of the structured binding, which
        // C++17 does not let a lambda capture by its plain name.
        connect(button, &QPushButton::clicked, this, [this, field = field] {
            // A tap on the current field turns the order round, a tap on the other one starts
            // ascending. From Status descending, tapping Name gives Name ascending, and tapping it
            // again gives Name descending.
            if (state_.sortField == field) {
                state_.sortOrder = state_.sortOrder == PhoneListSortOrder::asc ? PhoneListSortOrder::desc
                                                                               : PhoneListSortOrder::asc;
            } else {
                state_.sortField = field;
                state_.sortOrder = PhoneListSortOrder::asc;
            }
            refreshSortBar();
            refreshList();
        });
        sortRow->addWidget(button, 1);
    }
    contentColumn->addLayout(sortRow);

    summary_ = new QLabel(content_);
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    contentColumn->addWidget(summary_);

    delegateBar_ = new QWidget(content_);
    delegateBar_->setObjectName(QStringLiteral("delegateBar"));
    auto* barColumn = new QVBoxLayout(delegateBar_);
    barColumn->setContentsMargins(12, 0, 12, 0);
    barColumn->setSpacing(2);
    hintRow_ = new QWidget(delegateBar_);
    auto* hintLayout = new QHBoxLayout(hintRow_);
    hintLayout->setContentsMargins(4, 0, 4, 0);
    hintIcon_ = new QLabel(hintRow_);
    hintLayout->addWidget(hintIcon_);
    hint_ = new QLabel(hintRow_);
    hint_->setObjectName(QStringLiteral("assignHint"));
    hint_->setTextFormat(Qt::PlainText);
    // With no minimum width and an ignored size hint, a long hint is cut off instead of forcing
    // the whole page wider.
    hint_->setMinimumWidth(0);
    hint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    hintLayout->addWidget(hint_, 1);
    deselect_ = new QPushButton(QStringLiteral("Abwählen"), hintRow_);
    deselect_->setObjectName(QStringLiteral("deselect"));
    deselect_->setProperty("variant", QStringLiteral("text"));
    deselect_->setAutoDefault(false);
    // Which rows are listed does not depend on the selection, so the hint and the marks in the
    // model are updated without filtering again.
    connect(deselect_, &QPushButton::clicked, this, [this] {
        selection_.clear();
        refreshAssignHint();
        model_->setAssignMode(state_.assignMode, selection_);
    });
    hintLayout->addWidget(deselect_);
    barColumn->addWidget(hintRow_);
    auto* chipScroll = new QScrollArea(delegateBar_);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setFixedHeight(50);
    // The chips are the stops; the strip itself is no place for the keyboard.
    chipScroll->setFocusPolicy(Qt::NoFocus);
    auto* chipHolder = new QWidget(chipScroll);
    chipRow_ = new QHBoxLayout(chipHolder);
    chipRow_->setContentsMargins(0, 4, 0, 4);
    chipRow_->setSpacing(8);
    allChip_ = new NavChip(QStringLiteral("Alle"), accent(), chipHolder);
    // An empty selectedDelegate means that no chip narrows the list; the filters of the filter
    // area still apply.
    connect(allChip_, &QAbstractButton::clicked, this, [this] {
        state_.selectedDelegate.reset();
        refreshDelegateBar();
        refreshList();
    });
    chipRow_->addWidget(allChip_);
    allLine_ = new QFrame(chipHolder);
    allLine_->setFrameShape(QFrame::VLine);
    allLine_->setFixedHeight(24);
    chipRow_->addWidget(allLine_);
    // The stretch keeps the chips to the left. refreshDelegateBar() inserts behind the line and
    // thus in front of this stretch, which must remain the last item.
    chipRow_->addStretch(1);
    chipScroll->setWidget(chipHolder);
    barColumn->addWidget(chipScroll);
    contentColumn->addWidget(delegateBar_);

    // The second stack lies inside the content page, so the filters, sort buttons and summary stay
    // within reach when nothing matches and the user can loosen the filters again.
    listPages_ = new QStackedWidget(content_);
    list_ = new PhoneMemberListView(listPages_);
    list_->setObjectName(QStringLiteral("members"));
    list_->setAccessibleName(QStringLiteral("Mitglieder"));
    model_ = new PhoneMemberModel(list_);
    list_->setModel(model_);
    listPages_->addWidget(list_);
    noMembers_ = new QLabel(QStringLiteral("Keine Mitglieder gefunden"), listPages_);
    noMembers_->setObjectName(QStringLiteral("noMembers"));
    noMembers_->setAlignment(Qt::AlignCenter);
    noMembers_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().mutedText.name()));
    listPages_->addWidget(noMembers_);
    contentColumn->addWidget(listPages_, 1);
    body_->addWidget(content_);
    column->addWidget(body_, 1);

    // The row number counts only for the model's present content, so it is turned into a member id
    // at once. The selection and the details sheet work with that id, which survives a new filter
    // or sort order.
    connect(list_, &PhoneMemberListView::cardTapped, this, [this](int row) {
        const QString id = model_->memberAt(row).memberId;
        if (state_.assignMode)
            toggleSelection(id);
        else
            showMemberDetails(id);
    });
    connect(list_, &PhoneMemberListView::callTapped, this, [this](int row) {
        const MemberData& m = model_->memberAt(row);
        PhoneActionUtils::call(this, { m.mobilePrivate, m.mobilePrivate2, m.phonePrivate });
    });
    // Both the close symbol and a long press on the label remove the assignment straight away,
    // without asking first.
    connect(list_, &PhoneMemberListView::labelCloseTapped, this,
            [this](int row) { unassign(model_->memberAt(row).memberId); });
    connect(list_, &PhoneMemberListView::labelLongPressed, this,
            [this](int row) { unassign(model_->memberAt(row).memberId); });
    connect(list_, &PhoneMemberListView::dragStarted, this, &PhoneListScreen::startDrag);
    connect(list_, &PhoneMemberListView::dragMoved, this, &PhoneListScreen::moveDrag);
    connect(list_, &PhoneMemberListView::dragDropped, this, &PhoneListScreen::drop);

    // The label is a child of the screen and not of the list, so it can be moved across the
    // delegate chips, where the drop takes place.
    dragLabel_ = new QLabel(this);
    dragLabel_->setObjectName(QStringLiteral("dragLabel"));
    dragLabel_->setTextFormat(Qt::PlainText);
    // Mouse events pass through the label to what lies beneath; otherwise it would catch them
    // while it hangs under the pointer.
    dragLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dragLabel_->hide();

    // One handler serves all the cells, because rebuild() reads everything anew and need not know
    // which of them changed. The explicit list type brings the differently typed providers to
    // their common base pointer.
    for (const ProviderBase* cell : std::initializer_list<const ProviderBase*> { &allMembersProvider,
             &phoneListEntriesProvider, &phoneCallRecordsProvider, &delegatesProvider, &activeViewProvider })
        container_.listen(*cell, this, [this] { rebuild(); });
    rebuild();
}

PhoneListScreen::~PhoneListScreen() = default;

// Creates the filter widgets once, hidden. Data flows in a circle: a widget's handler writes its
// part of state_, then refreshFilterArea() writes state_ back into the widgets and refreshList()
// applies it. A new filter needs both directions.
void PhoneListScreen::buildFilterArea(QWidget* parent)
{
    filterScroll_ = new QScrollArea(parent);
    filterScroll_->setObjectName(QStringLiteral("filterArea"));
    filterScroll_->setWidgetResizable(true);
    filterScroll_->setFrameShape(QFrame::NoFrame);
    filterScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* area = new QWidget(filterScroll_);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);

    search_ = new QLineEdit(area);

    markAsSearchField(search_);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(QStringLiteral("Name suchen..."));
    search_->setAccessibleName(QStringLiteral("Name suchen"));
    search_->setClearButtonEnabled(true);
    addLeadingIcon(search_, symbolIcon(Symbol::Search, AppTheme::current().mutedText), QStringLiteral("Suche"));
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        state_.search = text;
        refreshFilterArea();
        refreshList();
    });
    column->addWidget(search_);

    // One field per mode, since the label names what the mode's members are grouped by.
    for (const QString& label : { QStringLiteral("Unternehmen"), QStringLiteral("Ortsgruppe") }) {
        // Both fields exist from the start, since the view can change while the screen is open;
        // areaField() picks the one in use. They write to the same state_.areas.
        auto* field = new MultiSelectFilterField(label, {}, {}, accent(), [this](const QStringList& chosen) {
            state_.areas = QSet<QString>(chosen.cbegin(), chosen.cend());
            refreshFilterArea();
            refreshList();
        }, area);
        field->setObjectName(QStringLiteral("areaField"));
        field->setAccessibleName(label);
        column->addWidget(field);
        (label == QLatin1String("Ortsgruppe") ? areaFieldLf_ : areaFieldOg_) = field;
    }
    activityField_ = new MultiSelectFilterField(QStringLiteral("Berufsgruppe"), {}, {}, accent(),
                                                [this](const QStringList& chosen) {
                                                    state_.activities = QSet<QString>(chosen.cbegin(), chosen.cend());
                                                    refreshFilterArea();
                                                    refreshList();
                                                },
                                                area);
    activityField_->setObjectName(QStringLiteral("activityField"));
    column->addWidget(activityField_);
    delegateField_ = new MultiSelectFilterField(QStringLiteral("Delegierter"), {}, {}, accent(),
                                                [this](const QStringList& chosen) {
                                                    // Of two delegates with one name the later one wins.
                                                    QHash<QString, qint64> byName;
                                                    // The handler looks at the snapshot of the moment of
                                                    // choosing, not of construction, when there is none
                                                    // yet. QHash::insert overwrites, so with delegates 3
                                                    // and 7 both called "Anna", choosing "Anna" stores
                                                    // the id 7.
                                                    if (snapshot_) {
                                                        for (const DelegateData& d : snapshot_->delegates)
                                                            byName.insert(d.name, d.id);
                                                    }
                                                    // The field reports its full choice each time, so
                                                    // the ids are built up again from nothing. A name
                                                    // that the snapshot no longer knows is dropped.
                                                    state_.delegateIds.clear();
                                                    for (const QString& name : chosen) {
                                                        if (byName.contains(name))
                                                            state_.delegateIds.insert(byName.value(name));
                                                    }
                                                    refreshFilterArea();
                                                    refreshList();
                                                },
                                                area);
    delegateField_->setObjectName(QStringLiteral("delegateField"));
    column->addWidget(delegateField_);
    // These options do not depend on the data, so they are passed here once; refreshFilterArea()
    // updates only the selection and the colour.
    missingField_ = new MultiSelectFilterField(QStringLiteral("Fehlende Daten"), kMissingOptions, {}, accent(),
                                               [this](const QStringList& chosen) {
                                                   state_.missing = chosen;
                                                   refreshFilterArea();
                                                   refreshList();
                                               },
                                               area);
    missingField_->setObjectName(QStringLiteral("missingField"));
    column->addWidget(missingField_);

    // Describes one checkbox. An invalid colour stands for the accent, as "Nicht zugewiesen" uses
    // it.
    struct Check {
        QString label;
        Symbol symbol;
        QColor colour;
    };
    const QList<QPair<Check, Check>> rows {
        { { QStringLiteral("Erreicht"), Symbol::CallReceived, kGreen },
          { QStringLiteral("Nicht erreicht"), Symbol::CallMissed, kOrange } },
        { { QStringLiteral("Unterlagen"), Symbol::Document, kGreen },
          { QStringLiteral("Keine Unterlagen"), Symbol::DocumentOutline, kOrange } },
        { { QStringLiteral("Nicht zugewiesen"), Symbol::PersonOff, QColor() },
          { QStringLiteral("Veraltete Daten"), Symbol::Update, kOrange } },
    };
    for (const auto& [a, b] : rows) {
        auto* row = new QHBoxLayout;
        for (const Check& c : { a, b }) {
            auto* box = new FilterCheckbox(c.label, c.symbol, c.colour.isValid() ? c.colour : accent(), area);
            checks_.append(box);
            row->addWidget(box, 1);
            // The label decides which field a box writes. The two boxes of a pair share one
            // optional, which is true, false or unset, so state_ cannot hold both at once. The
            // texts are also keys for filterCheckbox() in refreshFilterArea(): a renamed label has
            // to change in all these places, and a new box needs its own branch, because the last
            // one takes whatever is left.
            connect(box, &FilterCheckbox::toggled, this, [this, label = c.label](bool on) {
                if (label == QLatin1String("Erreicht"))
                    state_.called = on ? std::optional<bool>(true) : std::nullopt;
                else if (label == QLatin1String("Nicht erreicht"))
                    state_.called = on ? std::optional<bool>(false) : std::nullopt;
                else if (label == QLatin1String("Unterlagen"))
                    state_.documents = on ? std::optional<bool>(true) : std::nullopt;
                else if (label == QLatin1String("Keine Unterlagen"))
                    state_.documents = on ? std::optional<bool>(false) : std::nullopt;
                else if (label == QLatin1String("Nicht zugewiesen"))
                    state_.unassigned = on;
                else
                    state_.outdated = on;
                refreshFilterArea();
                refreshList();
            });
        }
        column->addLayout(row);
    }

    resetFilters_ = new QPushButton(symbolIcon(Symbol::Close, accent()), QStringLiteral("Filter zurücksetzen"), area);
    resetFilters_->setObjectName(QStringLiteral("resetFilters"));
    resetFilters_->setProperty("variant", QStringLiteral("text"));
    resetFilters_->setAutoDefault(false);
    connect(resetFilters_, &QPushButton::clicked, this, [this] {
        state_.resetFilters();
        {
            // Without the blocker, clear() would send textChanged and its handler would filter the
            // list once more, on top of the refresh below.
            const QSignalBlocker block(search_);
            search_->clear();
        }
        refreshFilterArea();
        refreshList();
    });
    column->addWidget(resetFilters_, 0, Qt::AlignLeft);
    filterScroll_->setWidget(area);
    // (none)
    filterScroll_->hide();
}

// The view is looked up at each call, so after a switch the other field is returned without
// anything having to be reconnected.
MultiSelectFilterField* PhoneListScreen::areaField() const
{
    return isLf() ? areaFieldLf_ : areaFieldOg_;
}

QWidget* PhoneListScreen::filterArea() const
{
    return filterScroll_;
}

// Finds a box by its object name and gives null if none matches. Callers have to pass a label from
// the rows in buildFilterArea().
FilterCheckbox* PhoneListScreen::filterCheckbox(const QString& label) const
{
    for (FilterCheckbox* c : checks_) {
        if (c->objectName() == label)
            return c;
    }
    return nullptr;
}

QPushButton* PhoneListScreen::sortButton(PhoneListSortField field) const
{
    return field == PhoneListSortField::name ? sortName_ : sortStatus_;
}

// The outer stack is asked first: behind a loading or error page, the inner stack still holds
// whichever page it showed before.
QString PhoneListScreen::stateName() const
{
    if (body_->currentWidget() == loading_)
        return QStringLiteral("loading");
    if (body_->currentWidget() == error_)
        return QStringLiteral("error");
    return listPages_->currentWidget() == noMembers_ ? QStringLiteral("empty") : QStringLiteral("list");
}

// Follows the rows of the model, so the ids come in the shown order and without the members that
// are filtered out.
QStringList PhoneListScreen::listedMemberIds() const
{
    QStringList out;
    for (int row = 0; row < model_->rowCount(); ++row)
        out.append(model_->memberAt(row).memberId);
    return out;
}

QString PhoneListScreen::dataMode() const
{
    return container_.read(activeViewProvider);
}

// Any mode other than "lf" is handled as the other one, in colours, title and area field alike.
bool PhoneListScreen::isLf() const
{
    return dataMode() == QLatin1String("lf");
}

QColor PhoneListScreen::accent() const
{
    return QColor::fromRgba(isLf() ? kLfAccent : kOgAccent);
}

QColor PhoneListScreen::lightAccent() const
{
    return QColor::fromRgba(isLf() ? kLfLight : kOgLight);
}

void PhoneListScreen::showError(const QString& error)
{
    SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error);
}

// Reads all the data and decides on the page: error, loading or content. Only in the last case is
// snapshot_ replaced. On the other two paths the earlier snapshot stays in place, so the screen
// can go on using it when the content returns.
void PhoneListScreen::rebuild()
{
    AsyncValue<QList<MemberData>> members;
    AsyncValue<PhoneListEntries> entries;
    AsyncValue<PhoneCallRecordsByMember> calls;
    AsyncValue<QList<DelegateData>> delegates;
    // Reading a provider can throw as well as give back an error value; both ways end on the error
    // page.
    try {
        members = container_.read(allMembersProvider);
        entries = container_.read(phoneListEntriesProvider);
        calls = container_.read(phoneCallRecordsProvider);
        delegates = container_.read(delegatesProvider);
    } catch (const std::exception& e) {
        error_->setText(QStringLiteral("Fehler: ") + QString::fromUtf8(e.what()));
        body_->setCurrentWidget(error_);
        return;
    }
    // Title, colour and menu are set before the checks below, so they fit the active view even
    // while its data is loading or has failed.
    bar_->setTitle(isLf() ? QStringLiteral("WB Telefonliste") : QStringLiteral("OG Telefonliste"));
    bar_->setBackgroundColor(accent());
    refreshMenu();
    // The first error found is shown, with the members ahead of the entries and the calls. A
    // failure of the delegates is left out on purpose of this loop: the list is usable without
    // them.
    for (const auto* failed : { members.hasError() ? &members.errorMessage() : nullptr,
                                entries.hasError() ? &entries.errorMessage() : nullptr,
                                calls.hasError() ? &calls.errorMessage() : nullptr }) {
        if (failed) {
            error_->setText(QStringLiteral("Fehler: ") + *failed);
            body_->setCurrentWidget(error_);
            return;
        }
    }
    // The content needs members, entries and calls together; one of them without a value is enough
    // to show the loading page.
    if (!members.hasValue() || !entries.hasValue() || !calls.hasValue()) {
        body_->setCurrentWidget(loading_);
        return;
    }
    // Filled completely before it takes the place of snapshot_. The model receives the same shared
    // pointer in refreshList(), so a snapshot lives on for as long as somebody still holds it.
    auto snapshot = std::make_shared<PhoneListSnapshot>();
    snapshot->members = members.value();
    snapshot->entries = entries.value();
    snapshot->calls = calls.value();
    // Until the delegates have loaded, the page works as if the mode had none.
    if (delegates.hasValue() && !delegates.hasError())
        snapshot->delegates = delegates.value();
    snapshot->dataMode = dataMode();
    const PhoneListFilter filter(snapshot->members, snapshot->entries, snapshot->calls, snapshot->dataMode);
    // Name order and search texts depend on the members alone: a rebuild for new entries,
    // calls or delegates keeps them. The earlier snapshot still holds its list, so the same data
    // means the same members.
    if (snapshot_ && snapshot_->members.constData() == snapshot->members.constData()
        && snapshot_->members.size() == snapshot->members.size()) {
        snapshot->nameRanks = snapshot_->nameRanks;
        snapshot->searchTexts = snapshot_->searchTexts;
    } else {
        snapshot->nameRanks = filter.nameRanks();
        snapshot->searchTexts = filter.searchTexts();
    }
    // Unlike the name ranks and search texts, these are worked out at each rebuild, whether or not
    // the member list is the same as before.
    snapshot->statuses = filter.statuses();
    snapshot->areaOptions = filter.areaOptions();
    snapshot->activityOptions = filter.activityOptions();
    snapshot_ = snapshot;
    // A cell can be loading and hold a value at the same time. settled_ is true only when none of
    // the four is loading; refreshList() waits for that before it reports a recorded call.
    settled_ = !members.isLoading() && !entries.isLoading() && !calls.isLoading() && !delegates.isLoading();
    model_->setAccent(accent());
    body_->setCurrentWidget(content_);
    refreshFilterArea();
    refreshSortBar();
    refreshDelegateBar();
    // Runs last because it may move the focus and queue a spoken notice, which should follow the
    // changes made by the other refreshes.
    refreshList();
}

// Applies state_ to the snapshot, hands the resulting positions to the model and brings the
// summary, the current row and the empty page into line. It also finishes a call recorded in the
// details sheet, once that call has arrived in the data. Before the first snapshot it does
// nothing.
void PhoneListScreen::refreshList()
{
    if (!snapshot_)
        return;
    // The filter gets pointers to the results stored in the snapshot, so a keystroke in the search
    // field does not have to work out ranks, statuses and search texts again.
    PhoneListFilter filter(snapshot_->members, snapshot_->entries, snapshot_->calls, snapshot_->dataMode);
    filter.setNameRanks(&snapshot_->nameRanks);
    filter.setStatuses(&snapshot_->statuses);
    filter.setSearchTexts(&snapshot_->searchTexts);
    if (state_.outdated) {
        const QDateTime now = QDateTime::currentDateTime();
        // The flags are kept until the member list changes or they are more than an hour old. Made
        // at 10:00:00, they still serve at 11:00:00, where secsTo gives 3600, and are redone from
        // 11:00:01 on. The stored pointer is only compared, never followed.
        if (outdatedFor_ != snapshot_->members.constData() || !outdatedAt_.isValid() || outdatedAt_.secsTo(now) > 3600) {
            outdated_ = outdatedFlags(snapshot_->members, now);
            outdatedFor_ = snapshot_->members.constData();
            outdatedAt_ = now;
        }
        filter.setOutdatedFlags(&outdated_);
    }
    // The positions are indexes into this snapshot's members, so setContent() below must receive
    // them together with the same snapshot.
    const QList<int> positions = filter.listed(state_);
    // Counts the listed members only, so the numbers change with each filter, unlike the counts on
    // the delegate chips.
    const PhoneListFilter::Summary s = filter.summarize(positions);
    summary_->setText(QStringLiteral("%1 Mitglieder  |  %2 erreicht  |  %3 nicht erreicht  |  %4 Unterlagen")
                          .arg(s.listed)
                          .arg(s.reached)
                          .arg(s.missed)
                          .arg(s.documents));
    // The margin lives in the style sheet: restyling a label drops margins set beside it.
    summary_->setStyleSheet(QStringLiteral("color: %1; padding: 4px 16px;").arg(accent().name()));
    // The keyboard stays on its member while the rows are made anew.
    const QModelIndex current = list_->currentIndex();
    // Has to be read before setContent(): afterwards the same row number can belong to another
    // member. Someone on row 5 may stand on row 2 once a filter applies, and rowOf() finds that
    // place by the id.
    const QString currentMember = current.isValid() ? model_->memberAt(current.row()).memberId : QString();
    model_->setContent(snapshot_, positions);
    model_->setAssignMode(state_.assignMode, selection_);
    // Passed on again with the new content, so a refresh in the middle of a drag tells the model
    // which member is still being dragged.
    model_->setDragged(draggedMember_);
    // Without delegates there are no chips to drop on, so dragging is turned off.
    list_->setDragEnabled(!snapshot_->delegates.isEmpty());
    listPages_->setCurrentWidget(positions.isEmpty() ? static_cast<QWidget*>(noMembers_) : list_);
    // The sheet's signal alone is not enough; the call must have reached the loaded data. With
    // callsBefore at 2, a refresh that still finds 2 calls waits, and one that finds 3 goes on.
    // recorded_ is tested first, which makes the later dereferences valid.
    const bool callShown = recorded_ && settled_
        && snapshot_->calls.value(recorded_->memberId).size() > recorded_->callsBefore;
    // If the filters now hide the member, there is no row to go to and the current index is not
    // set here, but the call is still told.
    const int row = model_->rowOf(callShown ? recorded_->memberId : currentMember);
    if (row >= 0)
        list_->setCurrentIndex(model_->index(row));
    // Making the lambda below empties recorded_ and takes its message along, so further refreshes
    // find nothing pending and the call is told once.
    if (callShown) {
        // Back from the sheet on the member's row, which now reads the call, and then the call is told.
        if (row >= 0 && !QApplication::activeModalWidget())
            list_->setFocus(Qt::OtherFocusReason);
        // Told after what the rebuilt screen and the focus sent: a screen reader drops a
        // notification that waits behind many changes.
        const auto tell = [this, message = std::exchange(recorded_, std::nullopt)->message] {
            // A zero timer runs on the next turn of the event loop. With `this` as its context, it
            // is dropped if the screen is destroyed before then.
            QTimer::singleShot(0, this, [this, message] { tellMessage(this, message); });
        };
        // While the window is inactive, for instance as the sheet is closing, the message waits in
        // a OnceActive owned by this screen.
        if (window()->isActiveWindow())
            tell();
        else
            new OnceActive(window(), this, tell);
    }
}

// Brings the filter widgets into line with state_ and the options of the snapshot. Before the
// first snapshot only the button, the visibility and the height are set, since there are no
// options yet.
void PhoneListScreen::refreshFilterArea()
{
    const bool active = state_.hasActiveFilters();
    // The filled symbol also stands for filters that are active while the area is closed;
    // otherwise nothing on the button would explain a shortened list.
    filterButton_->setIcon(symbolIcon(filterShown_ || active ? Symbol::Filter : Symbol::FilterOutline, Qt::white));
    filterScroll_->setVisible(filterShown_);
    setButtonExpanded(filterButton_, filterShown_);
    // Half of the screen's height, but at least 120, so that the list keeps its room: a height of
    // 900 gives 450, a height of 200 gives 120. resizeEvent() applies the same rule and has to
    // change along with this one.
    filterScroll_->setMaximumHeight(qMax(120, height() / 2));
    resetFilters_->setVisible(active);
    if (!snapshot_)
        return;
    const QColor a = accent();
    const QStringList& areas = snapshot_->areaOptions;
    MultiSelectFilterField* shown = areaField();
    (shown == areaFieldLf_ ? areaFieldOg_ : areaFieldLf_)->hide();
    // A field without options offers nothing to choose and is hidden, as are the activity and
    // delegate fields below.
    shown->setVisible(!areas.isEmpty());
    shown->setAccentColor(a);
    shown->setOptions(areas);
    shown->setSelection(sortedList(state_.areas));
    const QStringList& activities = snapshot_->activityOptions;
    activityField_->setVisible(!activities.isEmpty());
    activityField_->setAccentColor(a);
    activityField_->setOptions(activities);
    activityField_->setSelection(sortedList(state_.activities));
    delegateField_->setVisible(!snapshot_->delegates.isEmpty());
    delegateField_->setAccentColor(a);
    // The field works with names, state_ with ids. Delegates 3 and 7 with the same name appear as
    // one option, which is marked as chosen if either id is in state_.delegateIds.
    QStringList names, chosen;
    for (const DelegateData& d : snapshot_->delegates) {
        if (!names.contains(d.name))
            names.append(d.name);
        if (state_.delegateIds.contains(d.id) && !chosen.contains(d.name))
            chosen.append(d.name);
    }
    delegateField_->setOptions(names);
    delegateField_->setSelection(chosen);
    missingField_->setAccentColor(a);
    missingField_->setSelection(state_.missing);
    // An unset optional equals neither true nor false, so both boxes of a pair are then unchecked.
    filterCheckbox(QStringLiteral("Erreicht"))->setChecked(state_.called == true);
    filterCheckbox(QStringLiteral("Nicht erreicht"))->setChecked(state_.called == false);
    filterCheckbox(QStringLiteral("Unterlagen"))->setChecked(state_.documents == true);
    filterCheckbox(QStringLiteral("Keine Unterlagen"))->setChecked(state_.documents == false);
    filterCheckbox(QStringLiteral("Nicht zugewiesen"))->setChecked(state_.unassigned);
    filterCheckbox(QStringLiteral("Veraltete Daten"))->setChecked(state_.outdated);
    search_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 8px; padding: 6px; }"
                                          "QLineEdit:focus { border: 2px solid %2; }")
                               .arg(lightAccent().name(), a.name()));
}

void PhoneListScreen::refreshSortBar()
{
    const QColor a = accent();
    for (QPushButton* b : { sortName_, sortStatus_ }) {
        // True when both sides agree: the name button while sorting by name, or the status button
        // while sorting by status. Each pass thus finds out whether its own button is the current
        // one.
        const bool current = (b == sortName_) == (state_.sortField == PhoneListSortField::name);
        // The arrow read as words, as on the member lists' sort bar.
        b->setAccessibleName(!current ? b->text()
                : state_.sortOrder == PhoneListSortOrder::asc ? b->text() + QStringLiteral(", aufsteigend")
                                                              : b->text() + QStringLiteral(", absteigend"));
        if (current) {
            b->setIcon(symbolIcon(state_.sortOrder == PhoneListSortOrder::asc ? Symbol::ArrowUp : Symbol::ArrowDown,
                                  Qt::white));
            b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; font-weight: bold;"
                                            " border: 1px solid %1; border-radius: 8px; padding: 6px; }")
                                 .arg(a.name()));
        } else {
            b->setIcon(QIcon());
            // The border needs HexArgb, because the plain name() leaves out the alpha. An alpha of
            // 0.4 is 102 of 255, so the accent 018133 becomes #66018133.
            QColor faint = a;
            faint.setAlphaF(0.4);
            b->setStyleSheet(QStringLiteral("QPushButton { background-color: transparent; color: %1;"
                                            " border: 1px solid %2; border-radius: 8px; padding: 6px; }")
                                 .arg(a.name(), faint.name(QColor::HexArgb)));
        }
    }
}

void PhoneListScreen::refreshMenu()
{
    // The text names what the next tap will do, while the icon shows the present mode.
    assignAction_->setText(state_.assignMode ? QStringLiteral("Zuweisung beenden") : QStringLiteral("Zuweisung starten"));
    menuButton_->setIcon(state_.assignMode ? symbolIcon(Symbol::PersonCheck, kAmber)
                                           : symbolIcon(Symbol::Assignment, Qt::white));
}

// Matches the chips to the delegates of the snapshot and to the mode. Outside the assignment mode
// they filter the list; within it they are targets for a tap or a drop, so "Alle" and its line are
// hidden and no chip is shown as selected.
void PhoneListScreen::refreshDelegateBar()
{
    const bool any = snapshot_ && !snapshot_->delegates.isEmpty();
    delegateBar_->setVisible(any);
    allChip_->setVisible(any && !state_.assignMode);
    allLine_->setVisible(any && !state_.assignMode);
    allChip_->setPrimary(accent());
    allChip_->setSelectedChip(!state_.selectedDelegate);
    // A chip counts every entry of the mode that names its delegate, listed or not.
    QHash<qint64, int> counts;
    // With three entries for delegate 4 and one without a delegate, chip 4 shows 3. A delegate
    // without entries gets 0 from counts.value().
    if (snapshot_) {
        for (const PhoneListEntryData& e : snapshot_->entries) {
            if (e.delegateId)
                ++counts[*e.delegateId];
        }
    }
    // Chips live as long as their delegate: a refresh updates them in place, so no widget
    // that an assistive tool may still be asking about disappears under it.
    QHash<qint64, DelegateChip*> old;
    // Chips are matched by delegate id. The loop below takes each one it uses again out of `old`,
    // so what remains there belongs to delegates that are gone.
    for (DelegateChip* chip : std::as_const(chips_))
        old.insert(chip->delegateId(), chip);
    QList<DelegateChip*> kept;
    QWidget* holder = chipRow_->parentWidget();
    // The first place behind the line. With "Alle" at 0 and the line at 1, the chips start at 2
    // and the third goes to 4, still ahead of the stretch.
    const int first = chipRow_->indexOf(allLine_) + 1;
    if (any) {
        for (const DelegateData& d : snapshot_->delegates) {
            DelegateChip* chip = old.take(d.id);
            // Without a colour of its own, the accent: the light one reads as a disabled chip.
            const QColor colour = DelegateColors::toColor(d.color, accent().rgba());
            if (chip) {
                chip->setContent(d.name, colour, counts.value(d.id));
                // Taken out of the layout so that it can be put back at the place the snapshot's
                // order gives it. The widget itself is not deleted and keeps its parent.
                chipRow_->removeWidget(chip);
            } else {
                chip = new DelegateChip(d.id, d.name, colour, counts.value(d.id), holder);
                // The handler captures the id by value; the reference `d` would not outlive this
                // loop.
                const qint64 id = d.id;
                connect(chip, &QAbstractButton::clicked, this, [this, id] { chipTapped(id); });
            }
            chip->setSelectedChip(!state_.assignMode && state_.selectedDelegate == d.id);
            chip->setTarget(state_.assignMode);
            chipRow_->insertWidget(first + int(kept.size()), chip);
            chip->show();
            kept.append(chip);
        }
    }
    // If there are no delegates at all, the loop above is skipped and all the chips end up here.
    // They vanish at once but are deleted later, because this refresh can run from within a chip's
    // own click.
    for (DelegateChip* gone : std::as_const(old)) {
        chipRow_->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    chips_ = kept;
    // Chips made for new delegates are in their row, before the list, for the keyboard too.
    chainLayoutStops(chipRow_);
    refreshAssignHint();
}

// Shows the row only in the assignment mode. With nothing selected it explains the gestures;
// otherwise it gives the count and offers "Abwählen".
void PhoneListScreen::refreshAssignHint()
{
    hintRow_->setVisible(state_.assignMode);
    if (!state_.assignMode)
        return;
    const bool none = selection_.isEmpty();
    hintIcon_->setVisible(!none);
    deselect_->setVisible(!none);
    if (none) {
        hint_->setText(QStringLiteral("Antippen zum Auswählen · Lang drücken & ziehen"));
        hint_->setStyleSheet(QStringLiteral("color: %1; font-style: italic; ").arg(AppTheme::current().ink(QColor(0xFFA000)).name()) + AppTheme::fontSizeCss(11));
    } else {
        hintIcon_->setPixmap(symbolIcon(Symbol::CheckCircle, accent()).pixmap(18, 18));
        hint_->setText(QString::number(selection_.size())
                       + QStringLiteral(" ausgewählt — Delegierten antippen zum Zuweisen"));
        hint_->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(accent().name()));
    }
}

// Either direction drops the chip filter, because the chips change their meaning. Leaving the mode
// also drops the selection, so it cannot turn up again in the next round.
void PhoneListScreen::setAssignMode(bool on)
{
    state_.assignMode = on;
    state_.selectedDelegate.reset();
    if (!on)
        selection_.clear();
    refreshMenu();
    refreshDelegateBar();
    refreshAssignHint();
    refreshList();
}

// The ids keep the order in which they were tapped, and assignMembers() later writes them in that
// order. An id is added only when absent, so the list holds no duplicates.
void PhoneListScreen::toggleSelection(const QString& memberId)
{
    if (selection_.contains(memberId))
        selection_.removeAll(memberId);
    else
        selection_.append(memberId);
    refreshAssignHint();
    model_->setAssignMode(state_.assignMode, selection_);
}

// In the assignment mode a tap assigns the selection and does nothing if that is empty. Otherwise
// it filters the list by the delegate; a second tap on the same chip leaves it selected, and
// "Alle" lifts the filter.
void PhoneListScreen::chipTapped(qint64 delegateId)
{
    if (state_.assignMode) {
        if (!selection_.isEmpty())
            assignMembers(selection_, delegateId);
        return;
    }
    state_.selectedDelegate = delegateId;
    refreshDelegateBar();
    refreshList();
}

// Assigns the members one after another, each write starting when the one before it is done. With
// three ids, step() runs for next = 0, 1 and 2, and the fourth run finds next at 3 and completes
// the series. An empty list or a series already running makes the call return without effect.
void PhoneListScreen::assignMembers(const QStringList& memberIds, qint64 delegateId)
{
    // One series at a time, so that no member is assigned twice at once.
    if (assigning_ || memberIds.isEmpty())
        return;
    // Each way out has to clear this flag again: the catch block below, the completed series and
    // the failed write. If it stayed set, later assignments would be ignored.
    assigning_ = true;
    std::shared_ptr<DelegateService> service;
    QString mode;
    try {
        service = container_.read(delegateServiceProvider);
        mode = dataMode();
    } catch (const std::exception& e) {
        assigning_ = false;
        showError(QString::fromUtf8(e.what()));
        return;
    }
    // Holds the progress of a series between the asynchronous writes. The callbacks own it through
    // shared_from_this(), so it lasts beyond assignMembers() and ends with the last callback.
    struct Series : std::enable_shared_from_this<Series> {
        // Becomes null when the screen is destroyed. step() then stops, and the ids not yet
        // written stay as they were.
        QPointer<PhoneListScreen> screen;
        std::shared_ptr<DelegateService> service;
        QStringList ids;
        qint64 delegateId;
        QString delegateName;
        QString mode;
        int next = 0;
        void step()
        {
            if (!screen)
                return;
            if (next >= ids.size()) {
                screen->assigning_ = false;
                // The selection is dropped only after a complete series; after a failure it stays,
                // so the user can try again with the same members.
                screen->selection_.clear();
                screen->container_.invalidate(phoneListEntriesProvider);
                screen->container_.invalidate(delegateMemberCountsProvider);
                screen->refreshAssignHint();
                screen->model_->setAssignMode(screen->state_.assignMode, screen->selection_);
                // The chips and rows change where the user may not be looking: the outcome is said.
                SnackBarUtils::showSuccessSnackBar(screen, assignedMessage(int(ids.size()), delegateName));
                return;
            }
            // A strong reference for the callbacks: the local variable in assignMembers() is gone
            // by the time they run.
            auto self = shared_from_this();
            whenDone(
                service->assignDelegate(ids[next], delegateId, mode), screen.data(),
                [self] {
                    ++self->next;
                    self->step();
                },
                [self](const QString& error) {
                    // The members before the failure stay assigned: show what the store holds.
                    self->screen->assigning_ = false;
                    // Invalidating makes the providers load afresh. The listener on the entries
                    // then calls rebuild(), which updates rows and chips.
                    self->screen->container_.invalidate(phoneListEntriesProvider);
                    self->screen->container_.invalidate(delegateMemberCountsProvider);
                    self->screen->showError(error);
                });
        }
    };
    auto series = std::make_shared<Series>();
    series->screen = this;
    series->service = service;
    // A copy, since the caller may have passed selection_ itself, and the user can change that
    // while the writes are under way.
    series->ids = memberIds;
    series->delegateId = delegateId;
    // The name is taken at the start, so the closing notice does not depend on later snapshots. If
    // the delegate is not in the snapshot, it stays empty.
    if (snapshot_) {
        for (const DelegateData& d : snapshot_->delegates) {
            if (d.id == delegateId)
                series->delegateName = d.name;
        }
    }
    series->mode = mode;
    series->step();
}

// Reports errors from two places: an exception thrown while the write is being started, and a
// failure of the write itself. The row changes only when the invalidated entries have come back.
void PhoneListScreen::unassign(const QString& memberId)
{
    try {
        whenDone(
            container_.read(delegateServiceProvider)->unassignDelegate(memberId, dataMode()), this,
            [this] {
                container_.invalidate(phoneListEntriesProvider);
                container_.invalidate(delegateMemberCountsProvider);
            },
            [this](const QString& error) { showError(error); });
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

// Converts the point into each chip's own coordinates and gives the first visible chip that
// contains it, or null if the point lies beside them all.
DelegateChip* PhoneListScreen::chipAt(QPoint globalPos) const
{
    for (DelegateChip* chip : chips_) {
        if (chip->isVisible() && chip->rect().contains(chip->mapFromGlobal(globalPos)))
            return chip;
    }
    return nullptr;
}

void PhoneListScreen::startDrag(int row, QPoint grabOffset, QPoint globalPos)
{
    const MemberData& m = model_->memberAt(row);
    // The id is kept instead of the row, because a refresh during the drag may give the member
    // another row.
    draggedMember_ = m.memberId;
    grabOffset_ = grabOffset;
    model_->setDragged(draggedMember_);
    QFont f = dragLabel_->font();
    f.setBold(true);
    dragLabel_->setFont(f);
    const QString title = isolated(m.lastName) + QStringLiteral(", ") + isolated(m.firstName);
    // At most 200 wide: the handle symbol and the padding take 44 of it.
    dragLabel_->setText(QFontMetrics(f).elidedText(title, Qt::ElideRight, 200 - 44));
    dragLabel_->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: white; border-radius: 8px;"
                                             " padding: 6px 10px 6px 30px; }")
                                  .arg(accent().name()));
    dragLabel_->setMaximumWidth(200);
    dragLabel_->adjustSize();
    // The handle symbol sits in the left padding.
    QPixmap handle = symbolIcon(Symbol::DragHandle, Qt::white).pixmap(16, 16);
    // The symbol's label is made at the first drag and found again by its object name at later
    // ones.
    auto* icon = dragLabel_->findChild<QLabel*>(QStringLiteral("handle"));
    if (!icon) {
        icon = new QLabel(dragLabel_);
        icon->setObjectName(QStringLiteral("handle"));
    }
    icon->setPixmap(handle);
    // Needs the height that adjustSize() has just set: at 30, the symbol sits at y = 7 and is
    // centred.
    icon->setGeometry(8, (dragLabel_->height() - 16) / 2, 16, 16);
    dragLabel_->show();
    dragLabel_->raise();
    moveDrag(globalPos);
}

void PhoneListScreen::moveDrag(QPoint globalPos)
{
    // Without a drag under way there is no label to move, so the call is ignored.
    if (draggedMember_.isEmpty())
        return;
    // Subtracting the offset keeps the grabbed point under the pointer: a pointer at (300, 200)
    // and an offset of (20, 10) put the label's corner at (280, 190).
    dragLabel_->move(mapFromGlobal(globalPos) - grabOffset_);
    DelegateChip* over = chipAt(globalPos);
    for (DelegateChip* chip : chips_)
        chip->setHighlighted(chip == over);
}

// All traces of the drag are removed before the target is looked at, so a drop beside the chips
// ends it just as cleanly as a drop on one.
void PhoneListScreen::drop(QPoint globalPos)
{
    const QString dragged = draggedMember_;
    draggedMember_.clear();
    dragLabel_->hide();
    model_->setDragged(QString());
    for (DelegateChip* chip : chips_)
        chip->setHighlighted(false);
    DelegateChip* target = chipAt(globalPos);
    if (!target || dragged.isEmpty())
        return;
    // If members are selected, the drop assigns the selection; with none selected, it assigns the
    // dragged member alone.
    assignMembers(selection_.isEmpty() ? QStringList { dragged } : selection_, target->delegateId());
}

// Opens the sheet on a copy of the member's data from the current snapshot. Returns null if
// nothing has loaded yet or the id is unknown. The sheet deletes itself on closing, so callers
// must not keep the pointer beyond that.
MemberDetailsSheet* PhoneListScreen::showMemberDetails(const QString& memberId)
{
    if (!snapshot_)
        return nullptr;
    MemberDetailsSheet::Content content;
    bool found = false;
    for (const MemberData& m : snapshot_->members) {
        if (m.memberId == memberId) {
            content.member = m;
            found = true;
            break;
        }
    }
    if (!found)
        return nullptr;
    content.calls = snapshot_->calls.value(memberId);
    const auto entry = snapshot_->entries.constFind(memberId);
    content.hasDocuments = entry != snapshot_->entries.cend() && entry->hasDocuments;
    // content.delegate stays unset if the entry names a delegate that the snapshot does not
    // contain.
    if (entry != snapshot_->entries.cend() && entry->delegateId) {
        for (const DelegateData& d : snapshot_->delegates) {
            if (d.id == *entry->delegateId)
                content.delegate = d;
        }
    }
    content.delegates = snapshot_->delegates;
    content.accent = accent();
    // The count and the name are taken before std::move hands `content` to the sheet; after that
    // its fields can no longer be relied on.
    const qsizetype callsBefore = content.calls.size();
    const QString name = content.member.firstName + QLatin1Char(' ') + content.member.lastName;
    auto* sheet = new MemberDetailsSheet(container_, std::move(content), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Only notes the call. refreshList() compares callsBefore with the loaded calls and gives the
    // message once the new one is there.
    connect(sheet, &MemberDetailsSheet::callRecorded, this, [this, memberId, callsBefore, name](bool reached) {
        recorded_ = RecordedCall { memberId, callsBefore,
            QStringLiteral("Anruf bei %1 als %2 gespeichert").arg(name, reached ? QStringLiteral("erreicht")
                                                                                  : QStringLiteral("nicht erreicht")) };
    });
    sheet->open();
    return sheet;
}

ConfirmDialog* PhoneListScreen::showResetDialog()
{
    auto* dialog = new ConfirmDialog(QStringLiteral("Daten zurücksetzen?"),
                                     QStringLiteral("Alle Anruf-Einträge und Unterlagen-Status werden unwiderruflich "
                                                    "gelöscht. Diese Aktion kann nicht rückgängig gemacht werden."),
                                     QStringLiteral("Abbrechen"), QStringLiteral("Zurücksetzen"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->yesButton()->setProperty("variant", QStringLiteral("text"));
    dialog->yesButton()->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(AppTheme::current().ink(QColor(0xE53935)).name()));
    // Removes the dialog's own reaction to the button, so that it stays open while the reset is
    // being written. resetList() closes it on success. The connection made next has the screen as
    // its receiver and is not affected by this.
    disconnect(dialog->yesButton(), &QPushButton::clicked, dialog, nullptr);
    connect(dialog->yesButton(), &QPushButton::clicked, this, [this, dialog] { resetList(dialog); });
    dialog->open();
    return dialog;
}

// Starts the reset for the active view and leaves the dialog open until the outcome is known. If
// starting it throws, the error is shown and the button is still enabled for another try.
void PhoneListScreen::resetList(ConfirmDialog* dialog)
{
    // The user can close the dialog during the write, and it is deleted on closing; the guard then
    // turns null in the callbacks.
    QPointer<ConfirmDialog> guard(dialog);
    QFuture<void> write;
    try {
        write = container_.read(phoneListServiceProvider)->resetAll(dataMode());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    // Disabled only after the write has started, so that a second click cannot start another
    // reset; a failure enables it again.
    dialog->yesButton()->setEnabled(false);
    whenDone(
        write, this,
        [this, guard] {
            container_.invalidate(phoneListEntriesProvider);
            container_.invalidate(phoneCallRecordsProvider);
            container_.invalidate(delegateMemberCountsProvider);
            // The providers are invalidated in any case, but the success notice appears only if
            // the dialog is still open.
            if (guard && guard->isVisible()) {
                guard->accept();
                SnackBarUtils::showSuccessSnackBar(this, QStringLiteral("Telefonliste zurückgesetzt"));
            }
        },
        [this, guard](const QString& error) {
            if (guard)
                guard->yesButton()->setEnabled(true);
            showError(error);
        });
}

void PhoneListScreen::resizeEvent(QResizeEvent* event)
{
    // The height limit of the filter area depends on the screen's height, so it has to be set
    // again whenever that changes.
    QWidget::resizeEvent(event);
    filterScroll_->setMaximumHeight(qMax(120, height() / 2));
}

} // namespace velun
