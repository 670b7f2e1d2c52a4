/*
 * Shows one group of members from a list provider as two bodies, a filter panel and a searchable,
 * sortable list, of which one is on view at a time. Data runs one way in rebuild(): the provider's
 * list is cut by the group rule, then by the filters, then put in sort order and narrowed by the
 * list search before the model gets it. Setters such as setChoice() and tapSort() only change a
 * field and then call rebuild(), which brings the widgets into line. Derived screens supply the
 * rule, the controls, the card content and the texts through overridden methods, so init() has to
 * run after construction.
 */
#include "presentation/communication/group_screen.h"

#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/utils/search_fold.h"
#include "core/widgets/control_character_filter.h"
#include "core/widgets/email_draft.h"
#include "core/widgets/line_edit_icon.h"
#include "presentation/member/member_export_screen.h"

#include "core/errors/app_exception.h"
#include "core/state/cell_value.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/bulk_email_sender.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/multi_select_filter_field.h"
#include "core/widgets/phone_action_utils.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "core/access/tab_order.h"
#include "domain/models/email_subjects.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/settings_provider.h"
#include "domain/services/template_service.h"
#include "presentation/member/member_card_route.h"
#include "presentation/member/widgets/member_symbols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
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

// The values of a ChoiceKind::missing control are this fixed list, whereas the other kinds offer
// what occurs in the group.
const QStringList missingKinds { QStringLiteral("Telefonnummer"), QStringLiteral("Handy"), QStringLiteral("E-Mail") };

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    // Names and other data go into these labels, and with Qt's automatic format a text that looks
    // like markup would be rendered instead of shown as typed.
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

// Builds the fixed widgets but neither the panel's content nor the list's rows, because a virtual
// call made here would not reach the derived class. The lambdas given to the model and the
// delegate do call virtual methods, but only once they are invoked later. The provider is kept by
// address and has to outlive the screen.
GroupScreen::GroupScreen(
    ProviderContainer& container, const FutureProvider<QList<MemberData>>& cell, Frame frame, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , cell_(&cell)
    , frame_(std::move(frame))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QString(), this);
    bar_->setBackgroundColor(frame_.accent);
    bar_->titleLabel()->setStyleSheet(QStringLiteral("color: white;"));
    bar_->backButton()->setIcon(symbolIcon(Symbol::Back, Qt::white));
    column->addWidget(bar_);

    pages_ = new QStackedWidget(this);
    loading_ = new LoadingIndicator(QString(), pages_);
    // The first page added to a QStackedWidget becomes the current one, so the loading page is
    // what stands there until rebuild() picks another.
    pages_->addWidget(loading_);
    errorPage_ = new QWidget(pages_);
    auto* errorColumn = new QVBoxLayout(errorPage_);
    error_ = plainLabel(QString(), errorPage_);
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    errorColumn->addWidget(error_, 0, Qt::AlignCenter);
    pages_->addWidget(errorPage_);

    content_ = new QWidget(pages_);
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    contentLayout_->setSpacing(0);
    pages_->addWidget(content_);
    column->addWidget(pages_, 1);

    // The filter panel.
    panelScroll_ = new QScrollArea(content_);
    panelScroll_->setWidgetResizable(true);
    panelScroll_->setFrameShape(QFrame::NoFrame);
    panel_ = new QWidget(panelScroll_);
    panel_->setObjectName(QStringLiteral("groupFilterPanel"));
    // An alpha of 14 out of 255 leaves about 5 % of the accent over the background. The palette
    // needs autoFillBackground to be painted at all on a plain QWidget.
    if (frame_.layout == Layout::panel) {
        QPalette tinted = panel_->palette();
        QColor tint = frame_.accent;
        tint.setAlpha(14);
        tinted.setColor(QPalette::Window, tint);
        panel_->setPalette(tinted);
        panel_->setAutoFillBackground(true);
    }
    panelScroll_->setWidget(panel_);
    contentLayout_->addWidget(panelScroll_, 1);

    // The member list.
    listPage_ = new QWidget(content_);
    auto* listColumn = new QVBoxLayout(listPage_);
    listColumn->setContentsMargins(0, 4, 0, 0);
    listColumn->setSpacing(4);
    // Made in the order they stand, which is the order Tab takes.
    const auto makeSortBar = [this] {
        sortBar_ = new MemberSortBar(
            sortField_, sortOrder_, [this](MemberSortField f) { tapSort(f); }, false, false, frame_.accent, listPage_);
    };
    if (frame_.layout == Layout::panel)
        makeSortBar();
    listSearch_ = new QLineEdit(listPage_);
    markAsSearchField(listSearch_);
    listSearch_->setPlaceholderText(QStringLiteral("In Liste suchen..."));
    listSearch_->setAccessibleName(QStringLiteral("In Liste suchen..."));
    listSearch_->setClearButtonEnabled(true);
    addLeadingIcon(listSearch_, symbolIcon(Symbol::Search, AppTheme::current().mutedText), QStringLiteral("Suche"));
    // Typing and setText() both arrive here, so setListSearch() is the single place where the
    // search text is stored.
    connect(listSearch_, &QLineEdit::textChanged, this, [this](const QString& t) { setListSearch(t); });
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 0, 12, 0);
    searchRow->addWidget(listSearch_);
    if (frame_.layout == Layout::panel) {
        listColumn->addWidget(sortBar_);
        listColumn->addLayout(searchRow);
    } else {
        makeSortBar();
        listColumn->addLayout(searchRow);
        listColumn->addWidget(sortBar_);
    }
    listStack_ = new QStackedWidget(listPage_);
    auto* view = new GroupMemberListView(listStack_);
    list_ = view;
    // Rows share the fixed height in frame_.rowHeight, so the view may measure one row and use
    // that for the whole list.
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setAccessibleName(QStringLiteral("Mitgliederliste"));
    model_ = new GroupMemberModel(this);
    // Joins the spoken texts of a card's lines and leaves out empty ones: lines that speak "A",
    // nothing and "B" give "A, B", without a doubled comma.
    model_->setDescriber([this](const MemberData& m) {
        QStringList parts;
        for (const GroupCardLine& line : cardLines(m)) {
            if (!line.spokenText().isEmpty())
                parts << line.spokenText();
        }
        return parts.join(QStringLiteral(", "));
    });
    list_->setModel(model_);
    // The delegate holds no card content of its own. It asks the screen through these callbacks,
    // so a derived class decides lines and buttons by overriding cardLines() and cardButtons().
    delegate_ = new GroupMemberDelegate(
        model_, frame_.rowHeight, [this](const MemberData& m) { return cardLines(m); },
        [this](const MemberData& m) { return cardButtons(m); },
        [this](GroupCardButton::Action a, const MemberData& m) { runAction(a, m); },
        [this](const MemberData& m) {
            // Asked at the moment of opening, as in setRowOpens() below, so a screen whose answer
            // changes needs no new delegate.
            if (opensMemberCard())
                openMemberCard(this, container_, m);
        },
        this);
    list_->setItemDelegate(delegate_);
    view->setDelegate(delegate_);
    view->setRowOpens([this] { return opensMemberCard(); });
    listStack_->addWidget(list_);
    empty_ = plainLabel(QString(), listStack_);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    listStack_->addWidget(empty_);
    listColumn->addWidget(listStack_, 1);
    contentLayout_->addWidget(listPage_, 1);

    // The bar of the panel layout.
    if (frame_.layout == Layout::panel) {
        // Only the panel layout makes the bar. In the other layout its pointers have nothing to
        // point to, so code that uses them tests barFrame_ or count_ first.
        barFrame_ = new QFrame(content_);
        barFrame_->setObjectName(QStringLiteral("groupBar"));
        barFrame_->setAttribute(Qt::WA_StyledBackground);
        // The selector names the object because QLabel is a QFrame too: a bare QFrame rule would
        // also colour the labels inside the bar.
        barFrame_->setStyleSheet(QStringLiteral("QFrame#groupBar { background-color: %1; }").arg(frame_.accent.name()));
        auto* row = new QHBoxLayout(barFrame_);
        row->setContentsMargins(8, 6, 12, 6);
        barToggle_ = new QToolButton(barFrame_);
        barToggle_->setAutoRaise(true);
        barToggle_->setIconSize(QSize(24, 24));
        connect(barToggle_, &QToolButton::clicked, this, [this] { toggle(); });
        row->addWidget(barToggle_);
        count_ = plainLabel(QString(), barFrame_);
        count_->setStyleSheet(QStringLiteral("color: white; font-weight: 600;"));
        row->addWidget(count_, 1);
        barEmail_ = new QPushButton(memberSymbolIcon(MemberSymbol::Mail, frame_.accent), QStringLiteral("Email"), barFrame_);
        barEmail_->setStyleSheet(QStringLiteral("QPushButton { background-color: white; color: %1; border-radius: 16px;"
                                                " padding: 6px 16px; font-weight: 600; }"
                                                "QPushButton:disabled { background-color: rgba(255,255,255,120); }")
                                     .arg(frame_.accent.name()));
        connect(barEmail_, &QPushButton::clicked, this, [this] { sendEmailFromBar(); });
        row->addWidget(barEmail_);
        contentLayout_->addWidget(barFrame_);
    }
    applyAccent();
}

