#pragma once

#include "core/utils/json_text_map.h"

#include <QString>

#include <optional>

namespace velun {

// The user's salutations by gender ("male", "female", "divers"); none are built in.
// Stored in the settings column `salutations` as a JSON object of strings.
class Salutations {
public:
    Salutations() = default;
    // A later duplicate key replaces the earlier value in its place.
    explicit Salutations(const TextEntries& salutations);

    // Never fails: absent, blank or damaged text gives the empty set.
    static Salutations fromJson(const std::optional<QString>& json);
    QString toJson() const;

    // The stored text, "" when the key is absent.
    QString value(const QString& key) const;
    const TextEntries& entries() const { return salutations_; }
    bool isEmpty() const { return salutations_.isEmpty(); }

    bool operator==(const Salutations&) const = default;

private:
    TextEntries salutations_;
};

} // namespace velun
