/*
 * Turns libhyphen's state machine into one block of bytes and back. Writing first checks each
 * level with wellFormed, then puts a head with two digests before the states. Reading goes the
 * other way: the head is compared first, then readStates rebuilds the chain of levels, with each
 * count and index checked before it is used and wellFormed run again on the result. The field
 * order in write and readLevel must stay the same, since the bytes carry no field names. A failed
 * read gives null, after release has freed what was built so far.
 */
#include "formats/pdf/pdf_hyphenation_cache.h"

#include <QCryptographicHash>

#include <hyphen.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace velun::pdf::hyphenation_cache {

namespace {

// Head: magic, the source's SHA-1, the states' MD5; then the states, level after level.
constexpr char magic[8] = {'V', 'H', 'Y', 'P', 'H', '\0', '\0', '1'};
// 8 bytes of magic, 20 of SHA-1 and 16 of MD5 make 44; the states begin at that offset.
constexpr qsizetype headSize = sizeof magic + 20 + 16;
constexpr int maxLevels = 4;
constexpr int maxStates = 50'000'000;
constexpr std::int32_t maxString = 4096;

QByteArray sourceKey(const QByteArray& source)
{
    return QCryptographicHash::hash(source, QCryptographicHash::Sha1);
}

// Copies the value's bytes in the machine's own order and width, so the reader must take the very
// same type at the same place.
template <class T> void put(QByteArray& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void putString(QByteArray& out, const char* s)
{
    // Length -1 marks a null string, which so stays distinct from an empty one, written as length
    // 0.
    if (!s) {
        put<std::int32_t>(out, -1);
        return;
    }
    const auto n = std::int32_t(std::strlen(s));
    put(out, n);
    out.append(s, n);
}

// Walks over bytes it does not own, which must outlive it. A `take` that returns false moves
// nothing and leaves the value as it was.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : p_(bytes.constData()), end_(p_ + bytes.size()) {}

    template <class T> bool take(T& value)
    {
        if (end_ - p_ < qsizetype(sizeof value))
            return false;
        std::memcpy(&value, p_, sizeof value);
        p_ += sizeof value;
        return true;
    }

    // A string as malloc'd, NUL-terminated copy; `s` stays null for an absent one.
    bool takeString(char*& s)
    {
        std::int32_t n = 0;
        if (!take(n) || n < -1 || n > maxString || end_ - p_ < n)
            return false;
        if (n < 0)
            return true;
        // A NUL inside would make strlen see a shorter string than the length read here.
        if (std::memchr(p_, '\0', std::size_t(n)))
            return false;
        s = static_cast<char*>(std::malloc(std::size_t(n) + 1));
        if (!s)
            return false;
        std::memcpy(s, p_, std::size_t(n));
        s[n] = '\0';
        p_ += n;
        return true;
    }

    bool atEnd() const { return p_ == end_; }
    qsizetype left() const { return end_ - p_; }

private:
    const char* p_;
    const char* end_;
};

// Fills one zeroed level. On false the level stays half filled, with null pointers where nothing
// was read, and the caller passes it to release.
bool readLevel(Reader& in, HyphenDict& d)
{
    std::int32_t noHyphenCount = 0;
    if (!in.take(d.lhmin) || !in.take(d.rhmin) || !in.take(d.clhmin) || !in.take(d.crhmin) || !in.take(noHyphenCount)
        || noHyphenCount < -1 || noHyphenCount > 1000)
        return false;
    if (noHyphenCount >= 0) {
        // libhyphen keeps the characters as strings one after the other, with one count fewer.
        QByteArray all;
        // Runs once more than the count: with noHyphenCount 1 it reads two strings, and "-" and
        // "=" become the four bytes "-", NUL, "=", NUL.
        for (std::int32_t i = 0; i <= noHyphenCount; ++i) {
            char* s = nullptr;
            // takeString also succeeds for an absent string, which has no place in this list.
            if (!in.takeString(s) || !s) {
                std::free(s);
                return false;
            }
            all.append(s, qsizetype(std::strlen(s) + 1));
            std::free(s);
        }
        d.nohyphen = static_cast<char*>(std::malloc(std::size_t(all.size())));
        if (!d.nohyphen)
            return false;
        std::memcpy(d.nohyphen, all.constData(), std::size_t(all.size()));
        d.nohyphenl = noHyphenCount;
    }
    // A state takes 18 bytes at least: no count larger than the bytes left can hold.
    std::int32_t states = 0, utf8 = 0;
    // The 18 are two string lengths of 4, two single bytes, the fallback's 4 and the transition
    // count's 4. With 180 bytes left, at most 10 states pass, so a wrong count cannot cause a huge
    // allocation.
    if (!in.take(states) || states < 1 || states > maxStates || states > in.left() / 18)
        return false;
    for (char& c : d.cset)
        if (!in.take(c))
            return false;
    // The name is read as raw bytes, so its end is set here whatever they held.
    d.cset[MAX_NAME - 1] = '\0';
    if (!in.take(utf8))
        return false;
    d.utf8 = utf8 != 0;
    // Zeroed, so that release can go over all states even when reading stops at one in the middle.
    d.states = static_cast<HyphenState*>(std::calloc(std::size_t(states), sizeof(HyphenState)));
    if (!d.states)
        return false;
    d.num_states = states;
    for (std::int32_t i = 0; i < states; ++i) {
        HyphenState& s = d.states[i];
        std::int32_t trans = 0;
        if (!in.takeString(s.match) || !in.takeString(s.repl) || !in.take(s.replindex) || !in.take(s.replcut)
            || !in.take(s.fallback_state) || s.fallback_state < -1 || s.fallback_state >= states || !in.take(trans)
            || trans < 0 || trans > 256)
            return false;
        // Leaves `trans` null; a calloc of no elements may return null too and would look like a
        // failure below.
        if (trans == 0)
            continue;
        s.trans = static_cast<HyphenTrans*>(std::calloc(std::size_t(trans), sizeof(HyphenTrans)));
        if (!s.trans)
            return false;
        s.num_trans = trans;
        for (std::int32_t t = 0; t < trans; ++t)
            if (!in.take(s.trans[t].ch) || !in.take(s.trans[t].new_state) || s.trans[t].new_state < 0
                || s.trans[t].new_state >= states)
                return false;
    }
    return true;
}

// What libhyphen relies on when it walks the states: a tree from state 0, each fallback to a
// shorter string (so the walk ends), no match longer than its state's string and its two
// ends; replacements, whose offsets reach into the caller's arrays, are never kept.
bool wellFormed(const HyphenDict& d)
{
    // Needs at least one state, as depth[0] is set without a check; readLevel refuses a count
    // below 1.
    const auto n = std::size_t(d.num_states);
    std::vector<int> depth(n, -1);
    std::vector<std::int32_t> queue{0};
    depth[0] = 0;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const HyphenState& s = d.states[queue[head]];
        for (int t = 0; t < s.num_trans; ++t) {
            const auto next = std::size_t(s.trans[t].new_state);
            // A state reached a second time means a cycle or two paths to it, so this is no tree.
            if (depth[next] >= 0)
                return false;
            depth[next] = depth[std::size_t(queue[head])] + 1;
            queue.push_back(std::int32_t(next));
        }
    }
    // A shorter queue means that some state cannot be reached from state 0.
    if (queue.size() != n || d.states[0].fallback_state != -1)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const HyphenState& s = d.states[i];
        // A state reached by two characters has depth 2: its match may have up to 3 characters,
        // and its fallback must have depth 0 or 1.
        if (s.repl || (i > 0 && (s.fallback_state < 0 || depth[std::size_t(s.fallback_state)] >= depth[i]))
            || (s.match && std::strlen(s.match) > std::size_t(depth[i]) + 1))
            return false;
    }
    return true;
}

} // namespace