GroupScreen::~GroupScreen() = default;

// Second half of construction, to be called once when the derived object is complete, since
// buildPanel() is overridden there. The panel is built before the first rebuild() because that
// call fills the choices host, the banner and the reset button if the panel made them.
void GroupScreen::init()
{
    auto* panelColumn = new QVBoxLayout(panel_);
    panelColumn->setContentsMargins(16, 16, 16, 16);
    panelColumn->setSpacing(10);
    buildPanel(panelColumn);
    panelColumn->addStretch(1);
    container_.listen(*cell_, this, [this] { rebuild(); });
    container_.listen(activeViewProvider, this, [this] { rebuild(); });
    // Has to come before rebuild(), which looks at the visibility of the list page to decide
    // whether the model gets rows.
    applyBodyLayout();
    rebuild();
}

void GroupScreen::applyAccent()
{
    // Set on the screen itself, so the rules also reach the fields that buildPanel() and
    // refreshChoices() add later.
    setStyleSheet(QStringLiteral("QLineEdit, QComboBox { border: 1px solid %2; border-radius: 4px; padding: 5px 6px; }"
                                 "QLineEdit:focus, QComboBox:focus { border: 2px solid %1; }"
                                 "QCheckBox::indicator:checked { background-color: %1; border: 1px solid %1;"
                                 " border-radius: 2px; }")
                      .arg(frame_.accent.name(), frame_.accentLight.name()));
}

QString GroupScreen::mode() const
{
    return container_.read(activeViewProvider);
}

// Tests the error before the loading state, so a value that carries both is reported as "error".
QString GroupScreen::stateName() const
{
    const AsyncValue<QList<MemberData>> v = container_.read(*cell_);
    if (v.hasError())
        return QStringLiteral("error");
    if (v.isLoading())
        return QStringLiteral("loading");
    return QStringLiteral("list");
}

