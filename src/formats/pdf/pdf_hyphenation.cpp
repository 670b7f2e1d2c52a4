#include "formats/pdf/pdf_hyphenation.h"

#include <QStringList>

#include <algorithm>

namespace velun::pdf {

namespace {

bool isVowel(QChar c)
{
    static const QString vowels = QStringLiteral("aeiouyäöü");
    return vowels.contains(c);
}

// Length of the letter group that starts at `i`: a vowel pair, a consonant digraph or trigraph,
// or a single letter.
int unitAt(const QString& w, qsizetype i)
{
    static const QStringList vowelPairs{QStringLiteral("ie"), QStringLiteral("ei"), QStringLiteral("ai"),
                                        QStringLiteral("au"), QStringLiteral("eu"), QStringLiteral("äu"),
                                        QStringLiteral("ae"), QStringLiteral("oe"), QStringLiteral("ue")};
    static const QStringList consonants{QStringLiteral("sch"), QStringLiteral("ch"), QStringLiteral("ck"),
                                        QStringLiteral("ph"),  QStringLiteral("th"), QStringLiteral("qu")};
    const QStringView rest = QStringView(w).mid(i);
    for (const QString& c : consonants)
        if (rest.startsWith(c))
            return int(c.size());
    for (const QString& v : vowelPairs)
        if (rest.startsWith(v))
            return 2;
    return 1;
}

struct Unit {
    int at;
    int size;
    bool vowel;
};

// How many consonant groups at the end of a cluster begin a syllable together: "tr", "bl",
// "schw", "str" and the like, else one.
std::size_t onsetLength(const QString& w, const std::vector<Unit>& units, std::size_t begin, std::size_t end)
{
    const auto text = [&](std::size_t k) { return QStringView(w).mid(units[k].at, units[k].size); };
    const std::size_t n = end - begin;
    if (n >= 3 && text(end - 3) == u"s" && (text(end - 2) == u"t" || text(end - 2) == u"p") && text(end - 1) == u"r")
        return 3;
    if (n >= 2) {
        const QStringView a = text(end - 2), b = text(end - 1);
        if (a == u"sch" && QStringView(u"mnwlr").contains(b))
            return 2;
        if (a.size() == 1 && QStringView(u"bptdgkf").contains(a) && (b == u"r" || b == u"l"))
            return 2;
    }
    return 1;
}

} // namespace

std::vector<int> syllableBreaks(const QString& word)
{
    constexpr int edge = 2;
    std::vector<int> out;
    if (word.size() < 2 * edge + 1)
        return out;
    const QString w = word.toLower();
    std::vector<Unit> units;
    for (qsizetype i = 0; i < w.size();) {
        const int n = unitAt(w, i);
        units.push_back({int(i), n, isVowel(w.at(i))});
        i += n;
    }
    // Between two vowels the last consonant of a cluster (or its onset group) begins the next
    // syllable; two vowels side by side that make no pair part.
    std::size_t previousVowel = units.size();
    for (std::size_t k = 0; k < units.size(); ++k) {
        if (!units[k].vowel)
            continue;
        if (previousVowel < units.size()) {
            const std::size_t consonants = k - previousVowel - 1;
            const std::size_t onset = consonants == 0 ? 0 : std::min(consonants, onsetLength(w, units, previousVowel + 1, k));
            const int at = units[k - onset].at;
            if (at >= edge && at <= int(w.size()) - edge && (out.empty() || out.back() < at))
                out.push_back(at);
        }
        previousVowel = k;
    }
    return out;
}

} // namespace velun::pdf
