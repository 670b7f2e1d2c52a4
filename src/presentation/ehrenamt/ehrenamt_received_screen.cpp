/*
 * Lets a reviewer import applications, look through them by applicant, countersign them and pass
 * them on. The first screen follows one cell of grouped rows: importing and deleting go through
 * the review service, then invalidate the cells, and rebuild makes the tabs and cards anew. A card
 * opens the second screen with an id; that one loads its own row and the settings, and does not
 * listen to the cells, so it has to load again after signing. Its rebuild replaces the whole page
 * and carries the keyboard focus over by keys. Forwarding turns the held row into a form, a review
 * file or both.
 */
#include "presentation/ehrenamt/ehrenamt_received_screen.h"

#include "core/utils/isolated_text.h"
#include "core/platform/file_picker.h"
#include "core/platform/plugin_registry.h"
#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/file_share_utils.h"
#include "core/utils/future_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/button_text.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/dialog_future.h"
#include "core/widgets/empty_state.h"
#include "core/access/focus_keys.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "domain/models/ehrenamt_day.h"
#include "domain/providers/ehrenamt_providers.h"
#include "domain/providers/settings_provider.h"
#include "domain/providers/export_service_provider.h"
#include "domain/services/ehrenamt_review_service.h"
#include "domain/services/export/export_service.h"
#include "domain/services/export/ehrenamt_filename.h"
#include "presentation/ehrenamt/ehrenamt_format.h"
#include "presentation/ehrenamt/widgets/choice_sheet.h"
#include "presentation/ehrenamt/widgets/clickable_frame.h"
#include "presentation/ehrenamt/widgets/elided_label.h"
#include "presentation/ehrenamt/widgets/signature_capture_screen.h"
#include "presentation/ehrenamt/widgets/signature_preview.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velun {

namespace {

// The button shows just a symbol, so the tip serves as its accessible name too.
QToolButton* barAction(Symbol symbol, const QString& tip, const QString& name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(symbolIcon(symbol, AppTheme::current().appBarForeground));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    return b;
}

// Plain text is set because a QLabel otherwise guesses the format: a name such as "<b>Anna</b>"
// from an imported file would be shown as markup instead of as its characters.
QLabel* plain(const QString& text, QWidget* parent, const QString& name = {}, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        l->setObjectName(name);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// A line of what the application claims, as a stop of the keyboard: a reviewer hears each on the
// way to "Prüfen & gegenzeichnen", and can select and copy it as with the mouse.
void makeStop(QLabel* label, const QString& spoken, const QString& key)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFocusPolicy(Qt::StrongFocus);
    label->setAccessibleName(spoken);
    // The key lets ReceivedDetailScreen::rebuild find the counterpart of the focused line on a
    // newly built page.
    setFocusKey(label, key);
}

// One status value means checked; with every other text the application counts as open.
bool isChecked(const EhrenamtReceivedData& row)
{
    return row.status == QLatin1String("geprueft");
}

QString personMonth(const EhrenamtReceivedData& row)
{
    return isolated(row.lastName) + QStringLiteral(", ") + isolated(row.firstName) + QStringLiteral(" – ")
        + germanMonthYear(int(row.month), int(row.year));
}

} // namespace

// The four pages are made before the first rebuild, which selects one of them. That call draws the
// present state, and the listener takes care of later changes.
EhrenamtReceivedScreen::EhrenamtReceivedScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("Anträge prüfen"), this);
    import_ = barAction(Symbol::Folder, QStringLiteral("Importieren"), QStringLiteral("import"), bar_);
    connect(import_, &QToolButton::clicked, this, &EhrenamtReceivedScreen::importFile);
    bar_->addActionWidget(import_);
    column->addWidget(bar_);

    pages_ = new QStackedWidget(this);
    loading_ = new QWidget(pages_);
    auto* loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->addWidget(new CircularProgressIndicator(loading_), 0, Qt::AlignCenter);
    pages_->addWidget(loading_);
    auto* error = plain(QString(), pages_, QStringLiteral("error"));
    error->setAlignment(Qt::AlignCenter);
    error->setWordWrap(true);
    error_ = error;
    pages_->addWidget(error_);
    empty_ = new EmptyState(symbolIcon(Symbol::Download, ehrenamtGrey()), QStringLiteral("Keine eingegangenen Anträge."),
        QStringLiteral("Über das Import-Symbol oben eine „Zur Prüfung\"-App-Datei (.json) importieren."), pages_);
    empty_->setObjectName(QStringLiteral("empty"));
    pages_->addWidget(empty_);
    tabs_ = new QTabWidget(pages_);
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->setDocumentMode(true);
    tabs_->setUsesScrollButtons(true);
    // A tab per applicant; the list of them is named as the screen is.
    tabs_->tabBar()->setAccessibleName(QStringLiteral("Anträge prüfen"));
    pages_->addWidget(tabs_);
    column->addWidget(pages_, 1);

    container_.listen(ehrenamtReceivedGroupedProvider, this, [this] { rebuild(); });
    rebuild();
}

