/*
 * Shows the members of the active data mode as a searchable, sortable list, with a filter area in
 * normal use and with an add button and a bulk e-mail in SBV mode. Setters change the stored
 * choices and then call rebuild(), which brings the bar and filter controls up to date, reads the
 * search result, passes it through scoped() and hands the outcome to the model. Provider listeners
 * lead to the same rebuild(), so no other path fills the list. Exports, mails, messages and SBV
 * changes wait for futures and check that the screen still exists before they touch it.
 */
#include "presentation/member/member_list_screen.h"

#include "core/widgets/control_character_filter.h"
#include "core/widgets/email_draft.h"
#include "core/widgets/line_edit_icon.h"
#include "core/errors/app_exception.h"
#include "core/state/cell_value.h"
#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/access/accessible_interfaces.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/bulk_email_sender.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/error_view.h"
#include "core/widgets/labeled_checkbox.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/multi_select_filter_field.h"
#include "core/widgets/phone_action_utils.h"
#include "core/access/row_actions_view.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "core/access/tab_order.h"
#include "data/database/app_database.h"
#include "domain/models/email_subjects.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/changes_providers.h"
#include "domain/providers/dashboard_providers.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/member_providers.h"
#include "domain/providers/settings_provider.h"
#include "domain/services/member_category_service.h"
#include "domain/services/missing_contact_filter.h"
#include "domain/services/template_service.h"
#include "domain/services/youth_service.h"
#include "presentation/member/member_card_route.h"
#include "presentation/member/member_export_screen.h"
#include "presentation/member/widgets/add_sbv_sheet.h"
#include "presentation/member/widgets/member_list_item.h"
#include "presentation/member/widgets/member_symbols.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {

// The accent follows the screen's state: green in the normal mode, teal in "lf", and indigo in SBV
// mode whatever the data mode is.
const QColor green(0x01, 0x81, 0x33);
const QColor teal(0x00, 0x79, 0x6B);
const QColor indigo(0x39, 0x49, 0xAB);

// These labels are also keys: setFieldFilter() picks the selection to change by them,
// filterField() finds a control by them, and the keyboard focus is restored by them. A label must
// therefore stay unique among the fields.
const QString groupLabel = QStringLiteral("Gruppe");
const QString activityLabel = QStringLiteral("Berufsgruppe");
const QString companyLabel = QStringLiteral("Unternehmen");
const QString genderLabel = QStringLiteral("Geschlecht");
const QString contributionLabel = QStringLiteral("Beitragsgruppe");
const QString missingLabel = QStringLiteral("Fehlende Daten");

// The distinct non-empty texts of one field, in the order of first occurrence.
QStringList distinctValues(const QList<MemberData>& members, std::optional<QString> MemberData::*field)
{
    QStringList out;
    // The set answers whether a text was seen without searching the list, while the list alone
    // keeps the order.
    QSet<QString> seen;
    for (const MemberData& m : members) {
        const auto& v = m.*field;
        if (v && !v->isEmpty() && !seen.contains(*v)) {
            seen.insert(*v);
            out << *v;
        }
    }
    return out;
}

// An empty choice means no restriction, so it passes members without a value too. Once something
// is chosen, a member without a value fails. The chosen values are alternatives: with "A" and "B"
// chosen, either one passes.
bool valueIn(const std::optional<QString>& v, const QStringList& chosen)
{
    return chosen.isEmpty() || (v && chosen.contains(*v));
}

// The buttons carry just an icon, so the tooltip doubles as the name that assistive tools read
// out.
QToolButton* barButton(const QIcon& icon, const QString& tooltip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setIcon(icon);
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    return b;
}

// The list with room below its last row where a floating button covers the screen. Its
// cards and their buttons answer the keyboard and assistive tools through the delegate.
class MemberListView : public RowActionsView {
public:
    using RowActionsView::RowActionsView;
    // setViewportMargins() is protected in Qt's scroll area, so this class has to offer it to the
    // screen.
    void setBottomMargin(int margin) { setViewportMargins(0, 0, 0, margin); }
    // Has to be called once the delegate exists. Until then the view reports no row actions, and
    // pressRow() does nothing.
    void setItem(MemberListItem* item) { item_ = item; }

    bool isRowPressable(int row) const override { return row >= 0 && model() && row < model()->rowCount(); }
    int rowActionCount(int row) const override { return item_ ? int(item_->buttonsAt(row).size()) : 0; }
    QString rowActionName(int row, int action) const override
    {
        // value() yields a default button for an action out of range, so the name is then empty
        // instead of an access beyond the list.
        return item_ ? item_->buttonsAt(row).value(action).tooltip : QString();
    }
    QRect rowActionRect(int row, int action) const override
    {
        // The delegate paints the buttons and they are no widgets, so their place is worked out
        // from the row's current rectangle in the viewport and moves with scrolling.
        return item_ ? item_->buttonRectAt(row, action, visualRect(model()->index(row, 0))) : QRect();
    }
    void pressRow(int row, int action) override
    {
        if (item_)
            item_->press(row, action);
    }

private:
    MemberListItem* item_ = nullptr;
};

} // namespace