HyphenDict* parse(const QByteArray& source)
{
    // The cast is harmless because mode "r" only reads from the buffer.
    FILE* f = fmemopen(const_cast<char*>(source.constData()), std::size_t(source.size()), "r");
    if (!f)
        return nullptr;
    HyphenDict* d = hnj_hyphen_load_file(f);
    std::fclose(f);
    return d;
}

QByteArray write(const HyphenDict* dict, const QByteArray& source)
{
    // All levels are checked before the first byte is written, so one unfit level leaves the whole
    // result empty.
    for (const HyphenDict* d = dict; d; d = d->nextlevel)
        if (!wellFormed(*d))
            return {};
    QByteArray states;
    for (const HyphenDict* d = dict; d; d = d->nextlevel) {
        // A 1 stands before each level and a 0 after the last, so the reader needs no count of
        // levels.
        put<std::int8_t>(states, 1);
        put(states, d->lhmin);
        put(states, d->rhmin);
        put(states, d->clhmin);
        put(states, d->crhmin);
        put<std::int32_t>(states, d->nohyphen ? d->nohyphenl : -1);
        if (d->nohyphen) {
            const char* s = d->nohyphen;
            for (int i = 0; i <= d->nohyphenl; ++i) {
                putString(states, s);
                s += std::strlen(s) + 1;
            }
        }
        put<std::int32_t>(states, d->num_states);
        states.append(d->cset, MAX_NAME);
        put<std::int32_t>(states, d->utf8);
        for (int i = 0; i < d->num_states; ++i) {
            const HyphenState& s = d->states[i];
            putString(states, s.match);
            putString(states, s.repl);
            put(states, s.replindex);
            put(states, s.replcut);
            put<std::int32_t>(states, s.fallback_state);
            put<std::int32_t>(states, s.num_trans);
            for (int t = 0; t < s.num_trans; ++t) {
                put(states, s.trans[t].ch);
                put<std::int32_t>(states, s.trans[t].new_state);
            }
        }
    }
    put<std::int8_t>(states, 0);
    // The length is given because the magic contains NULs, at which a plain string would end.
    QByteArray out(magic, sizeof magic);
    out += sourceKey(source);
    out += QCryptographicHash::hash(states, QCryptographicHash::Md5);
    out += states;
    return out;
}