QString EhrenamtReceivedScreen::stateName() const
{
    QWidget* w = pages_->currentWidget();
    return w == tabs_ ? QStringLiteral("tabs")
        : w == empty_ ? QStringLiteral("empty")
        : w == error_ ? QStringLiteral("error")
                      : QStringLiteral("loading");
}

// An exception or an error leads to the error page, a missing value to the loading page and an
// empty result to the empty page; each returns early and leaves the old tabs in tabs_. Those tabs
// are then still there for the comparison that decides which tab to select next time.
void EhrenamtReceivedScreen::rebuild()
{
    AsyncValue<EhrenamtReceivedGroups> groups;
    try {
        groups = container_.read(ehrenamtReceivedGroupedProvider);
    } catch (const std::exception& e) {
        static_cast<QLabel*>(error_)->setText(QStringLiteral("Fehler: ") + errorText(e));
        pages_->setCurrentWidget(error_);
        return;
    }
    if (groups.hasError()) {
        static_cast<QLabel*>(error_)->setText(QStringLiteral("Fehler: ") + groups.errorMessage());
        pages_->setCurrentWidget(error_);
        return;
    }
    if (!groups.hasValue()) {
        pages_->setCurrentWidget(loading_);
        return;
    }
    const EhrenamtReceivedGroups& persons = groups.value();
    if (persons.isEmpty()) {
        pages_->setCurrentWidget(empty_);
        return;
    }
    // A new tab set starts at the first tab; the same number of persons keeps the place.
    const int keep = tabs_->count() == persons.size() ? tabs_->currentIndex() : 0;
    // removeTab takes the page out without deleting it, so each one is deleted here. deleteLater
    // lets a control on that page finish its own event first, should the rebuild have come from
    // it.
    while (tabs_->count() > 0) {
        QWidget* page = tabs_->widget(0);
        tabs_->removeTab(0);
        page->deleteLater();
    }
    for (const auto& [key, rows] : persons) {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* content = new QWidget(scroll);
        auto* list = new QVBoxLayout(content);
        list->setContentsMargins(16, 16, 16, 16);
        list->setSpacing(12);
        for (const EhrenamtReceivedData& row : rows)
            list->addWidget(buildCard(row, content));
        list->addStretch(1);
        scroll->setWidget(content);
        // One open application is enough for the warning symbol on the tab; with all of them
        // checked the tab has no icon.
        const bool open = std::any_of(rows.begin(), rows.end(), [](const auto& r) { return !isChecked(r); });
        tabs_->addTab(scroll, open ? symbolIcon(Symbol::Warning, QColor(0xFF, 0xC1, 0x07)) : QIcon(), buttonText(key));
    }
    // The persons are not empty here, so the upper bound is at least 0. With three tabs before and
    // after, index 2 stays selected; when a fourth person arrives, the first tab is selected.
    tabs_->setCurrentIndex(qBound(0, keep, tabs_->count() - 1));
    pages_->setCurrentWidget(tabs_);
}