// Turns the filtered positions into a list of members on first use and keeps it until a rebuild()
// with data drops it. The returned reference does not outlast that, so a caller that needs the
// members longer has to copy them.
const QList<MemberData>& GroupScreen::filteredMembers() const
{
    if (!filteredRows_)
        filteredRows_ = filtered_.toList();
    return *filteredRows_;
}

const MemberSelection& GroupScreen::shownSelection() const
{
    return model_->members();
}

// Cached like filteredMembers(), but taken from the model, so it follows the list search and the
// sort as well. While the filter panel is on view the model is empty, and so is this list.
const QList<MemberData>& GroupScreen::shownMembers() const
{
    if (!shownRows_)
        shownRows_ = model_->members().toList();
    return *shownRows_;
}

// Decides whether the reset button shows. The search inside the list is left out on purpose of the
// count here, just as clearFilters() leaves it untouched.
bool GroupScreen::hasActiveFilters() const
{
    for (auto it = choices_.begin(); it != choices_.end(); ++it) {
        if (!it.value().isEmpty())
            return true;
    }
    return !memberSearchText_.isEmpty() || !excluded_.isEmpty() || screenFiltersActive();
}

// Serves both typing and calls from code. Called with "Mey" while the field is empty, it sets the
// field and returns; textChanged then calls it again, the texts now agree, and this second pass
// stores "Mey" and rebuilds. A text that is already stored causes no rebuild.
void GroupScreen::setMemberSearch(const QString& text)
{
    if (memberSearch_ && memberSearch_->text() != text) {
        memberSearch_->setText(text); // comes back through textChanged
        return;
    }
    if (text == memberSearchText_)
        return;
    memberSearchText_ = text;
    rebuild();
}

// An empty list means no restriction, and the entry is then removed, so choices_ holds only labels
// that really filter. The control on screen need not be touched here, because rebuild() brings it
// into line.
void GroupScreen::setChoice(const QString& label, const QStringList& values)
{
    if (values.isEmpty())
        choices_.remove(label);
    else
        choices_.insert(label, values);
    rebuild();
}

// Remembers the id and not the row, so the member stays excluded when the provider delivers a new
// list. Excluding the same id twice changes nothing.
void GroupScreen::excludeMember(const QString& memberId)
{
    excluded_.insert(memberId);
    rebuild();
}

void GroupScreen::resetExcluded()
{
    excluded_.clear();
    rebuild();
}

// Resets what narrows the filtered set and rebuilds at the end. The search inside the list and the
// sort keep their state.
void GroupScreen::clearFilters()
{
    choices_.clear();
    excluded_.clear();
    clearScreenFilters();
    memberSearchText_.clear();
    if (memberSearch_) {
        const QSignalBlocker quiet(memberSearch_);
        memberSearch_->clear();
    }
    rebuild();
}

// Works in two passes like setMemberSearch(): a differing text goes into the field first and is
// stored when textChanged calls back.
void GroupScreen::setListSearch(const QString& text)
{
    if (listSearch_->text() != text) {
        listSearch_->setText(text);
        return;
    }
    if (text == listSearchText_)
        return;
    listSearchText_ = text;
    rebuild();
}

// A tap on the current field flips the direction, a tap on another field starts ascending. Tapping
// A, A, B therefore gives A descending if A stood ascending before, then A ascending, then B
// ascending.
void GroupScreen::tapSort(MemberSortField field)
{
    if (field == sortField_) {
        sortOrder_ = sortOrder_ == MemberSortOrder::asc ? MemberSortOrder::desc : MemberSortOrder::asc;
    } else {
        sortField_ = field;
        sortOrder_ = MemberSortOrder::asc;
    }
    rebuild();
}

void GroupScreen::toggle()
{
    toggled_ = !toggled_;
    // Clearing the field runs setListSearch() through textChanged, so the stored text goes with it
    // and the list comes back unsearched.
    if (!toggled_ && frame_.clearListSearchOnHide)
        listSearch_->clear();
    // The pages are switched before the rebuild. In the reverse order rebuild() would still see
    // the old visibility and leave a list that is about to appear without rows.
    applyBodyLayout();
    rebuild();
}

void GroupScreen::applyBodyLayout()
{
    // The flag means opposite things in the two layouts: with toggled_ false the panel layout
    // shows its filters, the other layout its list.
    const bool listShown = frame_.layout == Layout::panel ? toggled_ : !toggled_;
    panelScroll_->setVisible(!listShown);
    listPage_->setVisible(listShown);
    if (barFrame_) {
        // The bar is taken out first, so count() is read without it: the filter panel and the list
        // page remain, count() is 2, and index 2 puts the bar last. With the list on view, index 0
        // puts it on top.
        contentLayout_->removeWidget(barFrame_);
        contentLayout_->insertWidget(listShown ? 0 : contentLayout_->count(), barFrame_);
        barToggle_->setIcon(symbolIcon(listShown ? Symbol::ExpandLess : Symbol::ExpandMore, Qt::white));
        const QString tip = listShown ? frame_.hideTooltip : frame_.showTooltip;
        barToggle_->setToolTip(tip);
        barToggle_->setAccessibleName(tip);
        // The bar stands above the list or below the filters: so does its place for the keyboard.
        chainLayoutStops(contentLayout_);
    }
}

