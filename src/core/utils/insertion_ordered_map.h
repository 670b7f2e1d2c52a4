#pragma once

#include <QHash>
#include <QList>
#include <utility>

namespace velun {

// A map that keeps its keys in the order of first insertion and finds them by hash.
// Writing an existing key replaces its value in place. References into the map are valid
// only until the next insertion.
template <class K, class V> class InsertionOrderedMap {
public:
    using Entry = std::pair<K, V>;

    // The value of `key`, appended default-made when the key is new.
    V& operator[](const K& key)
    {
        const auto it = index_.constFind(key);
        if (it != index_.cend())
            return entries_[*it].second;
        index_.insert(key, entries_.size());
        entries_.append(Entry(key, V {}));
        return entries_.last().second;
    }

    void insert(const K& key, V value) { (*this)[key] = std::move(value); }

    // Null when the key is missing.
    const V* find(const K& key) const
    {
        const auto it = index_.constFind(key);
        return it == index_.cend() ? nullptr : &entries_[*it].second;
    }
    bool contains(const K& key) const { return index_.contains(key); }
    // The position of `key` in insertion order, -1 when it is missing.
    qsizetype indexOf(const K& key) const { return index_.value(key, -1); }

    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    void reserve(qsizetype n)
    {
        entries_.reserve(n);
        index_.reserve(n);
    }

    // Entries in the order of first insertion.
    const QList<Entry>& entries() const { return entries_; }
    auto begin() const { return entries_.cbegin(); }
    auto end() const { return entries_.cend(); }

    bool operator==(const InsertionOrderedMap& o) const { return entries_ == o.entries_; }

private:
    QList<Entry> entries_;
    QHash<K, qsizetype> index_;
};

} // namespace velun
