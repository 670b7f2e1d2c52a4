/*
 * Leads the user through a CSV import of one of two kinds, chosen by importType_. startImport
 * picks a file, withFile asks for name and date where the kind needs them, checkColumns compares
 * the headers with the expected fields and asks about missing ones, and runImport hands the bytes
 * and the mapping to the notifier. The steps are asynchronous and pass a shared Run along;
 * flowRunning_ stays set between them so that flows do not overlap. The same screen also offers a
 * sample file and a switch to the other kind.
 */
#include "presentation/import/import_screen.h"

#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/import_notifier.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/csv_import_service.h"
#include "presentation/import/column_resolution_dialog.h"
#include "presentation/import/import_screen_support.h"
#include "presentation/import/sbv_conflict_resolver.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

namespace {
const QColor kSuccessGreen(0x2E, 0x7D, 0x32);
const QColor kSuccessBackground(0xE8, 0xF5, 0xE9);
// Any importType_ other than this one is handled as Bewegungen.
const QString kStammdaten = QStringLiteral("stammdaten");

// The file's only header text, when a required field is missing and nothing else is there.
std::optional<QString> unsplitFirstLine(const ColumnMatchResult& result)
{
    const QStringList& required = ColumnMappingService::requiredFields();
    // Missing optional fields alone do not count: the dialog can leave them unassigned.
    const bool requiredMissing = std::any_of(result.missing.cbegin(), result.missing.cend(),
        [&](const QPair<QString, QString>& field) { return required.contains(field.first); });
    if (!requiredMissing)
        return std::nullopt;
    // Headers "Nr|Name" and "" yield "Nr|Name"; with "Nr" and "Name" the second one ends the
    // search with nothing, as the line was split.
    std::optional<QString> only;
    for (const QString& header : result.fileHeaders) {
        if (header.trimmed().isEmpty())
            continue;
        if (only)
            return std::nullopt;
        only = header;
    }
    return only;
}
} // namespace

// What one import flow carries from step to step.
struct ImportScreen::Run {
    PickedFile file;
    // Set for Stammdaten only, like ogName; a Bewegungen import uses neither.
    QDateTime date;
    QString ogName;
    // Filled just before runImport, from the column check or from the dialog.
    ColumnMapping mapping;
};

ImportScreen::ImportScreen(ProviderContainer& container, const QString& importType, QWidget* parent)
    : ImportScreenBase(container, parent), importType_(importType)
{
    const bool stammdaten = isStammdaten();
    const QString title = stammdaten ? QStringLiteral("Stammdaten importieren") : QStringLiteral("Bewegungen importieren");
    const ThemeData& theme = AppTheme::current();

    FrameLook look;
    look.title = title;
    look.symbol = symbolIcon(stammdaten ? Symbol::People : Symbol::SwapHoriz, theme.primary);
    look.heading = title;
    look.explanation = stammdaten ? QStringLiteral("Importieren Sie eine CSV-Datei mit Mitgliederdaten.\n\nErwartetes "
                                                   "Format: yyyymmdd_ogname_all.csv – passt der Name, werden OG-Name und "
                                                   "Datum automatisch übernommen, sonst wirst du gefragt.")
                                  : QStringLiteral("Importieren Sie eine CSV-Datei mit Bewegungsdaten.");
    QVBoxLayout* idleColumn = beginFrame(look);
    QWidget* idle = formBlock();
    const import_screen::PickButtons buttons
        = import_screen::addPickButtons(idle, idleColumn, QStringLiteral("CSV-Datei auswählen"));
    pick_ = buttons.pick;
    sample_ = buttons.sample;

    StateLook state;
    state.formName = QStringLiteral("idle");
    state.progressName = QStringLiteral("importing");
    state.successAccent = kSuccessGreen;
    state.successBackground = kSuccessBackground;
    state.nameLabel = QStringLiteral("Ortsgruppe: ");
    state.doneOutlined = true;
    state.doneResult = importType_;
    const QColor switchIconColor = theme.filledButtonForeground;
    // endFrame has to run this before it returns: it creates switch_, which the connect below
    // uses. The captures are copies, so the callback does not depend on the constructor's locals.
    state.addAboveDone = [this, stammdaten, switchIconColor](QWidget* block, QVBoxLayout* column) {
        switch_ = new QPushButton(symbolIcon(stammdaten ? Symbol::SwapHoriz : Symbol::People, switchIconColor),
                                  stammdaten ? QStringLiteral("Jetzt Bewegungen importieren")
                                             : QStringLiteral("Jetzt Stammdaten importieren"),
                                  block);
        switch_->setMinimumHeight(48);
        column->addWidget(switch_);
    };
    endFrame(std::move(state));

    connect(pick_, &QPushButton::clicked, this, &ImportScreen::startImport);
    connect(sample_, &QPushButton::clicked, this, &ImportScreen::downloadSample);
    connect(switch_, &QPushButton::clicked, this, &ImportScreen::switchKind);
}

bool ImportScreen::isStammdaten() const
{
    return importType_ == kStammdaten;
}

void ImportScreen::startImport()
{
    // One flow at a time. Each step below that ends the flow without an error clears flowRunning_
    // itself; a new way out that forgets it would leave the pick button without effect.
    if (flowRunning_)
        return;
    pickFileThen({QStringLiteral("csv")}, [this](const PickedFile& file) { withFile(file); });
}

void ImportScreen::withFile(const PickedFile& file)
{
    // Shared by the callbacks of the later steps, which may run after this method has returned;
    // the last one to go frees it.
    auto run = std::make_shared<Run>();
    run->file = file;
    if (!isStammdaten()) {
        checkColumns(run);
        return;
    }
    nameAndDateThen(file.name, [this, run](const QString& ogName, const QDateTime& date) {
        run->ogName = ogName;
        run->date = date;
        checkColumns(run);
    });
}

