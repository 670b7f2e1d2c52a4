#include "formats/pdf/pdf_hyphenation.h"

#include <QFile>
#include <QHash>
#include <QThreadPool>

#include <hyphen.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace velun::pdf {

namespace {

constexpr int edge = 3; // letters a piece keeps at least, so no line starts or ends in "-er"
const char* const defaultDictionary = "/usr/share/hyphen/hyph_de_DE.dic";

struct DictionaryFree {
    void operator()(HyphenDict* d) const { hnj_hyphen_free(d); }
};

// The dictionary is read-only once loaded, so many threads hyphenate with it at once; only
// swapping it (tests) takes the lock exclusively.
struct Dictionary {
    std::shared_mutex lock;
    std::unique_ptr<HyphenDict, DictionaryFree> dict;
    std::atomic<bool> loaded = false;
    std::atomic<bool> loading = false;
    QString path = QString::fromLatin1(defaultDictionary);
    int generation = 0;

    void loadLocked()
    {
        dict.reset();
        if (!path.isEmpty() && QFile::exists(path))
            dict.reset(hnj_hyphen_load(QFile::encodeName(path).constData()));
        loaded.store(true, std::memory_order_release);
    }

    void ensureLoaded()
    {
        if (loaded.load(std::memory_order_acquire))
            return;
        std::unique_lock guard(lock);
        if (!loaded.load(std::memory_order_relaxed))
            loadLocked();
    }
};

Dictionary& dictionary()
{
    static Dictionary d;
    return d;
}

// Lists and tables repeat their words many times over.
struct Cache {
    int generation = -1;
    QHash<QString, std::vector<int>> points;
};

std::vector<int> lookUp(HyphenDict* dict, const QString& word)
{
    std::vector<int> out;
    if (!dict || word.size() < 2 * edge)
        return out;
    // The German dictionary is written in Latin-1: a word with other letters has no points.
    for (const QChar c : word)
        if (c.unicode() > 0xFF)
            return out;
    const QByteArray latin = word.toLower().toLatin1();
    std::vector<char> hyphens(std::size_t(latin.size()) + 5, 0);
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    const int failed = hnj_hyphen_hyphenate3(dict, latin.constData(), int(latin.size()), hyphens.data(), nullptr, &rep,
                                             &pos, &cut, edge, edge, edge, edge);
    for (qsizetype i = 0; !failed && i + 1 < latin.size(); ++i) {
        // Odd: a break after byte i. A point that changes the spelling around it is left out, and
        // so is one that would leave a piece of one or two letters between two points
        // ("Fami-lien-rechts-schutz", not "Fami-li-en-").
        const int at = int(i + 1);
        if ((hyphens[std::size_t(i)] & 1) && !(rep && rep[i]) && at >= edge && latin.size() - at >= edge
            && (out.empty() || at - out.back() >= edge))
            out.push_back(at);
    }
    if (rep) {
        for (qsizetype i = 0; i < latin.size(); ++i)
            std::free(rep[i]);
        std::free(rep);
    }
    std::free(pos);
    std::free(cut);
    return out;
}

} // namespace

std::vector<int> hyphenationPoints(const QString& word)
{
    Dictionary& d = dictionary();
    d.ensureLoaded();
    std::shared_lock guard(d.lock);
    thread_local Cache cache;
    if (cache.generation != d.generation) {
        cache.points.clear();
        cache.generation = d.generation;
    }
    if (auto it = cache.points.constFind(word); it != cache.points.cend())
        return *it;
    if (cache.points.size() > 100000)
        cache.points.clear();
    return *cache.points.insert(word, lookUp(d.dict.get(), word));
}

void preloadHyphenation()
{
    Dictionary& d = dictionary();
    if (d.loaded.load(std::memory_order_acquire) || d.loading.exchange(true))
        return;
    // The global pool waits for its tasks before the program's statics go.
    QThreadPool::globalInstance()->start([&d] { d.ensureLoaded(); });
}

bool hyphenationAvailable()
{
    Dictionary& d = dictionary();
    d.ensureLoaded();
    std::shared_lock guard(d.lock);
    return d.dict != nullptr;
}

void setHyphenationDictionaryForTesting(const QString& path)
{
    Dictionary& d = dictionary();
    std::unique_lock guard(d.lock);
    d.path = path;
    ++d.generation;
    d.loadLocked();
}

} // namespace velun::pdf
