#pragma once

class QCoreApplication;

namespace velun {

// What the keyboard does on every screen and dialog, whichever made it:
// - Return and Enter press the focused button, as Space does. Push buttons that their dialog
//   already presses with Return keep doing so, and check boxes and radio buttons leave Return
//   to their dialog's default button, as everywhere on the desktop;
// - a scroll area is a Tab stop only while nothing inside it takes the focus (a page of text,
//   read with the arrow and page keys). Otherwise Tab goes straight to what is inside, the view
//   follows the focus, and the page keys still scroll from there.
// - a list that takes the focus without a current row starts on its first row;
// - a dialog that closes (a file dialog, a dialog or sheet of ours, a picker) leaves the
//   keyboard with the window beneath it (or the dialog still open), with or without a window
//   manager, also when a popup of the dialog (a completion list) closes after it;
// - a modal dialog keeps the keyboard when a click lands beside it (the second click of the double
//   click that opened it): it takes the keyboard back from the window beneath, and a key that
//   reaches that window first is the dialog's, so Escape closes the dialog and nothing beneath;
// - the keyboard goes back to the control that started an action once it is over (focus_return.h).
// Installed once on the application; later calls do nothing.
void installKeyboardAccess(QCoreApplication* app);

} // namespace velun