// The order of the tests matters: a file without header text is sorted out first, as it could
// otherwise reach the steps for missing fields, and an unsplit line is caught before the dialog
// would open for it.
void ImportScreen::checkColumns(std::shared_ptr<Run> run)
{
    ImportNotifier& notifier = container_.notifier(importNotifierProvider);
    // The file has to come with its bytes in memory; its path is not read here.
    const QByteArray bytes = *run->file.bytes;
    auto check = isStammdaten() ? notifier.checkStammdatenColumns(bytes) : notifier.checkBewegungenColumns(bytes);
    whenDoneOrFailed(
        check, this,
        [this, run](const auto& checked) {
            const ColumnMatchResult& result = checked.first;
            if (!import_screen::hasHeaderText(result.fileHeaders)) {
                // The flow ends even if the screen is no longer mounted; only the message needs
                // it.
                flowRunning_ = false;
                if (import_screen::isMounted(this))
                    SnackBarUtils::showErrorSnackBar(
                        this, QStringLiteral("Die Datei enthält keine Spaltenüberschriften. Bitte eine gültige "
                                             "CSV-Datei mit Kopfzeile wählen – oder die Beispieldatei herunterladen."));
                return;
            }
            if (result.missing.isEmpty()) {
                // Nothing to ask, so the mapping from the check is used as it is.
                run->mapping = checked.second;
                runImport(run);
                return;
            }
            // A first line that no separator splits leaves the dialog one column to offer for
            // every field: say what the line holds instead.
            if (const auto line = unsplitFirstLine(result)) {
                flowRunning_ = false;
                if (import_screen::isMounted(this))
                    SnackBarUtils::showErrorSnackBar(this,
                        QStringLiteral("Die Datei lässt sich nicht in Spalten aufteilen. ")
                            + CsvImportService::describeFirstLine(*line, checked.second));
                return;
            }
            // The dialog opens over this screen, so without it the flow ends with no import.
            if (!import_screen::isMounted(this)) {
                flowRunning_ = false;
                return;
            }
            const FieldLabels& labels = isStammdaten() ? ColumnMappingService::stammdatenFieldLabels()
                                                       : ColumnMappingService::bewegungenFieldLabels();
            whenDoneOrFailed(
                ColumnResolutionDialog::resolve(this, result, labels), this,
                [this, run](const std::optional<ColumnMapping>& resolved) {
                    // Cancelled: nothing has been imported, and no message is shown.
                    if (!resolved) {
                        flowRunning_ = false;
                        return;
                    }
                    run->mapping = *resolved;
                    runImport(run);
                },
                [this](std::exception_ptr error) { fail(error); });
        },
        [this](std::exception_ptr error) { fail(error); });
}

void ImportScreen::runImport(std::shared_ptr<Run> run)
{
    ImportNotifier& notifier = container_.notifier(importNotifierProvider);
    const QByteArray bytes = *run->file.bytes;
    QFuture<void> done = isStammdaten()
        ? notifier.importStammdatenWithMapping(bytes, run->file.name, run->date, run->ogName, run->mapping)
        : notifier.importBewegungenWithMapping(bytes, run->file.name, run->mapping);
    whenDoneOrFailed(
        done, this,
        [this] {
            // A future that finishes is no proof of success: the outcome is read from the
            // notifier's state.
            const ImportState state = container_.read(importNotifierProvider);
            // Conflicts are resolved only after a successful Stammdaten import, with the screen
            // still there to ask on.
            if (!isStammdaten() || state.status != ImportStatus::Success || state.sbvConflicts.isEmpty()
                || !import_screen::isMounted(this)) {
                flowRunning_ = false;
                return;
            }
            // flowRunning_ stays set until the conflicts are done, so no second import starts
            // meanwhile.
            whenDoneOrFailed(
                resolveSbvConflicts(this, container_, state.sbvConflicts, QStringLiteral("og")), this,
                [this] { flowRunning_ = false; }, [this](std::exception_ptr error) { fail(error); });
        },
        [this](std::exception_ptr error) { fail(error); });
}

void ImportScreen::downloadSample()
{
    try {
        // The sample follows the default mapping of the current kind. Building and saving share
        // one try, so an exception from either ends in the same message.
        const ColumnMapping mapping = isStammdaten() ? ColumnMappingService::defaultStammdatenMapping()
                                                     : ColumnMappingService::defaultBewegungenMapping();
        import_screen::downloadSample(this, ColumnMappingService::buildSampleCsv(mapping),
                                      ColumnMappingService::sampleFileName(QStringLiteral("csv")));
    } catch (const std::exception& e) {
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Konnte Beispieldatei nicht speichern: ") + errorText(e));
    }
}

void ImportScreen::switchKind()
{
    try {
        // Cleared before the switch, as both screens use the same notifier: the new one would
        // otherwise meet the state of the finished import.
        container_.notifier(importNotifierProvider).reset();
        Navigator* nav = Navigator::of(this);
        if (!nav)
            return;
        // Both values are taken before the pop, so the push below reads no member of a screen that
        // has already left.
        ProviderContainer& container = container_;
        const QString other = isStammdaten() ? QStringLiteral("bewegungen") : kStammdaten;
        // This screen is replaced: the new one sits where it was, over the same opener.
        nav->popScreen(this);
        nav->push(new ImportScreen(container, other));
    } catch (const std::exception& e) {
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + errorText(e));
    }
}

} // namespace velun
