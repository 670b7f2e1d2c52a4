#include "presentation/import/lf_import_screen.h"

#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/switch_tile.h"
#include "core/widgets/symbol_icon.h"
#include "core/widgets/text_form_field.h"
#include "domain/providers/import_notifier.h"
#include "domain/services/column_mapping_service.h"
#include "presentation/import/import_screen_support.h"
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
const QColor kTeal = QColor::fromRgb(LfImportScreen::accentColor);
const QColor kTealLight = QColor::fromRgb(LfImportScreen::lightBackground);
const QColor kErrorRed(0xC6, 0x28, 0x28);
const QColor kErrorBackground(0xFF, 0xEB, 0xEE);
} // namespace

LfImportScreen::LfImportScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    // The whole screen in the accent of the WB mode.
    setObjectName(QStringLiteral("lfImportScreen"));
    setStyleSheet(QStringLiteral(
                      "QPushButton { background-color: %1; color: white; }"
                      "QPushButton:hover { background-color: %2; }"
                      "QPushButton[variant=\"outlined\"] { background-color: transparent; color: %1; border-color: %1; }"
                      "QPushButton[variant=\"text\"], QDialogButtonBox QPushButton { background-color: transparent;"
                      " color: %1; }"
                      "QLineEdit:focus { border-color: %1; }")
                      .arg(kTeal.name(), kTeal.lighter(115).name()));
    QPalette pal = palette();
    pal.setColor(QPalette::Highlight, kTeal);
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("WB Daten importieren"), this);
    bar_->setBackgroundColor(kTeal);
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
    content->addWidget(import_screen::bigSymbol(symbolIcon(Symbol::Ballot, kTeal), body_));
    content->addWidget(import_screen::heading(QStringLiteral("Wahlbetrieb-Daten importieren"), body_));
    content->addWidget(import_screen::explanation(
        QStringLiteral("Importieren Sie eine XLSX-Datei mit Wahlbetrieb-Mitgliederdaten.\n\nDie Daten werden separat von "
                       "den OG-Daten gespeichert."),
        body_));
    content->addSpacing(8);

    blocks_ = new QStackedWidget(body_);

    form_ = new QWidget(blocks_);
    auto* formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(12);
    worksUnit_ = new TextFormField(QStringLiteral("Wahlbetrieb *"), symbolIcon(Symbol::Business, kTeal), form_);
    worksUnit_->setHint(QStringLiteral("z.B. R.9.3"));
    worksUnit_->setAccentColor(kTeal);
    worksUnit_->setValidator([](const QString& value) -> std::optional<QString> {
        if (value.trimmed().isEmpty())
            return QStringLiteral("Bitte Wahlbetrieb eingeben");
        return std::nullopt;
    });
    formColumn->addWidget(worksUnit_);
    date_ = new DateFormField(QStringLiteral("Datenstand *"), QDateTime::currentDateTime(), form_);
    date_->setAccentColor(kTeal);
    formColumn->addWidget(date_);
    formColumn->addWidget(new NoteBox(symbolIcon(Symbol::Info, kTeal),
                                      QStringLiteral("Wahlbetrieb-Daten werden separat von OG-Daten gespeichert. Nur "
                                                     "Austritte werden als Bewegungen erfasst."),
                                      kTealLight, kTeal.darker(130), form_));
    passwordSwitch_ = new SwitchTile(QStringLiteral("Passwortgeschützt"),
                                     QStringLiteral("Datei wurde in Excel mit Kennwort verschlüsselt"), form_);
    passwordSwitch_->setAccentColor(kTeal);
    formColumn->addWidget(passwordSwitch_);
    password_ = new TextFormField(QStringLiteral("Passwort *"), symbolIcon(Symbol::Lock, kTeal), form_);
    password_->setObscured(true);
    password_->setAccentColor(kTeal);
    password_->setValidator([this](const QString& value) -> std::optional<QString> {
        if (passwordSwitch_->isChecked() && value.isEmpty())
            return QStringLiteral("Bitte Passwort eingeben");
        return std::nullopt;
    });
    password_->hide();
    formColumn->addWidget(password_);
    pick_ = new QPushButton(symbolIcon(Symbol::Upload, Qt::white), QStringLiteral("XLSX-Datei auswählen"), form_);
    pick_->setMinimumHeight(48);
    formColumn->addWidget(pick_);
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
    successCard_ = new ImportStatusCard(ImportStatusCard::Kind::Success, kTeal, kTealLight, success_);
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
    connect(worksUnit_->lineEdit(), &QLineEdit::returnPressed, this, [this] { worksUnit_->lineEdit()->clearFocus(); });
    connect(password_->lineEdit(), &QLineEdit::returnPressed, this, &LfImportScreen::startImport);
    connect(pick_, &QPushButton::clicked, this, &LfImportScreen::startImport);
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

QString LfImportScreen::blockName() const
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

bool LfImportScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A tap on the body (not on a control) takes the keyboard focus away.
    if (event->type() == QEvent::MouseButtonPress && (watched == body_ || watched == body_->parent())) {
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void LfImportScreen::render()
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
            lines << QStringLiteral("Wahlbetrieb: ") + *state.ogName;
        lines << QString::number(state.recordCount) + QStringLiteral(" Datensaetze importiert");
        successCard_->setLines(lines);
        successCard_->setNote(QStringLiteral("Daten im Wahlbetrieb-Modus importiert"), kTeal);
        blocks_->setCurrentWidget(success_);
    } else if (state.status == ImportStatus::Error) {
        errorCard_->setMessage(state.message.value_or(QStringLiteral("Import fehlgeschlagen")));
        blocks_->setCurrentWidget(error_);
    } else {
        blocks_->setCurrentWidget(form_);
    }
}

void LfImportScreen::setBusy(bool busy)
{
    busy_ = busy;
    render();
}

void LfImportScreen::fail(const QString& error)
{
    picking_ = false;
    setBusy(false);
    if (import_screen::isMounted(this))
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler beim Auswählen der Datei: ") + error);
}

void LfImportScreen::startImport()
{
    if (busy_ || picking_)
        return;
    const bool unitOk = worksUnit_->validate();
    const bool passwordOk = password_->validate();
    if (!unitOk || !passwordOk)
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
                importFile(*file);
            },
            [this](const QString& error) { fail(error); });
    } catch (const std::exception& e) {
        fail(errorText(e));
    }
}

void LfImportScreen::importFile(const PickedFile& file)
{
    setBusy(true);
    WorkbookImportRequest request;
    request.bytes = *file.bytes;
    request.fileName = file.name;
    // The file name plays no part here: the works unit and the date come from the form.
    request.ogName = worksUnit_->text().trimmed();
    request.date = date_->dateTime();
    request.dataMode = QStringLiteral("lf");
    // Taken from the field for this run only; never part of a message.
    if (passwordSwitch_->isChecked() && !password_->text().isEmpty())
        request.password = password_->text();
    request.labels = &ColumnMappingService::listenfuehrerFieldLabels();
    request.noHeadersMessage = QStringLiteral("Die Datei enthält keine Spaltenüberschriften. Bitte eine gültige "
                                              "Listenführer-Excel-Datei mit Kopfzeile wählen.");
    request.rolesTitle = QStringLiteral("Fraktionsmitglieder gefunden");
    request.rolesText = QStringLiteral("Diese Datei enthält zusätzlich Fraktionsmitglieder. Sollen diese (inkl. der "
                                       "zugehörigen Mitglieder) mit importiert werden? Bestehende Rollen werden dabei je "
                                       "Person ersetzt.");
    request.rolesYes = QStringLiteral("Übernehmen");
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

} // namespace velun
