/*
 * Lets the user choose format, columns and data filters for a member list, then writes it as an
 * Excel or PDF file. The choices live in plain members (excel_, roles_, chosen_, filters_); each
 * setter stores its value and calls refresh(), which pushes the state back into the widgets and
 * recounts the members that pass. What differs between the og and lf data modes is applied by
 * rebuildForMode(), which refresh() runs when the mode no longer matches builtMode_.
 * exportMembers() takes the columns and filtered members of that moment and hands them to
 * saveExcel() or savePdf(), whose asynchronous steps all end in finishExport(), which clears the
 * busy state.
 */
#include "presentation/member/member_export_screen.h"

#include "core/errors/app_exception.h"
#include "core/theme/app_theme.h"
#include "core/utils/export_filename.h"
#include "core/utils/future_utils.h"
#include "core/utils/off_thread.h"
#include "core/access/accessible_interfaces.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/expansion_tile.h"
#include "core/widgets/labeled_checkbox.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/multi_select_filter_field.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/export_service_provider.h"
#include "domain/providers/import_service_providers.h"
#include "domain/providers/member_providers.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/export/export_service.h"
#include "domain/services/export/member_list_exporter.h"
#include "domain/services/missing_contact_filter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace velun {

namespace {

// Green is the accent of og and teal that of lf; accent() picks between them. lfFieldFrame is the
// resting border of the text fields in lf.
const QColor green(0x01, 0x81, 0x33);
const QColor teal(0x00, 0x79, 0x6B);
const QColor lfFieldFrame(0xB2, 0xDF, 0xDB);

// Serves both as the caption of the missing-contact filter and as its key in filterFields_,
// options_ and filters_, so activeFilterLabels() can look its selection up by this constant.
const QString missingName = u"Fehlende Daten"_s;

// The data mode in which a filter field is visible; rebuildForMode() evaluates it.
enum class Offered { og, lf, both };

// The eight filters in the order they apply and name the file; a null field is the
// missing-contact filter.
struct FilterDef {
    // Caption and key at once: filterFields_, options_ and filters_ are all indexed by it, so two
    // filters must not share a name.
    QString name;
    // Points at the MemberData member to compare, which lets dataFilter() and distinctValues()
    // treat the ordinary filters alike, without a branch per field.
    std::optional<QString> MemberData::* field;
    // Lets distinctValues() find the field again from a key. It stays empty for the
    // missing-contact filter, whose options are fixed rather than collected from members.
    QString key;
    Offered offered;
};

// Built on the first call and shared afterwards. A new filter needs just an entry here: its
// widget, options, matching and file name label all come from loops over this list.
const QList<FilterDef>& filterDefs()
{
    static const QList<FilterDef> defs{
        {u"Beitragsgruppe"_s, &MemberData::contributionGroup, u"contributionGroup"_s, Offered::og},
        {u"Unternehmen"_s, &MemberData::company1, u"company1"_s, Offered::og},
        {u"Betrieb"_s, &MemberData::location1, u"location1"_s, Offered::og},
        {u"Geschlecht"_s, &MemberData::gender, u"gender"_s, Offered::both},
        {u"Berufsgruppe"_s, &MemberData::activity, u"activity"_s, Offered::both},
        {u"Ortsgruppe"_s, &MemberData::ogName, u"ogName"_s, Offered::lf},
        {u"Wahlbetrieb"_s, &MemberData::preferredLocation, u"preferredLocation"_s, Offered::lf},
        {missingName, nullptr, QString(), Offered::both},
    };
    return defs;
}

// The chosen strings go unchanged to matchesMissingFilter() and, behind "ohne ", into the file
// name labels, so a new spelling here affects both.
const QStringList missingKinds{u"E-Mail"_s, u"Handy"_s, u"Telefonnummer"_s};

struct FieldGroup {
    QString title;
    QStringList keys;
};

// The keys must be ones that MemberListExporter::fieldKeys() knows, since setFieldChosen() ignores
// others. The reverse matters too: an exporter key without an entry here has no checkbox, yet
// starts out chosen and is exported.
const QList<FieldGroup>& fieldGroupDefs()
{
    static const QList<FieldGroup> groups{
        {u"Persönliche Daten"_s,
         {u"memberId"_s, u"salutation"_s, u"lastName"_s, u"firstName"_s, u"street"_s, u"postalCode"_s, u"city"_s,
          u"state"_s, u"birthDate"_s, u"gender"_s, u"famRs"_s, u"sbv"_s, u"velunAppId"_s}},
        {u"Kontakt"_s, {u"emailPrivate"_s, u"emailAih"_s, u"phonePrivate"_s, u"mobilePrivate"_s}},
        {u"Betrieb & Beruf"_s,
         {u"company1"_s, u"location1"_s, u"preferredLocation"_s, u"workLocation"_s, u"activity"_s}},
        {u"Mitgliedschaft"_s,
         {u"entryDate"_s, u"exitDate"_s, u"mteSince"_s, u"recruiterLastName"_s, u"recruiterFirstName"_s,
          u"contributionGroup"_s, u"ogName"_s}},
    };
    return groups;
}

// The one place that decides which columns are mandatory: the constructor disables their boxes,
// isFieldChosen() answers true for them, setFieldChosen() refuses to change them and
// rebuildForMode() adds the asterisk.
bool alwaysExported(const QString& key)
{
    return key == u"lastName" || key == u"firstName";
}

// Plain text is forced because QLabel otherwise guesses the format, and an error text or title
// containing angle brackets could be rendered as markup.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Hands back two things: the frame as the result and its layout through `column`, which overwrites
// whatever pointer the caller passed in. The frame owns the layout.
QFrame* card(QWidget* parent, QVBoxLayout*& column)
{
    auto* c = new QFrame(parent);
    c->setProperty("variant", u"card"_s);
    column = new QVBoxLayout(c);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    return c;
}

// A radio choice with a small grey line below; a click anywhere on it chooses it.
class Choice : public QWidget {
public:
    Choice(const QString& text, const QString& detail, QWidget* parent)
        : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        radio = new QRadioButton(text, this);
        radio->setAccessibleDescription(detail);
        radio->setCursor(Qt::PointingHandCursor);
        column->addWidget(radio);
        // The line belongs to the radio, which is the control; a click on it lands here. To a
        // screen reader it is the radio's description alone: as its label too it was said twice.
        auto* small = plainLabel(detail, this);
        small->setStyleSheet(u"color: %1; margin-left: 24px; "_s.arg(AppTheme::current().mutedText.name()) + AppTheme::fontSizeCss(11));
        small->setCursor(Qt::PointingHandCursor);
        markDecorative(small);
        column->addWidget(small);
    }
    // A child of this widget, so it lives as long as the choice does. The screen keeps this
    // pointer in excelChoice_ or pdfChoice_.
    QRadioButton* radio;

protected:
    // Going through click() keeps the button group's exclusivity and the toggled signal working as
    // for a direct click. On the choice that is already selected nothing changes, as an exclusive
    // group does not let its checked button be unchecked.
    void mouseReleaseEvent(QMouseEvent*) override { radio->click(); }
};

} // namespace

