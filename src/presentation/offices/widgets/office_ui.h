#pragma once

#include "data/database/tables/members_table.h"
#include "data/database/tables/settings_table.h"

#include <functional>

#include <QColor>
#include <QDateTime>
#include <QFuture>
#include <QString>
#include <optional>

class QBoxLayout;
class QDialog;
class QIcon;
class QVBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace velun {

class ProviderContainer;

// What the office screens share: their colours, small buttons, text styles and the contact
// actions of a holder.
namespace office_ui {

inline const QColor ogColor(0x01, 0x81, 0x33);
inline const QColor lfColor(0x00, 0x79, 0x6B);
inline const QColor auditorColor(0x00, 0x96, 0x88);
inline const QColor strikeLeaderColor(0xFF, 0x57, 0x22);
inline const QColor removeColor(0xE5, 0x39, 0x35);
inline const QColor notFoundColor(0xFF, 0x98, 0x00);

inline QColor modeColor(bool lf)
{
    return lf ? lfColor : ogColor;
}

// "dd.MM.yyyy".
QString dateText(const QDateTime& date);

// A small flat button showing `icon`, with its tooltip as its name.
QToolButton* iconButton(const QIcon& icon, const QString& tooltip, QWidget* parent);
// The app bar's edit action: a pencil, crossed out while the edit mode is on.
QIcon editModeIcon(bool on);
// A label for member data and typed text: never read as markup.
QLabel* plainLabel(const QString& text, QWidget* parent);
QLabel* boldLabel(const QString& text, QWidget* parent);
QLabel* greyLabel(const QString& text, QWidget* parent, bool small = false);
QLabel* notFoundLabel(QWidget* parent);
// Where a holder's card stands in its list, and what its screen wants of it.
struct CardPlace {
    bool editMode = false;
    bool first = false;
    bool last = false;
    std::function<void()> moveUp;
    std::function<void()> moveDown;
    // The holder's row, so that the keyboard stays on the moved card when the list is built anew.
    qint64 id = 0;
    // The screen whose messages these are; they are dropped once it is gone.
    QWidget* screen = nullptr;
};
// The edit mode's buttons of a holder's card, in `into`: "Nach oben" and "Nach unten" (off at
// the list's ends), "Bearbeiten" and "Entfernen" (left to the card to connect).
struct EditButtons {
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
    QToolButton* edit = nullptr;
    QToolButton* remove = nullptr;
};
// `holder` names the card's holder to assistive tools ("Ada Berg bearbeiten").
EditButtons addEditButtons(QBoxLayout* into, QWidget* card, const CardPlace& place, const QString& holder = {});
// The head of an auditor's or a strike leader's card in `column`: the name, `detail` where
// given, the activity or that the member is not found, the edit buttons (in edit mode) and the
// contact buttons beside them; a tap on the card opens the member's card. Below, a divider and
// the flat header (named `headerName`) of the part the card expands.
struct HolderCardHead {
    EditButtons edits;
    QPushButton* header;
};
HolderCardHead addHolderCardHead(QVBoxLayout* column, QWidget* card, ProviderContainer& container, const CardPlace& place,
    const QString& name, const QString& detail, const MemberData* member, const QColor& messageColor,
    const QString& headerName);
// A red confirming button ("Entfernen", "Löschen").
void makeDanger(QPushButton* button);
// The round "+" button floating over a screen's lower right corner.
QPushButton* floatingAddButton(QWidget* screen, const QColor& color);
// Keeps `button` in `screen`'s lower right corner.
void placeFloatingButton(QWidget* screen, QPushButton* button);
// Makes `button` the last Tab stop of `screen`, where it stands, after the cards built later.
void tabToFloatingButtonLast(QWidget* screen, QPushButton* button);

// Closes an add screen after its write and shows `message` on the screen it returns to.
void closeScreenWithSuccess(QWidget* screen, const QString& message);

// A modal form with "Abbrechen" and a confirming button, closed with a success message once
// its write went through, or left open with "Fehler: …".
struct FormDialog {
    QDialog* dialog;
    QVBoxLayout* column;
    QPushButton* confirm;
};
FormDialog makeFormDialog(QWidget* parent, const QString& title);
// Adds the buttons; `write` runs on confirming, then `after` (the refreshes).
void finishFormDialog(FormDialog& form, const QString& confirmLabel, std::function<QFuture<void>()> write,
    std::function<void()> after, QWidget* screen, const QString& success);

// The number the contact buttons use: mobilePrivate, else phonePrivate (none when neither).
std::optional<QString> contactNumber(const MemberData& member);
// The address the contact buttons use: emailAih, else emailPrivate.
std::optional<QString> contactAddress(const MemberData& member);

// Runs `then` with the settings row: the cell's value when loaded, else a fresh read. A
// failure goes to `onError`; both are dropped when `context` is gone.
void withSettings(ProviderContainer& container, QObject* context, std::function<void(const SettingsData&)> then,
    std::function<void(const QString&)> onError);

// The subject of a group e-mail of the kind `key`: the stored one, else the built-in one, with
// the sender placeholders filled.
QString emailSubject(const SettingsData& settings, const QString& key);

// "Anrufen", "Nachricht" and "Email" as the member's data allows, added to `row`. Their
// results are not reported.
void addContactButtons(QBoxLayout* row, const MemberData& member, ProviderContainer& container, QWidget* owner,
    const QColor& messageColor = {});

// A click on `target` outside its buttons, or Enter/Space on it, opens the member's card;
// assistive tools meet it as a button named after the member, followed by `details` (what
// the card tells of the office), each after a comma.
void openMemberCardOnTap(
    QWidget* target, ProviderContainer& container, const MemberData& member, const QStringList& details = {});

} // namespace office_ui

} // namespace velun