// The number of days is the sum of both length classes, so 3 short and 2 long days read "5 Tage".
// The click handler keeps the id, as the row refers into the groups read by rebuild.
QWidget* EhrenamtReceivedScreen::buildCard(const EhrenamtReceivedData& row, QWidget* parent)
{
    const qint64 id = row.id;
    auto* card = new ClickableFrame(
        [this, id] {
            if (auto* nav = Navigator::of(this))
                nav->push(new ReceivedDetailScreen(container_, id));
        },
        parent);
    card->setProperty("variant", QStringLiteral("card"));
    card->setObjectName(QStringLiteral("received-%1").arg(id));
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(16, 12, 8, 12);
    line->setSpacing(16);
    const bool checked = isChecked(row);
    auto* badge = new QLabel(card);
    badge->setObjectName(checked ? QStringLiteral("checkedBadge") : QStringLiteral("pendingBadge"));
    badge->setPixmap(symbolIcon(checked ? Symbol::CheckCircle : Symbol::Warning, checked ? ehrenamtGreen() : ehrenamtOrange())
                         .pixmap(28, 28));
    line->addWidget(badge);
    const auto days = EhrenamtDay::decodeList(row.daysJson);
    const EhrenamtTotals totals = EhrenamtTotals::fromDays(days);
    auto* texts = new QVBoxLayout;
    texts->addWidget(plain(germanMonthYear(int(row.month), int(row.year)), card, QStringLiteral("title"), true));
    texts->addWidget(plain(QStringLiteral("%1 Tage · %2")
                               .arg(totals.upToFourDays + totals.overFourDays)
                               .arg(checked ? QStringLiteral("geprüft") : QStringLiteral("noch nicht geprüft")),
        card, QStringLiteral("subtitle")));
    line->addLayout(texts, 1);
    auto* remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("delete"));
    remove->setIcon(symbolIcon(Symbol::Delete, ehrenamtRed()));
    remove->setIconSize(QSize(24, 24));
    remove->setAutoRaise(true);
    remove->setToolTip(QStringLiteral("Löschen"));
    // The tab tells whose application it is; the button tells which month it deletes.
    remove->setAccessibleName(germanMonthYear(int(row.month), int(row.year)) + QStringLiteral(" löschen"));
    connect(remove, &QToolButton::clicked, this, [this, row] { confirmDelete(row); });
    line->addWidget(remove);
    return card;
}

// The name and month are needed for the question, the id alone for the deletion. The card is not
// removed here: it goes when the invalidated cell brings new groups.
void EhrenamtReceivedScreen::confirmDelete(const EhrenamtReceivedData& row)
{
    const qint64 id = row.id;
    askDestructive(this, QStringLiteral("Antrag löschen"),
        QStringLiteral("„%1\" wirklich löschen?").arg(personMonth(row)), QStringLiteral("Löschen"))
        .then(uiContext(), whileAlive(this, [this, id](bool yes) {
            if (!yes)
                return;
            try {
                whenDone(
                    container_.read(ehrenamtReviewServiceProvider)->deleteReceived(id), this,
                    [this] {
                        invalidateEhrenamtReceivedProviders(container_);
                        SnackBarUtils::showSuccessSnackBar(this, QStringLiteral("Antrag gelöscht"));
                    },
                    [this](const QString& m) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + m); });
            } catch (const std::exception& e) {
                SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + errorText(e));
            }
        }));
}

// Gets the bytes of a chosen file and hands them as text to importText, which does the checking
// and storing. Without a picker, without a choice or with a file that cannot be opened it ends
// with no change to the stored applications.
void EhrenamtReceivedScreen::importFile()
{
    auto picker = PluginRegistry::instance().get<FilePicker>();
    if (!picker)
        return;
    PickFileOptions options;
    options.type = PickFileType::Custom;
    options.allowedExtensions = {QStringLiteral("json")};
    // Asks the picker for the contents themselves; the callback still falls back to the path when
    // it gets none.
    options.withData = true;
    whenDone(
        picker->pickFile(options), this,
        [this](const std::optional<PickedFile>& file) {
            if (!file)
                return;
            QByteArray bytes;
            if (file->bytes) {
                bytes = *file->bytes;
            } else {
                QFile f(file->path);
                if (file->path.isEmpty() || !f.open(QIODevice::ReadOnly))
                    return;
                bytes = f.readAll();
            }
            QStringDecoder decoder(QStringDecoder::Utf8);
            // The decoder's result is converted lazily, so it must be a QString and not auto: the
            // assignment does the decoding, and hasError below would otherwise be asked before
            // there was anything to report.
            const QString text = decoder(bytes);
            if (decoder.hasError())
                return; // not UTF-8: the import ends without a message
            importText(text, file->name);
        },
        [this](const QString& m) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + m); });
}

