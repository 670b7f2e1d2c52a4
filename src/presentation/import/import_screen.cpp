#include "presentation/import/import_screen.h"

#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/import_notifier.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/csv_import_service.h"
#include "presentation/import/column_resolution_dialog.h"
#include "presentation/import/import_screen_support.h"
#include "presentation/import/og_date_prompt.h"
#include "presentation/import/sbv_conflict_resolver.h"
#include "presentation/import/widgets/import_status_card.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velun {

namespace {
const QColor kSuccessGreen(0x2E, 0x7D, 0x32);
const QColor kSuccessBackground(0xE8, 0xF5, 0xE9);
const QColor kErrorRed(0xC6, 0x28, 0x28);
const QColor kErrorBackground(0xFF, 0xEB, 0xEE);
const QString kStammdaten = QStringLiteral("stammdaten");
} // namespace

// What one import flow carries from step to step.
struct ImportScreen::Run {
    PickedFile file;
    QDateTime date;
    QString ogName;
    ColumnMapping mapping;
};

ImportScreen::ImportScreen(ProviderContainer& container, const QString& importType, QWidget* parent)
    : QWidget(parent), container_(container), importType_(importType)
{
    const bool stammdaten = isStammdaten();
    const QString title = stammdaten ? QStringLiteral("Stammdaten importieren") : QStringLiteral("Bewegungen importieren");
    const ThemeData& theme = AppTheme::current();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(title, this);
    column->addWidget(bar_);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(24, 24, 24, 24);
    auto* body = new QWidget(page);
    body->setMaximumWidth(640);
    centre->addWidget(body);
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(16);

    content->addWidget(import_screen::bigSymbol(symbolIcon(stammdaten ? Symbol::People : Symbol::SwapHoriz, theme.primary), body));
    content->addWidget(import_screen::heading(title, body));
    content->addWidget(import_screen::explanation(
        stammdaten ? QStringLiteral("Importieren Sie eine CSV-Datei mit Mitgliederdaten.\n\nErwartetes Format: "
                                    "yyyymmdd_ogname_all.csv – passt der Name, werden OG-Name und Datum automatisch "
                                    "übernommen, sonst wirst du gefragt.")
                   : QStringLiteral("Importieren Sie eine CSV-Datei mit Bewegungsdaten."),
        body));
    content->addSpacing(8);

    blocks_ = new QStackedWidget(body);

    idle_ = new QWidget(blocks_);
    auto* idleColumn = new QVBoxLayout(idle_);
    idleColumn->setContentsMargins(0, 0, 0, 0);
    idleColumn->setSpacing(12);
    pick_ = new QPushButton(symbolIcon(Symbol::Upload, theme.filledButtonForeground), QStringLiteral("CSV-Datei auswählen"),
                            idle_);
    pick_->setMinimumHeight(48);
    idleColumn->addWidget(pick_);
    sample_ = new QPushButton(symbolIcon(Symbol::Download, theme.primary), QStringLiteral("Beispieldatei herunterladen"),
                              idle_);
    sample_->setProperty("variant", QStringLiteral("outlined"));
    sample_->setMinimumHeight(44);
    idleColumn->addWidget(sample_);
    idleColumn->addWidget(import_screen::smallPrint(
        QStringLiteral("Kennen Sie das Format nicht? Laden Sie eine Beispieldatei (korrekte Spalten + Demo-Daten) und "
                       "importieren Sie diese direkt."),
        idle_));
    idleColumn->addStretch(1);
    blocks_->addWidget(idle_);

    importing_ = new QWidget(blocks_);
    auto* importingColumn = new QVBoxLayout(importing_);
    importingColumn->setContentsMargins(0, 8, 0, 0);
    importingColumn->setSpacing(12);
    progress_ = import_screen::progressBar(importing_);
    importingColumn->addWidget(progress_);
    progressMessage_ = import_screen::explanation(QString(), importing_);
    importingColumn->addWidget(progressMessage_);
    importingColumn->addStretch(1);
    blocks_->addWidget(importing_);

    success_ = new QWidget(blocks_);
    auto* successColumn = new QVBoxLayout(success_);
    successColumn->setContentsMargins(0, 0, 0, 0);
    successColumn->setSpacing(12);
    successCard_ = new ImportStatusCard(ImportStatusCard::Kind::Success, kSuccessGreen, kSuccessBackground, success_);
    successColumn->addWidget(successCard_);
    switch_ = new QPushButton(symbolIcon(stammdaten ? Symbol::SwapHoriz : Symbol::People, theme.filledButtonForeground),
                              stammdaten ? QStringLiteral("Jetzt Bewegungen importieren")
                                         : QStringLiteral("Jetzt Stammdaten importieren"),
                              success_);
    switch_->setMinimumHeight(48);
    successColumn->addWidget(switch_);
    done_ = new QPushButton(QStringLiteral("Fertig"), success_);
    done_->setProperty("variant", QStringLiteral("outlined"));
    done_->setMinimumHeight(44);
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

    content->addWidget(blocks_);
    content->addStretch(1);
    scroll->setWidget(page);
    column->addWidget(scroll, 1);

    connect(pick_, &QPushButton::clicked, this, &ImportScreen::startImport);
    connect(sample_, &QPushButton::clicked, this, &ImportScreen::downloadSample);
    connect(switch_, &QPushButton::clicked, this, &ImportScreen::switchKind);
    connect(done_, &QPushButton::clicked, this, &ImportScreen::finish);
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

bool ImportScreen::isStammdaten() const
{
    return importType_ == kStammdaten;
}

QString ImportScreen::blockName() const
{
    QWidget* current = blocks_->currentWidget();
    if (current == importing_)
        return QStringLiteral("importing");
    if (current == success_)
        return QStringLiteral("success");
    if (current == error_)
        return QStringLiteral("error");
    return QStringLiteral("idle");
}

void ImportScreen::render()
{
    ImportState state;
    try {
        state = container_.read(importNotifierProvider);
    } catch (const std::exception& e) {
        errorCard_->setMessage(QStringLiteral("Fehler: ") + errorText(e));
        blocks_->setCurrentWidget(error_);
        return;
    }
    switch (state.status) {
    case ImportStatus::Idle:
        blocks_->setCurrentWidget(idle_);
        break;
    case ImportStatus::Importing:
        progressMessage_->setText(state.message.value_or(QStringLiteral("Importiere...")));
        blocks_->setCurrentWidget(importing_);
        break;
    case ImportStatus::Success: {
        successCard_->setMessage(state.message.value_or(QStringLiteral("Import erfolgreich!")));
        QStringList lines;
        if (state.ogName && !state.ogName->isEmpty())
            lines << QStringLiteral("Ortsgruppe: ") + *state.ogName;
        lines << QString::number(state.recordCount) + QStringLiteral(" Datensaetze importiert");
        successCard_->setLines(lines);
        blocks_->setCurrentWidget(success_);
        break;
    }
    case ImportStatus::Error:
        errorCard_->setMessage(state.message.value_or(QStringLiteral("Import fehlgeschlagen")));
        blocks_->setCurrentWidget(error_);
        break;
    }
}

void ImportScreen::fail(const QString& error)
{
    flowRunning_ = false;
    if (import_screen::isMounted(this))
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler beim Auswählen der Datei: ") + error);
}

void ImportScreen::startImport()
{
    if (flowRunning_)
        return;
    flowRunning_ = true;
    try {
        whenDone(
            import_screen::pickFile({QStringLiteral("csv")}), this,
            [this](const std::optional<PickedFile>& file) {
                if (!file) {
                    flowRunning_ = false;
                    return;
                }
                withFile(*file);
            },
            [this](const QString& error) { fail(error); });
    } catch (const std::exception& e) {
        fail(errorText(e));
    }
}

void ImportScreen::withFile(const PickedFile& file)
{
    auto run = std::make_shared<Run>();
    run->file = file;
    if (!isStammdaten()) {
        checkColumns(run);
        return;
    }
    if (const std::optional<ImportMetadata> meta = CsvImportService::parseFileName(file.name)) {
        run->ogName = meta->ogName;
        run->date = meta->date;
        SnackBarUtils::showSuccessSnackBar(this, import_screen::recognisedMessage(meta->ogName, meta->date));
        checkColumns(run);
        return;
    }
    if (!import_screen::isMounted(this)) {
        flowRunning_ = false;
        return;
    }
    whenDone(
        promptOgAndDate(this), this,
        [this, run](const std::optional<OgDatePromptResult>& answer) {
            if (!answer) {
                flowRunning_ = false;
                return;
            }
            run->ogName = answer->ogName;
            run->date = answer->date;
            checkColumns(run);
        },
        [this](const QString& error) { fail(error); });
}

void ImportScreen::checkColumns(std::shared_ptr<Run> run)
{
    ImportNotifier& notifier = container_.notifier(importNotifierProvider);
    const QByteArray bytes = *run->file.bytes;
    auto check = isStammdaten() ? notifier.checkStammdatenColumns(bytes) : notifier.checkBewegungenColumns(bytes);
    whenDone(
        check, this,
        [this, run](const auto& checked) {
            const ColumnMatchResult& result = checked.first;
            if (!import_screen::hasHeaderText(result.fileHeaders)) {
                flowRunning_ = false;
                if (import_screen::isMounted(this))
                    SnackBarUtils::showErrorSnackBar(
                        this, QStringLiteral("Die Datei enthält keine Spaltenüberschriften. Bitte eine gültige "
                                             "CSV-Datei mit Kopfzeile wählen – oder die Beispieldatei herunterladen."));
                return;
            }
            if (result.missing.isEmpty()) {
                run->mapping = checked.second;
                runImport(run);
                return;
            }
            if (!import_screen::isMounted(this)) {
                flowRunning_ = false;
                return;
            }
            const FieldLabels& labels = isStammdaten() ? ColumnMappingService::stammdatenFieldLabels()
                                                       : ColumnMappingService::bewegungenFieldLabels();
            whenDone(
                ColumnResolutionDialog::resolve(this, result, labels), this,
                [this, run](const std::optional<ColumnMapping>& resolved) {
                    if (!resolved) {
                        flowRunning_ = false;
                        return;
                    }
                    run->mapping = *resolved;
                    runImport(run);
                },
                [this](const QString& error) { fail(error); });
        },
        [this](const QString& error) { fail(error); });
}

void ImportScreen::runImport(std::shared_ptr<Run> run)
{
    ImportNotifier& notifier = container_.notifier(importNotifierProvider);
    const QByteArray bytes = *run->file.bytes;
    QFuture<void> done = isStammdaten()
        ? notifier.importStammdatenWithMapping(bytes, run->file.name, run->date, run->ogName, run->mapping)
        : notifier.importBewegungenWithMapping(bytes, run->file.name, run->mapping);
    whenDone(
        done, this,
        [this] {
            const ImportState state = container_.read(importNotifierProvider);
            if (!isStammdaten() || state.status != ImportStatus::Success || state.sbvConflicts.isEmpty()
                || !import_screen::isMounted(this)) {
                flowRunning_ = false;
                return;
            }
            whenDone(
                resolveSbvConflicts(this, container_, state.sbvConflicts, QStringLiteral("og")), this,
                [this] { flowRunning_ = false; }, [this](const QString& error) { fail(error); });
        },
        [this](const QString& error) { fail(error); });
}

void ImportScreen::downloadSample()
{
    try {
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
        container_.notifier(importNotifierProvider).reset();
        Navigator* nav = Navigator::of(this);
        if (!nav)
            return;
        ProviderContainer& container = container_;
        const QString other = isStammdaten() ? QStringLiteral("bewegungen") : kStammdaten;
        // This screen is replaced: the new one sits where it was, over the same opener.
        nav->popScreen(this);
        nav->push(new ImportScreen(container, other));
    } catch (const std::exception& e) {
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + errorText(e));
    }
}

void ImportScreen::finish()
{
    try {
        container_.notifier(importNotifierProvider).reset();
        if (Navigator* nav = Navigator::of(this))
            nav->popScreen(this, importType_);
    } catch (const std::exception& e) {
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + errorText(e));
    }
}

} // namespace velun
