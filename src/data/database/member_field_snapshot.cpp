#include "data/database/member_field_snapshot.h"

#include "core/utils/large_buffer.h"
#include "data/database/sql_rows.h"

namespace velun {

void MemberFieldSnapshot::reserve(qsizetype members)
{
    starts_.reserve(members * slots + 1);
    text_.reserve(members * 192); // about what a member's tracked fields take
    nulls_.reserve(members);
    index_.reserve(std::size_t(members));
    // Both buffers fill up right away: a large mode's are mapped in one go rather than a
    // page at a time as the members arrive.
    for (const auto& [data, bytes] : { std::pair<void*, std::size_t> { text_.data(), std::size_t(text_.capacity()) },
             { starts_.data(), std::size_t(starts_.capacity()) * sizeof(qsizetype) } }) {
        if (bytes >= (1u << 20))
            adviseLargeBuffer(data, bytes);
    }
}

void MemberFieldSnapshot::append(const SqlRowView& row)
{
    const QByteArrayView id = row.utf8(0);
    const std::string_view key(id.data(), std::size_t(id.size()));
    // The store's unique key keeps a member number once per mode; should a read repeat one
    // anyway, its first values stand.
    if (index_.contains(key))
        return;
    quint16 nulls = 0;
    text_ += id;
    starts_ << text_.size();
    for (int f = 0; f < trackedFieldCount; ++f) {
        if (row.isNull(f + 1))
            nulls |= quint16(1u << f);
        text_ += row.utf8(f + 1);
        starts_ << text_.size();
    }
    index_.emplace(std::string(key), nulls_.size());
    nulls_ << nulls;
}

qsizetype MemberFieldSnapshot::indexOf(QByteArrayView memberId) const
{
    const auto found = index_.find(std::string_view(memberId.data(), std::size_t(memberId.size())));
    return found == index_.end() ? -1 : found->second;
}

QByteArrayView MemberFieldSnapshot::slice(qsizetype k, int slot) const
{
    const qsizetype i = k * slots + slot;
    return QByteArrayView(text_).sliced(starts_.at(i), starts_.at(i + 1) - starts_.at(i));
}

} // namespace velun
