/*
 * Lets the user choose delegates, fields and formats, and then writes one file per chosen delegate
 * and format. The choice lives in chosen_, fields_ and the three format boxes; the handlers of the
 * delegate and field boxes change it and then call refreshChoice(), which draws it back onto the
 * widgets. An export first waits for members, entries, calls and settings, then queues its work as
 * steps in a shared Run. nextStep() works through that queue one step at a time, and finish() ends
 * the run and frees the form again. While busy_ is set no second run starts.
 */
#include "presentation/phone_list/delegation_export_screen.h"

#include "core/theme/app_theme.h"

#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/file_share_utils.h"
#include "core/utils/future_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/member_providers.h"
#include "domain/providers/phone_list_providers.h"
#include "domain/services/delegation_export_service.h"
#include "presentation/phone_list/delegate_colors.h"
#include "presentation/phone_list/widgets/delegate_chip.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <vector>

using namespace Qt::StringLiterals;

namespace velun {

namespace {

const QColor kAccent = QColor::fromRgba(DelegateColors::delegationAccent);

QLabel* sectionHeader(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(u"sectionHeader"_s);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(AppTheme::textPoints(15));
    label->setFont(f);
    label->setStyleSheet(u"color: %1; padding-top: 12px;"_s.arg(AppTheme::current().ink(QColor(0x00796B)).name()));
    return label;
}

// Names and notes are typed by users; plain text keeps any markup in them from being interpreted.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A click anywhere on a check row ticks its box, as a click on the box does: the texts and
// the badge pass their clicks on to the row.
class RowTicksBox : public QObject {
public:
    // Has to be made after the labels of the row, because findChildren() sees only those that
    // exist by now. The row is the parent, so the filter goes when the row goes.
    RowTicksBox(QWidget* row, QCheckBox* box)
        : QObject(row)
        , box_(box)
    {
        row->installEventFilter(this);
        // The texts stand for the box, as a label does for its field.
        for (QLabel* label : row->findChildren<QLabel*>()) {
            label->setBuddy(box);
            label->setCursor(Qt::PointingHandCursor);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false lets an event take its normal way; other events than press and release
        // are of no interest here.
        if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonPress)
            return false;
        // The cast holds because the test above let only press and release through, and both are
        // mouse events.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A disabled box, such as the one for the name field, must not be ticked by way of its
        // row.
        if (mouse->button() != Qt::LeftButton || !box_->isEnabled())
            return false;
        // The release goes to the widget that got the press, even if the pointer has left it.
        // Pressing, dragging off the row and letting go therefore ticks nothing.
        const bool inside = static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
        if (event->type() == QEvent::MouseButtonRelease && inside) {
            // click() does not move the focus as a real mouse click would, so that is done by
            // hand. It does emit the box's usual signals, so the connected handlers run.
            box_->setFocus(Qt::MouseFocusReason);
            box_->click();
        }
        // The press is consumed too, so it does not travel on to the widgets behind the row.
        return true;
    }

private:
    // Not owned: the box is a child of the same row.
    QCheckBox* box_;
};

// A check box row with a title and, below it, an optional grey subtitle.
QCheckBox* checkRow(const QString& title, const QString& subtitle, QVBoxLayout* into, QWidget* parent,
    const QPixmap& leading = {})
{
    // The row is the parent of everything made here and is not returned. Callers reach it as the
    // parent widget of the box, and rebuild() uses that to move, update or delete a whole row.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* box = new QCheckBox(row);
    box->setAccessibleName(title);
    // The style draws the tick in the text colour and the mixed state in the highlight colour,
    // so the boxes take the accent without losing their tick.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, kAccent);
    palette.setColor(QPalette::Highlight, QColor(0x80, 0xCB, 0xC4));
    box->setPalette(palette);
    // Beside a badge the box sits on the badge's middle line, else on the title's.
    layout->addWidget(box, 0, leading.isNull() ? Qt::AlignTop : Qt::AlignVCenter);
    if (!leading.isNull()) {
        auto* icon = new QLabel(row);
        // The names badge, title and subtitle are how rebuild() finds the labels again when it
        // updates a row.
        icon->setObjectName(u"badge"_s);
        icon->setPixmap(leading);
        layout->addWidget(icon, 0, Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* titleLabel = plainLabel(title, row);
    titleLabel->setObjectName(u"title"_s);
    titleLabel->setBuddy(box);
    texts->addWidget(titleLabel);
    // Made even when there is no text, and then hidden, so that a note added later has a label to
    // go into.
    auto* sub = plainLabel(subtitle, row);
    sub->setObjectName(u"subtitle"_s);
    sub->setStyleSheet(u"color: %1;"_s.arg(AppTheme::current().mutedText.name()));
    sub->setMinimumWidth(0);
    // With its width ignored, a long subtitle is cut off at the edge instead of forcing the form
    // wider than the view.
    sub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    sub->setVisible(!subtitle.isEmpty());
    texts->addWidget(sub);
    layout->addLayout(texts, 1);
    // Comes last, when the title, subtitle and badge all exist. The row owns it, so no pointer is
    // kept.
    new RowTicksBox(row, box);
    into->addWidget(row);
    return box;
}

// If the context has no host, the message is dropped without a trace.
void showMessage(QWidget* context, const QString& text, const QColor& background, int durationMs)
{
    if (SnackBarHost* host = SnackBarHost::forContext(context)) {
        SnackBarRequest r;
        r.text = text;
        r.background = background;
        r.durationMs = durationMs;
        host->enqueue(std::move(r));
    }
}

// A cell without a value, for instance while it loads, reads as a default T. For the export button
// that means an empty list and so nothing to export.
template <class T>
T valueOrEmpty(const AsyncValue<T>& v)
{
    return v.hasValue() ? v.value() : T{};
}

} // namespace

// The state of one export. The callbacks share it through a shared_ptr, since it has to outlive
// runExport(), which returns long before the last file is done.
struct DelegationExportScreen::Run {
    // Work still to do, taken from the front. A step yields true when it saved a file and false
    // when it did not.
    QList<std::function<QFuture<bool>()>> steps;
    int saved = 0;
    // Finished when the run ends, whether it succeeded or not; its future is what runExport()
    // returns.
    std::shared_ptr<QPromise<void>> done = std::make_shared<QPromise<void>>();
};

// Builds the whole form once, without delegates, whose rows rebuild() adds. The pages enter body_
// as loading, error, empty and form, and rebuild() relies on the form being the fourth.
DelegationExportScreen::DelegationExportScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container),
      fields_({DelegationExportField::name, DelegationExportField::mobile, DelegationExportField::landline})
{
    DelegationExportService::preparePdf();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(u"Delegation exportieren"_s, this);
    bar_->setBackgroundColor(kAccent);
    bar_->titleLabel()->setStyleSheet(u"color: white;"_s);
    column->addWidget(bar_);

    body_ = new QStackedWidget(this);
    loading_ = addLoadingPage(body_);
    error_ = addErrorPage(body_);

    empty_ = new QWidget(body_);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(new EmptyState(symbolIcon(Symbol::People, AppTheme::current().mutedText), u"Keine Delegierten vorhanden."_s, {}, empty_));
    back_ = new QPushButton(u"Zurück"_s, empty_);
    back_->setProperty("variant", u"text"_s);
    // The screen does not close itself but asks the navigator around it; without one the button
    // does nothing.
    connect(back_, &QPushButton::clicked, this, [this] {
        if (auto* nav = Navigator::of(this))
            nav->popScreen(this);
    });
    emptyColumn->addWidget(back_, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    body_->addWidget(empty_);

    auto* scroll = new QScrollArea(body_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    form_ = new QWidget(scroll);
    form_->setObjectName(u"form"_s);
    auto* formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(16, 8, 16, 16);

    formColumn->addWidget(sectionHeader(u"1. Delegierte wählen"_s, form_));
    auto* allRow = new QVBoxLayout;
    all_ = checkRow(u"Alle auswählen"_s, {}, allRow, form_);
    all_->setObjectName(u"all"_s);
    all_->setTristate(true);
    // The box follows the choice; ticking it (tap, Space, an assistive tool) chooses all or
    // none, never the mixed state.
    connect(all_, &QCheckBox::stateChanged, this, [this] {
        // The decision rests on chosen_ and not on the new state of the box, because a click takes
        // a tristate box from unchecked to mixed first. With 1 of 3 delegates chosen the sizes
        // differ and all three go in; with 3 of 3 the set is cleared.
        if (chosen_.size() == delegates_.size() && !delegates_.isEmpty()) {
            chosen_.clear();
        } else {
            for (const DelegateData& d : delegates_)
                chosen_.insert(d.id);
        }
        // Replaces the state the click left behind with the one that fits the new choice.
        refreshChoice();
    });
    formColumn->addLayout(allRow);
    delegateRows_ = new QVBoxLayout;
    formColumn->addLayout(delegateRows_);

    formColumn->addWidget(sectionHeader(u"2. Felder wählen"_s, form_));
    auto* fieldRows = new QVBoxLayout;
    for (const auto& info : delegationExportFields()) {
        QCheckBox* box = checkRow(info.label, {}, fieldRows, form_);
        box->setObjectName(u"field_"_s + info.id);
        const DelegationExportField field = info.field;
        // The name belongs to each export: it is in fields_ from the start, and the user cannot
        // untick it.
        if (field == DelegationExportField::name)
            box->setEnabled(false);
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            // Removing first rules out duplicates. The list keeps the order of ticking: unticking
            // and reticking mobile turns name, mobile, landline into name, landline, mobile.
            fields_.removeAll(field);
            if (on)
                fields_.append(field);
            refreshChoice();
        });
        // fieldCheckBox() and refreshChoice() look boxes up by the enum value, so
        // delegationExportFields() has to list the fields in enum order, without gaps.
        fieldBoxes_.append(box);
    }
    formColumn->addLayout(fieldRows);

    formColumn->addWidget(sectionHeader(u"3. Format wählen"_s, form_));
    auto* formatRows = new QVBoxLayout;
    json_ = checkRow(u"JSON (App-Import)"_s, u"Kann von einer anderen App-Instanz importiert werden"_s, formatRows, form_);
    pdf_ = checkRow(u"PDF (Druckversion)"_s, u"Formatierte Liste zum Ausdrucken oder Weiterleiten"_s, formatRows, form_);
    excel_ = checkRow(u"Excel (Tolvar-Manager Import)"_s, u"Vollständige Tabelle für den Import in Tolvar Manager"_s,
        formatRows, form_);
    // Ticked before the handlers are connected. A signal at this point would call refreshChoice(),
    // which uses note_ and export_, and those are only made further down.
    json_->setChecked(true);
    for (QCheckBox* box : {json_, pdf_, excel_})
        connect(box, &QCheckBox::toggled, this, [this] { refreshChoice(); });
    formColumn->addLayout(formatRows);

    note_ = new QLabel(form_);
    note_->setObjectName(u"fileCountNote"_s);
    note_->setTextFormat(Qt::PlainText);
    note_->setAlignment(Qt::AlignCenter);
    note_->setWordWrap(true);
    QFont small = note_->font();
    small.setPointSizeF(AppTheme::textPoints(12));
    note_->setFont(small);
    note_->setStyleSheet(u"color: %1;"_s.arg(AppTheme::current().mutedText.name()));
    formColumn->addWidget(note_);

    export_ = new QPushButton(form_);
    export_->setObjectName(u"export"_s);
    export_->setMinimumHeight(44);
    export_->setStyleSheet(u"QPushButton { background: #00796B; color: white; border: none; border-radius: 8px; }"
                           "QPushButton:disabled { background: #BDBDBD; }"_s);
    // The list is read at the moment of the click; runExport() then picks the chosen delegates out
    // of it.
    connect(export_, &QPushButton::clicked, this, [this] {
        const AsyncValue<QList<DelegateData>> d = container_.read(delegatesProvider);
        runExport(valueOrEmpty(d));
    });
    formColumn->addWidget(export_);
    formColumn->addStretch(1);
    scroll->setWidget(form_);
    body_->addWidget(scroll);
    column->addWidget(body_, 1);

    // Comes after everything else, because rebuild() ends in refreshChoice(), which touches the
    // boxes, the note and the export button.
    container_.listen(delegatesProvider, this, [this] { rebuild(); });
    rebuild();
}

// The form page has no member of its own to compare with, so it is the answer when no other page
// matches.
QString DelegationExportScreen::stateName() const
{
    QWidget* w = body_->currentWidget();
    if (w == loading_)
        return u"loading"_s;
    if (w == error_)
        return u"error"_s;
    if (w == empty_)
        return u"empty"_s;
    return u"form"_s;
}

// Uses the enum value as the index; value() returns null where there is no such box.
QCheckBox* DelegationExportScreen::fieldCheckBox(DelegationExportField field) const
{
    return fieldBoxes_.value(qsizetype(field));
}

// Needs at least one delegate, one field and one format, and no export under way.
bool DelegationExportScreen::canExport() const
{
    return !chosen_.isEmpty() && !fields_.isEmpty() && (json_->isChecked() || pdf_->isChecked() || excel_->isChecked())
        && !busy_;
}

// For fewer than two delegates the text is empty, which makes refreshChoice() hide the note. Three
// delegates with JSON and PDF give "3 Delegierte × JSON + PDF = 6 Dateien", from 3 times 2
// formats.
QString DelegationExportScreen::fileCountText(int delegates, bool json, bool pdf, bool excel)
{
    if (delegates < 2)
        return {};
    QStringList formats;
    if (json)
        formats << u"JSON"_s;
    if (pdf)
        formats << u"PDF"_s;
    if (excel)
        formats << u"Excel"_s;
    return u"Es wird eine Datei pro Delegiertem erstellt ("_s + QString::number(delegates) + u" Delegierte × "_s
        + formats.join(u" + "_s) + u" = "_s + QString::number(delegates * formats.size()) + u" Dateien)"_s;
}

// Picks the page like a simple chain: error, loading, empty, form. For the form it matches the
// present rows with the new delegates by id, so ticks and focusable boxes are not thrown away with
// each refresh.
void DelegationExportScreen::rebuild()
{
    AsyncValue<QList<DelegateData>> value;
    try {
        value = container_.read(delegatesProvider);
    } catch (const std::exception& e) {
        error_->setText(u"Fehler: "_s + errorText(e));
        body_->setCurrentWidget(error_);
        return;
    }
    if (value.hasError()) {
        error_->setText(u"Fehler: "_s + value.errorMessage());
        body_->setCurrentWidget(error_);
        return;
    }
    if (!value.hasValue()) {
        body_->setCurrentWidget(loading_);
        return;
    }
    delegates_ = value.value();
    if (delegates_.isEmpty()) {
        body_->setCurrentWidget(empty_);
        return;
    }
    // Rows live as long as their delegate: a refresh updates them in place.
    QHash<qint64, QCheckBox*> old;
    // Every present row starts out as a candidate for removal. The loop below takes out those
    // whose delegate still exists, and what is left over belongs to delegates that are gone.
    for (QCheckBox* box : std::as_const(delegateBoxes_))
        old.insert(box->property("delegateId").toLongLong(), box);
    QList<QCheckBox*> kept;
    for (const DelegateData& d : delegates_) {
        const QColor colour = DelegateColors::toColor(d.color, DelegateColors::delegationAccent);
        QString note = d.notes.value_or(QString());
        note.replace(u'\n', u' ');
        const QPixmap badgePixmap = delegateAvatar(colour, 32, devicePixelRatioF(), 0.2);
        QCheckBox* box = old.take(d.id);
        if (box) {
            QWidget* row = box->parentWidget();
            // Taking the row out and adding it at the end puts the rows into the new order. If A,
            // B becomes B, A, then B is moved to the end first and A after it, which leaves B, A.
            delegateRows_->removeWidget(row);
            box->setAccessibleName(d.name);
            // A row keeps its widgets, so whatever can change about a delegate has to be written
            // into them here: name, note and badge.
            row->findChild<QLabel*>(u"title"_s)->setText(d.name);
            auto* sub = row->findChild<QLabel*>(u"subtitle"_s);
            sub->setText(note);
            sub->setVisible(!note.isEmpty());
            row->findChild<QLabel*>(u"badge"_s)->setPixmap(badgePixmap);
            delegateRows_->addWidget(row);
        } else {
            box = checkRow(d.name, note, delegateRows_, form_, badgePixmap);
            box->setObjectName(u"delegate"_s);
            box->setProperty("delegateId", d.id);
            // The handler keeps only the id, which stays right when a refresh brings another name
            // or colour.
            const qint64 id = d.id;
            connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
                if (on)
                    chosen_.insert(id);
                else
                    chosen_.remove(id);
                refreshChoice();
            });
        }
        // Rows made while the form page is hidden would stay hidden when it is shown.
        box->parentWidget()->show();
        kept.append(box);
    }
    for (QCheckBox* gone : std::as_const(old)) {
        // An id left behind would spoil the comparison of sizes: with 3 of 3 chosen and one
        // delegate deleted, 3 against 2 would show the mixed state although every row is ticked.
        chosen_.remove(gone->property("delegateId").toLongLong());
        QWidget* row = gone->parentWidget();
        delegateRows_->removeWidget(row);
        // deleteLater() waits for the event loop, so the row is hidden at once and does not linger
        // on the page.
        row->hide();
        row->deleteLater();
    }
    delegateBoxes_ = kept;
    // Rows made after the form are last in the Tab order; they belong after "Alle auswählen",
    // in the order shown.
    QWidget* previous = all_;
    for (QCheckBox* box : std::as_const(kept)) {
        QWidget::setTabOrder(previous, box);
        previous = box;
    }
    // Brings new rows, the "Alle auswählen" box and the button in line with the choice before the
    // form is shown.
    refreshChoice();
    body_->setCurrentWidget(body_->widget(3));
}

