/*
 * Shares one QString among equal UTF-8 values of a column. A lookup tries the previous hit, then
 * probes the column's hash table in linear steps, and adds what it does not find. A column with
 * too many distinct values drops its table and from then on converts each value anew.
 */
#include "data/database/value_interner.h"

#include <QHashFunctions>
#include <algorithm>
#include <cstring>
#include <utility>

namespace velun {

namespace {

// After this many rows a column whose values were more than half new is read plainly.
constexpr qsizetype trialRows = 256;
// No column keeps more distinct values than this.
constexpr std::size_t maxDistinct = 8192;

} // namespace

bool ValueInterner::holds(const Column& c, const Slot& s, QByteArrayView utf8)
{
    return s.size == std::size_t(utf8.size()) && (s.size == 0 || std::memcmp(c.keys.data() + s.at, utf8.data(), s.size) == 0);
}

void ValueInterner::grow(Column& c)
{
    std::vector<Slot> old = std::exchange(c.slots, std::vector<Slot>(std::max<std::size_t>(64, c.slots.size() * 2)));
    const std::size_t mask = c.slots.size() - 1;
    for (Slot& s : old) {
        if (!s.used)
            continue;
        std::size_t i = s.hash & mask;
        while (c.slots[i].used)
            i = (i + 1) & mask;
        c.slots[i] = std::move(s);
    }
    // The slots have moved to a new array, so the old pointer would dangle.
    c.last = nullptr;
}

QString ValueInterner::text(int column, QByteArrayView utf8)
{
    if (column < 0)
        return QString::fromUtf8(utf8);
    if (std::size_t(column) >= columns_.size())
        columns_.resize(std::size_t(column) + 1);
    Column& c = columns_[std::size_t(column)];
    if (c.off)
        return QString::fromUtf8(utf8);
    ++c.lookups;
    if (c.last && holds(c, *c.last, utf8))
        return c.last->text;
    // Keeps the table at most half full, so a probe always meets a free slot and ends; the first
    // call makes 64 slots.
    if ((c.count + 1) * 2 > c.slots.size())
        grow(c);
    const std::size_t hash = qHash(utf8, 0);
    const std::size_t mask = c.slots.size() - 1;
    std::size_t i = hash & mask;
    for (; c.slots[i].used; i = (i + 1) & mask) {
        const Slot& s = c.slots[i];
        if (s.hash == hash && holds(c, s, utf8)) {
            c.last = &s;
            return s.text;
        }
    }
    QString made = QString::fromUtf8(utf8);
    // Checked only for a new value: at 256 lookups, 128 earlier distinct values still pass, 129 do
    // not. The byte limit keeps offsets within 32 bits.
    if (c.count >= maxDistinct || (c.lookups >= trialRows && qsizetype(c.count) * 2 > c.lookups)
        || c.keys.size() + std::size_t(utf8.size()) > UINT32_MAX) {
        c = Column {};
        c.off = true;
        return made;
    }
    Slot& s = c.slots[i];
    s = Slot { hash, std::uint32_t(c.keys.size()), std::uint32_t(utf8.size()), made, true };
    c.keys.append(utf8.data(), std::size_t(utf8.size()));
    ++c.count;
    c.last = &s;
    return made;
}

} // namespace velun
