#pragma once

class QCoreApplication;

namespace velun {

// The keyboard goes back to the control that started an action once the action is over:
// - a focused control that is disabled or hidden while it works (a busy export button) hands the
//   focus on to the next control, often the screen's back arrow; it takes the focus back when it
//   is enabled or shown again, as long as the focus is still where it was handed (or nowhere);
// - a focused control marked with a focus key (setFocusKey) that is deleted as its screen builds
//   its widgets anew (a day row after the day was saved) hands the focus to the control with the
//   same key in the new build, unless the screen put the focus somewhere itself; a build that
//   comes later (after loading) still gets it, until the focus is moved elsewhere.
// This holds also when a dialog, a sheet or the save dialog opened in between.
// Installed once on the application; later calls do nothing.
void installFocusReturn(QCoreApplication* app);

} // namespace velun