// Works in one direction, from the stored choice to the widgets, so it can be called after any
// change.
void DelegationExportScreen::refreshChoice()
{
    // Showing the choice is no change of it.
    std::vector<QSignalBlocker> blockers;
    blockers.reserve(std::size_t(delegateBoxes_.size() + fieldBoxes_.size() + 1));
    // Without the blockers setChecked() would run the handlers, which call this method again, and
    // the one of all_ would even change the choice. The format boxes are only read here and need
    // none.
    for (QCheckBox* box : delegateBoxes_ + fieldBoxes_ + QList<QCheckBox*> { all_ })
        blockers.emplace_back(box);
    int chosenShown = 0;
    for (QCheckBox* box : delegateBoxes_) {
        const bool on = chosen_.contains(box->property("delegateId").toLongLong());
        box->setChecked(on);
        chosenShown += on ? 1 : 0;
    }
    // With three delegates, none chosen gives unchecked, two give the mixed state and three give
    // checked.
    all_->setCheckState(chosenShown == 0 ? Qt::Unchecked
            : chosen_.size() == delegates_.size() ? Qt::Checked
                                                   : Qt::PartiallyChecked);
    // The name is drawn as ticked whatever fields_ holds.
    for (const auto& info : delegationExportFields())
        fieldBoxes_[qsizetype(info.field)]->setChecked(info.field == DelegationExportField::name || fields_.contains(info.field));
    const QString note = fileCountText(int(chosen_.size()), json_->isChecked(), pdf_->isChecked(), excel_->isChecked());
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    export_->setText(busy_ ? u"Exportiere..."_s : u"Exportieren"_s);
    export_->setIcon(busy_ ? QIcon() : symbolIcon(Symbol::Upload, Qt::white));
    // canExport() looks at busy_ too, so the button is locked during an export.
    export_->setEnabled(canExport());
}

