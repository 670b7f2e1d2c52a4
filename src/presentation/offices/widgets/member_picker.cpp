/*
 * Runs the member search as a small state machine driven by the text of the search field. Text
 * changes and new data from the member cell both end in rebuild, which filters the loaded members
 * and picks what the stacked area shows: matches, a message, the loading indicator or nothing.
 * Choosing a match keeps a copy of the member, fills the row below and empties the field, which
 * closes the matches through the same path. The two signals let placeWithForm divide the space
 * between the results and the screen's form.
 */
#include "presentation/offices/widgets/member_picker.h"

#include "core/theme/app_theme.h"

#include "core/utils/isolated_text.h"
#include "core/utils/search_fold.h"
#include "core/access/accessible_interfaces.h"
#include "core/widgets/control_character_filter.h"
#include "core/widgets/line_edit_icon.h"
#include "core/state/providers.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/member_providers.h"
#include "presentation/offices/widgets/office_ui.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {

// Indexes into area_, so the order must equal that of the addWidget calls in the constructor:
// list, message, indicator, blank widget.
enum Page { ResultsPage, MessagePage, LoadingPage, HiddenPage };

} // namespace

MemberPicker::MemberPicker(ProviderContainer& container, const QColor& accent, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* caption = new QLabel(QStringLiteral("Mitglied suchen"), this);
    column->addWidget(caption);
    auto* searchRow = new QHBoxLayout;
    search_ = new QLineEdit(this);
    markAsSearchField(search_);
    search_->setPlaceholderText(QStringLiteral("Name eingeben..."));
    search_->setAccessibleName(QStringLiteral("Mitglied suchen"));
    caption->setBuddy(search_);
    addLeadingIcon(search_, symbolIcon(Symbol::Search, AppTheme::current().mutedText), QStringLiteral("Suche"));
    searchRow->addWidget(search_, 1);
    clear_ = office_ui::iconButton(symbolIcon(Symbol::Close, AppTheme::current().mutedText), QStringLiteral("Leeren"), this);
    clear_->hide();
    searchRow->addWidget(clear_);
    column->addLayout(searchRow);

    area_ = new QStackedWidget(this);
    results_ = new QListWidget(area_);
    results_->setObjectName(QStringLiteral("memberResults"));
    results_->setSpacing(4);
    results_->setAccessibleName(QStringLiteral("Gefundene Mitglieder"));
    area_->addWidget(results_);
    message_ = new QLabel(area_);
    // Error texts are shown in this label; as plain text, any markup characters in them appear
    // literally.
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    area_->addWidget(message_);
    area_->addWidget(new CircularProgressIndicator(area_));
    // The blank page gives the idle state an index of its own, so that eventFilter and
    // resultsMessage don't take an old page for the current one.
    area_->addWidget(new QWidget(area_));
    area_->setCurrentIndex(HiddenPage);
    area_->hide();
    column->addWidget(area_, 1);

    chosenRow_ = new QWidget(this);
    auto* chosenLayout = new QHBoxLayout(chosenRow_);
    chosenLayout->setContentsMargins(0, 8, 0, 8);
    auto* check = new QLabel(chosenRow_);
    check->setPixmap(symbolIcon(Symbol::CheckCircle, accent).pixmap(24, 24));
    chosenLayout->addWidget(check);
    // The choice is made with the keyboard in the search field or the matches, which hear
    // nothing of it: the member's lines tell it as a notification when it is made. Only the
    // lines: the row also holds the button that drops the choice.
    chosenNote_ = new QWidget(chosenRow_);
    exposeAsNotification(chosenNote_);
    auto* names = new QVBoxLayout(chosenNote_);
    names->setContentsMargins(0, 0, 0, 0);
    chosenName_ = office_ui::boldLabel(QString(), chosenNote_);
    chosenId_ = office_ui::greyLabel(QString(), chosenNote_, true);
    names->addWidget(chosenName_);
    names->addWidget(chosenId_);
    chosenLayout->addWidget(chosenNote_, 1);
    drop_ = office_ui::iconButton(symbolIcon(Symbol::Close, AppTheme::current().mutedText), QStringLiteral("Auswahl aufheben"), chosenRow_);
    chosenLayout->addWidget(drop_);
    chosenRow_->hide();
    column->addWidget(chosenRow_);

    // textChanged also fires for changes made by code, unlike textEdited. The clear button and
    // choose rely on that: they only empty the field, and rebuild does the rest.
    connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
    connect(clear_, &QToolButton::clicked, search_, &QLineEdit::clear);
    connect(drop_, &QToolButton::clicked, this, [this] {
        chosen_.reset();
        chosenRow_->hide();
        Q_EMIT chosenChanged();
    });
    // A tap, or Return (or a double click) on the highlighted match, chooses it.
    const auto chooseRow = [this](const QModelIndex& index) {
        // Rows of the list and indexes of shown_ agree because rebuild fills both in the same
        // order. The range check also matters where a single click both clicks and activates: the
        // first signal empties shown_, and the second must then do nothing.
        const int row = index.row();
        if (index.isValid() && row >= 0 && row < shown_.size())
            choose(shown_[row]);
    };
    connect(results_, &QListWidget::clicked, this, chooseRow);
    connect(results_, &QListWidget::activated, this, chooseRow);
    // From the search field, Down goes to the matches and Return takes a single match.
    search_->installEventFilter(this);
    // Comes last because it ends in rebuild, which uses the field, the clear button, the list and
    // the area.
    loadMembers();
}

