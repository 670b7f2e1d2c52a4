#pragma once

// Accessibility in screen tests. activateAccessibility() turns Qt's accessibility on for the
// whole run with a stand-in for a screen reader's bridge: every event's interface is read at
// once (name, role, state, parent, siblings), and once more from the event loop, the way a
// bridge answers its clients' requests later. A widget deleted under the bridge then shows as
// a crash (or an AddressSanitizer report) in the test that deleted it.

#include <QAccessible>
#include <QList>
#include <QStringList>

#include <optional>

class QWidget;

namespace velun::test {

void activateAccessibility();

// What a screen reader hears of one event: like AT-SPI's cache it keeps the name and the
// description it has read of each node and learns of new ones only from their change events.
// Changes of the checked state are heard with the state told.
struct Heard {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    QString description;
    // An item of a list that is not shown (a closed drop-down's).
    bool hiddenItem = false;
    // A change of the checked state: the state told, read when it was told (as a bridge reads it).
    std::optional<bool> checked;
};

// A screen reader listening while it lives: the events that a reader speaks (showing, focus,
// changes of name and description) are taken in from the event loop, each with the texts the
// reader then holds.
class ScreenReader {
public:
    ScreenReader();
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // Where the events of an action begin.
    int mark();
    // What was heard since `mark`.
    QList<Heard> heardSince(int mark);
};

// How many events the stand-in bridge has read (to tell that it is listening).
int accessibilityEventsSeen();

// Walks the accessibility tree below `root` as a screen reader user would meet it and lists
// what such a user could not use or would hear spelt out: a control or text whose name holds a
// symbol character, one of a set of exclusive choices read as a check box, a control without
// a name (also a button that takes no focus, such as a line edit's icon), a control whose name
// begins with the label that names it (said twice), a drop-down named only by its current
// entry, a drop-down whose current entry cannot be read (as its text and as the selected item
// of its list), a Tab stop on a box or frame without a name, a window or dialog without a name,
// a button that shows a date but does not tell its label and that date, a button, box or
// clickable element (pointing-hand cursor) without an action, and a row of an item view without
// a name. Hidden widgets are skipped.
QStringList accessibilityProblems(QWidget* root);

// The places where Tab does not follow the screen below `root`: a stop that comes after a stop
// standing below it or, in the same row, to its right ("Suche → Name" when the sort button
// "Name" stands above the search field). Hidden and disabled widgets are passed over.
QStringList tabOrderBreaks(QWidget* root);

// The places where what a screen reader walks through below `root` does not follow the screen:
// among the shown children of a node, one read after a sibling that stands below it in the same
// column or, in the same row, to its right ("Startseite: Kommunikation → Geburtstage" for a card
// read after the sections it stands above). Columns side by side are read one after the other.
QStringList readingOrderBreaks(QWidget* root);

// The interface of `w` (never null for a widget).
QAccessibleInterface* accessible(QWidget* w);
// The accessible name of `w`, as a screen reader reads it.
QString accessibleNameOf(QWidget* w);
// Runs the accessible action `action` (QAccessibleActionInterface::pressAction(), toggleAction()...)
// of `w`; false when `w` does not offer it.
bool doAccessibleAction(QWidget* w, const QString& action);

} // namespace velun::test