// Runs in three steps: parse, look for an application of the same person and month, then store.
// Text that does not parse stops before the service is asked for, and an existing application is
// replaced only after a yes.
void EhrenamtReceivedScreen::importText(const QString& text, const QString& fileName)
{
    const std::optional<EhrenamtReviewImport> application = EhrenamtReviewService::parseReviewJson(text);
    if (!application) {
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Keine gültige „Zur Prüfung\"-Datei."));
        return;
    }
    const auto fail = [this](const QString& m) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + m); };
    // Declared outside the try because the lambdas below keep it; their shared pointer holds the
    // service until the last pending step is done.
    std::shared_ptr<EhrenamtReviewService> service;
    try {
        service = container_.read(ehrenamtReviewServiceProvider);
    } catch (const std::exception& e) {
        fail(errorText(e));
        return;
    }
    const EhrenamtReviewImport a = *application;
    // Storing is reached by two ways, at once or after the question, so it is one lambda. It
    // captures copies, because it may run long after importText and its arguments are gone.
    const auto store = [this, service, a, fileName, fail] {
        whenDone(
            service->upsertReceived(a, fileName), this,
            [this, a] {
                invalidateEhrenamtReceivedProviders(container_);
                SnackBarUtils::showSuccessSnackBar(
                    this, QStringLiteral("Antrag importiert: ") + isolated(a.lastName) + QStringLiteral(", ") + isolated(a.firstName));
            },
            fail);
    };
    // Last name, first name, year and month together decide whether an application is already
    // there. The same person with another month is stored without a question.
    whenDone(
        service->existsReceived(a.lastName, a.firstName, a.year, a.month), this,
        [this, a, store](bool exists) {
            if (!exists) {
                store();
                return;
            }
            ConfirmDialog::ask(this, QStringLiteral("Bereits vorhanden"),
                isolated(a.lastName) + QStringLiteral(", ") + isolated(a.firstName) + QStringLiteral(" – ")
                    + germanMonthYear(a.month, a.year)
                    + QStringLiteral(" ist bereits vorhanden. Durch den Import ersetzen?"),
                QStringLiteral("Abbrechen"), QStringLiteral("Ersetzen"))
                .then(uiContext(), whileAlive(this, [store](bool replace) {
                    if (replace)
                        store();
                }));
        },
        fail);
}

// ---- one application ----

ReceivedDetailScreen::ReceivedDetailScreen(ProviderContainer& container, qint64 id, QWidget* parent)
    : QWidget(parent), container_(container), id_(id)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QString(), this);
    forwardAction_ = barAction(Symbol::Share, QStringLiteral("Weiterleiten"), QStringLiteral("forward"), bar_);
    // There is nothing to forward until load has brought the row; its callback enables the action.
    forwardAction_->setEnabled(false);
    connect(forwardAction_, &QToolButton::clicked, this, &ReceivedDetailScreen::forward);
    bar_->addActionWidget(forwardAction_);
    column->addWidget(bar_);
    pages_ = new QStackedWidget(this);
    auto* loading = new QWidget(pages_);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new CircularProgressIndicator(loading), 0, Qt::AlignCenter);
    pages_->addWidget(loading);
    column->addWidget(pages_, 1);
    // Has to stay last: the callbacks of load set the title, enable the action and add a page, so
    // the bar, the action and the page stack must be there.
    load();
}

// Fetches the row and then the settings, and changes the members once both are there, so rebuild
// sees the row together with the default signature. It also runs after countersigning. On a
// failure the page that was on show remains, with a snack bar.
void ReceivedDetailScreen::load()
{
    const auto fail = [this](const QString& m) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + m); };
    try {
        whenDone(
            container_.read(ehrenamtReviewServiceProvider)->getById(id_), this,
            [this, fail](const std::optional<EhrenamtReceivedData>& row) {
                // The application no longer exists, for example after a deletion, so the screen
                // takes itself off the navigator.
                if (!row) {
                    if (auto* nav = Navigator::of(this))
                        nav->popScreen(this);
                    return;
                }
                // The second step outlives the argument of the first callback, hence the copy of
                // the row in its capture.
                whenDone(
                    container_.future(settingsProvider), this,
                    [this, row](const SettingsData& settings) {
                        row_ = row;
                        defaultSignature_ = settings.signatureImage;
                        loading_ = false;
                        bar_->setTitle(germanMonthYear(int(row->month), int(row->year)));
                        forwardAction_->setEnabled(true);
                        rebuild();
                    },
                    fail);
            },
            fail);
    } catch (const std::exception& e) {
        fail(errorText(e));
    }
}