// Keeps positions in the given list instead of picking out members: if A and C of A, B, C belong
// to the group, the positions are 0 and 2. Without a group rule the selection spans the whole list
// and inGroup() is not asked.
MemberSelection GroupScreen::applyGroupRule(const QList<MemberData>& members) const
{
    if (!hasGroupRule())
        return MemberSelection(members);
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (inGroup(members.at(i)))
            positions.append(i);
    }
    return MemberSelection(members, std::move(positions));
}

// Returns positions in the source list, not in the group: a group at 2, 5, 9 whose middle member
// fails gives 2, 9. rebuild() relies on this when it marks who passed. sendEmailToAll() and
// openExport() call it with a list of their own, so it must not assume that the group on screen is
// the one given.
MemberSelection GroupScreen::applyFilters(const MemberSelection& group) const
{
    // Read once, so that every member in this pass is judged against the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    filteringLf_ = isLf();
    const QStringList terms = memberSearchTerms(memberSearchText_);
    QList<QPair<ChoiceControl, QStringList>> active;
    for (const ChoiceControl& c : controls()) {
        const QStringList chosen = choices_.value(c.label);
        if (!chosen.isEmpty())
            active.append({ c, chosen });
    }
    // With nothing to test, the group is returned as it is. A screen whose screenFiltersDrop() is
    // true has to take the long way, because it may leave members out although no filter is set.
    if (terms.isEmpty() && excluded_.isEmpty() && active.isEmpty() && !screenFiltersDrop())
        return group;
    const QList<MemberData>& all = group.source();
    const MemberNameIndex* names = terms.isEmpty() ? nullptr : nameIndex(all);
    QList<qsizetype> out;
    for (qsizetype i = 0; i < group.size(); ++i) {
        const qsizetype p = group.positionAt(i);
        const MemberData& m = all.at(p);
        // The name index answers for the positions it covers. For others, or when there is no
        // index for this list, the member itself is searched.
        if (!terms.isEmpty()
            && !(names && names->covers(p) ? names->matchesTerms(p, terms) : matchesMemberSearchTerms(m, terms)))
            continue;
        // The cheaper tests on name and id stand before the choices, and the first one that fails
        // ends the work on this member.
        if (excluded_.contains(m.memberId) || !passesScreenFilters(m, now))
            continue;
        // The controls are joined by "and": a member has to satisfy each one that has a selection.
        // With no such control, all_of over the empty list is true and the member passes.
        const bool passes = std::all_of(
            active.begin(), active.end(), [&m](const auto& a) { return passesChoice(m, a.first, a.second); });
        if (passes)
            out.append(p);
    }
    return MemberSelection(all, std::move(out));
}

// Null tells the caller to search the members directly. The pointer is only borrowed and ends when
// rebuild() makes a new index.
const MemberNameIndex* GroupScreen::nameIndex(const QList<MemberData>& members) const
{
    // Only the list on screen has one; another list is searched without.
    return names_ && names_->isFor(members) ? names_.get() : nullptr;
}