// Without `members` the screen follows allMembersProvider and can show the loading and error
// pages; with them it works on that fixed list. The widgets are built without their mode-dependent
// texts and colours, which the closing onMembersChanged() brings in through refresh().
MemberExportScreen::MemberExportScreen(ProviderContainer& container, std::optional<QList<MemberData>> members,
                                       const QString& fileLabel, std::optional<QString> title,
                                       QStringList presetFilterLabels, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , fixedMembers_(std::move(members))
    , fileLabel_(fileLabel)
    , title_(std::move(title))
    , presetFilterLabels_(std::move(presetFilterLabels))
{
    // The PDF list's hyphenation takes seconds to read; the user takes longer to choose.
    MemberListExporter::preparePdf();
    // Every exportable column starts chosen. The keys entered here are also the ones
    // setFieldChosen() accepts later.
    for (const QString& key : MemberListExporter::fieldKeys())
        chosen_.insert(key, true);
    roles_ = {{Role::board, false}, {Role::auditors, false}, {Role::strikeLeaders, false}};

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The title stays empty until rebuildForMode() sets either the caller's title or the one for
    // the mode.
    bar_ = new AppBar(QString(), this);
    column->addWidget(bar_);

    pages_ = new QStackedWidget(this);
    loading_ = new LoadingIndicator(QString(), pages_);
    pages_->addWidget(loading_);
    error_ = plainLabel(QString(), pages_);
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    pages_->addWidget(error_);

    content_ = new QWidget(pages_);
    auto* contentColumn = new QVBoxLayout(content_);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    auto* scroll = new QScrollArea(content_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* scrolled = new QWidget(scroll);
    auto* cards = new QVBoxLayout(scrolled);
    cards->setContentsMargins(16, 16, 16, 16);
    cards->setSpacing(12);
    scroll->setWidget(scrolled);
    contentColumn->addWidget(scroll, 1);

    // Collects the card titles so that rebuildForMode() can recolour them when the mode changes.
    auto cardTitle = [&](const QString& text, QWidget* parent) {
        auto* t = plainLabel(text, parent);
        cardTitles_.append(t);
        return t;
    };

    // Format, with the role sheets while "Excel" is chosen.
    QVBoxLayout* formatColumn = nullptr;
    QFrame* formatCard = card(scrolled, formatColumn);
    formatColumn->addWidget(cardTitle(u"Format"_s, formatCard));
    auto* choices = new QHBoxLayout;
    auto* excel = new Choice(u"Excel"_s, u"Re-importierbar"_s, formatCard);
    auto* pdf = new Choice(u"PDF"_s, u"Druckformat"_s, formatCard);
    excelChoice_ = excel->radio;
    pdfChoice_ = pdf->radio;
    // Radio buttons exclude each other by themselves only among siblings. These two sit in
    // separate Choice widgets, so the group is what makes them alternatives.
    auto* group = new QButtonGroup(this);
    group->addButton(excelChoice_);
    group->addButton(pdfChoice_);
    // Checked before the signals are connected: otherwise setExcel() would run refresh() here,
    // while most of the widgets it touches do not exist yet.
    excelChoice_->setChecked(true);
    // Switching the format emits toggled from both radios, once with false and once with true.
    // Reacting to true alone makes one switch call setExcel() once.
    connect(excelChoice_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setExcel(true);
    });
    connect(pdfChoice_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setExcel(false);
    });
    choices->addWidget(excel, 1);
    choices->addWidget(pdf, 1);
    formatColumn->addLayout(choices);
    roleArea_ = new QWidget(formatCard);
    roleColumn_ = new QVBoxLayout(roleArea_);
    roleColumn_->setContentsMargins(0, 8, 0, 0);
    roleColumn_->setSpacing(4);
    auto* roleTitle = plainLabel(u"Rollen mitexportieren"_s, roleArea_);
    roleTitle->setStyleSheet(u"font-weight: bold;"_s);
    roleColumn_->addWidget(roleTitle);
    auto* roleHint = plainLabel(u"Re-importierbare Zusatzblätter (volle Mitgliederdaten). Historie ausgenommen."_s, roleArea_);
    roleHint->setWordWrap(true);
    roleHint->setStyleSheet(u"color: %1; "_s.arg(AppTheme::current().mutedText.name()) + AppTheme::fontSizeCss(11));
    roleColumn_->addWidget(roleHint);
    for (Role r : {Role::board, Role::auditors, Role::strikeLeaders}) {
        // `r` is captured by value because the callback runs long after the loop has ended. The
        // text is filled in afterwards, as the caption of the board box depends on the mode.
        auto* box = new LabeledCheckbox(QString(), false, [this, r](bool on) { setRole(r, on); }, true, false, roleArea_);
        roleBoxes_.insert(r, box);
        roleColumn_->addWidget(box);
    }
    // These two captions are the same whenever the boxes are visible, so they are set once;
    // rebuildForMode() sets the one for Role::board.
    roleBoxes_[Role::auditors]->label()->setText(u"Kassenprüfer"_s);
    roleBoxes_[Role::strikeLeaders]->label()->setText(u"Streikleiter"_s);
    formatColumn->addWidget(roleArea_);
    cards->addWidget(formatCard);

    // Columns in four groups, all closed at first.
    QVBoxLayout* columnsColumn = nullptr;
    QFrame* columnsCard = card(scrolled, columnsColumn);
    auto* columnsHead = new QHBoxLayout;
    columnsHead->addWidget(cardTitle(u"Spalten"_s, columnsCard));
    columnsHead->addStretch(1);
    chosenCount_ = plainLabel(QString(), columnsCard);
    chosenCount_->setStyleSheet(u"color: %1; "_s.arg(AppTheme::current().mutedText.name()) + AppTheme::fontSizeCss(12));
    columnsHead->addWidget(chosenCount_);
    columnsColumn->addLayout(columnsHead);
    for (const FieldGroup& g : fieldGroupDefs()) {
        auto* tile = new ExpansionTile(QIcon(), g.title, false, columnsCard);
        groups_.append(tile);
        for (const QString& key : g.keys) {
            auto* box = new QCheckBox(tile->body());
            // Matches the initial state of chosen_ and comes before the connect below, so building
            // the boxes does not trigger setFieldChosen().
            box->setChecked(true);
            if (alwaysExported(key)) {
                // Every export carries the name, so these two cannot be switched off.
                box->setEnabled(false);
                box->setStyleSheet(u"QCheckBox { font-weight: bold; "_s + AppTheme::fontSizeCss(13) + u" }"_s);
            } else {
                box->setStyleSheet(u"QCheckBox { "_s + AppTheme::fontSizeCss(13) + u" }"_s);
                connect(box, &QCheckBox::toggled, this, [this, key](bool on) { setFieldChosen(key, on); });
            }
            // The box has no text yet; rebuildForMode() looks the label up by this key, since the
            // wording differs between og and lf.
            fieldBoxes_.insert(key, box);
            tile->bodyLayout()->addWidget(box);
        }
        columnsColumn->addWidget(tile);
    }
    cards->addWidget(columnsCard);

    // Filters on the data.
    QVBoxLayout* filtersColumn = nullptr;
    QFrame* filtersCard = card(scrolled, filtersColumn);
    filtersColumn->addWidget(cardTitle(u"Datenfilter"_s, filtersCard));
    filterColumn_ = new QVBoxLayout;
    filterColumn_->setSpacing(8);
    filtersColumn->addLayout(filterColumn_);
    for (const FilterDef& f : filterDefs()) {
        const QString name = f.name;
        // Options and selection start empty and are filled by onMembersChanged() and
        // refreshFilterRows(). The green is a starting value that rebuildForMode() replaces with
        // the accent of the mode.
        auto* field = new MultiSelectFilterField(
            name, {}, {}, green, [this, name](const QStringList& s) { setFilterSelection(name, s); }, filtersCard);
        filterFields_.insert(name, field);
        filterColumn_->addWidget(field);
    }
    cards->addWidget(filtersCard);
    cards->addStretch(1);

    // The bottom bar.
    auto* bottom = new QFrame(content_);
    bottom->setObjectName(u"exportBottomBar"_s);
    bottom->setAutoFillBackground(true);
    auto* shadow = new QGraphicsDropShadowEffect(bottom);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, -2);
    shadow->setColor(QColor(0, 0, 0, 60));
    bottom->setGraphicsEffect(shadow);
    auto* bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(16, 10, 16, 14);
    bottomColumn->setSpacing(8);
    count_ = plainLabel(QString(), bottom);
    count_->setStyleSheet(u"color: %1; "_s.arg(AppTheme::current().mutedText.name()) + AppTheme::fontSizeCss(13));
    bottomColumn->addWidget(count_);
    exportButton_ = new QPushButton(bottom);
    exportButton_->setMinimumHeight(44);
    // The button gets a layout of its own instead of a button text and icon, so that the spinner
    // can take the icon's place while an export runs.
    auto* buttonRow = new QHBoxLayout(exportButton_);
    buttonRow->setContentsMargins(12, 0, 12, 0);
    buttonRow->setSpacing(8);
    exportIcon_ = new QLabel(exportButton_);
    exportIcon_->setPixmap(symbolIcon(Symbol::Download, Qt::white).pixmap(20, 20));
    exportSpinner_ = new CircularProgressIndicator(exportButton_);
    exportSpinner_->setFixedSize(18, 18);
    exportSpinner_->hide();
    exportText_ = plainLabel(QString(), exportButton_);
    // The three widgets cover the button's middle; being transparent for the mouse, they let hover
    // and clicks reach the button beneath.
    for (QWidget* w : {static_cast<QWidget*>(exportIcon_), static_cast<QWidget*>(exportSpinner_),
                       static_cast<QWidget*>(exportText_)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    buttonRow->addStretch(1);
    buttonRow->addWidget(exportIcon_);
    buttonRow->addWidget(exportSpinner_);
    buttonRow->addWidget(exportText_);
    buttonRow->addStretch(1);
    connect(exportButton_, &QPushButton::clicked, this, [this] { exportMembers(); });
    bottomColumn->addWidget(exportButton_);
    contentColumn->addWidget(bottom);

    pages_->addWidget(content_);
    column->addWidget(pages_, 1);

    // A mode change needs no handler of its own: refresh() compares builtMode_ with the current
    // mode and restyles when they differ.
    container_.listen(activeViewProvider, this, [this] { refresh(); });
    // A fixed list does not depend on the provider, so later changes to all members must not alter
    // it or its filter options.
    if (!fixedMembers_)
        container_.listen(allMembersProvider, this, [this] { onMembersChanged(); });
    // Has to come last, because it fills the filter fields and then runs refresh(), which touches
    // nearly every widget created above.
    onMembersChanged();
}

// The navigator is looked up before the screen is created, so a `context` without one yields null
// and leaves nothing behind. Otherwise the result is the screen that was just pushed.
MemberExportScreen* MemberExportScreen::open(QWidget* context, ProviderContainer& container,
                                             std::optional<QList<MemberData>> members, const QString& fileLabel,
                                             std::optional<QString> title, QStringList presetFilterLabels)
{
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return nullptr;
    auto* screen = new MemberExportScreen(container, std::move(members), fileLabel, std::move(title),
                                          std::move(presetFilterLabels));
    nav->push(screen);
    return screen;
}

// Same order as filterDefs(), computed once. setFilterSelection() uses it to recognise valid
// names.
const QStringList& MemberExportScreen::filterNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (const FilterDef& f : filterDefs())
            n << f.name;
        return n;
    }();
    return names;
}

