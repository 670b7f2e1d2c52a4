#include "formats/pdf/pdf_hyphenation.h"

#include "formats/pdf/pdf_hyphenation_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>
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

// libhyphen's own dictionaries and those read back from the cache are freed each their way.
struct DictionaryFree {
    bool kept = false;
    void operator()(HyphenDict* d) const { kept ? hyphenation_cache::release(d) : hnj_hyphen_free(d); }
};
using DictionaryPtr = std::unique_ptr<HyphenDict, DictionaryFree>;

QString defaultCache()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/velun-manager");
}

DictionaryPtr load(const QString& path, const QString& cache)
{
    if (path.isEmpty())
        return {};
    const QString name = QFileInfo(path).completeBaseName() + QStringLiteral(".states");
    const QString builtIn = QStringLiteral(":/hyphenation/") + name;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // No dictionary installed: the machine the program was built with.
        QFile k(builtIn);
        HyphenDict* d = k.open(QIODevice::ReadOnly) ? hyphenation_cache::read(k.readAll()) : nullptr;
        return DictionaryPtr(d, DictionaryFree{true});
    }
    const QByteArray source = file.readAll();
    const QString kept = cache.isEmpty() ? QString() : cache + u'/' + name;
    // The machine compiled into the program, else the one kept in the cache, when made from
    // these very patterns; an installed dictionary of other patterns wins over the first.
    for (const QString& machine : {builtIn, kept}) {
        QFile k(machine);
        if (!machine.isEmpty() && k.open(QIODevice::ReadOnly))
            if (HyphenDict* d = hyphenation_cache::read(k.readAll(), source))
                return DictionaryPtr(d, DictionaryFree{true});
    }
    DictionaryPtr d(hyphenation_cache::parse(source));
    // Kept for the next run; without a writable cache every run reads the patterns anew.
    if (d && !kept.isEmpty()) {
        const QByteArray bytes = hyphenation_cache::write(d.get(), source);
        QSaveFile out(kept);
        if (!bytes.isEmpty() && QDir().mkpath(cache) && out.open(QIODevice::WriteOnly)) {
            out.write(bytes);
            out.commit();
        }
    }
    return d;
}

// The dictionary is read-only once loaded, so many threads hyphenate with it at once; only
// swapping it (tests) takes the lock exclusively.
struct Dictionary {
    std::shared_mutex lock;
    DictionaryPtr dict;
    std::atomic<bool> loaded = false;
    std::atomic<bool> loading = false;
    QString path = QString::fromLatin1(defaultDictionary);
    QString cache = defaultCache();
    int generation = 0;

    void loadLocked()
    {
        dict = load(path, cache);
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
        // Odd: a break after byte i. A point that changes the spelling around it is left out.
        // Points closer together than three letters stay: a line takes one of them, never both.
        const int at = int(i + 1);
        if ((hyphens[std::size_t(i)] & 1) && !(rep && rep[i]) && at >= edge && latin.size() - at >= edge)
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

void setHyphenationDictionaryForTesting(const QString& path, const QString& cache)
{
    Dictionary& d = dictionary();
    std::unique_lock guard(d.lock);
    d.path = path;
    d.cache = cache.isNull() ? defaultCache() : cache;
    ++d.generation;
    d.loadLocked();
}

} // namespace velun::pdf