// Makes the choice controls anew only when what they offer has changed, which the key detects, and
// otherwise just updates their selection. In "lf", a control "X" offering a and b puts "lf", "X"
// and "a", "b" joined by a separator into the key. Recreating them on each rebuild() would take
// away the keyboard focus during filtering. A panel without a choices host is left alone.
void GroupScreen::refreshChoices(bool lf)
{
    if (!choicesHost_)
        return;
    const QList<ChoiceControl> all = controls();
    QStringList key { lf ? QStringLiteral("lf") : QStringLiteral("og") };
    for (const ChoiceControl& c : all) {
        if (!c.shownIn(lf))
            continue;
        const QStringList& offered = offered_[c.label];
        key << c.label << offered.join(u'\x1f');
        const QStringList chosen = choices_.value(c.label);
        // A chosen value that the group has lost belongs in the key too, since the combo box lists
        // it as an extra entry. When the choice goes, the key changes and the entry disappears
        // with it.
        if (c.kind == ChoiceKind::single && !chosen.isEmpty() && !offered.contains(chosen.first()))
            key << chosen.first();
    }
    if (key != choicesKey_) {
        choicesKey_ = key;
        // Rebuilt from scratch: a handful of controls, and only when the group's values change.
        while (QLayoutItem* item = choicesLayout_->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                // Deletion waits for the event loop, so the old control is hidden now to keep it
                // from standing beside its replacement. The layout item has been handed over by
                // takeAt() and is deleted directly.
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        choiceWidgets_.clear();
        for (const ChoiceControl& c : all) {
            if (!c.shownIn(lf))
                continue;
            QStringList values = c.kind == ChoiceKind::missing ? missingKinds : offered_.value(c.label);
            // A control with no values would offer nothing to choose, so it is left out until the
            // group has some.
            if (values.isEmpty())
                continue;
            const QString label = c.label;
            if (c.kind == ChoiceKind::single) {
                auto* box = new QWidget(choicesHost_);
                auto* col = new QVBoxLayout(box);
                col->setContentsMargins(0, 0, 0, 0);
                col->setSpacing(2);
                auto* caption = plainLabel(label, box);
                caption->setStyleSheet(QStringLiteral("color: %1; ").arg(AppTheme::current().ink(QColor(0x616161)).name()) + AppTheme::fontSizeCss(11));
                col->addWidget(caption);
                auto* combo = new QComboBox(box);
                combo->setObjectName(label);
                combo->setAccessibleName(label);
                combo->addItem(c.allText);
                // A choice the group no longer offers stays visible as long as it filters.
                const QStringList chosen = choices_.value(label);
                if (!chosen.isEmpty() && !values.contains(chosen.first()))
                    values.append(chosen.first());
                combo->addItems(values);
                // activated comes from the user's choice and not from setCurrentIndex(), so
                // syncing the box does not lead back here. Index 0 is the entry for all and
                // becomes an empty list, which setChoice() takes as no filter.
                connect(combo, &QComboBox::activated, this, [this, combo, label](int index) {
                    const QStringList v = index <= 0 ? QStringList() : QStringList { combo->itemText(index) };
                    // Waits for the next turn of the event loop because setChoice() can replace
                    // this very combo box, which is still inside its own signal here. With the
                    // screen as context the call lapses if the screen is gone by then.
                    QTimer::singleShot(0, this, [this, label, v] { setChoice(label, v); });
                });
                col->addWidget(combo);
                choicesLayout_->addWidget(box);
                choiceWidgets_.insert(label, combo);
            } else {
                auto* field = new MultiSelectFilterField(
                    label, values, choices_.value(label), frame_.accent,
                    [this, label](const QStringList& v) {
                        // Put off for the same reason as in the combo box: the rebuild may discard
                        // the field that is reporting.
                        QTimer::singleShot(0, this, [this, label, v] { setChoice(label, v); });
                    },
                    choicesHost_);
                if (!c.allText.isEmpty())
                    field->setEmptyText(c.allText);
                choicesLayout_->addWidget(field);
                choiceWidgets_.insert(label, field);
            }
        }
        // Made after the rest of the panel, they keep their place in it for the keyboard.
        if (panel_->layout())
            chainLayoutStops(panel_->layout());
    }
    syncChoiceWidgets();
}

// Brings the controls into line with choices_, which is the authority. This is what makes them
// follow clearFilters() or a setChoice() from code, where the key, and so the widgets, may stay
// the same.
void GroupScreen::syncChoiceWidgets()
{
    for (auto it = choiceWidgets_.begin(); it != choiceWidgets_.end(); ++it) {
        const QStringList chosen = choices_.value(it.key());
        if (auto* combo = qobject_cast<QComboBox*>(it.value())) {
            const QSignalBlocker quiet(combo);
            const int index = chosen.isEmpty() ? 0 : combo->findText(chosen.first(), Qt::MatchExactly);
            // findText() gives -1 for a text that is not listed, and qMax turns that into 0, the
            // entry for all.
            combo->setCurrentIndex(qMax(0, index));
        } else if (auto* field = qobject_cast<MultiSelectFilterField*>(it.value())) {
            field->setSelection(chosen);
        }
    }
}

// The one place where state becomes display, called after each change. The steps depend on one
// another: the group gives the offered values, the filters narrow the group, and the list picks
// from the filtered set. On an error or without a value it stops early and leaves the last group
// and filter result in place.
void GroupScreen::rebuild()
{
    const bool lf = isLf();
    // Title and sort bar are set before the early returns, so they follow a change of mode even
    // while no list is there.
    bar_->setTitle(title(lf));
    sortBar_->setShowOgOption(lf);
    sortBar_->setSort(sortField_, sortOrder_);

    const AsyncValue<QList<MemberData>> value = container_.read(*cell_);
    // Tested before the value, so an error takes the page even if the provider still holds a list.
    if (value.hasError()) {
        error_->setText(QStringLiteral("Fehler: ") + errorText(value.exception()));
        pages_->setCurrentWidget(errorPage_);
        return;
    }
    if (!value.hasValue()) {
        pages_->setCurrentWidget(loading_);
        return;
    }
    // Needed before the visibility test further down: a stacked widget hides its other pages, and
    // a list page inside a hidden one would count as not visible.
    pages_->setCurrentWidget(content_);

    const QList<MemberData>& cellList = value.value();
    // Tells lists apart by storage address and size instead of comparing members: 120 members
    // stored at address 4096 with the rule key "x" give "4096/120/x". groupRuleKey() has to change
    // whenever inGroup() would answer differently, or the old group stays.
    const QString key = QString::number(quintptr(cellList.constData())) + u'/' + QString::number(cellList.size())
        + u'/' + groupRuleKey();
    if (key != groupKey_) {
        groupKey_ = key;
        group_ = applyGroupRule(cellList);
        // Made with the group, so that no keystroke waits for it; it covers the group alone.
        names_ = std::make_shared<const MemberNameIndex>(group_);
        // The offered values come from the whole group and not from the filtered members, so a
        // choice in one control does not take values away from another.
        offered_.clear();
        for (const ChoiceControl& c : controls()) {
            if (c.field)
                offered_.insert(c.label, offeredValues(group_, c.field));
        }
    }
    refreshChoices(lf);

    filtered_ = applyFilters(group_);
    // Both cached lists belong to the previous result and are built again when someone asks.
    filteredRows_.reset();
    shownRows_.reset();
    // The count and the email button refer to the filtered members. The search inside the list
    // comes later and does not change either of them.
    if (count_) {
        count_->setText(QString::number(filtered_.size()) + frame_.countSuffix);
        barEmail_->setEnabled(!filtered_.isEmpty());
    }
    if (banner_) {
        // Counts the excluded ids themselves, including those of members who are not in the
        // current group.
        banner_->setVisible(!excluded_.isEmpty());
        bannerLabel_->setText(QString::number(excluded_.size()) + QStringLiteral(" Mitglied(er) ausgeschlossen"));
    }
    if (reset_)
        reset_->setVisible(hasActiveFilters());

    // Rows are sorted and handed to the view only while the list is on screen; typing in the
    // panel of a large group then costs the filter alone.
    if (!listPage_->isVisibleTo(this)) {
        // isVisibleTo() disregards whether the screen itself is shown yet, so the first call from
        // init() already decides correctly. Emptying the model keeps it from holding rows of an
        // earlier filter.
        model_->setMembers({});
        afterRebuild();
        return;
    }
    // The group is sorted once per sort; the filters then pick from that order. Equal members
    // keep the list's order, as they would sorting the filtered members themselves.
    const QString sortKey = groupKey_ + u'/' + QString::number(int(sortField_)) + u'/' + QString::number(int(sortOrder_));
    if (sortKey != sortedKey_) {
        sortedGroup_ = MemberSortBar::sortedPositions(group_, sortField_, sortOrder_);
        sortedKey_ = sortKey;
    }
    const QList<MemberData>& all = group_.source();
    std::vector<char> passed;
    if (filtered_.size() != group_.size()) {
        // Marks by position in the source list, which is why it has the size of that list. With 6
        // members, a group at 0, 2, 5 and 0 and 5 passing, the marks are 1 0 0 0 0 1; a sorted
        // group of 5, 2, 0 then yields 5, 0. If no one was filtered out the vector stays empty,
        // and the loop reads that as everyone passing.
        passed.assign(std::size_t(all.size()), 0);
        for (qsizetype i = 0; i < filtered_.size(); ++i)
            passed[std::size_t(filtered_.positionAt(i))] = 1;
    }
    // Folded once here, so the loop compares with a ready text. An empty needle switches the
    // search off.
    const QString needle = foldForSearch(listSearchText_);
    const MemberNameIndex* names = needle.isEmpty() ? nullptr : nameIndex(all);
    QList<qsizetype> positions;
    positions.reserve(filtered_.size());
    for (qsizetype p : std::as_const(sortedGroup_)) {
        if (!passed.empty() && !passed[std::size_t(p)])
            continue;
        if (!needle.isEmpty()
            && !(names && names->covers(p) ? names->matchesListText(p, needle) : matchesListSearch(all.at(p), needle)))
            continue;
        positions.append(p);
    }
    MemberSelection shown(all, std::move(positions));
    if (shown.isEmpty()) {
        empty_->setText(emptyText());
        listStack_->setCurrentWidget(empty_);
    } else {
        listStack_->setCurrentWidget(list_);
    }
    model_->setMembers(std::move(shown));
    // A call to shownMembers() since the reset above could have cached the rows the model held
    // before, so the cache is dropped again now that the new ones are in.
    shownRows_.reset();
    afterRebuild();
}

QString GroupScreen::emptyText() const
{
    return QStringLiteral("Keine Mitglieder gefunden");
}

// Only the two private mobile numbers are offered for messages, while the call action in
// runAction() also takes the private landline.
QList<std::optional<QString>> GroupScreen::messageNumbers(const MemberData& m) const
{
    return { m.mobilePrivate, m.mobilePrivate2 };
}

// Writes to the same members that the count in the bar gives. A search inside the list does not
// reduce the recipients.
void GroupScreen::sendEmailFromBar()
{
    sendEmailToMembers(filtered_);
}

// "All" means everyone who passes the group rule and the current filters. The members come from
// the provider and not from the screen's last result, so a list that is still loading is waited
// for and then filtered. whileAlive drops the answer if the screen has gone in the meantime.
void GroupScreen::sendEmailToAll()
{
    cellValue(container_, *cell_)
        .then(uiContext(),
            whileAlive(this,
                [this](
                    const QList<MemberData>& members) { sendEmailToMembers(applyFilters(applyGroupRule(members))); }))
        .onFailed(uiContext(), whileAlive(this, [](const std::exception&) {
            // The failed cell already shows its error in place of the list.
        }));
}

void GroupScreen::openExport()
{
    // The labels are fixed before the wait, in the mode of the moment of the click; the filters
    // are applied when the list arrives. A screen that gives no hand-over has no export, and the
    // call ends here.
    const std::optional<ExportHandOver> handOver = exportHandOver(isLf());
    if (!handOver)
        return;
    cellValue(container_, *cell_)
        .then(uiContext(),
            whileAlive(this,
                [this, handOver](const QList<MemberData>& members) {
                    MemberExportScreen::open(this, container_, applyFilters(applyGroupRule(members)).toList(),
                        handOver->fileLabel, handOver->title, handOver->presetLabels);
                }))
        .onFailed(uiContext(), whileAlive(this, [](const std::exception&) {
            // The failed cell already shows its error in place of the list.
        }));
}

// The addresses are collected first, so a group without any ends in the warning before the
// settings are read. They travel into the callback as a copy, and a filter changed during the wait
// no longer alters the recipients. The subject is filled without a member, since one text goes to
// all.
void GroupScreen::sendEmailToMembers(const MemberSelection& members)
{
    const QStringList addresses = groupEmailAddresses(members);
    if (addresses.isEmpty()) {
        SnackBarUtils::showWarningSnackBar(this, QStringLiteral("Keine Email-Adressen gefunden"));
        return;
    }
    cellValue(container_, settingsProvider)
        .then(uiContext(),
            whileAlive(this,
                [this, addresses](const SettingsData& settings) {
                    const QString body = groupEmailBody(emailTemplate(settings), settings);
                    const QString subject = TemplateService::fillSubject(
                        EmailSubjects::fromJson(settings.emailSubjects).resolve(subjectKey()), &settings);
                    sendBulkEmail(this, addresses, subject, body);
                }))
        .onFailed(uiContext(), whileAlive(this, [this](const std::exception& e) { showError(e); }));
}

// Carries out the button tapped on a card. Message and email need the settings and finish later,
// so their callbacks keep a copy of the member: the reference may belong to a row that a rebuild()
// has replaced by then.
void GroupScreen::runAction(GroupCardButton::Action action, const MemberData& m)
{
    switch (action) {
    case GroupCardButton::Action::call:
        // The mobile numbers stand before the landline.
        PhoneActionUtils::call(this, { m.mobilePrivate, m.mobilePrivate2, m.phonePrivate });
        return;
    case GroupCardButton::Action::message:
        cellValue(container_, settingsProvider)
            .then(uiContext(),
                whileAlive(this,
                    [this, m](const SettingsData& s) {
                        PhoneActionUtils::message(this, messageNumbers(m), s.defaultMessenger, messageText(m));
                    }))
            .onFailed(uiContext(), whileAlive(this, [this](const std::exception& e) { showError(e); }));
        return;
    case GroupCardButton::Action::email:
        cellValue(container_, settingsProvider)
            .then(uiContext(),
                whileAlive(this,
                    [this, m](const SettingsData& s) {
                        // Unlike the group email, body and subject are filled with this member's
                        // data. Without a template the body starts from an empty text, and without
                        // an address the draft opens with no recipient.
                        const QString body = TemplateService::fillTemplate(emailTemplate(s).value_or(QString()), m, s,
                            std::nullopt, TemplateService::signatureText(s));
                        const QString subject = TemplateService::fillSubject(
                            EmailSubjects::fromJson(s.emailSubjects).resolve(subjectKey()), &s, &m);
                        openEmailDraft(this, singleEmailRecipient(m).value_or(QString()), subject, body);
                    }))
            .onFailed(uiContext(), whileAlive(this, [this](const std::exception& e) { showError(e); }));
        return;
    case GroupCardButton::Action::exclude:
        excludeMember(m.memberId);
        return;
    }
}

void GroupScreen::showError(const std::exception& e)
{
    SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + errorText(e));
}