// Requires row_ to be set, as it is dereferenced at once. The new page is completed beside the old
// one, then the focus target is chosen, the old page is let go and the new one shown; the focus
// code depends on that order.
void ReceivedDetailScreen::rebuild()
{
    const EhrenamtReceivedData& r = *row_;
    const bool checked = isChecked(r);
    auto* scroll = new QScrollArea(pages_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(12);

    // Adds an empty card to the page and returns its inner layout for the caller to fill. Labels
    // are created with content as parent and move to the card when they are added to that layout.
    const auto card = [&](const QString& name) {
        auto* f = new QFrame(content);
        f->setObjectName(name);
        f->setProperty("variant", QStringLiteral("card"));
        auto* c = new QVBoxLayout(f);
        c->setContentsMargins(16, 16, 16, 16);
        list->addWidget(f);
        return c;
    };

    const QList<EhrenamtDay> days = EhrenamtDay::decodeList(r.daysJson);
    const EhrenamtTotals totals = EhrenamtTotals::fromDays(days);
    QVBoxLayout* head = card(QStringLiteral("personCard"));
    auto* nameRow = new QHBoxLayout;
    auto* icon = new QLabel(content);
    icon->setPixmap(symbolIcon(Symbol::Person, ehrenamtGreen()).pixmap(24, 24));
    nameRow->addWidget(icon);
    QLabel* applicant = plain(isolated(r.lastName) + QStringLiteral(", ") + isolated(r.firstName), content,
        QStringLiteral("name"), true);
    // Made before the applicant's spoken text, which takes the status from it.
    QLabel* chip = plain(checked ? QStringLiteral("geprüft") : QStringLiteral("offen"), content, QStringLiteral("status"));
    // Who applied and where the application stands, heard together.
    makeStop(applicant, QStringLiteral("Antragsteller: %1, %2, Status: %3").arg(r.lastName, r.firstName, chip->text()),
        QStringLiteral("applicant"));
    nameRow->addWidget(applicant, 1);
    chip->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 2px 8px;")
                            .arg(checked ? ehrenamtGreen().name() : ehrenamtOrange().name()));
    nameRow->addWidget(chip);
    head->addLayout(nameRow);
    // Texts from the file wrap rather than widen the page.
    const auto wrapped = [&](const QString& text, const QString& name) {
        QLabel* l = plain(text, content, name);
        l->setWordWrap(true);
        l->setMinimumWidth(0);
        // Word wrap does not break one long word, whose width would still count as a minimum. With
        // the Ignored policy the layout disregards the label's width hints, so the text cannot
        // push the page wider.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return l;
    };
    const auto line = [&](QLabel* label) {
        // The shown text is also the spoken one, and the object name doubles as the focus key, so
        // each label given to this lambda needs a name of its own.
        makeStop(label, label->text(), label->objectName());
        head->addWidget(label);
    };
    // A missing group and an empty one are treated alike: no line, and no stop for the keyboard.
    // The office below follows the same rule.
    if (r.ogName && !r.ogName->isEmpty())
        line(wrapped(QStringLiteral("Ortsgruppe: ") + *r.ogName, QStringLiteral("group")));
    if (r.artDesEhrenamts && !r.artDesEhrenamts->isEmpty())
        line(wrapped(QStringLiteral("Art des Ehrenamts: ") + *r.artDesEhrenamts, QStringLiteral("office")));
    // With 3 short and 2 long days this reads "Gesamt: 5 Tage (≤4 Std: 3 · >4 Std: 2)".
    line(plain(QStringLiteral("Gesamt: %1 Tage (≤4 Std: %2 · >4 Std: %3)")
                   .arg(totals.upToFourDays + totals.overFourDays)
                   .arg(totals.upToFourDays)
                   .arg(totals.overFourDays),
        content, QStringLiteral("totals")));

    QVBoxLayout* dayCard = card(QStringLiteral("daysCard"));
    dayCard->addWidget(plain(QStringLiteral("Erfasste Tage"), content, {}, true));
    QList<EhrenamtDay> shown;
    for (const EhrenamtDay& d : days) {
        if (d.hasContent())
            shown.append(d);
    }
    // The order in the stored list is not relied on. Entries with the same day number keep their
    // stored order, as the sort is stable.
    std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.day < b.day; });
    if (shown.isEmpty()) {
        QLabel* none = plain(QStringLiteral("Keine Tage erfasst."), content, QStringLiteral("noDays"));
        makeStop(none, none->text(), none->objectName());
        dayCard->addWidget(none);
    }
    for (const EhrenamtDay& d : shown) {
        // The day as one stop, read as it is shown: number, reason, hours and the mark.
        auto* day = new QFrame(content);
        day->setObjectName(QStringLiteral("day"));
        day->setFocusPolicy(Qt::StrongFocus);
        day->setStyleSheet(QStringLiteral("#day { border-radius: 6px; } #day:focus { background-color: %1; }")
                               .arg(AppTheme::current().surfaceVariant.name()));
        // The day number makes the key, so a focus on day 7 is found again as "day:7" after a new
        // build.
        setFocusKey(day, QStringLiteral("day:%1").arg(d.day));
        const QString hours = !d.category ? QStringLiteral("ohne Kategorie")
            : *d.category == EhrenamtCategory::bisVier ? QStringLiteral("Bis 4 Std")
                                                       : QStringLiteral("Über 4 Std");
        // The number is filled in first and the three texts in one call together. A single arg
        // call with several texts does not look into what it has inserted, so a reason containing
        // "%3" stays as written instead of being replaced by the hours.
        day->setAccessibleName(QStringLiteral("Tag %1: %2, %3%4")
                                   .arg(d.day)
                                   .arg(d.reason.isEmpty() ? QStringLiteral("—") : d.reason, hours,
                                       d.marker ? QStringLiteral(", „später ergänzen\" markiert") : QString()));
        auto* line = new QHBoxLayout(day);
        line->setContentsMargins(4, 2, 4, 2);
        auto* circle = plain(QString::number(d.day), day);
        circle->setFixedSize(28, 28);
        circle->setAlignment(Qt::AlignCenter);
        circle->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px;").arg(AppTheme::current().tint(QColor(0xE8F5E9)).name()));
        line->addWidget(circle);
        auto* texts = new QVBoxLayout;
        // Cut to the column, as on the volunteer's own month: a long reason never widens the page.
        auto* title = new ElidedLabel(d.reason.isEmpty() ? QStringLiteral("—") : d.reason, day);
        title->setObjectName(QStringLiteral("dayTitle"));
        texts->addWidget(title);
        texts->addWidget(plain(hours, day));
        line->addLayout(texts, 1);
        if (d.marker) {
            auto* flag = new QLabel(day);
            flag->setObjectName(QStringLiteral("flag"));
            flag->setPixmap(symbolIcon(Symbol::Flag, ehrenamtOrange()).pixmap(20, 20));
            line->addWidget(flag);
        }
        dayCard->addWidget(day);
    }

    QVBoxLayout* signatures = card(QStringLiteral("signatureCard"));
    signatures->addWidget(plain(QStringLiteral("Unterschrift Antragsteller"), content, {}, true));
    auto* applicantSignature = new SignaturePreview(r.applicantSignature, 60, content);
    applicantSignature->setObjectName(QStringLiteral("applicantSignature"));
    signatures->addWidget(applicantSignature);
    if (checked) {
        QString heading = QStringLiteral("Gegengezeichnet (OG-Vorsitzender)");
        // The date is optional even for a checked application; 5 March 2025 adds " · 05.03.2025",
        // without a date the heading stands alone.
        if (r.checkedDate)
            heading += QStringLiteral(" · ") + r.checkedDate->toString(QStringLiteral("dd.MM.yyyy"));
        signatures->addWidget(plain(heading, content, QStringLiteral("checkedHeading"), true));
        auto* counter = new SignaturePreview(r.checkedSignature, 60, content);
        counter->setObjectName(QStringLiteral("checkedSignature"));
        signatures->addWidget(counter);
    }

    // The page offers one of two buttons. Because the sign button is gone after countersigning,
    // its focus key finds nothing on the new page and the focus code below falls back to the
    // applicant.
    if (!checked) {
        auto* signButton = new QPushButton(symbolIcon(Symbol::Pen, Qt::white), buttonText(QStringLiteral("Prüfen & gegenzeichnen")), content);
        signButton->setObjectName(QStringLiteral("sign"));
        setFocusKey(signButton, QStringLiteral("sign"));
        connect(signButton, &QPushButton::clicked, this, &ReceivedDetailScreen::sign);
        list->addWidget(signButton);
    } else {
        auto* forwardButton = new QPushButton(
            symbolIcon(Symbol::Share, ehrenamtGreen()), QStringLiteral("Weiterleiten (PDF / App-Datei)"), content);
        forwardButton->setObjectName(QStringLiteral("forwardButton"));
        setFocusKey(forwardButton, QStringLiteral("forwardButton"));
        forwardButton->setProperty("variant", QStringLiteral("outlined"));
        connect(forwardButton, &QPushButton::clicked, this, &ReceivedDetailScreen::forward);
        list->addWidget(forwardButton);
    }
    list->addStretch(1);
    scroll->setWidget(content);

    // Where the keyboard goes: on opening to who applied (see showEvent when the row came
    // before the screen showed); on a new build (after countersigning) to the same control, or
    // to who applied and the new status where that control went, also when the window has yet
    // to take the keyboard back from the dialog. A control of the bar keeps it.
    QWidget* focus = QApplication::focusWidget();
    // Must be worked out while the old page still holds the focus, before clearFocus below.
    const bool inOld = content_ && focus && content_->isAncestorOf(focus);
    // True for a first build on a visible screen. A first build on a hidden one chooses no target
    // here and leaves the focus to showEvent.
    const bool opening = !content_ && isVisible();
    QWidget* target = nullptr;
    // On opening, the focus may be taken when nobody has it or when it lies on or inside this
    // screen. On a later build it is taken when nobody has it or when it was on the old page.
    // Otherwise target stays null: a focused bar button is neither null nor in the old page, and
    // so keeps the keyboard.
    if (opening ? (!focus || focus == this || isAncestorOf(focus)) : content_ && (!focus || inOld)) {
        // With the focus on day 7 the key is "day:7" and the new page's day 7 becomes the target.
        // An empty key, or one without a counterpart such as "sign" after countersigning, leads to
        // the applicant.
        const QString key = inOld ? focusedKey(content_) : QString();
        target = key.isEmpty() ? nullptr : widgetWithFocusKey(content, key);
        if (!target)
            target = widgetWithFocusKey(content, QStringLiteral("applicant"));
    }
    // Let go before the old page goes, so the new one is not handed the first control it holds
    // on the way: a screen reader hears the one move.
    if (inOld)
        focus->clearFocus();
    // setWidget puts the content into the scroll area's viewport, so the page in the stack is two
    // parents up. Deleting just the content would leave an empty scroll area behind. The deletion
    // waits for the event loop, as a control of that page may still be handling an event.
    if (content_)
        content_->parentWidget()->parentWidget()->deleteLater(); // the previous scroll area
    pages_->addWidget(scroll);
    pages_->setCurrentWidget(scroll);
    content_ = content;
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    // Without a window manager nothing gives the window the keyboard back after the dialog of
    // countersigning.
    if (target && isVisible() && !QApplication::activeWindow())
        window()->activateWindow();
    // Marks the opening as done, so a later showEvent does not pull the focus back to the
    // applicant.
    if (isVisible())
        focusedOnOpening_ = true;
}

void ReceivedDetailScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The row came before the screen was shown (a quick store): it opens on who applied.
    if (!focusedOnOpening_ && content_) {
        // Set once, so showing the screen again later leaves the focus where it is.
        focusedOnOpening_ = true;
        focusKey(content_, QStringLiteral("applicant"));
    }
}

// Gets a signature in one of two ways and hands it to storeSignature. With a default signature a
// dialog asks whether to use it; without one the drawing sheet opens directly. Leaving the dialog
// or the sheet without an answer stores nothing.
void ReceivedDetailScreen::sign()
{
    if (!row_)
        return;
    if (defaultSignature_ && !defaultSignature_->isEmpty()) {
        auto* dialog = new ConfirmDialog(QStringLiteral("Gegenzeichnen"),
            QStringLiteral("Mit der in den Einstellungen hinterlegten Unterschrift gegenzeichnen oder neu zeichnen?"),
            QStringLiteral("Neu zeichnen"), QStringLiteral("Standard verwenden"), this);
        // "Neu zeichnen" is an answer of its own; closing the dialog is none.
        QObject::disconnect(dialog->noButton(), &QPushButton::clicked, dialog, nullptr);
        // Has to follow the disconnect, which removes every connection from this signal to the
        // dialog and would take this one too. The code 2 differs from QDialog's Rejected (0) and
        // Accepted (1), so drawing anew can be told from closing.
        connect(dialog->noButton(), &QPushButton::clicked, dialog, [dialog] { dialog->done(2); });
        dialogFuture<int>(
            dialog, [](int code) { return code; }, 0)
            .then(uiContext(), whileAlive(this, [this](int answer) {
                // 1 stores the default signature and 2 opens the drawing sheet; 0, from closing
                // the dialog, matches neither branch.
                if (answer == QDialog::Accepted)
                    storeSignature(*defaultSignature_);
                else if (answer == 2)
                    showSignatureCaptureSheet(this).then(
                        uiContext(), whileAlive(this, [this](const std::optional<QString>& s) {
                            if (s)
                                storeSignature(*s);
                        }));
            }));
        return;
    }
    showSignatureCaptureSheet(this).then(uiContext(), whileAlive(this, [this](const std::optional<QString>& s) {
        if (s)
            storeSignature(*s);
    }));
}

