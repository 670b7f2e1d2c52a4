#pragma once

#include <QString>

#include <vector>

namespace velun::pdf {

// Offsets into `word` (a run of letters) before which a German word may break between
// syllables, ascending, none within two letters of either end. A rule of thumb, not a
// dictionary: a lone consonant between vowels begins the next syllable ("Ge-burts-da-tum"), of
// several the last one does ("Fa-mi-lien-rechts-schutz"); "ch", "ck", "sch", "ph", "th" and
// "qu" count as one, "ie", "ei", "ai", "au", "eu" and "äu" as one vowel.
std::vector<int> syllableBreaks(const QString& word);

} // namespace velun::pdf
