#pragma once

#include "data/database/tables/members_table.h"

#include <QList>
#include <iterator>

namespace velun {

// Members picked out of one loaded member list, in that list's order. The list is shared, not
// copied, and the selection keeps only the positions of its members, so narrowing 20,000
// members costs no row copies. The rows handed out are the list's own.
class MemberSelection {
public:
    MemberSelection() = default;
    // The whole list.
    explicit MemberSelection(QList<MemberData> all)
        : all_(std::move(all))
        , whole_(true)
    {
    }
    // The members at `positions` (indexes into `all`).
    MemberSelection(QList<MemberData> all, QList<qsizetype> positions)
        : all_(std::move(all))
        , positions_(std::move(positions))
    {
    }

    qsizetype size() const { return whole_ ? all_.size() : positions_.size(); }
    bool isEmpty() const { return size() == 0; }
    const MemberData& at(qsizetype i) const { return all_.at(positionAt(i)); }
    const MemberData& operator[](qsizetype i) const { return at(i); }
    const MemberData& first() const { return at(0); }
    // Where the i-th member stands in the list it was picked from.
    qsizetype positionAt(qsizetype i) const { return whole_ ? i : positions_.at(i); }
    // The list the members were picked from.
    const QList<MemberData>& source() const { return all_; }
    // Whether the selection is the whole source list, in its order.
    bool isWhole() const { return whole_; }
    // The rows as a list of their own (the source itself when the selection is whole).
    QList<MemberData> toList() const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = MemberData;
        using difference_type = qsizetype;
        using pointer = const MemberData*;
        using reference = const MemberData&;
        const_iterator() = default;
        const_iterator(const MemberSelection* s, qsizetype i)
            : s_(s)
            , i_(i)
        {
        }
        reference operator*() const { return s_->at(i_); }
        pointer operator->() const { return &s_->at(i_); }
        const_iterator& operator++()
        {
            ++i_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++i_;
            return old;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        const MemberSelection* s_ = nullptr;
        qsizetype i_ = 0;
    };
    const_iterator begin() const { return { this, 0 }; }
    const_iterator end() const { return { this, size() }; }

    // Equal when they hold equal rows in the same order.
    bool operator==(const MemberSelection& other) const;

private:
    QList<MemberData> all_; // only read, so it stays shared with the list it came from
    QList<qsizetype> positions_;
    bool whole_ = false;
};

} // namespace velun
