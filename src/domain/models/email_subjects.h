#pragma once

#include "core/utils/json_text_map.h"

#include <QString>

#include <optional>

namespace velun {

// The user's subject lines per kind of e-mail (key -> subject), over the built-in ones.
// Stored in the settings column `emailSubjects` as a JSON object of strings.
class EmailSubjects {
public:
    EmailSubjects() = default;
    // A later duplicate key replaces the earlier value in its place.
    explicit EmailSubjects(const TextEntries& subjects);

    // Never fails: absent, blank or damaged text gives the empty set.
    static EmailSubjects fromJson(const std::optional<QString>& json);
    QString toJson() const;

    // The stored subject trimmed when it is not blank, else the built-in one ("" if none).
    QString resolve(const QString& key) const;
    // The stored text as it is.
    std::optional<QString> value(const QString& key) const;
    const TextEntries& entries() const { return subjects_; }
    bool isEmpty() const { return subjects_.isEmpty(); }

    // The built-in subjects, in the order the settings screen lists them.
    static const TextEntries& builtInSubjects();
    static QString builtInSubject(const QString& key);

    bool operator==(const EmailSubjects&) const = default;

private:
    TextEntries subjects_;
};

} // namespace velun
