#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace velun {

// A field of member data shown in one line with other text: wrapped in Unicode isolates
// (U+2068 … U+2069) when it holds right-to-left letters or direction controls, so its direction
// stays inside it and cannot turn the rest of the line around ("Koch, Kurt" drawn as
// "truK ,hcoK" after a name that starts with U+202E). Any other text comes back as it is: it
// reads the same either way. Only what is shown is wrapped; stored values stay as written.
QString isolated(const QString& field);

// The fields, each isolated, joined by `separator`.
QString joinIsolated(const QStringList& fields, QStringView separator);

} // namespace velun