// Shows the text for two seconds. If no host is found for this screen, the message is dropped
// silently.
void GroupScreen::showFloatingMessage(const QString& text)
{
    if (SnackBarHost* host = SnackBarHost::forContext(this)) {
        SnackBarRequest request;
        request.text = text;
        request.durationMs = 2000;
        host->enqueue(request);
    }
}

// Explains the group in a dialog that lists the active extra filters when there are any. open()
// returns at once, so the caller goes on while the dialog stands, and the dialog deletes itself on
// closing.
void GroupScreen::showInfoDialog(const QString& title, const QString& description, const QStringList& activeExtras)
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("groupInfoDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    auto* heading = plainLabel(title, dialog);
    heading->setObjectName(QStringLiteral("title"));
    QFont big = heading->font();
    // Scales the theme's own size instead of fixing one: 10 points become 13.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    heading->setFont(big);
    column->addWidget(heading);
    auto* text = plainLabel(description, dialog);
    text->setObjectName(QStringLiteral("description"));
    text->setWordWrap(true);
    column->addWidget(text);
    if (!activeExtras.isEmpty()) {
        auto* extrasHeading = plainLabel(QStringLiteral("Aktive Zusatzfilter:"), dialog);
        extrasHeading->setObjectName(QStringLiteral("extrasHeading"));
        QFont bold = extrasHeading->font();
        bold.setBold(true);
        extrasHeading->setFont(bold);
        column->addWidget(extrasHeading);
        for (const QString& extra : activeExtras) {
            auto* line = plainLabel(QStringLiteral("• ") + extra, dialog);
            line->setObjectName(QStringLiteral("extra"));
            column->addWidget(line);
        }
    }
    auto* note = plainLabel(
        QStringLiteral("Gruppen-Email: Empfänger werden als BCC versendet (füreinander nicht sichtbar)."), dialog);
    note->setWordWrap(true);
    QFont italic = note->font();
    italic.setItalic(true);
    note->setFont(italic);
    column->addWidget(note);
    auto* ok = new QPushButton(QStringLiteral("Verstanden"), dialog);
    ok->setProperty("variant", QStringLiteral("text"));
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(ok, 0, Qt::AlignRight);
    dialog->setMinimumWidth(380);
    dialog->open();
}