// Builds the fixed parts once, then subscribes and calls rebuild() for the first content. The
// subscriptions and the rebuild come last because rebuild() uses the bar, the sort bar, the pages,
// the model and the delegate without checking them for null. The filter button and area, the
// e-mail button and the add button depend on the SBV mode, so code that touches them must check
// for null.
MemberListScreen::MemberListScreen(ProviderContainer& container, bool focusSearch, bool sbvMode, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , sbvMode_(sbvMode)
    , focusSearch_(focusSearch)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QString(), this);
    column->addWidget(bar_);

    const QColor onBar = AppTheme::current().appBarForeground;
    if (!sbvMode_) {
        filterButton_ = barButton(QIcon(), QStringLiteral("Filter"), bar_);
        connect(filterButton_, &QToolButton::clicked, this, [this] { toggleFilterArea(); });
        bar_->addActionWidget(filterButton_);
    }
    countButton_ = barButton(memberSymbolIcon(MemberSymbol::Count, onBar), QStringLiteral("Anzahl anzeigen"), bar_);
    connect(countButton_, &QToolButton::clicked, this, [this] { showCount(); });
    bar_->addActionWidget(countButton_);
    if (sbvMode_) {
        emailButton_ = barButton(memberSymbolIcon(MemberSymbol::Mail, Qt::white), QStringLiteral("Email an alle"), bar_);
        connect(emailButton_, &QToolButton::clicked, this, [this] { sendSbvEmail(); });
        bar_->addActionWidget(emailButton_);
    }
    exportButton_ = barButton(symbolIcon(Symbol::Download, onBar), QStringLiteral("Liste exportieren"), bar_);
    connect(exportButton_, &QToolButton::clicked, this, [this] { openExport(); });
    bar_->addActionWidget(exportButton_);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 0);
    body->setSpacing(8);
    search_ = new QLineEdit(this);
    markAsSearchField(search_);
    search_->setPlaceholderText(QStringLiteral("Suche nach Name, Betrieb, Beitragsgruppe, Beruf..."));
    search_->setAccessibleName(QStringLiteral("Suche"));
    search_->setClearButtonEnabled(true);
    addLeadingIcon(search_, symbolIcon(Symbol::Search, AppTheme::current().onSurfaceVariant), QStringLiteral("Suche"));
    // Typed text and text set by code both arrive through this signal, so setSearchText() is the
    // single entrance for a new search.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { setSearchText(text); });
    body->addWidget(search_);

    if (!sbvMode_) {
        // The filters scroll inside a band of their own, so that the list keeps room below
        // them in a small window.
        auto* area = new QScrollArea(this);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        filterInner_ = new QWidget(area);
        filterColumn_ = new QVBoxLayout(filterInner_);
        filterColumn_->setContentsMargins(0, 0, 0, 0);
        filterColumn_->setSpacing(6);
        area->setWidget(filterInner_);
        filterArea_ = area;
        // Starts closed, as showFilters_ does; the controls inside are made when the area is first
        // opened.
        filterArea_->setVisible(false);
        body->addWidget(filterArea_);
    }

    sortBar_ = new MemberSortBar(
        sortField_, sortOrder_, [this](MemberSortField f) { tapSort(f); }, false, false, std::nullopt, this);
    body->addWidget(sortBar_);
    column->addLayout(body);

    pages_ = new QStackedWidget(this);
    loading_ = new LoadingIndicator(QStringLiteral("Lade Mitglieder..."), pages_);
    pages_->addWidget(loading_);
    list_ = new MemberListView(pages_);
    // The view measures one row and takes its height for the rest, which keeps long lists fast.
    // The delegate must therefore give every row the same height.
    list_->setUniformItemSizes(true);
    // Without tracking, mouse moves would reach the view just while a button is held down, and the
    // delegate could not follow the pointer.
    list_->setMouseTracking(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setAccessibleName(QStringLiteral("Mitgliederliste"));
    model_ = new MemberListModel(this);
    list_->setModel(model_);
    delegate_ = new MemberListItem(
        model_, sbvMode_, [this](MemberListItem::Action a, const MemberData& m) { onAction(int(a), m); },
        [this](const MemberData& m) { openMemberCard(this, container_, m); }, this);
    list_->setItemDelegate(delegate_);
    // The cast holds because list_ was created as a MemberListView above. The view needs the
    // delegate to know which buttons a row has.
    static_cast<MemberListView*>(list_)->setItem(delegate_);
    pages_->addWidget(list_);
    column->addWidget(pages_, 1);

    // The button belongs to no layout, since it floats above the list. placeAddButton() moves it
    // whenever the screen is shown or resized.
    if (sbvMode_) {
        addButton_ = new QPushButton(memberSymbolIcon(MemberSymbol::PersonAdd, Qt::white),
            QStringLiteral("Mitglied hinzufügen"), this);
        addButton_->setProperty("variant", QStringLiteral("fab"));
        addButton_->setStyleSheet(
            QStringLiteral("QPushButton { background-color: %1; color: white; border-radius: 16px; padding: 12px 18px; }")
                .arg(indigo.name()));
        connect(addButton_, &QPushButton::clicked, this, [this] { showAddSbvSheet(); });
        addButton_->raise();
    }

    container_.listen(allMembersProvider, this, [this] { rebuild(); });
    container_.listen(activeViewProvider, this, [this] { rebuild(); });
    container_.listen(changedMemberIdsProvider, this, [this] { rebuild(); });
    // The age limit affects the list just through the youth category, so a change of the limit is
    // ignored while that category is not chosen.
    container_.listen(youthMaxAgeProvider, this, [this] {
        if (selectedCategories_.contains(Category::jugend))
            rebuild();
    });
    listenToSearch();
    rebuild();
}

MemberListScreen::~MemberListScreen()
{
    // Ends the search listener before the members its callback would use are destroyed.
    searchSubscription_.close();
}

// The labels serve as the options of the group field, and setCategories() turns them back into
// categories by comparing the texts. Two categories with one label could not be told apart.
QString MemberListScreen::categoryLabel(Category c)
{
    switch (c) {
    case Category::jugend:
        return QStringLiteral("Jugend");
    case Category::senioren:
        return QStringLiteral("Senioren");
    case Category::beamte:
        return QStringLiteral("Beamte");
    case Category::frauenvertretung:
        return QStringLiteral("Frauenvertretung");
    }
    return {};
}

