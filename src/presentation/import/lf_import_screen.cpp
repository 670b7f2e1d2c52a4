/*
 * Builds a one-column form for a works unit, a data date and an optional password, and turns it
 * into a workbook import request. The constructor lays the fields out between beginFrame() and
 * endFrame(), which come from the base class, as do the busy flags. A press of the file button or
 * Enter in the password field leads to startImport(), which checks the inputs and asks for a file.
 * The chosen file goes to importFile(), which reads the form at that moment and passes the filled
 * request to importWorkbook().
 */
#include "presentation/import/lf_import_screen.h"

#include "core/utils/white_space_trim.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/symbol_icon.h"
#include "core/widgets/text_form_field.h"
#include "domain/services/column_mapping_service.h"
#include "presentation/import/widgets/note_box.h"
#include "presentation/import/workbook_import_flow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

namespace {
// Built from the class constants, so a change of accent is made in the header; kTeal.name() gives
// "#00796b" for the style sheet.
const QColor kTeal = QColor::fromRgb(LfImportScreen::accentColor);
const QColor kTealLight = QColor::fromRgb(LfImportScreen::lightBackground);
} // namespace

// Styles the screen first, then opens the frame, fills the form column and closes the frame, and
// connects the signals last, when the fields they need exist.
LfImportScreen::LfImportScreen(ProviderContainer& container, QWidget* parent) : ImportScreenBase(container, parent)
{
    // The whole screen in the accent of the WB mode.
    setObjectName(QStringLiteral("lfImportScreen"));
    // A sheet set here also reaches child widgets. The plain QPushButton rule fills buttons with
    // the accent, and the more specific variant and dialog button box rules take that fill away
    // again. %1 is the accent, %2 a slightly lighter one for hovering.
    setStyleSheet(QStringLiteral(
                      "QPushButton { background-color: %1; color: white; }"
                      "QPushButton:hover { background-color: %2; }"
                      "QPushButton[variant=\"outlined\"] { background-color: transparent; color: %1; border-color: %1; }"
                      "QPushButton[variant=\"text\"], QDialogButtonBox QPushButton { background-color: transparent;"
                      " color: %1; }"
                      "QLineEdit:focus { border-color: %1; }")
                      .arg(kTeal.name(), kTeal.lighter(115).name()));
    // The sheet has no rule for selections, so their colour comes from the palette.
    QPalette pal = palette();
    pal.setColor(QPalette::Highlight, kTeal);
    setPalette(pal);

    FrameLook look;
    look.title = QStringLiteral("WB Daten importieren");
    look.barColor = kTeal;
    look.symbol = symbolIcon(Symbol::Ballot, kTeal);
    look.heading = QStringLiteral("Wahlbetrieb-Daten importieren");
    look.explanation = QStringLiteral("Importieren Sie eine XLSX-Datei mit Wahlbetrieb-Mitgliederdaten.\n\nDie Daten "
                                      "werden separat von den OG-Daten gespeichert.");
    look.tapClearsFocus = true;
    // The rows appear in the order in which they are added to this column, so moving a block below
    // also moves it on screen.
    QVBoxLayout* formColumn = beginFrame(look);
    QWidget* form = formBlock();
    worksUnit_ = new TextFormField(QStringLiteral("Wahlbetrieb *"), symbolIcon(Symbol::Business, kTeal), form);
    worksUnit_->setHint(QStringLiteral("z.B. R.9.3"));
    worksUnit_->setAccentColor(kTeal);
    // An empty optional means valid, a text is the error. The value is trimmed first, so "   " is
    // refused like an empty field; importFile() trims again for the stored value.
    worksUnit_->setValidator([](const QString& value) -> std::optional<QString> {
        if (trimWhiteSpace(value).isEmpty())
            return QStringLiteral("Bitte Wahlbetrieb eingeben");
        return std::nullopt;
    });
    formColumn->addWidget(worksUnit_);
    date_ = new DateFormField(QStringLiteral("Datenstand *"), QDateTime::currentDateTime(), form);
    date_->setAccentColor(kTeal);
    formColumn->addWidget(date_);
    formColumn->addWidget(new NoteBox(symbolIcon(Symbol::Info, kTeal),
                                      QStringLiteral("Wahlbetrieb-Daten werden separat von OG-Daten gespeichert. Nur "
                                                     "Austritte werden als Bewegungen erfasst."),
                                      kTealLight, kTeal.darker(130), form));
    // Creates the switch and its field and adds both to the column; the returned struct keeps the
    // two pointers that startImport() and importFile() use later.
    password_ = import_screen::addPasswordInput(form, formColumn, kTeal, kTeal);
    pick_ = new QPushButton(symbolIcon(Symbol::Upload, Qt::white), QStringLiteral("XLSX-Datei auswählen"), form);
    pick_->setMinimumHeight(48);
    formColumn->addWidget(pick_);

    // Collects what differs for this screen in the later states: block names, accent colours and
    // success texts.
    StateLook state;
    state.formName = QStringLiteral("form");
    state.progressName = QStringLiteral("progress");
    state.successAccent = kTeal;
    state.successBackground = kTealLight;
    state.nameLabel = QStringLiteral("Wahlbetrieb: ");
    state.successNote = QStringLiteral("Daten im Wahlbetrieb-Modus importiert");
    state.successNoteColor = kTeal;
    state.doneResult = true;
    endFrame(std::move(state));

    // Enter in the works unit field just leaves the field, while Enter in the password field, the
    // last input before the button, starts the import.
    connect(worksUnit_->lineEdit(), &QLineEdit::returnPressed, this, [this] { worksUnit_->lineEdit()->clearFocus(); });
    connect(password_.field->lineEdit(), &QLineEdit::returnPressed, this, &LfImportScreen::startImport);
    connect(pick_, &QPushButton::clicked, this, &LfImportScreen::startImport);
}

