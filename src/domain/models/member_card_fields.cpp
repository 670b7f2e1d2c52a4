/*
 * Holds the fixed table of member-card fields and the rules for the set of visible ones. A stored
 * text passes through parseVisibleFields, is changed by withFieldVisible and goes back through
 * encodeVisibleFields. Throughout, no value means that all fields show, whereas an empty list
 * means that none do, so the two must not be swapped.
 */
#include "domain/models/member_card_fields.h"

#include <nlohmann/json.hpp>

namespace velun {

const QList<MemberCardField>& memberCardFields()
{
    // Each group text must match a key in memberCardGroups. The keys are also what stored texts
    // hold, so renaming one leaves older stored lists without that field.
    static const QList<MemberCardField> fields {
        {QStringLiteral("street"), QStringLiteral("Straße / Ort"), QStringLiteral("personal")},
        {QStringLiteral("state"), QStringLiteral("Bundesland"), QStringLiteral("personal")},
        {QStringLiteral("birthDate"), QStringLiteral("Geburtsdatum"), QStringLiteral("personal")},
        {QStringLiteral("gender"), QStringLiteral("Geschlecht"), QStringLiteral("personal")},
        {QStringLiteral("famRs"), QStringLiteral("Familienrechtsschutz"), QStringLiteral("personal")},
        {QStringLiteral("velunAppId"), QStringLiteral("Velun App ID"), QStringLiteral("personal")},
        {QStringLiteral("mobilePrivate"), QStringLiteral("Handy"), QStringLiteral("contact")},
        {QStringLiteral("phonePrivate"), QStringLiteral("Telefon"), QStringLiteral("contact")},
        {QStringLiteral("emailPrivate"), QStringLiteral("E-Mail (privat)"), QStringLiteral("contact")},
        {QStringLiteral("emailAih"), QStringLiteral("AIH-E-Mail"), QStringLiteral("contact")},
        {QStringLiteral("company1"), QStringLiteral("Unternehmen"), QStringLiteral("company")},
        {QStringLiteral("location1"), QStringLiteral("Betriebsstandort"), QStringLiteral("company")},
        {QStringLiteral("preferredLocation"), QStringLiteral("Wahlbetrieb"), QStringLiteral("company")},
        {QStringLiteral("workLocation"), QStringLiteral("Arbeitsort"), QStringLiteral("company")},
        {QStringLiteral("activity"), QStringLiteral("Berufsbezeichnung"), QStringLiteral("company")},
        {QStringLiteral("entryDate"), QStringLiteral("Eintrittsdatum"), QStringLiteral("membership")},
        {QStringLiteral("exitDate"), QStringLiteral("Austrittsdatum"), QStringLiteral("membership")},
        {QStringLiteral("mteSince"), QStringLiteral("MTE-Datum"), QStringLiteral("membership")},
        {QStringLiteral("contributionGroup"), QStringLiteral("Beitragsgruppe"), QStringLiteral("membership")},
        {QStringLiteral("recruiter"), QStringLiteral("Werber"), QStringLiteral("membership")},
        {QStringLiteral("ogName"), QStringLiteral("Ortsgruppe (WB)"), QStringLiteral("membership")},
        {QStringLiteral("status"), QStringLiteral("Status"), QStringLiteral("membership")},
    };
    return fields;
}

QStringList memberCardFieldKeys()
{
    QStringList keys;
    for (const auto& f : memberCardFields())
        keys << f.key;
    return keys;
}

const QList<MemberCardGroup>& memberCardGroups()
{
    static const QList<MemberCardGroup> groups {
        {QStringLiteral("personal"), QStringLiteral("Persönliche Daten")},
        {QStringLiteral("contact"), QStringLiteral("Kommunikation")},
        {QStringLiteral("company"), QStringLiteral("Betrieb und Beruf")},
        {QStringLiteral("membership"), QStringLiteral("Mitgliedschaft")},
    };
    return groups;
}

VisibleFields parseVisibleFields(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // With exceptions switched off by the last argument, damaged text comes back as a discarded
    // value instead of throwing.
    const auto json = nlohmann::ordered_json::parse(text->toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_array())
        return std::nullopt;
    QStringList keys;
    for (const auto& element : json) {
        // One element that is not a string rejects the whole text, so ["street", 5] shows all
        // fields, not just the street.
        if (!element.is_string())
            return std::nullopt;
        const QString key = QString::fromStdString(element.get<std::string>());
        // Duplicates are dropped because hiddenFieldCount works from the list's length, and a
        // repeated key would make its result too small.
        if (!keys.contains(key))
            keys << key;
    }
    return keys;
}

std::optional<QString> encodeVisibleFields(const VisibleFields& visible)
{
    // Only the missing value is stored as null. An empty list is written as "[]", which parses
    // back to an empty list and keeps all fields hidden.
    if (!visible)
        return std::nullopt;
    auto array = nlohmann::ordered_json::array();
    for (const QString& key : *visible)
        array.push_back(key.toStdString());
    return QString::fromStdString(array.dump());
}

bool isFieldVisible(const VisibleFields& visible, const QString& key)
{
    return !visible || visible->contains(key);
}

VisibleFields withFieldVisible(const VisibleFields& visible, const QString& key, bool on)
{
    // "All visible" has to be spelled out before a key can be taken away: hiding "street" from it
    // leaves the other 21 keys.
    QStringList next = visible ? *visible : memberCardFieldKeys();
    if (on) {
        if (!next.contains(key))
            next << key;
    } else {
        next.removeAll(key);
    }
    // Checks for each standard key instead of comparing sizes, since the list may also hold keys
    // outside the table. Returning none then drops those extra keys and the stored order.
    for (const QString& k : memberCardFieldKeys()) {
        if (!next.contains(k))
            return next;
    }
    return std::nullopt;
}

int hiddenFieldCount(const VisibleFields& visible)
{
    // A list of 20 standard keys gives 22 - 20 = 2 hidden.
    return visible ? int(memberCardFields().size()) - int(visible->size()) : 0;
}

} // namespace velun