// The returned future finishes without an error even when the export fails; the failure is
// reported in a message by finish().
QFuture<void> DelegationExportScreen::runExport(const QList<DelegateData>& delegates)
{
    auto run = std::make_shared<Run>();
    run->done->start();
    // A call during a running export does nothing and gets a future that is already finished.
    if (busy_) {
        run->done->finish();
        return run->done->future();
    }
    busy_ = true;
    refreshChoice();
    // Fields, formats and delegates are copied before the first wait, so ticking boxes during the
    // export does not change what it writes.
    const QList<DelegationExportField> fields = fields_;
    const bool json = json_->isChecked(), pdf = pdf_->isChecked(), excel = excel_->isChecked();
    QList<DelegateData> chosen;
    for (const DelegateData& d : delegates) {
        if (chosen_.contains(d.id))
            chosen.append(d);
    }
    const auto fail = [this, run](const QString& m) { finish(run, m); };
    try {
        const QString mode = container_.read(activeViewProvider);
        const std::shared_ptr<AppDatabase> db = container_.read(databaseProvider);
        // The member cells may still be loading: a delegate has no members only once they are in.
        QFuture<QList<MemberData>> membersFuture = container_.future(allMembersProvider);
        // All three are requested before the first wait, so none of them has to wait for another
        // to arrive before it is asked for.
        QFuture<PhoneListEntries> entriesFuture = container_.future(phoneListEntriesProvider);
        QFuture<PhoneCallRecordsByMember> callsFuture = container_.future(phoneCallRecordsProvider);
        // The levels are nested because the innermost needs the results of all of them. Each one
        // passes fail on, so an error at any level ends the run. The lambdas copy what they use,
        // among it the shared pointer to the database.
        whenDone(membersFuture, this, [=, this](const QList<MemberData>& members) {
            whenDone(entriesFuture, this, [=, this](const PhoneListEntries& entries) {
                whenDone(callsFuture, this, [=, this](const PhoneCallRecordsByMember& calls) {
                    whenDone(db->getSettings(), this, [=, this](const SettingsData& settings) {
                        const QString exportedBy = settings.ogName.value_or(u"Velun Manager"_s);
                        // Taken once, so that all files of a run bear the same date even if it
                        // passes midnight.
                        const QDate today = QDate::currentDate();
                        const DelegationExportService service;
                        // This loop only fills the queue; the saving begins with nextStep() below
                        // it.
                        for (const DelegateData& d : chosen) {
                            QList<MemberData> own;
                            for (const MemberData& m : members) {
                                // The assignment is held in the entry and not in the member. A
                                // member without an entry, or with another delegate in it, is left
                                // out.
                                const auto e = entries.constFind(m.memberId);
                                if (e != entries.cend() && e->delegateId == d.id)
                                    own.append(m);
                            }
                            if (own.isEmpty()) {
                                // The notice is queued like a file, so it appears when this
                                // delegate's turn comes. Its false keeps it out of the count of
                                // saved files.
                                run->steps.append([this, name = d.name] {
                                    showMessage(this, name + u": Keine Mitglieder zugewiesen – übersprungen."_s,
                                        QColor::fromRgba(SnackBarUtils::warningColor), 3000);
                                    return QtFuture::makeReadyFuture(false);
                                });
                                continue;
                            }
                            // The bytes are handed on to the UI context, where saving belongs
                            // because it gets the screen as a widget. saveOrShare() returns a
                            // future itself, and unwrap() flattens the nested one.
                            const auto save = [this](QFuture<QByteArray> bytes, QString name) {
                                return onUiThread(bytes)
                                    .then(uiContext(),
                                        whileAlive(this,
                                            [this, name](const QByteArray& b) {
                                                return FileShareUtils::saveOrShare(this, b, name);
                                            }))
                                    .unwrap();
                            };
                            // Captures by reference and must therefore run within this pass of the
                            // loop. The steps call it in their capture list and so hold the
                            // finished name, not this lambda.
                            const auto file = [&](const QString& ext) {
                                return DelegationExportService::callListFileName(mode, d.name, today, ext);
                            };
                            // The steps run after the loop has moved on, so they copy the delegate
                            // and its members. The file content is only produced when the step
                            // runs, not for all files up front.
                            if (json)
                                run->steps.append([=, name = file(u"json"_s)] {
                                    return save(service.exportAsJson(calls, d, exportedBy, fields, own), name);
                                });
                            if (pdf)
                                run->steps.append([=, name = file(u"pdf"_s)] {
                                    return save(service.exportAsPdf(calls, d, exportedBy, fields, own), name);
                                });
                            // The Excel export takes neither the chosen fields nor the exporter's
                            // name.
                            if (excel)
                                run->steps.append([=, name = file(u"xlsx"_s)] {
                                    return save(service.exportAsExcel(calls, d, own), name);
                                });
                        }
                        // With nothing queued this ends the run at once, without a message.
                        nextStep(run);
                    }, fail);
                }, fail);
            }, fail);
        }, fail);
    } catch (const std::exception& e) {
        // Goes through finish() so that busy_ is cleared; otherwise the export button would stay
        // locked.
        finish(run, errorText(e));
    }
    return run->done->future();
}

