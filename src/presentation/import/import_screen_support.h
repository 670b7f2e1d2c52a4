#pragma once

#include "core/platform/file_picker.h"
#include "core/utils/future_utils.h"

#include <QColor>
#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace velun {

class SwitchTile;
class TextFormField;

// Pieces the three import screens share.
namespace import_screen {

// One file with the given extensions, read into memory. Nothing when the user cancelled or
// the pick has no contents or no name.
QFuture<std::optional<PickedFile>> pickFile(const QStringList& extensions);

// Whether any header holds text after trimming.
bool hasHeaderText(const QStringList& headers);

// "Aus Dateiname erkannt: <group>, dd.MM.yyyy".
QString recognisedMessage(const QString& ogName, const QDateTime& date);

// Whether a screen is still part of the window (not closed or popped): messages and dialogs
// after a wait are skipped otherwise.
bool isMounted(const QWidget* screen);

// Saves a sample file through the shared saver and tells the user the outcome.
void downloadSample(QWidget* screen, const QByteArray& bytes, const QString& fileName);

// Layout helpers: a bold heading, a centred explanation and a large symbol.
QLabel* heading(const QString& text, QWidget* parent);
QLabel* explanation(const QString& text, QWidget* parent);
QLabel* bigSymbol(const QIcon& icon, QWidget* parent);
QLabel* smallPrint(const QString& text, QWidget* parent);
// An indeterminate bar and its message.
QProgressBar* progressBar(QWidget* parent);

// The file button, the sample button and the hint below them, added to the form's column.
struct PickButtons {
    QPushButton* pick = nullptr;
    QPushButton* sample = nullptr;
};
PickButtons addPickButtons(QWidget* form, QVBoxLayout* column, const QString& pickText);

// The "Passwortgeschützt" switch of the workbook screens and the password field it shows.
struct PasswordInput {
    SwitchTile* toggle = nullptr;
    TextFormField* field = nullptr;

    // The password for one run: none while the switch is off or the field is empty.
    std::optional<QString> password() const;
};
// Adds both to the form's column; `accent` (when valid) colours the switch and the field.
PasswordInput addPasswordInput(QWidget* form, QVBoxLayout* column, const QColor& iconColor, const QColor& accent);

} // namespace import_screen

} // namespace velun
