#include "data/database/value_interner.h"

namespace velun {

namespace {

// After this many rows a column whose values were more than half new is read plainly.
constexpr qsizetype trialRows = 256;
// No column keeps more distinct values than this.
constexpr std::size_t maxDistinct = 8192;

} // namespace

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
    const std::string_view key(utf8.data(), std::size_t(utf8.size()));
    if (auto it = c.seen.find(key); it != c.seen.end())
        return it->second;
    QString made = QString::fromUtf8(utf8);
    if (c.seen.size() >= maxDistinct || (c.lookups >= trialRows && qsizetype(c.seen.size()) * 2 > c.lookups)) {
        c.off = true;
        c.seen = {};
        return made;
    }
    c.seen.emplace(std::string(key), made);
    return made;
}

} // namespace velun