// Read from the provider on each call, so the answer can change between two calls; saveExcel()
// therefore keeps a copy for the length of an export.
QString MemberExportScreen::mode() const
{
    return container_.read(activeViewProvider);
}

QColor MemberExportScreen::accent() const
{
    return lf() ? teal : green;
}

// Gives an empty list while the provider has no value, whether it is still loading or has failed.
// Callers that must tell these cases apart have to ask the provider, as refresh() does.
QList<MemberData> MemberExportScreen::givenMembers() const
{
    if (fixedMembers_)
        return *fixedMembers_;
    const AsyncValue<QList<MemberData>> all = container_.read(allMembersProvider);
    return all.hasValue() ? all.value() : QList<MemberData>();
}

// Fills the options before refresh() sets the selections, so that each field knows its values by
// the time a selection arrives. It does not write to filters_ itself.
void MemberExportScreen::onMembersChanged()
{
    // The filter options come from every given member, not only those the other filters keep.
    const QList<MemberData> members = givenMembers();
    options_.clear();
    // A null field marks the missing-contact filter, which offers the fixed kinds instead of
    // values found in the data.
    for (const FilterDef& f : filterDefs())
        options_.insert(f.name, f.field ? distinctValues(members, f.key) : missingKinds);
    for (auto it = filterFields_.cbegin(); it != filterFields_.cend(); ++it)
        it.value()->setOptions(options_.value(it.key()));
    refresh();
}