// Returns the field and not the box around it. The box holds the caption and is in no layout yet,
// so the caller places the field's parentWidget(). A panel that never calls this has no field, and
// setMemberSearch() then stores its text directly.
QLineEdit* GroupScreen::makeMemberSearch(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto* caption = plainLabel(QStringLiteral("Mitglied suchen"), box);
    caption->setStyleSheet(QStringLiteral("color: %1; ").arg(AppTheme::current().ink(QColor(0x616161)).name()) + AppTheme::fontSizeCss(11));
    col->addWidget(caption);
    memberSearch_ = new QLineEdit(box);
    markAsSearchField(memberSearch_);
    memberSearch_->setPlaceholderText(QStringLiteral("Name eingeben..."));
    memberSearch_->setAccessibleName(QStringLiteral("Mitglied suchen"));
    memberSearch_->setClearButtonEnabled(true);
    addLeadingIcon(memberSearch_, symbolIcon(Symbol::Search, AppTheme::current().mutedText), QStringLiteral("Suche"));
    connect(memberSearch_, &QLineEdit::textChanged, this, [this](const QString& t) { setMemberSearch(t); });
    col->addWidget(memberSearch_);
    return memberSearch_;
}

QWidget* GroupScreen::makeExcludedBanner(QWidget* parent)
{
    banner_ = new QFrame(parent);
    banner_->setObjectName(QStringLiteral("excludedBanner"));
    banner_->setAttribute(Qt::WA_StyledBackground);
    banner_->setStyleSheet(QStringLiteral("QFrame#excludedBanner { background-color: #FFEBEE; border: 1px solid #EF9A9A;"
                                          " border-radius: 6px; }"));
    auto* row = new QHBoxLayout(banner_);
    row->setContentsMargins(10, 4, 6, 4);
    auto* icon = new QLabel(banner_);
    icon->setPixmap(symbolIcon(Symbol::PersonOff, QColor(0xC6, 0x28, 0x28)).pixmap(20, 20));
    row->addWidget(icon);
    bannerLabel_ = plainLabel(QString(), banner_);
    bannerLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().ink(QColor(0xC62828)).name()));
    row->addWidget(bannerLabel_, 1);
    auto* reset = new QPushButton(QStringLiteral("Zurücksetzen"), banner_);
    reset->setObjectName(QStringLiteral("excludedReset"));
    reset->setProperty("variant", QStringLiteral("text"));
    // Put off to the next turn of the event loop, because resetting hides the banner that contains
    // the button being clicked.
    connect(reset, &QPushButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { resetExcluded(); }); });
    row->addWidget(reset);
    // Starts hidden; rebuild() shows it as soon as someone is excluded.
    banner_->hide();
    return banner_;
}

