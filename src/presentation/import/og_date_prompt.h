#pragma once

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <optional>

class QWidget;

namespace velun {

// What the user gave when a member file's name did not carry them.
struct OgDatePromptResult {
    QDateTime date; // never invalid
    QString ogName; // trimmed, never empty
};

// Asks for the local group's name and the data date in a modal dialog over `context`; the
// name starts empty and the date at the current moment. Nothing when the user cancels.
QFuture<std::optional<OgDatePromptResult>> promptOgAndDate(QWidget* context);

} // namespace velun
