#pragma once

#include <QString>

#include <vector>

namespace velun::pdf {

// Offsets into `word` (a run of letters) before which the German dictionary allows a break,
// ascending, leaving at least three letters on either side. The dictionary is LibreOffice's
// (Debian's hyphen-de), read once per run: the machine compiled into the program while the
// installed file is the one it was made from or no file is installed, else the installed file
// (its machine kept in the user's cache folder). Without either no word has a hyphenation
// point. Safe to call from any thread.
std::vector<int> hyphenationPoints(const QString& word);

// Starts reading the dictionary on a pool thread, unless it is read already: libhyphen takes
// seconds over the German patterns when they are not in the cache yet.
void preloadHyphenation();

// Whether the dictionary could be read.
bool hyphenationAvailable();

// Reads the dictionary from `path` from now on ("" for none), keeping it in the folder `cache`
// ("" for none, a null string for the user's cache folder); for tests.
void setHyphenationDictionaryForTesting(const QString& path, const QString& cache = QString());

} // namespace velun::pdf
