#pragma once

class QCalendarWidget;

namespace velun {

// Shows the grid of days of `calendar` to assistive tools as a table whose cells are named by
// their whole date ("Sonntag, 13. Dezember 2026"), followed by what sets the day apart: "heute",
// "gewählt" (the day the calendar takes), "nicht verfügbar" (outside its range, also its state).
// Qt names each cell by its day number alone, so arrowing through the days told neither month
// nor year. A cell says it has the focus only while the grid has the keyboard, and its toggle
// action makes its day the calendar's, as a click does.
void makeCalendarDaysAccessible(QCalendarWidget* calendar);

} // namespace velun