QString MemberListScreen::mode() const
{
    return container_.read(activeViewProvider);
}

// Gives what the model holds. While a search loads or after an error the model keeps its former
// rows, so the answer can differ from the page in view; stateName() tells which page that is.
const MemberSelection& MemberListScreen::shownMembers() const
{
    return model_->members();
}

QString MemberListScreen::stateName() const
{
    if (pages_->currentWidget() == loading_)
        return QStringLiteral("loading");
    // The error and empty pages are made when first needed, so their pointers can still be null
    // here.
    if (error_ && pages_->currentWidget() == error_)
        return QStringLiteral("error");
    if (empty_ && pages_->currentWidget() == empty_)
        return QStringLiteral("empty");
    return QStringLiteral("list");
}

// Null until the filter area was opened for the first time, and for a field that was left out
// because no member has a value for it.
MultiSelectFilterField* MemberListScreen::filterField(const QString& label) const
{
    for (const auto& [l, f] : fields_) {
        if (l == label)
            return f;
    }
    return nullptr;
}

// The order here is the order of the options in the group field. Seniors and Beamte do not exist
// as groups in "lf"; as scoped() walks this list and not the stored set, a category chosen before
// a change of mode has no effect on the members shown there.
QList<MemberListScreen::Category> MemberListScreen::applicableCategories() const
{
    const bool lf = mode() == u"lf";
    QList<Category> out { Category::jugend };
    if (!lf)
        out << Category::senioren << Category::beamte;
    out << Category::frauenvertretung;
    return out;
}

// The option for divers is not counted, because it merely widens the Frauenvertretung category,
// which counts itself. The search text is no field filter either.
bool MemberListScreen::hasFieldFilters() const
{
    return !selectedCategories_.isEmpty() || !selectedActivities_.isEmpty() || !selectedCompanies_.isEmpty()
        || !selectedGenders_.isEmpty() || !selectedContributionGroups_.isEmpty() || !selectedMissing_.isEmpty()
        || onlyChanged_;
}

// Each search text has a provider of its own, so the listener has to move along with the text.
// Callers must set searchText_ first; otherwise the screen would go on listening to the former
// search.
void MemberListScreen::listenToSearch()
{
    searchSubscription_.close();
    searchSubscription_ = container_.listen(filteredMembersProvider(searchText_), this, [this] { rebuild(); });
}

// A call from code with a text that differs from the field's sets the field and returns. The
// field's signal then calls this method again with equal texts, and that second pass does the
// work. So the field and searchText_ cannot drift apart, and one change causes one rebuild.
void MemberListScreen::setSearchText(const QString& text)
{
    if (search_->text() != text) {
        search_->setText(text); // comes back through textChanged
        return;
    }
    if (text == searchText_)
        return;
    searchText_ = text;
    listenToSearch();
    rebuild();
}

// A tap on the current field turns its direction round, and a tap on another field starts
// ascending. Tapping name, name, then a second field gives ascending, descending, ascending if
// name was not the current field before.
void MemberListScreen::tapSort(MemberSortField field)
{
    if (field == sortField_) {
        sortOrder_ = sortOrder_ == MemberSortOrder::asc ? MemberSortOrder::desc : MemberSortOrder::asc;
    } else {
        sortField_ = field;
        sortOrder_ = MemberSortOrder::asc;
    }
    rebuild();
}

// Replaces the whole choice of groups; labels that do not apply in the current mode are dropped.
void MemberListScreen::setCategories(const QStringList& labels)
{
    selectedCategories_.clear();
    for (Category c : applicableCategories()) {
        if (labels.contains(categoryLabel(c)))
            selectedCategories_.insert(c);
    }
    // The check box for divers is shown just beside a chosen Frauenvertretung. Clearing the flag
    // with the group keeps an unseen option from coming back into force when the group is chosen
    // again.
    if (!selectedCategories_.contains(Category::frauenvertretung))
        includeDivers_ = false;
    rebuild();
}

void MemberListScreen::setIncludeDivers(bool on)
{
    // Asks the next rebuild that reaches a result to tell the new count. It has to be set before
    // rebuild(), which reads the flag at its end and clears it.
    tellCount_ = true;
    includeDivers_ = on;
    rebuild();
}

// The selection given replaces the field's former one, and an empty list lifts the filter. An
// unknown label changes no selection.
void MemberListScreen::setFieldFilter(const QString& label, const QStringList& values)
{
    tellCount_ = true;
    if (label == groupLabel) {
        // setCategories() rebuilds on its own, hence the return: going on would rebuild a second
        // time.
        setCategories(values);
        return;
    }
    if (label == activityLabel)
        selectedActivities_ = values;
    else if (label == companyLabel)
        selectedCompanies_ = values;
    else if (label == genderLabel)
        selectedGenders_ = values;
    else if (label == contributionLabel)
        selectedContributionGroups_ = values;
    else if (label == missingLabel)
        selectedMissing_ = values;
    rebuild();
}

void MemberListScreen::setOnlyChanged(bool on)
{
    tellCount_ = true;
    onlyChanged_ = on;
    rebuild();
}

// Search text, sort order and the open filter area stay as they are; just the choices made inside
// the area are cleared.
void MemberListScreen::resetFilters()
{
    tellCount_ = true;
    selectedCategories_.clear();
    selectedActivities_.clear();
    selectedCompanies_.clear();
    selectedGenders_.clear();
    selectedContributionGroups_.clear();
    selectedMissing_.clear();
    includeDivers_ = false;
    onlyChanged_ = false;
    rebuild();
}