QLabel* GroupScreen::makeHeading(const QString& text, QWidget* parent)
{
    auto* l = plainLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Returns an empty container. refreshChoices() fills it at the next rebuild() and does nothing in
// a panel that has not made one.
QWidget* GroupScreen::makeChoicesHost(QWidget* parent)
{
    choicesHost_ = new QWidget(parent);
    choicesLayout_ = new QVBoxLayout(choicesHost_);
    choicesLayout_->setContentsMargins(0, 0, 0, 0);
    choicesLayout_->setSpacing(8);
    return choicesHost_;
}

QPushButton* GroupScreen::makeResetButton(QWidget* parent)
{
    reset_ = new QPushButton(symbolIcon(Symbol::Close, frame_.accent), QStringLiteral("Filter zurücksetzen"), parent);
    reset_->setProperty("variant", QStringLiteral("text"));
    reset_->setLayoutDirection(Qt::RightToLeft); // the clear icon at the end
    // Deferred like the banner's button, since clearFilters() hides this one while its click would
    // still be running.
    connect(reset_, &QPushButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { clearFilters(); }); });
    reset_->hide();
    return reset_;
}

// Returns the checkbox, while the widget to be placed or hidden, with the subtitle in it, comes
// back through tile if the caller passes a pointer.
QCheckBox* GroupScreen::makeCheckTile(const QString& title, const QString& subtitle,
    std::function<void(bool)> onChanged, QWidget* parent, QWidget** tile)
{
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* check = new QCheckBox(title, box);
    check->setAccessibleName(title);
    // onChanged stores the new state before rebuild() reads it; the other way round the list would
    // lag one click behind. toggled also fires for setChecked() from code, which therefore
    // rebuilds as well.
    connect(check, &QCheckBox::toggled, this, [this, onChanged](bool on) {
        onChanged(on);
        rebuild();
    });
    col->addWidget(check);
    if (!subtitle.isEmpty()) {
        auto* sub = plainLabel(subtitle, box);
        sub->setStyleSheet(QStringLiteral("color: %1; margin-left: 24px; ").arg(AppTheme::current().mutedText.name()) + AppTheme::fontSizeCss(11));
        col->addWidget(sub);
    }
    if (tile)
        *tile = box;
    return check;
}

// Builds a tinted box with one row per icon and text. The first row is set in a heavier weight and
// so reads as the heading of the rest.
QWidget* GroupScreen::makeInfoBox(const QList<QPair<QIcon, QString>>& lines, const QColor& tint, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("groupInfoBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    QColor light = tint;
    light.setAlpha(28);
    // The background needs the form with alpha, since the plain name() drops it: an alpha of 28
    // becomes "#1c" in front of the colour's six digits, about 11 % opaque. The border uses the
    // full tint.
    box->setStyleSheet(QStringLiteral("QFrame#groupInfoBox { background-color: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(light.name(QColor::HexArgb), tint.name()));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(6);
    for (int i = 0; i < lines.size(); ++i) {
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel(box);
        icon->setPixmap(lines.at(i).first.pixmap(18, 18));
        row->addWidget(icon);
        auto* text = plainLabel(lines.at(i).second, box);
        text->setWordWrap(true);
        if (i == 0) {
            QFont f = text->font();
            f.setWeight(QFont::Medium);
            text->setFont(f);
        }
        row->addWidget(text, 1);
        col->addLayout(row);
    }
    return box;
}

// The button shows an icon only, so the tooltip doubles as its accessible name. The leading flag
// puts it at the start of the bar instead of among the actions.
QToolButton* GroupScreen::addAppBarButton(
    const QIcon& icon, const QString& tooltip, std::function<void()> onClick, bool leading)
{
    auto* b = new QToolButton(bar_);
    b->setIcon(icon);
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    connect(b, &QToolButton::clicked, this, [onClick] { onClick(); });
    if (leading)
        bar_->addLeadingWidget(b);
    else
        bar_->addActionWidget(b);
    return b;
}

} // namespace velun
