#pragma once

#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <optional>

namespace velun {

// A whole number from the store (64 bits) where an int is used. Numbers beyond int's range
// stay at its nearest end instead of wrapping, so that a hand-edited 2147483648 still counts
// as very large, never as a small or negative number.
constexpr int saturatedInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

constexpr std::optional<int> saturatedInt(const std::optional<qint64>& value)
{
    return value ? std::optional<int>(saturatedInt(*value)) : std::nullopt;
}

} // namespace velun