// Each term may be found in a different field and the order of the terms is free: "berg an" finds
// first name "hanna" with last name "berg". One term found nowhere rejects the member. Query and
// fields go through the same folding, so they are compared in the same form.
bool MemberPicker::matches(const MemberData& member, const QString& query)
{
    const QStringList terms = foldForSearch(query).split(u' ', Qt::SkipEmptyParts);
    const QString first = foldForSearch(member.firstName);
    const QString last = foldForSearch(member.lastName);
    const QString full = first + QLatin1Char(' ') + last;
    const QString number = foldForSearch(member.memberId);
    for (const QString& term : terms) {
        if (!first.contains(term) && !last.contains(term) && !full.contains(term) && !number.contains(term))
            return false;
    }
    return true;
}

QStringList MemberPicker::shownNames() const
{
    QStringList out;
    for (const MemberData& m : shown_)
        out << isolated(m.firstName) + QLatin1Char(' ') + isolated(m.lastName);
    return out;
}

QString MemberPicker::resultsMessage() const
{
    // The label keeps its last text when another page is shown, so the page decides whether that
    // text counts.
    return area_->currentIndex() == MessagePage ? message_->text() : QString();
}

// Starts from empty lists each time and leaves at the first state that applies: no text, error,
// not loaded, no match, matches. The text is not trimmed here, so a single blank already counts as
// searching and lists everyone. searchingChanged is sent on every run, also when the value is the
// same as before, so receivers must cope with repeats.
void MemberPicker::rebuild()
{
    const QString query = search_->text();
    const bool searching = !query.isEmpty();
    clear_->setVisible(searching);
    shown_.clear();
    results_->clear();
    if (!searching) {
        area_->setCurrentIndex(HiddenPage);
        area_->hide();
        Q_EMIT searchingChanged(false);
        return;
    }
    area_->show();
    Q_EMIT searchingChanged(true);
    // Has to come before the test of members_: takeMembers empties members_ on an error, and the
    // loading page would otherwise hide the failure.
    if (error_) {
        message_->setText(QStringLiteral("Fehler: ") + *error_);
        area_->setCurrentIndex(MessagePage);
        return;
    }
    if (!members_) {
        area_->setCurrentIndex(LoadingPage);
        return;
    }
    for (const MemberData& m : *members_) {
        if (matches(m, query))
            shown_ << m;
    }
    if (shown_.isEmpty()) {
        message_->setText(QStringLiteral("Keine Mitglieder gefunden"));
        area_->setCurrentIndex(MessagePage);
        return;
    }
    for (const MemberData& m : shown_)
        results_->addItem(isolated(m.firstName) + QLatin1Char(' ') + isolated(m.lastName) + QStringLiteral("\nID: ")
            + isolated(m.memberId));
    area_->setCurrentIndex(ResultsPage);
}