// Applies everything that depends on og or lf and nothing else; the user's choices are put into
// the widgets by refresh(). It must be able to undo its own work, so each lf style has an og
// branch that restores the default.
void MemberExportScreen::rebuildForMode()
{
    const bool isLf = lf();
    const QColor color = accent();
    // A title passed by the caller wins in both modes. Without one, lf gives "WB Liste Export" and
    // og "OG Liste Export".
    bar_->setTitle(title_.value_or((isLf ? u"WB"_s : u"OG"_s) + u" Liste Export"_s));
    bar_->setBackgroundColor(isLf ? teal : QColor());
    bar_->titleLabel()->setStyleSheet(isLf ? u"color: white;"_s : QString());
    for (QLabel* t : cardTitles_)
        t->setStyleSheet(u"color: %1; font-weight: bold; "_s.arg(color.name()) + AppTheme::fontSizeCss(15));
    // In lf the screen's primary colour is teal: selections and highlights follow it too.
    QPalette own = palette();
    // For og the colour is taken from the application's palette, not from the screen's own, which
    // may still hold the teal of an earlier lf build.
    own.setColor(QPalette::Highlight, isLf ? teal : QApplication::palette().color(QPalette::Highlight));
    setPalette(own);
    // The style draws ticks and radio dots in the text colour; the labels keep theirs.
    const auto tint = [&color](QWidget* w) {
        // Just the active and inactive groups are coloured, so a disabled box, such as those of
        // the two name columns, keeps the palette's disabled text colour.
        QPalette p = w->palette();
        p.setColor(QPalette::Active, QPalette::Text, color);
        p.setColor(QPalette::Inactive, QPalette::Text, color);
        w->setPalette(p);
    };
    tint(excelChoice_);
    tint(pdfChoice_);
    for (LabeledCheckbox* box : std::as_const(roleBoxes_))
        tint(box->checkBox());
    // In lf the text fields of the screen and of its dialogs (the workbook password) take the
    // teal frames; og keeps the application's.
    setStyleSheet(isLf ? u"QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit,"
                         " QTimeEdit, QDateTimeEdit { border: 1px solid %1; selection-background-color: %2; }"
                         "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus,"
                         " QDoubleSpinBox:focus, QDateEdit:focus, QTimeEdit:focus, QDateTimeEdit:focus"
                         " { border: 2px solid %2; padding: 6px 8px; }"_s.arg(lfFieldFrame.name(), teal.name())
                       : QString());
    roleBoxes_[Role::board]->label()->setText(isLf ? u"Fraktionsmitglieder"_s : u"Vorstand"_s);
    // In lf the board box alone remains, which is why exportMembers() looks at that role alone in
    // this mode.
    roleBoxes_[Role::auditors]->setVisible(!isLf);
    roleBoxes_[Role::strikeLeaders]->setVisible(!isLf);
    for (ExpansionTile* tile : std::as_const(groups_))
        tile->setChevronColor(color);

    const FieldLabels& labels =
        isLf ? ColumnMappingService::listenfuehrerFieldLabels() : ColumnMappingService::stammdatenFieldLabels();
    for (auto it = fieldBoxes_.cbegin(); it != fieldBoxes_.cend(); ++it) {
        // A key without a label in the mapping shows the key itself rather than an empty checkbox.
        const QString label = labels.value(it.key(), it.key());
        it.value()->setText(alwaysExported(it.key()) ? label + u" *"_s : label);
        tint(it.value());
    }
    for (const FilterDef& f : filterDefs()) {
        MultiSelectFilterField* field = filterFields_.value(f.name);
        // The comparison covers both one-mode cases. "Ortsgruppe" is offered in lf, so the inner
        // test is true and equals isLf in lf; for "Unternehmen" it is false and equals isLf in og.
        // "Geschlecht" passes through the first test in either mode.
        field->setVisible(f.offered == Offered::both || (f.offered == Offered::lf) == isLf);
        field->setAccentColor(color);
        QColor frame = color;
        frame.setAlphaF(0.5);
        field->setFrameColor(frame);
    }
    exportButton_->setStyleSheet(
        u"QPushButton { background-color: %1; border: none; border-radius: 8px; } "
        "QPushButton:disabled { background-color: %2; }"_s.arg(color.name(), color.lighter(130).name()));
    exportText_->setStyleSheet(u"color: white; font-weight: bold; "_s + AppTheme::fontSizeCss(14));
    // Recorded at the end, this tells refresh() that the widgets now fit the mode, so it skips the
    // rebuild until the mode changes again.
    builtMode_ = mode();
}