// Entry point for the button and the Enter key: refuses a second start, checks the form, then
// opens the file picker.
void LfImportScreen::startImport()
{
    // Two flags are tested because either one alone is enough to refuse; otherwise a second press
    // could start another run beside the first.
    if (isBusy() || flowRunning_)
        return;
    // Both results are stored before they are tested. Joined directly with &&, a blank works unit
    // would skip the password check, and the user would meet the errors one after the other.
    const bool unitOk = worksUnit_->validate();
    const bool passwordOk = password_.field->validate();
    if (!unitOk || !passwordOk)
        return;
    dropFocus();
    pickFileThen({QStringLiteral("xlsx"), QStringLiteral("xls")}, [this](const PickedFile& file) { importFile(file); });
}

// Fills the request from the form and the file. The ogName member carries the works unit here,
// trimmed, so " R.9.3 " is sent as "R.9.3".
void LfImportScreen::importFile(const PickedFile& file)
{
    WorkbookImportRequest request;
    // Dereferenced without a test, so callers must pass a file that has contents.
    request.bytes = *file.bytes;
    request.fileName = file.name;
    // The file name plays no part here: the works unit and the date come from the form.
    request.ogName = trimWhiteSpace(worksUnit_->text()).toString();
    request.date = date_->dateTime();
    request.dataMode = QStringLiteral("lf");
    // Taken from the field for this run only; never part of a message.
    request.password = password_.password();
    // The request stores a pointer to the labels, so they must outlive the run.
    request.labels = &ColumnMappingService::listenfuehrerFieldLabels();
    request.noHeadersMessage = QStringLiteral("Die Datei enthält keine Spaltenüberschriften. Bitte eine gültige "
                                              "Listenführer-Excel-Datei mit Kopfzeile wählen.");
    request.rolesTitle = QStringLiteral("Fraktionsmitglieder gefunden");
    request.rolesText = QStringLiteral("Diese Datei enthält zusätzlich Fraktionsmitglieder. Sollen diese (inkl. der "
                                       "zugehörigen Mitglieder) mit importiert werden? Bestehende Rollen werden dabei je "
                                       "Person ersetzt.");
    request.rolesYes = QStringLiteral("Übernehmen");
    // The request is moved away and must not be used after this call.
    importWorkbook(std::move(request));
}

} // namespace velun
