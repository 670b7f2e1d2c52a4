/*
 * Keeps salutation texts by key, decoded from JSON and encoded back; value() returns an empty
 * string for an unknown key, with no default behind it.
 */
#include "domain/models/salutations.h"

namespace velun {

Salutations::Salutations(const TextEntries& salutations) : salutations_(withUniqueKeys(salutations)) {}

Salutations Salutations::fromJson(const std::optional<QString>& json)
{
    return Salutations(decodeTextMap(json));
}

QString Salutations::toJson() const
{
    return encodeTextMap(salutations_);
}

QString Salutations::value(const QString& key) const
{
    for (const auto& [k, v] : salutations_) {
        if (k == key)
            return v;
    }
    return {};
}

} // namespace velun
