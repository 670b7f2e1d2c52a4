#pragma once

#include <QtGlobal>

class QCoreApplication;
class QString;

namespace velun {

// Single-line fields drop control characters (C0, DEL, C1, and the line and paragraph separators
// U+2028 and U+2029) as they are typed, pasted, dropped or composed: nothing a user enters on one
// line needs them, and elsewhere they are drawn as boxes. A tab becomes a blank, so the words it
// parted stay apart. Whoever follows a field's textChanged or textEdited hears the mended text
// last. Text the program sets (stored data) is shown and kept as it is, also around an edit;
// multi-line fields keep their line breaks and tabs. Installed once on the application.
void installControlCharacterFilter(QCoreApplication* app);

// `after` without the control characters that an edit of `before` put in, its tabs as blanks:
// those outside the changed stretch were there before and stay. `cursor`, a position in
// `after`, is moved so it stays behind the same character.
QString dropInsertedControlCharacters(const QString& before, const QString& after, qsizetype& cursor);

} // namespace velun
