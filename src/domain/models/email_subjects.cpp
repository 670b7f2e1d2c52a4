/*
 * Finds the subject line for a kind of e-mail in two layers: the user's own entries first, then a
 * fixed table in code. Stored JSON is decoded into an entry list, which the constructor makes
 * unique by key, and toJson writes that same list back. The built-in texts are not merged into it,
 * so a saved set holds no defaults, and a changed default reaches users who have no entry of their
 * own.
 */
#include "domain/models/email_subjects.h"

namespace velun {

EmailSubjects::EmailSubjects(const TextEntries& subjects) : subjects_(withUniqueKeys(subjects)) {}

EmailSubjects EmailSubjects::fromJson(const std::optional<QString>& json)
{
    return EmailSubjects(decodeTextMap(json));
}

QString EmailSubjects::toJson() const
{
    return encodeTextMap(subjects_);
}

std::optional<QString> EmailSubjects::value(const QString& key) const
{
    for (const auto& [k, v] : subjects_) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

QString EmailSubjects::resolve(const QString& key) const
{
    // A missing key and a blank entry both end up empty here, so both fall back: "  " under
    // "welcome" gives "Willkommen", while " Hallo " gives "Hallo".
    const QString stored = value(key).value_or(QString()).trimmed();
    return stored.isEmpty() ? builtInSubject(key) : stored;
}

const TextEntries& EmailSubjects::builtInSubjects()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const TextEntries subjects{
        {QStringLiteral("birthday"), QStringLiteral("Herzlichen Glückwunsch zum Geburtstag")},
        {QStringLiteral("outdatedData"), QStringLiteral("Datenabgleich erforderlich")},
        {QStringLiteral("dataVerification"), QStringLiteral("Datenabgleich erforderlich")},
        {QStringLiteral("familienrechtsschutz"), QStringLiteral("Familienrechtsschutz")},
        {QStringLiteral("jugend"), QStringLiteral("Information für die Jugend")},
        {QStringLiteral("senioren"), QStringLiteral("Information für die Senioren")},
        {QStringLiteral("beamte"), QStringLiteral("Information für die Beamten")},
        {QStringLiteral("frauenvertretung"), QStringLiteral("Information für die Frauenvertretung")},
        {QStringLiteral("welcome"), QStringLiteral("Willkommen")},
        {QStringLiteral("group"), QStringLiteral("Nachricht an Mitglieder")},
        {QStringLiteral("board"), QStringLiteral("Nachricht an Vorstand")},
        {QStringLiteral("faction"), QStringLiteral("Nachricht an Fraktionsmitglieder")},
        {QStringLiteral("auditor"), QStringLiteral("Nachricht an Kassenprüfer")},
        {QStringLiteral("strikeLeader"), QStringLiteral("Nachricht an Streikleiter")},
        {QStringLiteral("statistics"), QStringLiteral("Mitgliederstatistik")},
        {QStringLiteral("sbv"), QStringLiteral("SBV")},
    };
    return subjects;
}

QString EmailSubjects::builtInSubject(const QString& key)
{
    for (const auto& [k, v] : builtInSubjects()) {
        if (k == key)
            return v;
    }
    return {};
}

} // namespace velun