// Brings the widgets in line with the stored state and may be called at any time after
// construction. With provider data it shows the error or loading page and stops early when there
// is no value; a fixed list goes straight to the content.
void MemberExportScreen::refresh()
{
    if (!fixedMembers_) {
        const AsyncValue<QList<MemberData>> all = container_.read(allMembersProvider);
        // The value is tested before the error, so the error page appears only when there are no
        // members to show.
        if (!all.hasValue()) {
            if (all.hasError()) {
                error_->setText(u"Fehler: "_s + errorText(all.exception()));
                pages_->setCurrentWidget(error_);
            } else {
                pages_->setCurrentWidget(loading_);
            }
            // The title bar is visible above the error and loading pages too, so its title and
            // colour have to follow the mode even here.
            if (builtMode_ != mode())
                rebuildForMode();
            return;
        }
    }
    pages_->setCurrentWidget(content_);
    if (builtMode_ != mode())
        rebuildForMode();

    roleArea_->setVisible(excel_);
    // Needed when setExcel() was called from code rather than by a click. For setExcel(false) the
    // Excel radio is still checked, so the PDF radio gets checked; its signal calls
    // setExcel(false) again, and that nested refresh() finds both in agreement and goes no deeper.
    if (excelChoice_->isChecked() != excel_)
        (excel_ ? excelChoice_ : pdfChoice_)->setChecked(true);
    for (auto it = roleBoxes_.cbegin(); it != roleBoxes_.cend(); ++it)
        it.value()->setValue(roles_.value(it.key()));
    for (auto it = fieldBoxes_.cbegin(); it != fieldBoxes_.cend(); ++it) {
        // Without the blocker each changed box would emit toggled, call setFieldChosen() and start
        // another refresh() in the middle of this loop.
        const QSignalBlocker block(it.value());
        it.value()->setChecked(isFieldChosen(it.key()));
    }
    // The two mandatory name columns are included, so the number does not fall to zero when the
    // user switches everything else off.
    chosenCount_->setText(QString::number(activeSelectedFields().size()) + u" ausgewählt"_s);
    refreshFilterRows();

    // Counted, not copied: a filter change must not copy thousands of rows on the window's thread.
    const QList<MemberData> all = givenMembers();
    // No filter function means that nobody is excluded, so the total is used without walking the
    // list. With 200 members of whom 35 match, the label reads "35 von 200 Mitgliedern werden
    // exportiert".
    const auto passes = dataFilter();
    const qsizetype kept = passes ? std::count_if(all.cbegin(), all.cend(), *passes) : all.size();
    count_->setText(u"%1 von %2 Mitgliedern werden exportiert"_s.arg(kept).arg(all.size()));
    exportText_->setText(excel_ ? u"Als Excel exportieren"_s : u"Als PDF exportieren"_s);
    // The text is a label inside the button: the button says it itself.
    exportButton_->setAccessibleName(exportText_->text());
    // busy_ swaps icon and spinner and disables the button, so setBusy() has just to store the
    // flag and refresh.
    exportIcon_->setVisible(!busy_);
    exportSpinner_->setVisible(busy_);
    exportButton_->setEnabled(!busy_);
}

