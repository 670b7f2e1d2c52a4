/*
 * Shows the form for importing a member workbook and gathers what the import needs. The
 * constructor puts the form together between beginFrame and endFrame, then connects the controls.
 * A run passes through startImport, withFile and importWith, each step handing its result to the
 * next by callback, and ends with a WorkbookImportRequest given to importWorkbook. The sample
 * download stands apart from this path.
 */
#include "presentation/import/xlsx_import_screen.h"

#include "core/errors/app_exception.h"
#include "core/theme/app_theme.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "core/widgets/text_form_field.h"
#include "domain/services/column_mapping_service.h"
#include "presentation/import/widgets/note_box.h"
#include "presentation/import/workbook_import_flow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

namespace {
// The greens colour both the note on replaced data and the success card; the blues colour the file
// name hint, and the stronger one also the note on the success card.
const QColor kSuccessGreen(0x2E, 0x7D, 0x32);
const QColor kSuccessBackground(0xE8, 0xF5, 0xE9);
const QColor kBlue(0x15, 0x65, 0xC0);
const QColor kBlueBackground(0xE3, 0xF2, 0xFD);
} // namespace

XlsxImportScreen::XlsxImportScreen(ProviderContainer& container, QWidget* parent)
    : ImportScreenBase(container, parent)
{
    const ThemeData& theme = AppTheme::current();
    FrameLook look;
    look.title = QStringLiteral("OG XLSX Import");
    look.symbol = symbolIcon(Symbol::Table, theme.primary);
    look.heading = QStringLiteral("OG Excel-Datei importieren");
    look.explanation = QStringLiteral("Importieren Sie eine XLSX-Datei mit Ortsgruppen-Mitgliederdaten.\n\nHinweis: Beim "
                                      "XLSX-Import werden die Ortsgruppenbewegungen deaktiviert.");
    look.tapClearsFocus = true;
    // The returned column takes the form's widgets, so all of them are added before endFrame
    // closes the frame below.
    QVBoxLayout* formColumn = beginFrame(look);
    QWidget* form = formBlock();
    formColumn->addWidget(new NoteBox(symbolIcon(Symbol::Info, kBlue),
                                      QStringLiteral("Erwartetes Dateinamen-Format: yyyymmdd_ogname_all.xlsx\nPasst der "
                                                     "Name, werden OG-Name und Datum automatisch übernommen – sonst wirst "
                                                     "du gefragt."),
                                      kBlueBackground, kBlue, form));
    password_ = import_screen::addPasswordInput(form, formColumn, theme.onSurfaceVariant, QColor());
    // The empty icon makes NoteBox leave out its symbol.
    formColumn->addWidget(new NoteBox(QIcon(), QStringLiteral("Ortsgruppen-Daten ersetzen vorhandene OG-Daten. "
                                                              "Bewegungen werden deaktiviert."),
                                      kSuccessBackground, kSuccessGreen, form));
    const import_screen::PickButtons buttons
        = import_screen::addPickButtons(form, formColumn, QStringLiteral("XLSX-Datei auswählen"));
    pick_ = buttons.pick;
    sample_ = buttons.sample;

    StateLook state;
    state.formName = QStringLiteral("form");
    state.progressName = QStringLiteral("progress");
    state.successAccent = kSuccessGreen;
    state.successBackground = kSuccessBackground;
    state.nameLabel = QStringLiteral("Ortsgruppe: ");
    state.successNote = QStringLiteral("Ortsgruppenbewegungen wurden deaktiviert");
    state.successNoteColor = kBlue;
    state.doneResult = true;
    endFrame(std::move(state));

    // Return in the password field starts the same run as the button. The connections come last
    // because they need the field and the buttons to exist.
    connect(password_.field->lineEdit(), &QLineEdit::returnPressed, this, &XlsxImportScreen::startImport);
    connect(pick_, &QPushButton::clicked, this, &XlsxImportScreen::startImport);
    connect(sample_, &QPushButton::clicked, this, &XlsxImportScreen::downloadSample);
}

void XlsxImportScreen::startImport()
{
    // The Return key can arrive while an import or its questions are under way; this keeps a
    // second run from starting.
    if (isBusy() || flowRunning_)
        return;
    // An invalid password entry stops the run before a file is asked for.
    if (!password_.field->validate())
        return;
    dropFocus();
    pickFileThen({QStringLiteral("xlsx"), QStringLiteral("xls")}, [this](const PickedFile& file) { withFile(file); });
}

void XlsxImportScreen::withFile(const PickedFile& file)
{
    // The file is captured by value: the callback may run after this method has returned, when the
    // reference would no longer hold.
    nameAndDateThen(file.name,
                    [this, file](const QString& ogName, const QDateTime& date) { importWith(file, ogName, date); });
}

// Fills the request in one place once file, name and date are known. The password is read only
// now, so the field's content at this moment counts, not that at the start of the run.
void XlsxImportScreen::importWith(const PickedFile& file, const QString& ogName, const QDateTime& date)
{
    WorkbookImportRequest request;
    // Dereferenced without a check, so a picked file must come with its bytes.
    request.bytes = *file.bytes;
    request.fileName = file.name;
    request.ogName = ogName;
    request.date = date;
    // The same mode goes to the column check, the import and the conflict resolution.
    request.dataMode = QStringLiteral("og");
    // Taken from the field for this run only; never part of a message.
    request.password = password_.password();
    // Only the address is kept, so the labels must live longer than the flow.
    request.labels = &ColumnMappingService::stammdatenFieldLabels();
    request.noHeadersMessage = QStringLiteral("Die Datei enthält keine Spaltenüberschriften. Bitte eine gültige "
                                              "Excel-Datei mit Kopfzeile wählen – oder die Beispieldatei herunterladen.");
    request.rolesTitle = QStringLiteral("Vorstandsdaten gefunden");
    request.rolesText = QStringLiteral("Diese Datei enthält zusätzlich Vorstand, Kassenprüfer und/oder Streikleiter. "
                                       "Sollen diese Rollen (inkl. der zugehörigen Mitglieder) mit importiert werden? "
                                       "Bestehende Rollen werden dabei je Person ersetzt.");
    request.rolesYes = QStringLiteral("Rollen übernehmen");
    // The request carries the whole file and the password; moving it leaves no second copy of them
    // here.
    importWorkbook(std::move(request));
}

// Builds a workbook from the default mapping, so the sample shows the headers of that mapping.
// Building and saving are both inside the try: an exception from either becomes a message instead
// of leaving the slot.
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