void MemberPicker::loadMembers()
{
    // The subscription brings later changes; the direct call takes over what the cell holds now.
    container_.listen(allMembersProvider, this, [this] { takeMembers(); });
    takeMembers();
}

// Copies the state of the cell into error_ and members_ and filters again, so an open search
// follows new data without typing. The chosen member is a separate copy and is not touched here.
void MemberPicker::takeMembers()
{
    const AsyncValue<QList<MemberData>> members = container_.read(allMembersProvider);
    if (members.hasError()) {
        error_ = members.errorMessage();
        members_.reset();
    } else if (members.hasValue()) {
        error_.reset();
        members_ = members.value();
    } else {
        members_.reset();
    }
    rebuild();
}

// Adds picker, form and a stretch to the end of the layout. In an empty body they get indexes 0, 1
// and 2: while searching the stretch factors of picker and spacer are 1 and 0, otherwise 0 and 1.
// The indexes are captured once, so later nothing may be inserted before or between these items.
void MemberPicker::placeWithForm(QVBoxLayout* body, QWidget* form)
{
    body->addWidget(this);
    body->addWidget(form);
    body->addStretch(1);
    const int pickerIndex = body->indexOf(this);
    const int stretchIndex = body->count() - 1;
    auto update = [this, body, form, pickerIndex, stretchIndex] {
        const bool searching = !search_->text().isEmpty();
        body->setStretch(pickerIndex, searching ? 1 : 0);
        body->setStretch(stretchIndex, searching ? 0 : 1);
        form->setVisible(chosen_.has_value() && !searching);
    };
    // The form is the context of both connections, so they end with it and update never touches a
    // deleted form.
    connect(this, &MemberPicker::chosenChanged, form, update);
    connect(this, &MemberPicker::searchingChanged, form, update);
    // The constructor's own searchingChanged was sent before these connections existed, so the
    // first state is set by hand.
    update();
}

bool MemberPicker::eventFilter(QObject* watched, QEvent* event)
{
    // Keys are taken over only while matches are on show; in the other states, and for other keys,
    // the field handles them as usual.
    if (watched == search_ && event->type() == QEvent::KeyPress && area_->currentIndex() == ResultsPage
        && results_->count() > 0) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down) {
            results_->setFocus(Qt::TabFocusReason);
            results_->setCurrentRow(0);
            return true;
        }
        // With two or more matches Return passes through to the field, since it is not clear which
        // member is meant.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && shown_.size() == 1) {
            choose(shown_.first());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MemberPicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again, for instance when a hidden page returns; the flag keeps later ones
    // from pulling the focus back into the field.
    if (!focused_) {
        focused_ = true;
        search_->setFocus();
    }
}

// Makes the member the choice, fills the row and closes the search. The copy in chosen_ is made
// first because emptying the field sends searchingChanged, and placeWithForm then shows the form
// only if a choice is already there.
void MemberPicker::choose(const MemberData& member)
{
    chosen_ = member;
    chosenName_->setText(isolated(member.firstName) + QLatin1Char(' ') + isolated(member.lastName));
    chosenId_->setText(QStringLiteral("ID: ") + member.memberId);
    // Says whose choice it lets go of.
    drop_->setAccessibleName(QStringLiteral("Auswahl aufheben: ") + chosenName_->text());
    chosenNote_->setAccessibleName(chosenName_->text() + QStringLiteral(", ") + chosenId_->text());
    // Showing the row shows the lines; a row in view tells them anew.
    if (chosenRow_->isVisible())
        announceShown(chosenNote_);
    else
        chosenRow_->show();
    // A keyboard user stays in the picker when the matches close under the focus.
    const bool fromList = results_->hasFocus();
    // Runs rebuild at once, which empties shown_ and hides the list. The member parameter may
    // refer into shown_, so it must not be read from here on, and the list's focus had to be noted
    // beforehand.
    search_->clear();
    Q_EMIT chosenChanged();
    if (fromList)
        search_->setFocus(Qt::OtherFocusReason);
}

} // namespace velun