HyphenDict* readStates(const QByteArray& bytes)
{
    Reader in(bytes);
    HyphenDict* first = nullptr;
    HyphenDict** next = &first;
    for (int level = 0;; ++level) {
        std::int8_t more = 0;
        // Four levels pass; a 1 where the fifth would begin is refused.
        if (!in.take(more) || (more != 0 && more != 1) || (more && level == maxLevels)) {
            release(first);
            return nullptr;
        }
        if (!more)
            break;
        *next = static_cast<HyphenDict*>(std::calloc(1, sizeof(HyphenDict)));
        // The level already hangs in the chain while it is filled, so release(first) frees it too
        // when it fails.
        if (!*next || !readLevel(in, **next) || !wellFormed(**next)) {
            release(first);
            return nullptr;
        }
        next = &(*next)->nextlevel;
    }
    // A chain without levels is refused, and so are bytes left over after the closing 0.
    if (!first || !in.atEnd()) {
        release(first);
        return nullptr;
    }
    return first;
}

HyphenDict* read(const QByteArray& bytes, const QByteArray& source)
{
    // Input too short for a key yields fewer than 20 bytes here and so compares unequal.
    return bytes.mid(sizeof magic, 20) == sourceKey(source) ? read(bytes) : nullptr;
}

HyphenDict* read(const QByteArray& bytes)
{
    if (bytes.size() < headSize || !bytes.startsWith(QByteArray::fromRawData(magic, sizeof magic)))
        return nullptr;
    // A view without a copy, valid while `bytes` lives; the size check above keeps its length from
    // going negative.
    const QByteArray states = QByteArray::fromRawData(bytes.constData() + headSize, bytes.size() - headSize);
    if (bytes.mid(sizeof magic + 20, 16) != QCryptographicHash::hash(states, QCryptographicHash::Md5))
        return nullptr;
    return readStates(states);
}

void release(HyphenDict* dict)
{
    while (dict) {
        HyphenDict* next = dict->nextlevel;
        // A level whose reading failed early may have no states yet.
        for (int i = 0; dict->states && i < dict->num_states; ++i) {
            std::free(dict->states[i].match);
            std::free(dict->states[i].repl);
            std::free(dict->states[i].trans);
        }
        std::free(dict->states);
        std::free(dict->nohyphen);
        std::free(dict);
        dict = next;
    }
}

} // namespace velun::pdf::hyphenation_cache
