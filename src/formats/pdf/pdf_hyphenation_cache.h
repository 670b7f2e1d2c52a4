#pragma once

#include <QByteArray>

typedef struct _HyphenDict HyphenDict;

// libhyphen takes seconds to read the German patterns (its state machine is built through a
// small fixed hash table), so the machine it builds is compiled into the program, or kept in the
// user's cache, and read back in milliseconds, state for state the same.
namespace velun::pdf::hyphenation_cache {

// libhyphen's own reading of the bytes of a dictionary file (the seconds this is about); null
// when it cannot. Freed with libhyphen's `hnj_hyphen_free`.
HyphenDict* parse(const QByteArray& source);

// The file for the dictionary whose file content is `source`; empty for a machine that is not
// kept (one with replacements, as some languages' patterns have).
QByteArray write(const HyphenDict* dict, const QByteArray& source);

// The dictionary kept in `bytes`, or null when they are not a whole file written for `source`.
// The caller frees it with `release`, never with libhyphen's own free.
HyphenDict* read(const QByteArray& bytes, const QByteArray& source);
// The same, whatever dictionary file it was written for (the machine compiled into the program,
// when that file is missing).
HyphenDict* read(const QByteArray& bytes);

// The states alone, as `read` finds them behind the file's head; null when malformed.
HyphenDict* readStates(const QByteArray& bytes);

void release(HyphenDict* dict);

} // namespace velun::pdf::hyphenation_cache
