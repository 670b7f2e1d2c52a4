/*
 * Builds the page that the import screens derive from and lets the shared import state decide
 * which block of it is visible. A derived screen calls beginFrame(), fills the returned column and
 * then calls endFrame(), which adds the other blocks, wires the buttons and starts listening. From
 * then on render() picks the block from busy_ and the state read from the container. The flow
 * steps hand over to each other through callbacks; a cancel or a failure clears flowRunning_,
 * while a step that succeeds leaves it set for the code it calls.
 */
#include "presentation/import/import_screen_base.h"

#include "core/errors/app_exception.h"
#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "core/access/accessible_interfaces.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_utils.h"
#include "data/database/sqlite_exception.h"
#include "domain/providers/import_notifier.h"
#include "domain/services/csv_import_service.h"
#include "presentation/import/import_screen_support.h"
#include "presentation/import/og_date_prompt.h"
#include "presentation/import/widgets/import_status_card.h"
#include "presentation/import/workbook_import_flow.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velun {

namespace {
// The error card has the same colours on every screen; only the success colours come from
// StateLook.
const QColor kErrorRed(0xC6, 0x28, 0x28);
const QColor kErrorBackground(0xFF, 0xEB, 0xEE);
} // namespace

ImportScreenBase::ImportScreenBase(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
}

// Has to run once, before endFrame(): it installs the layout on the screen and creates the members
// that endFrame() goes on to use. The form block is created here but joins the stack only in
// endFrame().
QVBoxLayout* ImportScreenBase::beginFrame(const FrameLook& look)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(look.title, this);
    if (look.barColor.isValid())
        bar_->setBackgroundColor(look.barColor);
    column->addWidget(bar_);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    page_ = new QWidget(scroll_);
    // Both page_ and body_ are watched, because a press in the margins around the body reaches
    // only the page.
    if (look.tapClearsFocus)
        page_->installEventFilter(this);
    auto* centre = new QHBoxLayout(page_);
    centre->setContentsMargins(24, 24, 24, 24);
    body_ = new QWidget(page_);
    // The layout centres a body that may not fill its width. On a page 1000 wide the margins leave
    // 952, the body takes 640 and 156 stay free on each side.
    body_->setMaximumWidth(640);
    if (look.tapClearsFocus)
        body_->installEventFilter(this);
    centre->addWidget(body_);
    content_ = new QVBoxLayout(body_);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(16);
    content_->addWidget(import_screen::bigSymbol(look.symbol, body_));
    content_->addWidget(import_screen::heading(look.heading, body_));
    content_->addWidget(import_screen::explanation(look.explanation, body_));
    content_->addSpacing(8);

    blocks_ = new QStackedWidget(body_);

    form_ = new QWidget(blocks_);
    formColumn_ = new QVBoxLayout(form_);
    formColumn_->setContentsMargins(0, 0, 0, 0);
    formColumn_->setSpacing(12);
    return formColumn_;
}