// Takes one step, waits for it and calls itself again, so two saves never run at the same time
// within a run. A failed step ends the run: the remaining steps are dropped, and the message about
// saved files does not appear.
void DelegationExportScreen::nextStep(const std::shared_ptr<Run>& run)
{
    if (run->steps.isEmpty()) {
        // Silent when nothing was saved. One file reads "1 Datei erfolgreich exportiert.", three
        // read "3 Dateien erfolgreich exportiert."
        if (run->saved > 0) {
            showMessage(this,
                QString::number(run->saved) + u" Datei"_s + (run->saved == 1 ? QString() : u"en"_s)
                    + u" erfolgreich exportiert."_s,
                kAccent, SnackBarHost::kStandardDurationMs);
        }
        finish(run, {});
        return;
    }
    const auto step = run->steps.takeFirst();
    whenDone(
        step(), this,
        [this, run](bool saved) {
            // Counts only files that were really saved; a skipped delegate does not add to the
            // number.
            if (saved)
                ++run->saved;
            nextStep(run);
        },
        [this, run](const QString& m) { finish(run, m); });
}

// The common end of a run, after the last step or after an error; an empty error text means
// success.
void DelegationExportScreen::finish(const std::shared_ptr<Run>& run, const QString& error)
{
    if (!error.isEmpty())
        SnackBarUtils::showErrorSnackBar(this, u"Fehler beim Export: "_s + error);
    // Cleared before refreshChoice(), which would otherwise draw the button as still busy.
    busy_ = false;
    refreshChoice();
    // Comes last, so whoever waits for the future finds the form ready for the next export. The
    // test keeps the promise from being finished twice.
    if (!run->done->future().isFinished())
        run->done->finish();
}

} // namespace velun
