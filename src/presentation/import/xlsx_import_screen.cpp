#include "presentation/import/xlsx_import_screen.h"

#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/switch_tile.h"
#include "core/widgets/symbol_icon.h"
#include "core/widgets/text_form_field.h"
#include "domain/providers/import_notifier.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/csv_import_service.h"
#include "presentation/import/import_screen_support.h"
#include "presentation/import/og_date_prompt.h"
#include "presentation/import/widgets/import_status_card.h"
#include "presentation/import/widgets/note_box.h"
#include "presentation/import/workbook_import_flow.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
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
const QColor kBlue(0x15, 0x65, 0xC0);
const QColor kBlueBackground(0xE3, 0xF2, 0xFD);
} // namespace

XlsxImportScreen::XlsxImportScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    const ThemeData& theme = AppTheme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("OG XLSX Import"), this);
    column->addWidget(bar_);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    page->installEventFilter(this);
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(24, 24, 24, 24);
    body_ = new QWidget(page);
    body_->setMaximumWidth(640);
    body_->installEventFilter(this);
    centre->addWidget(body_);
    auto* content = new QVBoxLayout(body_);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(16);
    content->addWidget(import_screen::bigSymbol(symbolIcon(Symbol::Table, theme.primary), body_));
    content->addWidget(import_screen::heading(QStringLiteral("OG Excel-Datei importieren"), body_));
    content->addWidget(import_screen::explanation(
        QStringLiteral("Importieren Sie eine XLSX-Datei mit Ortsgruppen-Mitgliederdaten.\n\nHinweis: Beim XLSX-Import "
                       "werden die Ortsgruppenbewegungen deaktiviert."),
        body_));
    content->addSpacing(8);

    blocks_ = new QStackedWidget(body_);

    form_ = new QWidget(blocks_);
    auto* formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(12);
    formColumn->addWidget(new NoteBox(symbolIcon(Symbol::Info, kBlue),
                                      QStringLiteral("Erwartetes Dateinamen-Format: yyyymmdd_ogname_all.xlsx\nPasst der "
                                                     "Name, werden OG-Name und Datum automatisch übernommen – sonst wirst "
                                                     "du gefragt."),
                                      kBlueBackground, kBlue, form_));
    passwordSwitch_ = new SwitchTile(QStringLiteral("Passwortgeschützt"),
                                     QStringLiteral("Datei wurde in Excel mit Kennwort verschlüsselt"), form_);
    formColumn->addWidget(passwordSwitch_);
    password_ = new TextFormField(QStringLiteral("Passwort *"), symbolIcon(Symbol::Lock, theme.onSurfaceVariant), form_);
    password_->setObscured(true);
    password_->setValidator([this](const QString& value) -> std::optional<QString> {
        if (passwordSwitch_->isChecked() && value.isEmpty())
            return QStringLiteral("Bitte Passwort eingeben");
        return std::nullopt;
    });
    password_->hide();
    formColumn->addWidget(password_);
    formColumn->addWidget(new NoteBox(QIcon(), QStringLiteral("Ortsgruppen-Daten ersetzen vorhandene OG-Daten. "
                                                              "Bewegungen werden deaktiviert."),
                                      kSuccessBackground, kSuccessGreen, form_));
    pick_ = new QPushButton(symbolIcon(Symbol::Upload, theme.filledButtonForeground),
                            QStringLiteral("XLSX-Datei auswählen"), form_);
    pick_->setMinimumHeight(48);
    formColumn->addWidget(pick_);
    sample_ = new QPushButton(symbolIcon(Symbol::Download, theme.primary), QStringLiteral("Beispieldatei herunterladen"),
                              form_);
    sample_->setProperty("variant", QStringLiteral("outlined"));
    sample_->setMinimumHeight(44);
    formColumn->addWidget(sample_);
    formColumn->addWidget(import_screen::smallPrint(
        QStringLiteral("Kennen Sie das Format nicht? Laden Sie eine Beispieldatei (korrekte Spalten + Demo-Daten) und "
                       "importieren Sie diese direkt."),
        form_));
    formColumn->addStretch(1);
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
    successCard_ = new ImportStatusCard(ImportStatusCard::Kind::Success, kSuccessGreen, kSuccessBackground, success_);
    successColumn->addWidget(successCard_);
    done_ = new QPushButton(QStringLiteral("Fertig"), success_);
    done_->setMinimumHeight(48);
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

    connect(passwordSwitch_, &SwitchTile::toggled, this, [this](bool on) {
        if (!on)
            password_->setText(QString());
        password_->clearError();
        password_->setVisible(on);
    });
    connect(password_->lineEdit(), &QLineEdit::returnPressed, this, &XlsxImportScreen::startImport);
    connect(pick_, &QPushButton::clicked, this, &XlsxImportScreen::startImport);
    connect(sample_, &QPushButton::clicked, this, &XlsxImportScreen::downloadSample);
    connect(done_, &QPushButton::clicked, this, [this] {
        try {
            container_.notifier(importNotifierProvider).reset();
            if (Navigator* nav = Navigator::of(this))
                nav->popScreen(this, true);
        } catch (const std::exception& e) {
            SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + errorText(e));
        }
    });
    connect(retry_, &QPushButton::clicked, this, [this] {
        try {
            container_.notifier(importNotifierProvider).reset();
        } catch (const std::exception& e) {
            SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + errorText(e));
        }
    });

    container_.listen(importNotifierProvider, this, [this] { render(); });
    render();
}