// Closing the area keeps the choices, and they go on filtering. The filled icon set in
// updateChrome() shows that while the area is closed.
void MemberListScreen::toggleFilterArea()
{
    if (sbvMode_)
        return;
    showFilters_ = !showFilters_;
    rebuild();
}

// Gives the positions in `all` in sort order and keeps them for the next call. The reference stays
// good until another list or sort replaces the kept positions.
const QList<qsizetype>& MemberListScreen::sortedPositions(const QList<MemberData>& all)
{
    // Typing and filtering keep the order; only a new list or another sort computes it again.
    if (sortedSource_.constData() != all.constData() || sortedSource_.size() != all.size()
        || sortedField_ != sortField_ || sortedOrder_ != sortOrder_) {
        sortedPositions_ = MemberSortBar::sortedPositions(all, sortField_, sortOrder_);
        // The kept copy shares its data with `all`. That makes the address comparison above sound:
        // as long as the copy holds the data, no other list can turn up at the same address.
        sortedSource_ = all;
        sortedField_ = sortField_;
        sortedOrder_ = sortOrder_;
    }
    return sortedPositions_;
}

// Falls back to the default of the active mode while the setting is loading or has failed, so the
// youth filter works from the start.
int MemberListScreen::youthLimit() const
{
    const AsyncValue<int> limit = container_.read(youthMaxAgeProvider);
    return limit.hasData() ? limit.value() : YouthService::defaultMaxAge(mode());
}

// Sorts the whole mode once and then picks from it, instead of sorting each search result. With
// five members in the order 4, 0, 1, 3, 2 and a search that found positions 1 and 4, the walk
// along the order gives 4, 1. The result refers to the source list by position and copies no
// members.
MemberSelection MemberListScreen::scoped(const MemberSelection& found)
{
    // The search result in the order of the sorted mode.
    const QList<MemberData>& all = found.source();
    const QList<qsizetype>& order = sortedPositions(all);
    std::vector<bool> matched;
    // One flag per member makes the test in the walk below a plain lookup. A whole selection needs
    // no flags.
    if (!found.isWhole()) {
        matched.assign(std::size_t(all.size()), false);
        for (qsizetype i = 0; i < found.size(); ++i)
            matched[std::size_t(found.positionAt(i))] = true;
    }
    // No flags mean that the search left nobody out, so each position counts as found.
    auto searched = [&](qsizetype p) { return matched.empty() || matched[std::size_t(p)]; };

    QList<qsizetype> shown;
    shown.reserve(found.size());
    // SBV mode has no filter area, so the search and the SBV mark alone decide here.
    if (sbvMode_) {
        for (qsizetype p : order) {
            if (searched(p) && MemberCategoryService::isSbv(all.at(p)))
                shown.append(p);
        }
        return MemberSelection(all, std::move(shown));
    }

    // Narrowed to the categories of the current mode, so that leftovers from the other mode
    // neither let members in nor keep them out.
    QList<Category> categories;
    for (Category c : applicableCategories()) {
        if (selectedCategories_.contains(c))
            categories << c;
    }
    const QDate today = QDate::currentDate();
    // The 0 is never compared with an age, as the limit is read just in the youth case.
    const int limit = categories.contains(Category::jugend) ? youthLimit() : 0;
    // While the changed ids are still loading the set stays empty, and the filter for changed data
    // then passes nobody. The listener on that provider rebuilds the list when they arrive.
    QSet<QString> changed;
    if (onlyChanged_) {
        const AsyncValue<QSet<QString>> ids = container_.read(changedMemberIdsProvider);
        if (ids.hasData())
            changed = ids.value();
    }
    // The filters combine with "and", the choices within one filter with "or", the missing-data
    // choices being judged by matchesMissingFilter(). With Jugend and Beamte chosen plus one
    // company, a member must be in that company and in at least one of the two groups.
    auto passes = [&](const MemberData& m) {
        if (!categories.isEmpty()) {
            bool any = false;
            for (Category c : categories) {
                switch (c) {
                case Category::jugend:
                    // The limit itself is outside: with a limit of 27, a member aged 26 passes and
                    // one aged 27 does not. Without a birth date nobody counts as youth.
                    any = m.birthDate && YouthService::ageAt(m.birthDate->date(), today) < limit;
                    break;
                case Category::senioren:
                    any = MemberCategoryService::isSenior(m);
                    break;
                case Category::beamte:
                    any = MemberCategoryService::isBeamter(m);
                    break;
                case Category::frauenvertretung:
                    any = MemberCategoryService::isFrauenvertretung(m, includeDivers_);
                    break;
                }
                // The breaks inside the switch leave just the switch; this one ends the loop.
                // Without it a later category that does not fit would overwrite the match.
                if (any)
                    break;
            }
            if (!any)
                return false;
        }
        if (!valueIn(m.activity, selectedActivities_) || !valueIn(m.company1, selectedCompanies_)
            || !valueIn(m.gender, selectedGenders_) || !valueIn(m.contributionGroup, selectedContributionGroups_))
            return false;
        if (!matchesMissingFilter(m, selectedMissing_))
            return false;
        if (onlyChanged_ && !changed.contains(m.memberId))
            return false;
        return true;
    };
    for (qsizetype p : order) {
        if (searched(p) && passes(all.at(p)))
            shown.append(p);
    }
    return MemberSelection(all, std::move(shown));
}

