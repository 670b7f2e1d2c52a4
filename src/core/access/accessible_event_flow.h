#pragma once

#include <QtGlobal>

namespace velun {

// What the program tells assistive tools, kept to what a user can take in. A screen reader works
// through a program's events one after the other; when many wait at once it drops those of
// controls without the focus, and a message among them goes unheard. So:
// - a control that is not showing (a screen behind another, a page not chosen) tells nothing; a
//   new name, description or state it got meanwhile is told when it shows again;
// - a name or description is told only when it differs from the one told before;
// - a control shown and hidden again in one go tells neither; one hidden and shown again tells
//   only that it shows;
// - a notification (a message, an outcome, a hint) is told once its window has the keyboard, the
//   events before it have settled and the screen reader has stopped asking about them (it may be
//   seconds behind on a busy machine), so that it comes after them and not among them;
// - a control that goes out of use while it works (a busy button) hands the focus on: where the
//   focus went is told only if it stays there, not when the control takes it back or a dialog of
//   its own (the save dialog) comes first.
// Installed once, before the first window. A handler of events installed before (a test's)
// still hears all that goes out.
void installAccessibleEventFlow();

// Notes a request of an assistive tool (a screen reader reading what it was told); any thread.
void noteListenerRequest();

// The clock, in milliseconds, by which the flow measures every wait (quiet, a reader's requests,
// the longest a notification is held); nullptr for the steady clock. For tests, which cannot sit
// out half a minute of real waiting.
using AccessibleEventFlowClock = qint64 (*)();
void setAccessibleEventFlowClock(AccessibleEventFlowClock clock);

} // namespace velun
