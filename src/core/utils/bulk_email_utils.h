#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace velun {

// Longest group "mailto:" link (without recipient) that mail programs take reliably.
inline constexpr int kMailtoLengthLimit = 1800;

// Whether the group link with every address in BCC would be longer than the limit.
bool mailtoExceedsLimit(const QStringList& addresses, const std::optional<QString>& body, const QString& subject);

} // namespace velun
