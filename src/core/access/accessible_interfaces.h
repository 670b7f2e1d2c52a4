#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>

#include <optional>

class QAbstractButton;
class QWidget;

namespace velun {

// What Qt tells assistive tools, mended where it falls short; installed once, before the first
// window:
// - drop-downs are read by the name they are given (or their label's, for a label whose buddy
//   they are); their current entry is their value, their text and the selected item of their
//   list, and its change is announced. Qt on Linux reads the current entry as the name, so
//   twenty boxes that say "Ignorieren" could not be told apart;
// - a push button that opens and closes a part below it tells whether that part is open
//   (see setButtonExpanded);
// - a scroll area is no Tab stop of its own unless it is given a name (a page of text to
//   scroll): Tab goes to the controls inside it, which it keeps in view;
// - a popup menu is named after the button that opens it, the clear button of a line edit
//   "Eingabe löschen";
// - a menu opened from the keyboard stands on its first entry;
// - the text of a line edit is one run without attributes, so that a screen reader that reads
//   it run by run reads it to its last character;
// - while a modal dialog is open, the windows behind it take no action from assistive tools
//   (see accessibility_bus.h);
// - what is told reaches a screen reader that is busy: see accessible_event_flow.h;
// - a tab bar that takes the focus says which of its tabs is chosen.
// - the parts of a screen are read in the order its layout shows them (see reading_order.h).
void installAccessibleInterfaces();

// Installs `factory` the first time it is called with it; later calls do nothing. Widgets with
// interfaces of their own call it on construction.
void installAccessibleFactory(QAccessible::InterfaceFactory factory);

// A screen reader keeps the name and the description it has read of a node and hears a new one
// only through a change event. Qt sends that event for setAccessibleName and
// setAccessibleDescription; the owner of an interface that works its texts out itself (a message
// bar, the rows of a list) calls this when what they are made of may have changed. The events go
// out for the texts that differ from the ones told before (`toldName`, `toldDescription`, which
// are updated; never told, a text goes out in any case, as a client may hold an earlier one).
void tellTextChanges(QAccessibleInterface* iface, std::optional<QString>& toldName,
                     std::optional<QString>& toldDescription);
// The same for the interface of `object`, which keeps the texts told before.
void tellTextChanges(QObject* object);

// A button's interface whose one action (`action`, press or toggle) clicks it as a mouse does;
// the base of the interfaces of buttons that Qt's own reads wrongly. Named by its text when it
// has no name of its own.
class ClickingButtonAccessible : public QAccessibleWidget {
public:
    ClickingButtonAccessible(QAbstractButton* button, QAccessible::Role role, const QString& action);

    QAbstractButton* button() const;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

private:
    QString action_;
};

// Hides a symbol that is drawn for the eye alone (a star, a bullet, an icon made of a
// character) from assistive tools, which would read out the character's name.
void markDecorative(QWidget* decoration);

// Shows a checkable button of a set of which at most one is chosen (one that lets go when it is
// pressed again, so not an exclusive button) as a radio button; Qt reads it as a check box.
void exposeAsRadioButton(QAbstractButton* choice);

// Shows `w` as a notification named by its accessible name: a screen reader speaks such a node
// when it shows (see announceShown), where it passes over other parts that appear.
void exposeAsNotification(QWidget* w);
// Tells assistive tools that `w` shows, as when it appears: for a notification that stays in
// view while its name changes.
void announceShown(QWidget* w);
// Tells a screen reader `message` as a notification of the window of `context`, with nothing
// shown: for what a control did where nothing in view says it (options ticked in closed parts).
void tellMessage(QWidget* context, const QString& message);

// Marks `button` as the heading of a part it opens and closes, and tells assistive tools
// whether the part is open now.
void setButtonExpanded(QAbstractButton* button, bool expanded);

} // namespace velun
