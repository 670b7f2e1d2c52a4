#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velun {

class SqlRowView;

// The fifteen member fields that the change log compares, in the order of its rows; the keys
// are the field names stored in member_changes.field.
inline constexpr int trackedFieldCount = 15;
inline constexpr std::array<QLatin1StringView, trackedFieldCount> trackedFieldKeys = {
    QLatin1StringView("firstName"),
    QLatin1StringView("lastName"),
    QLatin1StringView("street"),
    QLatin1StringView("postalCode"),
    QLatin1StringView("city"),
    QLatin1StringView("emailPrivate"),
    QLatin1StringView("emailAih"),
    QLatin1StringView("phonePrivate"),
    QLatin1StringView("mobilePrivate"),
    QLatin1StringView("mobilePrivate2"),
    QLatin1StringView("company1"),
    QLatin1StringView("location1"),
    QLatin1StringView("activity"),
    QLatin1StringView("contributionGroup"),
    QLatin1StringView("ogName"),
};

// Member number -> tracked values as stored (not trimmed), for every member of a mode, in
// the order they were added. The values stay in the store's UTF-8, all in one buffer: a mode
// of 20,000 members would otherwise be 300,000 small strings, nearly all of them only
// compared for equality once.
class MemberFieldSnapshot {
public:
    // A member read as (member number, the tracked fields in key order).
    void append(const SqlRowView& row);
    void reserve(qsizetype members);

    qsizetype size() const { return nulls_.size(); }
    bool isEmpty() const { return nulls_.isEmpty(); }
    // Position of a member number (UTF-8), or -1.
    qsizetype indexOf(QByteArrayView memberId) const;

    QString memberId(qsizetype k) const { return QString::fromUtf8(slice(k, 0)); }
    bool isNull(qsizetype k, int field) const { return nulls_.at(k) & (1u << field); }
    QByteArrayView utf8(qsizetype k, int field) const { return slice(k, field + 1); }
    std::optional<QString> value(qsizetype k, int field) const
    {
        return isNull(k, field) ? std::nullopt : std::optional<QString>(QString::fromUtf8(utf8(k, field)));
    }

private:
    static constexpr int slots = trackedFieldCount + 1; // the member number, then the fields
    QByteArrayView slice(qsizetype k, int slot) const;

    QByteArray text_;
    // Where each slot of each member starts in text_; one more entry ends the last.
    QList<qsizetype> starts_ { 0 };
    QList<quint16> nulls_; // bit f: field f is NULL
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view> {}(s); }
    };
    // Member numbers are short: the strings stay in their own small buffer.
    std::unordered_map<std::string, qsizetype, Hash, std::equal_to<>> index_;
};

} // namespace velun
