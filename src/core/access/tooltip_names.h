#pragma once

class QCoreApplication;

namespace velun {

// Gives every button that shows only an icon (or a symbol character) its tooltip as the name
// assistive tools read, and keeps the name in step when the tooltip changes, so a button
// whose tooltip tells its state says that state. A name set on purpose is left alone.
// Installed once on the application.
void installTooltipNames(QCoreApplication* app);

} // namespace velun