// Brings everything that depends on the mode, the sort or the filters up to date. It runs at the
// start of each rebuild(), before the data is looked at, so bar and colours are right while
// loading and after an error too.
void MemberListScreen::updateChrome()
{
    const bool lf = mode() == u"lf";
    bar_->setTitle((lf ? QStringLiteral("WB ") : QString()) + (sbvMode_ ? QStringLiteral("SBV") : QStringLiteral("Mitglieder")));
    // An invalid colour stands for the plain bar: the title then gets no style of its own, and the
    // icons take the theme's foreground instead of white.
    const QColor barColor = sbvMode_ ? indigo : (lf ? teal : QColor());
    bar_->setBackgroundColor(barColor);
    bar_->titleLabel()->setStyleSheet(barColor.isValid() ? QStringLiteral("color: white;") : QString());
    const QColor accent = sbvMode_ ? indigo : (lf ? teal : green);
    search_->setStyleSheet(QStringLiteral("QLineEdit:focus { border: 2px solid %1; }").arg(accent.name()));
    sortBar_->setShowOgOption(lf);
    sortBar_->setLfAccent(lf);
    sortBar_->setAccentColor(accent);
    sortBar_->setSort(sortField_, sortOrder_);
    delegate_->setLf(lf);
    const QColor iconColor = barColor.isValid() ? QColor(Qt::white) : AppTheme::current().appBarForeground;
    countButton_->setIcon(memberSymbolIcon(MemberSymbol::Count, iconColor));
    exportButton_->setIcon(symbolIcon(Symbol::Download, iconColor));
    if (filterButton_) {
        // Filled also while the area is closed if a filter is in force, so that a shortened list
        // does not look complete.
        const bool filled = showFilters_ || hasFieldFilters();
        filterButton_->setIcon(
            memberSymbolIcon(filled ? MemberSymbol::Filter : MemberSymbol::FilterOutlined, iconColor));
        filterButton_->setProperty("filled", filled);
        setButtonExpanded(filterButton_, showFilters_);
    }
}

// Makes the filter controls anew when something they are built from has changed, and otherwise
// leaves them alone. The steps depend on their order: note which control has the keyboard, remove
// the old controls, build the new ones, fix the Tab order, and give the keyboard back.
void MemberListScreen::rebuildFilterArea()
{
    if (!filterArea_)
        return;
    filterArea_->setVisible(showFilters_);
    if (!showFilters_) {
        // An empty key matches no real one, so the next opening builds the controls afresh.
        filterOptionsKey_.clear();
        return;
    }
    const bool lf = mode() == u"lf";
    const QColor accent = lf ? teal : green;
    const AsyncValue<QList<MemberData>> all = container_.read(allMembersProvider);
    const QList<MemberData> members = all.hasValue() ? all.value() : QList<MemberData>();
    // Typing in the search changes nothing here: the options come from the whole mode.
    QStringList key { QString::number(quintptr(members.constData())), QString::number(members.size()), mode(),
        QString::number(includeDivers_), QString::number(onlyChanged_), selectedActivities_.join(u'\x1f'),
        selectedCompanies_.join(u'\x1f'), selectedGenders_.join(u'\x1f'),
        selectedContributionGroups_.join(u'\x1f'), selectedMissing_.join(u'\x1f') };
    // One mark per category, in fixed order, so that the key does not depend on the order in which
    // groups were chosen.
    for (Category c : applicableCategories())
        key << QString::number(selectedCategories_.contains(c));
    const int columns = filterColumns();
    key << QString::number(columns);
    // The key has to cover everything the controls show. A new filter needs its own part in it, or
    // its control would keep an old state after a change made elsewhere, such as a reset.
    if (key == filterOptionsKey_)
        return;
    filterOptionsKey_ = key;
    QStringList groupOptions;
    for (Category c : applicableCategories())
        groupOptions << categoryLabel(c);
    QStringList chosenGroups;
    for (Category c : applicableCategories()) {
        if (selectedCategories_.contains(c))
            chosenGroups << categoryLabel(c);
    }
    // This list and the next are matched by index when the fields are added, so both must keep the
    // same order.
    const QList<QPair<QString, QStringList>> options {
        { activityLabel, distinctValues(members, &MemberData::activity) },
        { companyLabel, distinctValues(members, &MemberData::company1) },
        { genderLabel, distinctValues(members, &MemberData::gender) },
        { contributionLabel, distinctValues(members, &MemberData::contributionGroup) },
    };
    const QList<QPair<QString, QStringList>> chosen {
        { activityLabel, selectedActivities_ },
        { companyLabel, selectedCompanies_ },
        { genderLabel, selectedGenders_ },
        { contributionLabel, selectedContributionGroups_ },
    };

    // The control of the window's keyboard (also beneath the sheet a field opened) is built anew
    // by its own change: the new one takes the keyboard, which would else land elsewhere as the
    // window comes back or the old one goes.
    QWidget* held = window()->focusWidget();
    const auto holds = [held](QWidget* w) { return held && w && (w == held || w->isAncestorOf(held)); };
    // Remembered by label and not by pointer, as the field itself is about to be replaced by a new
    // one.
    QString heldField;
    for (const auto& [label, field] : std::as_const(fields_)) {
        if (holds(field))
            heldField = label;
    }
    const bool heldDivers = holds(divers_);
    const bool heldOnlyChanged = holds(onlyChangedBox_);

    // Rebuilt from scratch: a handful of fields, and only while the area is open.
    while (QLayoutItem* item = filterColumn_->takeAt(0)) {
        // The deletion is deferred because this may run inside a callback of the very field being
        // removed: a field's selection leads straight through setFieldFilter() to here. Deleting
        // the widget at once would destroy it while its own code is still running.
        if (item->widget()) {
            item->widget()->hide(); // gone at once, not only when the deletion comes round
            item->widget()->deleteLater();
        }
        // takeAt() hands the layout item over to the caller. Deleting it frees the item but not
        // its widget, which is dealt with above.
        delete item;
    }
    fields_.clear();
    // This box is made again just under a condition, so without the reset the pointer would go on
    // naming a widget due for deletion.
    divers_ = nullptr;
    // The fields side by side where the window is wide; the check boxes and the reset below.
    auto* grid = new QWidget(filterInner_);
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setHorizontalSpacing(8);
    gridLayout->setVerticalSpacing(6);
    for (int c = 0; c < columns; ++c)
        gridLayout->setColumnStretch(c, 1);
    filterColumn_->addWidget(grid);
    auto* checks = new QWidget(filterInner_);
    auto* checksRow = new QHBoxLayout(checks);
    checksRow->setContentsMargins(0, 0, 0, 0);
    checksRow->setSpacing(16);
    filterColumn_->addWidget(checks);
    // The fields run from left to right and then downwards. With two columns the third field has
    // index 2 and lands in row 1, column 0. The index is the number of fields so far, so it has to
    // be read before the new one is appended.
    auto addField = [&](const QString& label, const QStringList& values, const QStringList& selected) {
        auto* field = new MultiSelectFilterField(
            label, values, selected, accent, [this, label](const QStringList& s) { setFieldFilter(label, s); }, grid);
        const int i = int(fields_.size());
        gridLayout->addWidget(field, i / columns, i % columns);
        fields_.append({ label, field });
    };
    addField(groupLabel, groupOptions, chosenGroups);
    if (selectedCategories_.contains(Category::frauenvertretung)) {
        // The change waits for the next turn of the event loop, because setIncludeDivers()
        // rebuilds the area and removes this box while its click is still being handled. With the
        // screen as context, the timer drops the call if the screen is gone by then.
        divers_ = new LabeledCheckbox(QStringLiteral("Frauenvertretung inkl. divers"), includeDivers_,
            [this](bool on) { QTimer::singleShot(0, this, [this, on] { setIncludeDivers(on); }); }, true, false,
            checks);
        checksRow->addWidget(divers_);
    }
    // A field without a single value among the members would offer nothing to choose, so it is
    // left out and the next one moves up in the grid.
    for (int i = 0; i < options.size(); ++i) {
        if (!options.at(i).second.isEmpty())
            addField(options.at(i).first, options.at(i).second, chosen.at(i).second);
    }
    // The chosen texts go unchanged to matchesMissingFilter(), so they must stay the words it
    // knows.
    addField(missingLabel, { "Telefonnummer", "Handy", "E-Mail" }, selectedMissing_);
    onlyChangedBox_ = new LabeledCheckbox(QStringLiteral("Nur geänderte Daten"), onlyChanged_,
        [this](bool on) { QTimer::singleShot(0, this, [this, on] { setOnlyChanged(on); }); }, true, false, checks);
    checksRow->addWidget(onlyChangedBox_);
    reset_ = nullptr;
    if (hasFieldFilters()) {
        reset_ = new QPushButton(QStringLiteral("Filter zurücksetzen"), checks);
        reset_->setProperty("variant", QStringLiteral("text"));
        // Put off for the same reason as the check boxes: the reset removes this button from the
        // area.
        connect(reset_, &QPushButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { resetFilters(); }); });
        checksRow->addWidget(reset_);
    }
    checksRow->addStretch(1);
    // Shown now rather than when the layout comes round to it, so that the height fits at once.
    grid->show();
    checks->show();
    // Made after the list, they would come after it in the Tab order though they stand above it.
    chainTabStops({ search_, grid, checks, sortBar_ });
    // Stays null if the keyboard was outside these controls, for example in the search field, and
    // the focus is then not touched. That way a change made elsewhere does not pull the keyboard
    // away.
    QWidget* keep = nullptr;
    for (const auto& [label, field] : std::as_const(fields_)) {
        if (label == heldField)
            keep = field;
    }
    // The box may be gone after the change, namely when its group was deselected.
    if (heldDivers && divers_)
        keep = divers_->checkBox();
    if (heldOnlyChanged)
        keep = onlyChangedBox_->checkBox();
    if (keep)
        keep->setFocus(Qt::OtherFocusReason);
    fitFilterArea();
}

