#pragma once

#include <QString>

namespace velun {

// Buttons, tabs and menu entries read "&" as the mark of a shortcut letter and hide it; a text
// that has to show its "&" (a fixed label with one, a name from the data) doubles it.
inline QString buttonText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace velun