// A filter the user has not touched has no entry in filters_; value() then gives an empty list,
// which shows as no selection.
void MemberExportScreen::refreshFilterRows()
{
    for (auto it = filterFields_.cbegin(); it != filterFields_.cend(); ++it)
        it.value()->setSelection(filters_.value(it.key()));
}

// Used by the radios and by callers alike; refresh() brings the radios into line when the change
// did not come from them.
void MemberExportScreen::setExcel(bool excel)
{
    excel_ = excel;
    refresh();
}

bool MemberExportScreen::role(Role r) const
{
    return roles_.value(r);
}

void MemberExportScreen::setRole(Role r, bool on)
{
    roles_[r] = on;
    refresh();
}

LabeledCheckbox* MemberExportScreen::roleBox(Role r) const
{
    return roleBoxes_.value(r);
}

// The names count as chosen whatever chosen_ says, and a key missing from chosen_ counts as not
// chosen.
bool MemberExportScreen::isFieldChosen(const QString& key) const
{
    return alwaysExported(key) || chosen_.value(key);
}

// Unknown keys are turned away because operator[] below would add them to chosen_, which is meant
// to hold exactly the exporter's keys.
void MemberExportScreen::setFieldChosen(const QString& key, bool chosen)
{
    if (alwaysExported(key) || !chosen_.contains(key))
        return;
    chosen_[key] = chosen;
    refresh();
}

QStringList MemberExportScreen::filterSelection(const QString& name) const
{
    return filters_.value(name);
}

// Replaces the whole selection of that filter; an empty list switches it off. Names outside
// filterNames() are ignored, so no entry arises that has no filter behind it.
void MemberExportScreen::setFilterSelection(const QString& name, const QStringList& values)
{
    if (!filterNames().contains(name))
        return;
    filters_[name] = values;
    refresh();
}

