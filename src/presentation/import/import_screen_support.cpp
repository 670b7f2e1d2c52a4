/*
 * Holds the pieces the import screens are put together from: picking a file, saving a sample file,
 * small checks and widgets with a common look. The widget builders create their widgets as
 * children of the given parent, which therefore owns them. addPickButtons() and addPasswordInput()
 * also place theirs in the given column, so the order of calls is the order on screen. They
 * connect no import action; the caller does that with the widgets it gets back.
 */
#include "presentation/import/import_screen_support.h"

#include "core/errors/app_exception.h"
#include "core/platform/plugin_registry.h"
#include "core/theme/app_theme.h"
#include "core/utils/file_share_utils.h"
#include "core/utils/future_utils.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/switch_tile.h"
#include "core/widgets/symbol_icon.h"
#include "core/widgets/text_form_field.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace velun::import_screen {

// With no picker registered this throws at once and returns no failed future, so a caller has to
// handle both the throw and the future's failure.
QFuture<std::optional<PickedFile>> pickFile(const QStringList& extensions)
{
    auto picker = PluginRegistry::instance().get<FilePicker>();
    if (!picker)
        throw AppException(QStringLiteral("Keine Dateiauswahl verfügbar."));
    PickFileOptions options;
    options.type = PickFileType::Custom;
    options.allowedExtensions = extensions;
    // Asks for the content along with the name, since a result without bytes is dropped below.
    options.withData = true;
    return onUiThread(picker->pickFile(options)).then([](std::optional<PickedFile> file) -> std::optional<PickedFile> {
        // Cancelled, without bytes and without a name all become an empty result. A caller that
        // gets a file can rely on both its bytes and its name being there.
        if (!file || !file->bytes || file->name.isEmpty())
            return std::nullopt;
        return file;
    });
}

// One cell that is not blank is enough: "", "Name" gives true, while "" and "  " or an empty list
// give false.
bool hasHeaderText(const QStringList& headers)
{
    for (const QString& h : headers) {
        if (!h.trimmed().isEmpty())
            return true;
    }
    return false;
}

// The date is written day first: Nord with 5 March 2024 ends in "Nord, 05.03.2024".
QString recognisedMessage(const QString& ogName, const QDateTime& date)
{
    return QStringLiteral("Aus Dateiname erkannt: ") + ogName + QStringLiteral(", ")
        + date.toString(QStringLiteral("dd.MM.yyyy"));
}

// Null counts as not mounted. A screen with a parent counts even while hidden, and one without a
// parent only while visible, so a screen opened as its own window passes too.
bool isMounted(const QWidget* screen)
{
    // A popped screen is detached from the navigator and hidden.
    return screen && (screen->parentWidget() != nullptr || screen->isVisible());
}

// When nothing was written and no error is reported, the user gets no message. The file name is
// captured by value because the callbacks may run after the caller's string is gone.
void downloadSample(QWidget* screen, const QByteArray& bytes, const QString& fileName)
{
    whenDone(
        FileShareUtils::saveOrShare(screen, bytes, fileName), screen,
        [screen, fileName](bool written) {
            if (written)
                SnackBarUtils::showSuccessSnackBar(
                    screen, QStringLiteral("Beispieldatei „") + fileName
                                + QStringLiteral("\" gespeichert – diese Datei kannst du direkt importieren."));
        },
        [screen](const QString& error) {
            SnackBarUtils::showErrorSnackBar(screen, QStringLiteral("Konnte Beispieldatei nicht speichern: ") + error);
        });
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("heading"));
    // Plain text keeps Qt from reading characters such as "<" as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPointSizeF(AppTheme::textPoints(22));
    f.setBold(true);
    label->setFont(f);
    return label;
}

// Also used for the progress message, which starts empty and is later set from the import state.
// Plain text and word wrap therefore have to suit any message, not just fixed wording.
QLabel* explanation(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("explanation"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* bigSymbol(const QIcon& icon, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The pixmap is drawn once at 80 by 80; a later change to the icon does not reach the label.
    label->setPixmap(icon.pixmap(80, 80));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* smallPrint(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("smallPrint"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPointSizeF(AppTheme::textPoints(12));
    label->setFont(f);
    // The colour is written into the style sheet as it is now, so a label that already exists does
    // not follow a later theme change.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().mutedText.name()));
    return label;
}

QProgressBar* progressBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    // An empty range from 0 to 0 makes Qt show a running bar without a percentage, as no progress
    // figure is available.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    return bar;
}

// Empty means that the file is to be read without a password. Text counts only while the switch is
// on, and it is returned untrimmed, so blanks are part of the password.
std::optional<QString> PasswordInput::password() const
{
    if (toggle->isChecked() && !field->text().isEmpty())
        return field->text();
    return std::nullopt;
}

// Both icons are coloured from the theme in force during this call. The clicks are left
// unconnected for the caller to wire.
PickButtons addPickButtons(QWidget* form, QVBoxLayout* column, const QString& pickText)
{
    const ThemeData& theme = AppTheme::current();
    PickButtons buttons;
    buttons.pick = new QPushButton(symbolIcon(Symbol::Upload, theme.filledButtonForeground), pickText, form);
    buttons.pick->setMinimumHeight(48);
    column->addWidget(buttons.pick);
    buttons.sample = new QPushButton(
        symbolIcon(Symbol::Download, theme.primary), QStringLiteral("Beispieldatei herunterladen"), form);
    buttons.sample->setProperty("variant", QStringLiteral("outlined"));
    buttons.sample->setMinimumHeight(44);
    column->addWidget(buttons.sample);
    column->addWidget(smallPrint(QStringLiteral("Kennen Sie das Format nicht? Laden Sie eine Beispieldatei (korrekte "
                                                "Spalten + Demo-Daten) und importieren Sie diese direkt."),
        form));
    return buttons;
}

// An invalid accent leaves the switch and the field with their own colours.
PasswordInput addPasswordInput(QWidget* form, QVBoxLayout* column, const QColor& iconColor, const QColor& accent)
{
    PasswordInput input;
    SwitchTile* toggle = new SwitchTile(QStringLiteral("Passwortgeschützt"),
                                        QStringLiteral("Datei wurde in Excel mit Kennwort verschlüsselt"), form);
    if (accent.isValid())
        toggle->setAccentColor(accent);
    column->addWidget(toggle);
    TextFormField* field = new TextFormField(QStringLiteral("Passwort *"), symbolIcon(Symbol::Lock, iconColor), form);
    field->setObscured(true);
    if (accent.isValid())
        field->setAccentColor(accent);
    // The field is required only while the switch is on, so a hidden field never blocks the form.
    // The captured switch is a child of the same form as the field.
    field->setValidator([toggle](const QString& value) -> std::optional<QString> {
        if (toggle->isChecked() && value.isEmpty())
            return QStringLiteral("Bitte Passwort eingeben");
        return std::nullopt;
    });
    field->hide();
    column->addWidget(field);
    // Switching off wipes the text, so a password typed earlier does not come back when the switch
    // is turned on again. The error is cleared both ways, so the field never reappears with an old
    // complaint.
    QObject::connect(toggle, &SwitchTile::toggled, field, [field](bool on) {
        if (!on)
            field->setText(QString());
        field->clearError();
        field->setVisible(on);
    });
    input.toggle = toggle;
    input.field = field;
    return input;
}

} // namespace velun::import_screen