// Stores the countersignature with the present time; an empty one is dropped without a message.
// After success the invalidation serves the list behind this screen, while load brings the new
// status here, since this screen holds its own copy of the row.
void ReceivedDetailScreen::storeSignature(const QString& signature)
{
    if (signature.isEmpty())
        return;
    try {
        whenDone(
            container_.read(ehrenamtReviewServiceProvider)->sign(id_, signature, QDateTime::currentDateTime()), this,
            [this] {
                invalidateEhrenamtReceivedProviders(container_);
                load();
                SnackBarUtils::showSuccessSnackBar(this, QStringLiteral("Gegengezeichnet"));
            },
            [this](const QString& m) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + m); });
    } catch (const std::exception& e) {
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + errorText(e));
    }
}

// Presents the received row in the form of an own month, so forward can use the same export calls.
// Requires row_ to be set. The names, the group and the countersignature are not carried over,
// which is why the callers pass them separately; the signature in it is the applicant's.
EhrenamtDocumentData ReceivedDetailScreen::asDocument() const
{
    EhrenamtDocumentData d;
    d.id = 0;
    d.year = row_->year;
    d.month = row_->month;
    d.artDesEhrenamts = row_->artDesEhrenamts;
    d.daysJson = row_->daysJson;
    d.reisekostenDate = row_->reisekostenDate;
    d.completed = true;
    d.signatureImage = row_->applicantSignature;
    d.createdAt = row_->receivedAt;
    d.updatedAt = row_->updatedAt;
    return d;
}