// Goes by the screen's own width, not the window's: 719 gives one column, 720 to 1099 give two,
// and 1100 gives three.
int MemberListScreen::filterColumns() const
{
    const int w = width();
    return w >= 1100 ? 3 : (w >= 720 ? 2 : 1);
}

// At a height of 800 the limit is 320, and filters that need 200 get 200. At a height of 250 two
// fifths would be 100, so the lower bound raises the limit to 120. What does not fit is reached by
// scrolling.
void MemberListScreen::fitFilterArea()
{
    if (!filterArea_ || !showFilters_)
        return;
    // As tall as the filters need, but never more than two fifths of the screen.
    filterColumn_->activate();
    const int wanted = filterColumn_->sizeHint().height();
    filterArea_->setFixedHeight(std::min(wanted, std::max(120, height() * 2 / 5)));
}

// The single way to a new picture: each change of search, sort, filter or data ends here. The bar
// and the filters come first since they do not need the search result. After that there are four
// outcomes: the error page, waiting, the empty hint, or the list.
void MemberListScreen::rebuild()
{
    updateChrome();
    rebuildFilterArea();

    const AsyncValue<MemberSelection> found = container_.read(filteredMembersProvider(searchText_));
    const bool ready = found.hasData();
    countButton_->setEnabled(ready);
    if (emailButton_)
        emailButton_->setEnabled(true);
    if (found.hasError()) {
        if (error_)
            error_->deleteLater();
        // Made anew for each error. The retry reads searchText_ when pressed, so it repeats the
        // current search, and the rebuild() after it shows the new state at once.
        error_ = new ErrorView(QStringLiteral("Fehler beim Laden der Mitglieder"),
            [this] { container_.invalidate(filteredMembersProvider(searchText_)); rebuild(); }, pages_);
        pages_->addWidget(error_);
        pages_->setCurrentWidget(error_);
        return;
    }
    if (!ready) {
        // A new search settles within the same moment: the list, or the hint that no one was
        // found, stays until it has (a hint shown anew at every key would be news at every key).
        const bool listShown = pages_->currentWidget() == list_ && !model_->members().isEmpty();
        // The loading page thus comes up at the start and after an error, but not between two
        // keystrokes while rows or the empty hint are in view.
        if (!listShown && (!empty_ || pages_->currentWidget() != empty_))
            pages_->setCurrentWidget(loading_);
        return;
    }

    const AsyncValue<QSet<QString>> changed = container_.read(changedMemberIdsProvider);
    // Without data the set is empty, so a failed or unfinished comparison marks no member as
    // changed but does not hold up the list.
    model_->setChangedIds(changed.hasData() ? changed.value() : QSet<QString>());
    MemberSelection shown = scoped(found.value());
    if (shown.isEmpty()) {
        QString title;
        QString subtitle;
        // The search comes first: with a text entered, the text is named as the reason even in SBV
        // mode.
        if (!searchText_.isEmpty()) {
            title = QStringLiteral("Keine Ergebnisse");
            subtitle = QStringLiteral("Versuchen Sie einen anderen Suchbegriff.");
        } else if (sbvMode_) {
            title = QStringLiteral("Keine SBV-Mitglieder");
            subtitle = QStringLiteral("Über „Mitglied hinzufügen\" Personen als SBV markieren.");
        } else {
            title = QStringLiteral("Keine Mitglieder");
            subtitle = QStringLiteral("Importieren Sie CSV-Dateien, um Mitglieder anzuzeigen.");
        }
        // One hint for the screen's life: it says only what changed.
        if (!empty_) {
            empty_ = new EmptyState(symbolIcon(Symbol::People, AppTheme::current().mutedText), title, subtitle, pages_);
            pages_->addWidget(empty_);
        } else {
            empty_->setTexts(title, subtitle);
        }
        // Empties the model as well as changing the page, because the count is taken from the
        // model's rows and would otherwise be that of the former list.
        model_->setMembers({});
        pages_->setCurrentWidget(empty_);
    } else {
        model_->setMembers(std::move(shown));
        pages_->setCurrentWidget(list_);
    }
    // Nothing in view says it where the keyboard is (in the filters).
    if (std::exchange(tellCount_, false))
        tellMessage(this, countText(model_->rowCount()));
}