// Expects the form column to be filled already, since a stretch is put below its last widget. The
// look is moved into a member because render(), blockName() and the "Fertig" handler read it long
// after this call.
void ImportScreenBase::endFrame(StateLook look)
{
    stateLook_ = std::move(look);
    formColumn_->addStretch(1);
    // The first widget added to a QStackedWidget becomes the current one, so the form is the block
    // render() finds on its first run.
    blocks_->addWidget(form_);

    progress_ = new QWidget(blocks_);
    auto* progressColumn = new QVBoxLayout(progress_);
    progressColumn->setContentsMargins(0, 8, 0, 0);
    progressColumn->setSpacing(12);
    progressColumn->addWidget(import_screen::progressBar(progress_));
    progressMessage_ = import_screen::explanation(QString(), progress_);
    progressColumn->addWidget(progressMessage_);
    progressColumn->addStretch(1);
    blocks_->addWidget(progress_);

    success_ = new QWidget(blocks_);
    auto* successColumn = new QVBoxLayout(success_);
    successColumn->setContentsMargins(0, 0, 0, 0);
    successColumn->setSpacing(12);
    successCard_ = new ImportStatusCard(ImportStatusCard::Kind::Success, stateLook_.successAccent,
                                        stateLook_.successBackground, success_);
    successColumn->addWidget(successCard_);
    // Called once while the block is built, not on each success. Its place between the card and
    // the button puts the extra widgets above "Fertig".
    if (stateLook_.addAboveDone)
        stateLook_.addAboveDone(success_, successColumn);
    done_ = new QPushButton(QStringLiteral("Fertig"), success_);
    if (stateLook_.doneOutlined) {
        done_->setProperty("variant", QStringLiteral("outlined"));
        done_->setMinimumHeight(44);
    } else {
        done_->setMinimumHeight(48);
    }
    successColumn->addWidget(done_);
    successColumn->addStretch(1);
    blocks_->addWidget(success_);

    error_ = new QWidget(blocks_);
    auto* errorColumn = new QVBoxLayout(error_);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    errorColumn->setSpacing(12);
    errorCard_ = new ImportStatusCard(ImportStatusCard::Kind::Error, kErrorRed, kErrorBackground, error_);
    errorColumn->addWidget(errorCard_);
    retry_ = new QPushButton(QStringLiteral("Erneut versuchen"), error_);
    retry_->setProperty("variant", QStringLiteral("outlined"));
    retry_->setMinimumHeight(44);
    errorColumn->addWidget(retry_);
    errorColumn->addStretch(1);
    blocks_->addWidget(error_);

    content_->addWidget(blocks_);
    content_->addStretch(1);
    // QScrollArea wants a widget that already has its layout, so the page is handed over only once
    // it is filled.
    scroll_->setWidget(page_);
    // layout() is the column made in beginFrame(). The stretch of 1 gives the scroll area all the
    // height the app bar leaves.
    qobject_cast<QVBoxLayout*>(layout())->addWidget(scroll_, 1);

    // The shared state is reset before the screen is popped. If reset() throws, the pop is skipped
    // and the message appears on the screen that is still open. The exception is caught here
    // because it must not travel through Qt's signal delivery.
    connect(done_, &QPushButton::clicked, this, [this] {
        try {
            container_.notifier(importNotifierProvider).reset();
            if (Navigator* nav = Navigator::of(this))
                nav->popScreen(this, stateLook_.doneResult);
        } catch (const std::exception& e) {
            SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + errorText(e));
        }
    });
    // Only resets the state; neither the file nor the flow is started again. The block changes
    // through the listener below, which calls render().
    connect(retry_, &QPushButton::clicked, this, [this] {
        try {
            container_.notifier(importNotifierProvider).reset();
        } catch (const std::exception& e) {
            SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + errorText(e));
        }
    });

    // The state is shared by every import screen and outlives this one: shown as found.
    container_.listen(importNotifierProvider, this, [this] { render(); });
    render();
}

// Goes by the visible widget and not by the import state, so it also reflects busy_ and a failed
// read. Whatever is not one of the three other blocks counts as the form.
QString ImportScreenBase::blockName() const
{
    QWidget* current = blocks_->currentWidget();
    if (current == progress_)
        return stateLook_.progressName;
    if (current == success_)
        return QStringLiteral("success");
    if (current == error_)
        return QStringLiteral("error");
    return stateLook_.formName;
}

// The press is only observed: the base class result is returned, so the event goes on to the
// widget as usual.
bool ImportScreenBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && (watched == body_ || watched == page_))
        dropFocus();
    return QWidget::eventFilter(watched, event);
}

void ImportScreenBase::render()
{
    // An outcome that comes while the screen is shown is news, told to a screen reader; one
    // found as the screen opens (an import ended earlier) is shown and not told again.
    QWidget* const before = blocks_->currentWidget();
    // rendered_ is set before anything can return, so a first run that ends in the error block
    // counts as the first one too.
    const bool firstRender = !rendered_;
    rendered_ = true;
    // A scope guard, because render() has an early return and the card's text must be set before
    // it is spoken. Blocks are compared, not texts: a new message on a block that is already shown
    // is not announced.
    const auto tellNews = qScopeGuard([this, before, firstRender] {
        QWidget* now = blocks_->currentWidget();
        if (firstRender || now == before)
            return;
        if (now == success_)
            tellMessage(this, successCard_->spokenText());
        else if (now == error_)
            tellMessage(this, errorCard_->spokenText());
    });
    ImportState state;
    // A state that cannot be read is shown as an error, even while busy_ is set.
    try {
        state = container_.read(importNotifierProvider);
    } catch (const std::exception& e) {
        errorCard_->setMessage(QStringLiteral("Fehler: ") + errorText(e));
        blocks_->setCurrentWidget(error_);
        return;
    }
    // busy_ comes before the state's own status: with busy_ set and a Success still in the state
    // from an earlier import, the progress block is shown.
    if (busy_ || state.status == ImportStatus::Importing) {
        progressMessage_->setText(state.message.value_or(QStringLiteral("Importiere...")));
        blocks_->setCurrentWidget(progress_);
    } else if (state.status == ImportStatus::Success) {
        successCard_->setMessage(state.message.value_or(QStringLiteral("Import erfolgreich!")));
        // The name line is left out when the name is missing or empty; the count line is always
        // there. With 12 records, two notes and no name the card gets three lines, the first being
        // "12 Datensaetze importiert".
        QStringList lines;
        if (state.ogName && !state.ogName->isEmpty())
            lines << stateLook_.nameLabel + *state.ogName;
        lines << QString::number(state.recordCount) + QStringLiteral(" Datensaetze importiert");
        lines << state.notes;
        successCard_->setLines(lines);
        if (!stateLook_.successNote.isEmpty())
            successCard_->setNote(stateLook_.successNote, stateLook_.successNoteColor);
        blocks_->setCurrentWidget(success_);
    } else if (state.status == ImportStatus::Error) {
        errorCard_->setMessage(state.message.value_or(QStringLiteral("Import fehlgeschlagen")));
        blocks_->setCurrentWidget(error_);
    } else {
        blocks_->setCurrentWidget(form_);
    }
}