// Walks the exporter's key list instead of chosen_ or the checkboxes, so the result follows the
// exporter's order, whatever the grouping on screen or the order of clicks.
QStringList MemberExportScreen::activeSelectedFields() const
{
    QStringList keys;
    for (const QString& key : MemberListExporter::fieldKeys()) {
        if (isFieldChosen(key))
            keys << key;
    }
    return keys;
}

// Returns nothing when no filter is set, which callers treat as "everyone passes". Otherwise
// values within one filter are alternatives and the filters are combined: with two occupations and
// one gender chosen, a member needs that gender and either occupation. refresh() and
// applyDataFilters() share this function, so the count shown and the rows exported follow the same
// rule.
std::optional<std::function<bool(const MemberData&)>> MemberExportScreen::dataFilter() const
{
    struct Active {
        std::optional<QString> MemberData::* field;
        QSet<QString> values;
    };
    QList<Active> active;
    QStringList missing;
    for (const FilterDef& f : filterDefs()) {
        const QStringList chosen = filters_.value(f.name);
        // An empty selection means no restriction, not that nothing matches.
        if (chosen.isEmpty())
            continue;
        if (f.field)
            active.append({f.field, QSet<QString>(chosen.begin(), chosen.end())});
        else
            missing = chosen;
    }
    if (active.isEmpty() && missing.isEmpty())
        return std::nullopt;
    // The selections are captured by value, so the function keeps working on the state it was made
    // from even if filters_ changes afterwards.
    return [active, missing](const MemberData& m) {
        const bool passes = std::all_of(active.cbegin(), active.cend(), [&](const Active& a) {
            // A member whose field is unset fails the filter on that field, since there is no
            // value that could match.
            const auto& v = m.*a.field;
            return v && a.values.contains(*v);
        });
        return passes && (missing.isEmpty() || matchesMissingFilter(m, missing));
    };
}

QList<MemberData> MemberExportScreen::applyDataFilters(const QList<MemberData>& members) const
{
    const auto passes = dataFilter();
    // Without a filter the list is returned as it is; QList shares its data, so the members are
    // not copied.
    if (!passes)
        return members;
    QList<MemberData> out;
    for (const MemberData& m : members) {
        if ((*passes)(m))
            out.append(m);
    }
    return out;
}

// Looks the key up in filterDefs() and reads the member directly; a key that no filter uses goes
// through MemberListExporter::memberFieldValue() instead.
QStringList MemberExportScreen::distinctValues(const QList<MemberData>& members, const QString& key)
{
    std::optional<QString> MemberData::* field = nullptr;
    for (const FilterDef& f : filterDefs()) {
        if (f.key == key && !key.isEmpty())
            field = f.field;
    }
    QSet<QString> seen;
    for (const MemberData& m : members) {
        // Unset and empty values both end up as an empty string and are dropped below, so the
        // filter offers no blank option.
        const QString v = field ? (m.*field).value_or(QString()) : MemberListExporter::memberFieldValue(m, key);
        if (!v.isEmpty())
            seen.insert(v);
    }
    QStringList out(seen.begin(), seen.end());
    // A QSet has no dependable order, so sorting is what keeps the options in the same sequence
    // from one call to the next.
    std::sort(out.begin(), out.end());
    return out;
}

// Preset labels come first, then the chosen values in the order of filterDefs(), then the missing
// kinds. A preset "A" with gender "w" and missing "E-Mail" gives "A", "w", "ohne E-Mail".
QStringList MemberExportScreen::activeFilterLabels() const
{
    QStringList labels = presetFilterLabels_;
    for (const FilterDef& f : filterDefs()) {
        // The missing-contact selection is left out here because it is appended below with its
        // prefix; "E-Mail" alone would read as the opposite.
        if (f.field)
            labels += filters_.value(f.name);
    }
    for (const QString& kind : filters_.value(missingName))
        labels << u"ohne "_s + kind;
    return labels;
}

// Reads the current format, filters and mode, so the export functions call it before their first
// asynchronous step, while these still describe the members being written.
QString MemberExportScreen::suggestedFileName() const
{
    return buildExportFilename(excel_ ? u"xlsx"_s : u"pdf"_s, fileLabel_, activeFilterLabels(),
                               lf() ? u"wb"_s : u"og"_s);
}

void MemberExportScreen::setBusy(bool busy)
{
    busy_ = busy;
    refresh();
}

// `kind` is 0 for success, 1 for a cancelled save and anything else for an error, whose message
// gets the prefix. The busy state ends first, so the button is usable again in each of the three
// cases.
void MemberExportScreen::finishExport(const QString& message, int kind)
{
    setBusy(false);
    if (kind == 0)
        SnackBarUtils::showSuccessSnackBar(this, message);
    else if (kind == 1)
        SnackBarUtils::showWarningSnackBar(this, message);
    else
        SnackBarUtils::showErrorSnackBar(this, u"Fehler beim Export: "_s + message);
}