QString MemberListScreen::countText(qsizetype count) const
{
    return QString::number(count) + (sbvMode_ ? QStringLiteral(" SBV-Mitglieder") : QStringLiteral(" Mitglieder"));
}

// Counts the rows of the model, that is the members left after search and filters, not the size of
// the search result.
void MemberListScreen::showCount()
{
    const AsyncValue<MemberSelection> found = container_.read(filteredMembersProvider(searchText_));
    if (!found.hasData())
        return;
    const QString text = countText(model_->rowCount());
    // Without a host for this screen there is nowhere to show the message, and the count is
    // dropped silently.
    if (SnackBarHost* host = SnackBarHost::forContext(this)) {
        SnackBarRequest request;
        request.text = text;
        request.durationMs = 2000;
        host->enqueue(request);
    }
}

// In normal use no list is passed, so the export screen reads the members itself and follows later
// changes. In SBV mode it gets a fixed list, taken at the moment of opening.
void MemberListScreen::openExport()
{
    if (!sbvMode_) {
        // The list's own search and filters are not handed over.
        MemberExportScreen::open(this, container_, std::nullopt, QStringLiteral("mitglieder"));
        return;
    }
    // The members may arrive after the user has left. The guarded pointer covers a screen that was
    // destroyed, and the check for visibility one that is merely hidden, so no export opens on top
    // of something else.
    QPointer<MemberListScreen> self(this);
    cellValue(container_, allMembersProvider)
        .then(uiContext(),
            whileAlive(this,
                [self](const QList<MemberData>& members) {
                    if (!self || !self->isVisible())
                        return;
                    QList<MemberData> sbv = members;
                    // Filters a copy, as the list handed in is const and shared with the provider.
                    // The search text plays no part: every SBV member goes into the export.
                    sbv.removeIf([](const MemberData& m) { return !MemberCategoryService::isSbv(m); });
                    const bool lf = self->mode() == u"lf";
                    MemberExportScreen::open(self, self->container_, sbv, QStringLiteral("sbv"),
                        lf ? QStringLiteral("WB SBV Export") : QStringLiteral("SBV Export"));
                }))
        .onFailed(uiContext(), whileAlive(this, [self](const std::exception& e) {
            if (self)
                SnackBarUtils::showErrorSnackBar(self, QStringLiteral("Fehler: ") + errorText(e));
        }));
}

// Fetches the members first and the settings second, then opens the mail with both. The addresses
// come from the whole mode, so a search in progress does not narrow the recipients.
void MemberListScreen::sendSbvEmail()
{
    QPointer<MemberListScreen> self(this);
    // Used for both futures. The inner chain is not returned to the outer one, so an error in the
    // settings would go unnoticed without a handler of its own.
    auto fail = [self](const std::exception& e) {
        if (self)
            SnackBarUtils::showErrorSnackBar(self, QStringLiteral("Fehler: ") + errorText(e));
    };
    cellValue(container_, allMembersProvider)
        .then(uiContext(),
            whileAlive(this,
                [self, fail](const QList<MemberData>& members) {
                    if (!self)
                        return;
                    QStringList addresses;
                    for (const MemberData& m : members) {
                        if (!MemberCategoryService::isSbv(m))
                            continue;
                        // Here emailAih goes before emailPrivate; the e-mail button on a single
                        // card prefers them the other way round.
                        const std::optional<QString>& a = m.emailAih ? m.emailAih : m.emailPrivate;
                        if (a && !a->isEmpty())
                            addresses << *a;
                    }
                    cellValue(self->container_, settingsProvider)
                        .then(uiContext(),
                            whileAlive(self,
                                [self, addresses](const SettingsData& settings) {
                                    if (!self || !self->isVisible())
                                        return;
                                    // The subject comes from the template stored under "sbv" in
                                    // the settings, with its placeholders filled from the same
                                    // settings.
                                    const QString subject = TemplateService::fillSubject(
                                        EmailSubjects::fromJson(settings.emailSubjects).resolve(QStringLiteral("sbv")),
                                        &settings);
                                    sendBulkEmail(self, addresses, subject);
                                }))
                        .onFailed(uiContext(), whileAlive(self, fail));
                }))
        .onFailed(uiContext(), whileAlive(this, fail));
}