// Renders at once, so clearing the flag reveals whatever outcome the shared state holds by then.
void ImportScreenBase::setBusy(bool busy)
{
    busy_ = busy;
    render();
}

// focusWidget() looks only inside this screen and may be null.
void ImportScreenBase::dropFocus()
{
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

// The flags are cleared before the mounted check, so a flow also ends on a screen that has been
// popped. Leaving the busy state comes before the message, so the progress block is gone when the
// message appears.
void ImportScreenBase::fail(std::exception_ptr error)
{
    flowRunning_ = false;
    if (busy_)
        setBusy(false);
    if (!import_screen::isMounted(this))
        return;
    // A store that refuses to write is no fault of the chosen file.
    bool fromStore = false;
    // An exception_ptr reveals its type only when rethrown. The catch-all drops nothing, as
    // `error` still holds the exception for errorText(); the type decides only which prefix is
    // used.
    try {
        std::rethrow_exception(error);
    } catch (const SqliteException&) {
        fromStore = true;
    } catch (...) {
    }
    SnackBarUtils::showErrorSnackBar(this,
        (fromStore ? QStringLiteral("Fehler beim Importieren: ") : QStringLiteral("Fehler beim Auswählen der Datei: "))
            + errorText(error));
}

// Does not look at flowRunning_ itself, so a caller that wants one flow at a time checks it first.
// pickFile() can throw at once or fail later through its future; both ways end in fail().
void ImportScreenBase::pickFileThen(const QStringList& extensions, std::function<void(const PickedFile&)> next)
{
    flowRunning_ = true;
    try {
        whenDoneOrFailed(
            import_screen::pickFile(extensions), this,
            [this, next = std::move(next)](const std::optional<PickedFile>& file) {
                // Empty stands for a cancel, but also for a file that pickFile() dropped for
                // lacking its bytes or a name.
                if (!file) {
                    flowRunning_ = false;
                    return;
                }
                next(*file);
            },
            [this](std::exception_ptr error) { fail(error); });
    } catch (...) {
        fail(std::current_exception());
    }
}

// With a recognised name `next` runs before this method returns; otherwise it runs later, from the
// prompt's answer. In both cases flowRunning_ is still set when `next` starts.
void ImportScreenBase::nameAndDateThen(const QString& fileName,
                                       std::function<void(const QString&, const QDateTime&)> next)
{
    if (const std::optional<ImportMetadata> meta = CsvImportService::parseFileName(fileName)) {
        SnackBarUtils::showSuccessSnackBar(this, import_screen::recognisedMessage(meta->ogName, meta->date));
        next(meta->ogName, meta->date);
        return;
    }
    // The prompt needs a shown screen to belong to; without one the flow ends without a message.
    if (!import_screen::isMounted(this)) {
        flowRunning_ = false;
        return;
    }
    whenDoneOrFailed(
        promptOgAndDate(this), this,
        [this, next = std::move(next)](const std::optional<OgDatePromptResult>& answer) {
            if (!answer) {
                flowRunning_ = false;
                return;
            }
            next(answer->ogName, answer->date);
        },
        [this](std::exception_ptr error) { fail(error); });
}

// Expects flowRunning_ to be set by the step before and clears it on both endings. Busy is set
// first, so the progress block is up before the work starts.
void ImportScreenBase::importWorkbook(WorkbookImportRequest request)
{
    setBusy(true);
    try {
        runWorkbookImport(
            this, container_, std::move(request),
            [this] {
                // Cleared before setBusy(false), whose render() then shows the result of the
                // import.
                flowRunning_ = false;
                setBusy(false);
            },
            [this](std::exception_ptr error) { fail(error); });
    } catch (...) {
        fail(std::current_exception());
    }
}

} // namespace velun