namespace {
enum ForwardChoice { ForwardPdf = 1, ForwardJson = 2, ForwardBoth = 3 };

// The form's export is given plain dates, so the time of day is dropped here and a missing time
// stays missing.
std::optional<QDate> dateOf(const std::optional<QDateTime>& t)
{
    return t ? std::optional<QDate>(t->date()) : std::nullopt;
}
} // namespace

// Asks for the format, then builds and saves the form, the review file or one after the other.
// Every failure on the way goes to the same message, whether it is thrown at once or reported by a
// later step.
void ReceivedDetailScreen::forward()
{
    if (!row_)
        return;
    const QList<ChoiceSheet::Choice> choices {
        {ForwardPdf, Symbol::Pdf, QStringLiteral("Geprüftes PDF"), QString()},
        {ForwardJson, Symbol::Table, QStringLiteral("App-Datei (JSON)"), QString()},
        {ForwardBoth, Symbol::CheckCircle, QStringLiteral("Beides"), QString()},
    };
    ChoiceSheet::choose(this, QStringLiteral("Weiterleiten"), choices)
        .then(uiContext(), whileAlive(this, [this](std::optional<int> choice) {
            if (!choice || !row_)
                return;
            // Works on a copy from here on, so names, dates and signatures stay those of the
            // moment of the choice while the save steps are running.
            const EhrenamtReceivedData r = *row_;
            const auto fail = [this](const QString& message) {
                SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Weiterleiten fehlgeschlagen: ") + message);
            };
            // Has a try of its own because for "Beides" it is called from a later callback, when
            // the try further down has long been left.
            const auto sendJson = [this, r, fail] {
                try {
                    const QByteArray bytes
                        = container_.read(ehrenamtReviewServiceProvider)
                              ->buildReviewJsonBytes(asDocument(), r.artDesEhrenamts, r.ogName, r.firstName, r.lastName,
                                  r.ogName, r.applicantSignature, r.checkedSignature, r.checkedDate);
                    // The result is ignored on purpose: a cancelled save needs no message, and a
                    // failure arrives through fail.
                    whenDone(FileShareUtils::saveOrShare(this, bytes,
                                 buildEhrenamtReviewFilename(r.firstName, r.lastName, int(r.month), int(r.year))),
                        this, [](bool) {}, fail);
                } catch (const std::exception& e) {
                    fail(errorText(e));
                }
            };
            if (*choice == ForwardJson) {
                sendJson();
                return;
            }
            try {
                auto service = container_.read(exportServiceProvider);
                const QString name = buildEhrenamtFilename(r.firstName, r.lastName, int(r.month), int(r.year));
                const bool both = *choice == ForwardBoth;
                // Two steps in a row: the form is produced as bytes, then offered for saving. An
                // office or group that is missing goes in as empty text, and the two signatures
                // are passed next to the document. For "Beides" the review file starts after the
                // save has ended, so the two save steps do not overlap.
                whenDone(
                    service->exportEhrenamtPdf(r.artDesEhrenamts.value_or(QString()), asDocument(), r.firstName,
                        r.lastName, r.ogName.value_or(QString()), dateOf(r.reisekostenDate), r.applicantSignature,
                        dateOf(r.checkedDate), r.checkedSignature, false),
                    this,
                    [this, service, name, both, sendJson, fail](const QByteArray& bytes) {
                        // Saved or cancelled, the review file follows the form; a failed save
                        // ends the forwarding.
                        whenDone(
                            service->savePdfFile(this, bytes, name), this,
                            [both, sendJson](bool) {
                                if (both)
                                    sendJson();
                            },
                            fail);
                    },
                    fail);
            } catch (const std::exception& e) {
                fail(errorText(e));
            }
        }));
}

} // namespace velun