void MemberListScreen::showAddSbvSheet()
{
    QPointer<MemberListScreen> self(this);
    // Taken at the press, so the sheet works in the mode the user saw then.
    const QString dataMode = mode();
    cellValue(container_, allMembersProvider)
        .then(uiContext(),
            whileAlive(this,
                [self, dataMode](QList<MemberData> members) {
                    if (!self || !self->isVisible())
                        return;
                    // Members who already are SBV are left out, so the sheet offers just those who
                    // can still be added.
                    members.removeIf([](const MemberData& m) { return MemberCategoryService::isSbv(m); });
                    auto* sheet = new AddSbvSheet(self->container_, members, dataMode, self->searchText_, self);
                    sheet->setAttribute(Qt::WA_DeleteOnClose);
                    sheet->open();
                }))
        .onFailed(uiContext(), whileAlive(this, [self](const std::exception& e) {
            if (self)
                SnackBarUtils::showErrorSnackBar(self, QStringLiteral("Fehler: ") + errorText(e));
        }));
}

// The delegate calls this for the button pressed on a card. Calls, mails and messages leave the
// data alone; RemoveSbv writes to the database.
void MemberListScreen::onAction(int action, const MemberData& m)
{
    QPointer<MemberListScreen> self(this);
    switch (MemberListItem::Action(action)) {
    case MemberListItem::Action::Call:
        // The order of the numbers is passed on as listed: both mobile numbers, then the landline.
        // A message, below, gets just the mobile numbers.
        PhoneActionUtils::call(this, { m.mobilePrivate, m.mobilePrivate2, m.phonePrivate });
        break;
    case MemberListItem::Action::Message:
        // The messenger is a setting that may have to load first. The callback therefore holds its
        // own copy of the member, since the reference `m` need not outlive this call.
        cellValue(container_, settingsProvider)
            .then(uiContext(),
                whileAlive(this,
                    [self, m](const SettingsData& s) {
                        if (self && self->isVisible())
                            PhoneActionUtils::message(self, { m.mobilePrivate, m.mobilePrivate2 }, s.defaultMessenger);
                    }))
            .onFailed(uiContext(), whileAlive(this, [self](const std::exception& e) {
                if (self)
                    SnackBarUtils::showErrorSnackBar(self, QStringLiteral("Fehler: ") + errorText(e));
            }));
        break;
    case MemberListItem::Action::Email:
        // Without either address the draft opens with an empty recipient.
        openEmailDraft(this, m.emailPrivate ? *m.emailPrivate : m.emailAih.value_or(QString()));
        break;
    case MemberListItem::Action::RemoveSbv:
        // The row is not taken out by hand. After the write the two providers are invalidated, and
        // the listener on the members rebuilds the list without this member. If the write fails
        // nothing is invalidated, and the member stays in view beside the error message.
        onUiThread(container_.read(databaseProvider)->updateMemberSbv(m.memberId, mode(), QStringLiteral("0")))
            .then(uiContext(),
                whileAlive(this,
                    [self] {
                        if (!self)
                            return;
                        self->container_.invalidate(allMembersProvider);
                        self->container_.invalidate(sbvCountProvider);
                    }))
            .onFailed(uiContext(), whileAlive(this, [self](const std::exception& e) {
                if (self)
                    SnackBarUtils::showErrorSnackBar(self, QStringLiteral("Fehler: ") + errorText(e));
            }));
        break;
    }
}

void MemberListScreen::placeAddButton()
{
    if (!addButton_)
        return;
    // No layout gives the button a size, so it has to take its own before its place is computed.
    // In a screen 1000 wide, a button of 180 gets x = 804, which leaves 16 at the right edge.
    addButton_->adjustSize();
    addButton_->move(width() - addButton_->width() - 16, height() - addButton_->height() - 16);
    addButton_->raise();
    // The last card scrolls up above the floating button, so its buttons stay within reach.
    static_cast<MemberListView*>(list_)->setBottomMargin(addButton_->height() + 24);
}

// The button and the height of the filter area depend on the size of the screen, and neither is
// kept right by a layout.
void MemberListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
    if (filterArea_ && showFilters_) {
        rebuildFilterArea(); // lays the fields out again when the number of columns changes
        // Needed even after the call above, which returns early while the number of columns stays
        // the same, although the height limit has changed with the screen.
        fitFilterArea();
    }
}

void MemberListScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeAddButton();
    if (focusSearch_) {
        // Cleared on the first showing, so coming back to the screen later does not move the
        // keyboard into the search again.
        focusSearch_ = false;
        QPointer<QLineEdit> field = search_;
        // The focus is set after the showing is finished, when the window can no longer give it to
        // another widget in the course of that. The guarded pointer covers a field deleted in
        // between.
        QTimer::singleShot(0, this, [field] {
            if (field)
                field->setFocus();
        });
    }
}

} // namespace velun
