#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace velun {

// Keys and texts in insertion order, as stored in a settings column holding a JSON object.
using TextEntries = QList<QPair<QString, QString>>;

// The members of a JSON object whose values are non-empty strings, in file order. Absent,
// blank, broken or non-object text gives no entries; it never fails.
TextEntries decodeTextMap(const std::optional<QString>& json);
// One entry per key: a later duplicate replaces the earlier value in its place.
TextEntries withUniqueKeys(const TextEntries& entries);
// A JSON object of strings, keys in the given order.
QString encodeTextMap(const TextEntries& entries);

} // namespace velun
