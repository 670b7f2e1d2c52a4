#pragma once

#include <QtGlobal>

class QCoreApplication;
class QString;

namespace velun {

// Single-line fields drop C0 control characters (U+0000 to U+001F) as they are typed, pasted,
// dropped or composed: nothing a user enters on one line needs them, and elsewhere they are
// drawn as boxes. Text the program sets (stored data) is shown and kept as it is, also around
// an edit; multi-line fields keep their line breaks and tabs. Installed once on the application.
void installControlCharacterFilter(QCoreApplication* app);

// `after` without the control characters that an edit of `before` put in: those outside the
// changed stretch were there before and stay. `cursor`, a position in `after`, is moved so it
// stays behind the same character.
QString dropInsertedControlCharacters(const QString& before, const QString& after, qsizetype& cursor);

} // namespace velun
