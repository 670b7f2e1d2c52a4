#pragma once

#include <QtGlobal>

class QCoreApplication;
class QLineEdit;
class QString;

namespace velun {

// Single-line fields drop control characters (C0, DEL, C1, and the line and paragraph separators
// U+2028 and U+2029) as they are typed, pasted, dropped or composed: nothing a user enters on one
// line needs them, and elsewhere they are drawn as boxes. A tab becomes a blank, so the words it
// parted stay apart. Whoever follows a field's textChanged or textEdited hears the mended text
// last. Text the program sets (stored data) is shown and kept as it is, also around an edit;
// multi-line fields keep their line breaks and tabs. Installed once on the application.
void installControlCharacterFilter(QCoreApplication* app);

// A search field drops the invisible format characters (Unicode category Cf: zero-width space,
// direction marks and overrides, soft hyphen, byte-order mark) as it drops control characters: a
// name copied from a web page or a mail brings them along, and the field would show "Braun"
// while it searches for something else. Fields that store text keep them (a Persian name needs
// its zero-width non-joiner).
void markAsSearchField(QLineEdit* edit);

// `after` without the control characters that an edit of `before` put in, its tabs as blanks,
// and without the format characters too when `formatCharacters` is set: those outside the
// changed stretch were there before and stay. `cursor`, a position in `after`, is moved so it
// stays behind the same character.
QString dropInsertedControlCharacters(
    const QString& before, const QString& after, qsizetype& cursor, bool formatCharacters = false);

} // namespace velun