// The guard keeps a second export from starting while one runs, also when this is called from code
// and not by the button. Once busy is set, every path through saveExcel() or savePdf() has to
// reach finishExport(), or the button stays disabled.
void MemberExportScreen::exportMembers()
{
    if (busy_)
        return;
    const QStringList keys = activeSelectedFields();
    setBusy(true);
    const QList<MemberData> members = applyDataFilters(givenMembers());
    if (excel_) {
        // The auditor and strike leader flags can still be set from og although lf hides their
        // boxes, so lf asks about the board alone. With strike leaders ticked in og and the board
        // off, switching to lf gives a plain workbook.
        const bool withRoles = lf() ? role(Role::board)
                                    : role(Role::board) || role(Role::auditors) || role(Role::strikeLeaders);
        saveExcel(members, keys, withRoles);
    } else {
        savePdf(members, keys);
    }
}

// Runs in three asynchronous steps: get the column titles, build the workbook, let the service
// save it. The continuations use `this`, so each one is wrapped in whileAlive().
void MemberExportScreen::saveExcel(const QList<MemberData>& members, const QStringList& keys, bool withRoles)
{
    // Mode, file name and roles are copied before the first step and captured by value. The user
    // can go on changing the screen meanwhile without mixing new choices into the running export.
    const bool isLf = lf();
    const QString dataMode = mode();
    const QString fileName = suggestedFileName();
    const bool board = role(Role::board), auditors = role(Role::auditors), strikeLeaders = role(Role::strikeLeaders);
    auto service = container_.read(exportServiceProvider);
    auto fail = [this](const std::exception& e) { finishExport(errorText(e), 2); };

    // lf workbooks always carry the built-in titles, so the import's default reads them.
    QFuture<ColumnMapping> titles =
        isLf ? QtFuture::makeReadyFuture(ColumnMappingService::defaultListenfuehrerMapping())
             : container_.read(columnMappingServiceProvider)->getXlsxMapping();
    // The inner futures are not returned from the continuations, so an outer onFailed() does not
    // see their failures. That is why each of the three levels has its own; the outermost covers
    // the title lookup and exceptions thrown while the next step is being started.
    onUiThread(titles)
        .then(uiContext(),
            whileAlive(this,
                [=, this](const ColumnMapping& mapping) {
                    // The workbook is written on the pool: 20,000 members take a moment.
                    QFuture<QByteArray> bytes = withRoles
                        ? service->exportMembersToExcelWithRoles(
                            members, keys, mapping, dataMode, auditors, board, strikeLeaders)
                        : runOffThread([service, members, keys, mapping] {
                              // The plain export returns its bytes directly and so has to be moved
                              // off the thread here, while the variant with roles already returns
                              // a future. The lambda holds copies of what it needs and does not
                              // touch the screen.
                              return service->exportMembersToExcel(members, keys, mapping);
                          });
                    onUiThread(bytes)
                        .then(uiContext(),
                            whileAlive(this,
                                [=, this](const QByteArray& file) {
                                    onUiThread(service->saveExcelFile(this, file, fileName))
                                        .then(uiContext(),
                                            whileAlive(this,
                                                [this](bool saved) {
                                                    // A false result is reported as a cancelled export
                                                    // with a warning; real errors arrive through
                                                    // onFailed() instead.
                                                    finishExport(
                                                        saved ? u"Excel exportiert"_s : u"Export abgebrochen"_s,
                                                        saved ? 0 : 1);
                                                }))
                                        .onFailed(uiContext(), whileAlive(this, fail));
                                }))
                        .onFailed(uiContext(), whileAlive(this, fail));
                }))
        .onFailed(uiContext(), whileAlive(this, fail));
}

// The same pattern as saveExcel() with one step fewer, as the headings need no lookup. The role
// choices play no part here, in keeping with refresh() hiding their area for PDF.
void MemberExportScreen::savePdf(const QList<MemberData>& members, const QStringList& keys)
{
    // PDF headings come from the built-in field labels of the mode, whereas an og workbook takes
    // its titles from the column mapping service.
    const FieldLabels labels =
        lf() ? ColumnMappingService::listenfuehrerFieldLabels() : ColumnMappingService::stammdatenFieldLabels();
    const QString fileName = suggestedFileName();
    auto service = container_.read(exportServiceProvider);
    auto fail = [this](const std::exception& e) { finishExport(errorText(e), 2); };
    // Rendering and saving each have their own onFailed(), because the save future is started
    // inside the continuation and not passed on to this chain.
    onUiThread(service->exportMembersToPdf(members, keys, labels))
        .then(uiContext(),
            whileAlive(this,
                [=, this](const QByteArray& file) {
                    onUiThread(service->savePdfFile(this, file, fileName))
                        .then(uiContext(),
                            whileAlive(this,
                                [this](bool saved) {
                                    finishExport(saved ? u"PDF exportiert"_s : u"Export abgebrochen"_s, saved ? 0 : 1);
                                }))
                        .onFailed(uiContext(), whileAlive(this, fail));
                }))
        .onFailed(uiContext(), whileAlive(this, fail));
}

} // namespace velun
