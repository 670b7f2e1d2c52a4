#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>

namespace velun {

// A map from text to text that keeps the order in which keys came in. Column mappings and
// field labels are small (a few dozen keys) and their order is shown to the user.
class OrderedTextMap {
public:
    using Entry = QPair<QString, QString>;

    OrderedTextMap() = default;
    OrderedTextMap(std::initializer_list<Entry> entries)
    {
        for (const Entry& e : entries)
            insert(e.first, e.second);
    }

    const QList<Entry>& entries() const { return entries_; }
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    bool contains(const QString& key) const { return indexOf(key) >= 0; }
    std::optional<QString> value(const QString& key) const
    {
        const qsizetype i = indexOf(key);
        return i < 0 ? std::nullopt : std::optional<QString>(entries_.at(i).second);
    }
    // The value, or `fallback` when the key is missing.
    QString value(const QString& key, const QString& fallback) const { return value(key).value_or(fallback); }

    // Replaces the value of a known key in its place; a new key goes to the end.
    void insert(const QString& key, const QString& value)
    {
        const qsizetype i = indexOf(key);
        if (i >= 0)
            entries_[i].second = value;
        else
            entries_.append({ key, value });
    }
    bool remove(const QString& key)
    {
        const qsizetype i = indexOf(key);
        if (i < 0)
            return false;
        entries_.removeAt(i);
        return true;
    }
    QStringList keys() const
    {
        QStringList k;
        k.reserve(entries_.size());
        for (const Entry& e : entries_)
            k << e.first;
        return k;
    }

    bool operator==(const OrderedTextMap&) const = default;

private:
    qsizetype indexOf(const QString& key) const
    {
        for (qsizetype i = 0; i < entries_.size(); ++i) {
            if (entries_.at(i).first == key)
                return i;
        }
        return -1;
    }

    QList<Entry> entries_;
};

// Field key -> header text of the file column that holds it, in the order shown.
using ColumnMapping = OrderedTextMap;
// Field key -> German label.
using FieldLabels = OrderedTextMap;

} // namespace velun
