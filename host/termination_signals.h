#pragma once

class QCoreApplication;

namespace velun {

// Ends the program cleanly on SIGTERM and SIGHUP, as the session sends them at logout, and on
// SIGINT (Ctrl+C in the terminal it was started from): the event loop quits (open dialogs
// included) and everything is torn down as when the window closes, the program's temporary
// folders with it. A second such signal ends it at once.
void quitOnTerminationSignals(QCoreApplication* app);

} // namespace velun
