#pragma once

#include "data/database/tables/members_table.h"
#include "data/database/tables/movements_table.h"
#include "data/database/tables/settings_table.h"

#include <QString>
#include <optional>

namespace velun {

// Fills message templates: placeholders in double braces ("{{firstName}}") stand for values of
// a member, of a movement row or of the sender (the settings row). Every step replaces plain
// text, in a fixed order, working on the result of the step before. Never fails.
class TemplateService {
public:
    // The member placeholders, then "{{jubileeYears}}" when years are given, then
    // "{{signature}}" (filled with the sender values) when a signature is given.
    static QString fillTemplate(const QString& text, const MemberData& member, const SettingsData& settings,
        std::optional<int> jubileeYears = std::nullopt, const std::optional<QString>& signature = std::nullopt);
    // The seven sender placeholders.
    static QString fillSignature(const QString& text, const SettingsData& settings);
    // With a member or else a movement: filled for it, without years and signature; with
    // neither: the seventeen member placeholders removed. Then the sender placeholders, when
    // a settings row is given.
    static QString fillSubject(const QString& subject, const SettingsData* settings, const MemberData* member = nullptr,
        const MovementData* movement = nullptr);
    static QString fillTemplateForMovement(const QString& text, const MovementData& movement,
        const SettingsData& settings, const std::optional<QString>& signature = std::nullopt);

    // The signature every message body is filled with: the stored one, "" when unset, so that
    // "{{signature}}" never reaches a message.
    static QString signatureText(const SettingsData& settings);
    // The salutation for a gender: divers, female or male by the gender tests (anything else
    // divers), trimmed; an empty one falls back to the divers text.
    static QString anrede(const std::optional<QString>& gender, const SettingsData& settings);
    // "Ja" unless the value, trimmed and lower-cased, is absent, empty, "0" or "nein".
    static QString famRsText(const std::optional<QString>& famRs);
};

} // namespace velun