QString XlsxImportScreen::blockName() const
{
    QWidget* current = blocks_->currentWidget();
    if (current == progress_)
        return QStringLiteral("progress");
    if (current == success_)
        return QStringLiteral("success");
    if (current == error_)
        return QStringLiteral("error");
    return QStringLiteral("form");
}

bool XlsxImportScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A tap on the body (not on a control) takes the keyboard focus away.
    if (event->type() == QEvent::MouseButtonPress && (watched == body_ || watched == body_->parent())) {
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void XlsxImportScreen::render()
{
    ImportState state;
    try {
        state = container_.read(importNotifierProvider);
    } catch (const std::exception& e) {
        errorCard_->setMessage(QStringLiteral("Fehler: ") + errorText(e));
        blocks_->setCurrentWidget(error_);
        return;
    }
    if (busy_ || state.status == ImportStatus::Importing) {
        progressMessage_->setText(state.message.value_or(QStringLiteral("Importiere...")));
        blocks_->setCurrentWidget(progress_);
    } else if (state.status == ImportStatus::Success) {
        successCard_->setMessage(state.message.value_or(QStringLiteral("Import erfolgreich!")));
        QStringList lines;
        if (state.ogName && !state.ogName->isEmpty())
            lines << QStringLiteral("Ortsgruppe: ") + *state.ogName;
        lines << QString::number(state.recordCount) + QStringLiteral(" Datensaetze importiert");
        successCard_->setLines(lines);
        successCard_->setNote(QStringLiteral("Ortsgruppenbewegungen wurden deaktiviert"), kBlue);
        blocks_->setCurrentWidget(success_);
    } else if (state.status == ImportStatus::Error) {
        errorCard_->setMessage(state.message.value_or(QStringLiteral("Import fehlgeschlagen")));
        blocks_->setCurrentWidget(error_);
    } else {
        blocks_->setCurrentWidget(form_);
    }
}

void XlsxImportScreen::setBusy(bool busy)
{
    busy_ = busy;
    render();
}

void XlsxImportScreen::fail(const QString& error)
{
    picking_ = false;
    setBusy(false);
    if (import_screen::isMounted(this))
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler beim Auswählen der Datei: ") + error);
}

void XlsxImportScreen::startImport()
{
    if (busy_ || picking_)
        return;
    if (!password_->validate())
        return;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    picking_ = true;
    try {
        whenDone(
            import_screen::pickFile({QStringLiteral("xlsx"), QStringLiteral("xls")}), this,
            [this](const std::optional<PickedFile>& file) {
                if (!file) {
                    picking_ = false;
                    return;
                }
                withFile(*file);
            },
            [this](const QString& error) { fail(error); });
    } catch (const std::exception& e) {
        fail(errorText(e));
    }
}

void XlsxImportScreen::withFile(const PickedFile& file)
{
    if (const std::optional<ImportMetadata> meta = CsvImportService::parseFileName(file.name)) {
        SnackBarUtils::showSuccessSnackBar(this, import_screen::recognisedMessage(meta->ogName, meta->date));
        importWith(file, meta->ogName, meta->date);
        return;
    }
    if (!import_screen::isMounted(this)) {
        picking_ = false;
        return;
    }
    whenDone(
        promptOgAndDate(this), this,
        [this, file](const std::optional<OgDatePromptResult>& answer) {
            if (!answer) {
                picking_ = false;
                return;
            }
            importWith(file, answer->ogName, answer->date);
        },
        [this](const QString& error) { fail(error); });
}

void XlsxImportScreen::importWith(const PickedFile& file, const QString& ogName, const QDateTime& date)
{
    setBusy(true);
    WorkbookImportRequest request;
    request.bytes = *file.bytes;
    request.fileName = file.name;
    request.ogName = ogName;
    request.date = date;
    request.dataMode = QStringLiteral("og");
    // Taken from the field for this run only; never part of a message.
    if (passwordSwitch_->isChecked() && !password_->text().isEmpty())
        request.password = password_->text();
    request.labels = &ColumnMappingService::stammdatenFieldLabels();
    request.noHeadersMessage = QStringLiteral("Die Datei enthält keine Spaltenüberschriften. Bitte eine gültige "
                                              "Excel-Datei mit Kopfzeile wählen – oder die Beispieldatei herunterladen.");
    request.rolesTitle = QStringLiteral("Vorstandsdaten gefunden");
    request.rolesText = QStringLiteral("Diese Datei enthält zusätzlich Vorstand, Kassenprüfer und/oder Streikleiter. "
                                       "Sollen diese Rollen (inkl. der zugehörigen Mitglieder) mit importiert werden? "
                                       "Bestehende Rollen werden dabei je Person ersetzt.");
    request.rolesYes = QStringLiteral("Rollen übernehmen");
    try {
        runWorkbookImport(
            this, container_, std::move(request),
            [this] {
                picking_ = false;
                setBusy(false);
            },
            [this](const QString& error) { fail(error); });
    } catch (const std::exception& e) {
        fail(errorText(e));
    }
}

void XlsxImportScreen::downloadSample()
{
    try {
        import_screen::downloadSample(this,
                                      ColumnMappingService::buildSampleXlsx(ColumnMappingService::defaultStammdatenMapping()),
                                      ColumnMappingService::sampleFileName(QStringLiteral("xlsx")));
    } catch (const std::exception& e) {
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Konnte Beispieldatei nicht speichern: ") + errorText(e));
    }
}

} // namespace velun
