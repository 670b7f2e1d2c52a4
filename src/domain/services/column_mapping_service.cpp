/*
 * Maps import fields to the column headers of a file for four kinds of import, and keeps the
 * user's own mappings as JSON text in the settings row. The storage table ties each kind to its
 * two settings columns, so reading, saving and resetting share one code path. A read takes the
 * settings row on the database worker and decodes the text, falling back to the built-in mapping;
 * a save encodes the mapping and hands over a companion with one slot filled. Header rows take the
 * same way as a JSON array, with an empty list as the fallback.
 */
#include "domain/services/column_mapping_service.h"

#include "data/database/app_database.h"
#include "data/database/settings_access.h"

#include <QSet>
#include <nlohmann/json.hpp>

namespace velun {

namespace {

using Json = nlohmann::ordered_json;

// Where each kind keeps its mapping and its last header row in the settings row.
struct Storage {
    // Pointers to members, so that one function can serve four different columns:
    // `s.*(storage(kind).mapping)` reads the column belonging to the kind.
    std::optional<QString> SettingsData::*mapping;
    // The write side of the same column; it must name the field that `mapping` names, or a saved
    // mapping would not be found by the next read.
    Value<QString> SettingsCompanion::*mappingSlot;
    std::optional<QString> SettingsData::*headers;
    Value<QString> SettingsCompanion::*headersSlot;
    bool dropsSbv; // the SBV flag is kept by hand, never taken from a member file
};

// Gives the settings columns of a kind by using its enum value as an index.
const Storage& storage(ColumnMappingService::Kind kind)
{
    // The rows stand in the order of the Kind enum: Stammdaten 0, Bewegungen 1, Xlsx 2, Lf 3. A
    // new kind needs its row at the same position, since nothing checks the match and the index is
    // not tested against the table's size.
    static const Storage table[] = {
        { &SettingsData::csvStammdatenMapping, &SettingsCompanion::csvStammdatenMapping,
            &SettingsData::lastStammdatenHeaders, &SettingsCompanion::lastStammdatenHeaders, true },
        { &SettingsData::csvBewegungenMapping, &SettingsCompanion::csvBewegungenMapping,
            &SettingsData::lastBewegungenHeaders, &SettingsCompanion::lastBewegungenHeaders, false },
        { &SettingsData::xlsxMapping, &SettingsCompanion::xlsxMapping, &SettingsData::lastXlsxHeaders,
            &SettingsCompanion::lastXlsxHeaders, true },
        { &SettingsData::xlsxLfMapping, &SettingsCompanion::xlsxLfMapping, &SettingsData::lastLfHeaders,
            &SettingsCompanion::lastLfHeaders, true },
    };
    return table[int(kind)];
}

std::string utf8(const QString& s)
{
    return s.toStdString();
}

QString fromUtf8(const std::string& s)
{
    return QString::fromStdString(s);
}

// Parses without throwing; a discarded value stands for bad JSON.
Json parse(const QString& text)
{
    return Json::parse(text.toStdString(), nullptr, false);
}

// Writes compact JSON on one line (indent -1) and leaves umlauts unescaped. The replace handler
// puts a substitute character for bytes that are not valid UTF-8, where the default handler would
// throw.
QString dump(const Json& j)
{
    return fromUtf8(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace

ColumnMappingService::ColumnMappingService(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db))
{
}

// The left side is the field name the program uses, the right side the header text expected in the
// file. Headers are compared exactly, so their spelling, underscores and blanks are data and not
// wording to tidy up.
ColumnMapping ColumnMappingService::defaultStammdatenMapping()
{
    return {
        { "memberId", "iD" },
        { "lastName", "Nachname" },
        { "firstName", "Vorname" },
        { "street", "Straße" },
        { "postalCode", "PLZ" },
        { "city", "Ort" },
        { "state", "Staat" },
        { "birthDate", "Geburtsdatum_ttmmjjj" },
        { "gender", "Geschlecht" },
        { "famRs", "FamRs" },
        { "velunAppId", "Velun-App-ID" },
        { "emailPrivate", "EMail_privat" },
        { "emailAih", "AIH-EMail" },
        { "phonePrivate", "Telefon_privat" },
        { "mobilePrivate", "Handy_privat" },
        { "company1", "Unternehmen 1" },
        { "location1", "Betrieb 1" },
        { "preferredLocation", "Wahlbetrieb" },
        { "workLocation", "Arbeitsort" },
        { "activity", "Tätigkeit" },
        { "entryDate", "Eintritt" },
        { "mteSince", "MTE seit" },
        { "recruiterLastName", "Werber_Nachname" },
        { "recruiterFirstName", "Werber_Vorname" },
        { "contributionGroup", "Beitragsgruppe_kurz" },
    };
}

// Differs from the Stammdaten headers in small ways, such as "E-Mail-privat" here against
// "EMail_privat" there, so the two lists cannot share entries. It also has fields for leaving and
// moving: exitDate, deathDate, exitReason, fromOg and toOg.
ColumnMapping ColumnMappingService::defaultBewegungenMapping()
{
    return {
        { "memberId", "iD" },
        { "lastName", "Nachname" },
        { "firstName", "Vorname" },
        { "street", "Straße" },
        { "postalCode", "PLZ" },
        { "city", "Ort" },
        { "birthDate", "Geburtsdatum" },
        { "emailPrivate", "E-Mail-privat" },
        { "phonePrivate", "Telefon-privat" },
        { "mobilePrivate", "Handy-privat" },
        { "entryDate", "Eintritt" },
        { "exitDate", "Austritt" },
        { "deathDate", "Todesdatum" },
        { "exitReason", "Austrittsgrund" },
        { "isActive", "Aktiv" },
        { "fromOg", "VonOG" },
        { "toOg", "AnOG" },
        { "company1", "Unternehmen_1" },
        { "location1", "Betrieb_1" },
        { "recruiterLastName", "Werber_Nachname" },
        { "recruiterFirstName", "Werber_Vorname" },
        { "velunAppRegistrationNr", "VelunAppRegistrierungsnr" },
    };
}

// Here memberId comes from "Adressen_ID" and not from "iD", and ogName and salutation are mapped,
// which the other two defaults lack.
ColumnMapping ColumnMappingService::defaultListenfuehrerMapping()
{
    return {
        { "memberId", "Adressen_ID" },
        { "lastName", "Nachname" },
        { "firstName", "Vorname" },
        { "street", "Straße" },
        { "postalCode", "PLZ" },
        { "city", "Ort" },
        { "state", "Staat" },
        { "birthDate", "Geburtsdatum_ttmmjjjj" },
        { "gender", "Geschlecht" },
        { "famRs", "Fam Rs" },
        { "emailPrivate", "E-Mail privat" },
        { "emailAih", "E-Mail Amtsinhaber" },
        { "mobilePrivate", "Mobil privat" },
        { "company1", "Unternehmen 1" },
        { "location1", "Betrieb 1" },
        { "preferredLocation", "Wahlbetrieb" },
        { "workLocation", "Arbeitsort" },
        { "activity", "Tätigkeit lang" },
        { "entryDate", "Eintritt" },
        { "exitDate", "Austritt" },
        { "mteSince", "MTE seit" },
        { "ogName", "Og Name" },
        { "salutation", "Briefanrede" },
    };
}

// Stammdaten and Xlsx start from the same default but are stored in separate columns, so changing
// one later leaves the other as it was.
ColumnMapping ColumnMappingService::defaultMapping(Kind kind)
{
    switch (kind) {
    case Kind::Stammdaten:
    case Kind::Xlsx:
        return defaultStammdatenMapping();
    case Kind::Bewegungen:
        return defaultBewegungenMapping();
    case Kind::Lf:
        return defaultListenfuehrerMapping();
    }
    // Reached for a value outside the enum; the cases above cover the four kinds.
    return {};
}

// Built once on the first call and then handed out by reference. "sbv" has a label here although
// the default mapping has no header for it, because that flag is not read from a member file.
const FieldLabels& ColumnMappingService::stammdatenFieldLabels()
{
    static const FieldLabels labels {
        { "memberId", "Mitglieds-ID" },
        { "lastName", "Nachname" },
        { "firstName", "Vorname" },
        { "street", "Strasse" },
        { "postalCode", "PLZ" },
        { "city", "Ort" },
        { "state", "Bundesland/Staat" },
        { "birthDate", "Geburtsdatum" },
        { "gender", "Geschlecht" },
        { "famRs", "Familienrechtsschutz" },
        { "sbv", "Schwerbehindertenvertretung" },
        { "velunAppId", "Velun-App-ID" },
        { "emailPrivate", "E-Mail (privat)" },
        { "emailAih", "E-Mail (AIH)" },
        { "phonePrivate", "Telefon (privat)" },
        { "mobilePrivate", "Handy (privat)" },
        { "company1", "Unternehmen" },
        { "location1", "Betrieb" },
        { "preferredLocation", "Wahlbetrieb" },
        { "workLocation", "Arbeitsort" },
        { "activity", "Taetigkeit" },
        { "entryDate", "Eintrittsdatum" },
        { "mteSince", "MTE seit" },
        { "recruiterLastName", "Werber (Nachname)" },
        { "recruiterFirstName", "Werber (Vorname)" },
        { "contributionGroup", "Beitragsgruppe" },
    };
    return labels;
}

const FieldLabels& ColumnMappingService::bewegungenFieldLabels()
{
    static const FieldLabels labels {
        { "memberId", "Mitglieds-ID" },
        { "lastName", "Nachname" },
        { "firstName", "Vorname" },
        { "street", "Strasse" },
        { "postalCode", "PLZ" },
        { "city", "Ort" },
        { "birthDate", "Geburtsdatum" },
        { "emailPrivate", "E-Mail (privat)" },
        { "phonePrivate", "Telefon (privat)" },
        { "mobilePrivate", "Handy (privat)" },
        { "entryDate", "Eintrittsdatum" },
        { "exitDate", "Austrittsdatum" },
        { "deathDate", "Todesdatum" },
        { "exitReason", "Austrittsgrund" },
        { "isActive", "Aktiv" },
        { "fromOg", "Von OG" },
        { "toOg", "An OG" },
        { "company1", "Unternehmen" },
        { "location1", "Betrieb" },
        { "recruiterLastName", "Werber (Nachname)" },
        { "recruiterFirstName", "Werber (Vorname)" },
        { "velunAppRegistrationNr", "Velun-App Registrierungsnr." },
    };
    return labels;
}

const FieldLabels& ColumnMappingService::listenfuehrerFieldLabels()
{
    static const FieldLabels labels {
        { "memberId", "Adressen-ID" },
        { "lastName", "Nachname" },
        { "firstName", "Vorname" },
        { "street", "Straße" },
        { "postalCode", "PLZ" },
        { "city", "Ort" },
        { "state", "Bundesland/Staat" },
        { "birthDate", "Geburtsdatum" },
        { "gender", "Geschlecht" },
        { "famRs", "Familienrechtsschutz" },
        { "sbv", "Schwerbehindertenvertretung" },
        { "emailPrivate", "E-Mail (privat)" },
        { "emailAih", "E-Mail (Amtsinhaber)" },
        { "mobilePrivate", "Mobil (privat)" },
        { "company1", "Unternehmen" },
        { "location1", "Betrieb" },
        { "preferredLocation", "Wahlbetrieb" },
        { "workLocation", "Arbeitsort" },
        { "activity", "Tätigkeit" },
        { "entryDate", "Eintrittsdatum" },
        { "exitDate", "Austrittsdatum" },
        { "mteSince", "MTE seit" },
        { "ogName", "OG Name" },
        { "salutation", "Briefanrede" },
    };
    return labels;
}

const QStringList& ColumnMappingService::requiredFields()
{
    static const QStringList fields { QStringLiteral("memberId"), QStringLiteral("lastName"),
        QStringLiteral("firstName") };
    return fields;
}

// Sorts the entries of the mapping into matched and missing, in mapping order. With memberId
// mapped to "iD" and a file that has "ID", the entry lands in missing. File headers that no field
// uses appear only in `fileHeaders`, which carries the full row.
ColumnMatchResult ColumnMappingService::checkMapping(const ColumnMapping& mapping, const QStringList& fileHeaders)
{
    // A set makes the lookup independent of column order and of headers that occur twice.
    const QSet<QString> present(fileHeaders.begin(), fileHeaders.end());
    ColumnMatchResult result;
    for (const auto& [field, header] : mapping) {
        if (present.contains(header))
            result.matched.append({ field, header });
        else
            result.missing.append({ field, header });
    }
    result.fileHeaders = fileHeaders;
    return result;
}

QString ColumnMappingService::encodeMapping(const ColumnMapping& mapping)
{
    // An ordered object keeps the fields in the order of the mapping, so decodeMapping gives them
    // back in the same order.
    Json j = Json::object();
    for (const auto& [field, header] : mapping)
        j[utf8(field)] = utf8(header);
    return dump(j);
}

QString ColumnMappingService::encodeHeaders(const QStringList& headers)
{
    Json j = Json::array();
    for (const QString& h : headers)
        j.push_back(utf8(h));
    return dump(j);
}

// Falls back as a whole: one bad value gives the default of the kind, not a mix of stored and
// default entries. The text "{}" is readable and yields an empty mapping, not the default.
ColumnMapping ColumnMappingService::decodeMapping(Kind kind, const std::optional<QString>& stored)
{
    if (!stored || stored->isEmpty())
        return defaultMapping(kind);
    const Json j = parse(*stored);
    if (j.is_discarded() || !j.is_object())
        return defaultMapping(kind);
    ColumnMapping mapping;
    for (const auto& [key, value] : j.items()) {
        // A number or null in place of a header makes the stored text unusable, so the entries
        // read so far are dropped.
        if (!value.is_string())
            return defaultMapping(kind);
        mapping.insert(fromUtf8(key), fromUtf8(value.get<std::string>()));
    }
    // Done on reading, so a stored text that still holds "sbv" has no effect; the text in the
    // settings row stays as it is.
    if (storage(kind).dropsSbv)
        mapping.remove(QStringLiteral("sbv"));
    return mapping;
}

QStringList ColumnMappingService::decodeHeaders(const std::optional<QString>& stored)
{
    if (!stored || stored->isEmpty())
        return {};
    const Json j = parse(*stored);
    if (j.is_discarded() || !j.is_array())
        return {};
    QStringList headers;
    for (const Json& v : j) {
        // As with the mapping, one element that is not text discards the whole row, because a
        // shortened list would shift the columns after it.
        if (!v.is_string())
            return {};
        headers << fromUtf8(v.get<std::string>());
    }
    return headers;
}

// Runs on the connection it is given, so an import can read the mapping inside its own job without
// starting a second one.
ColumnMapping ColumnMappingService::readMapping(Connection& c, Kind kind)
{
    const SettingsData s = SettingsAccess::getSettings(c);
    return decodeMapping(kind, s.*(storage(kind).mapping));
}

QFuture<ColumnMapping> ColumnMappingService::getMapping(Kind kind) const
{
    return db_->run([kind](Connection& c) { return readMapping(c, kind); });
}

QFuture<void> ColumnMappingService::saveMapping(Kind kind, const ColumnMapping& mapping) const
{
    // Just the slot of this kind is filled; the other mappings and the header rows are not part of
    // the update.
    SettingsCompanion values;
    values.*(storage(kind).mappingSlot) = encodeMapping(mapping);
    return db_->updateSettings(values);
}

QFuture<void> ColumnMappingService::resetMapping(Kind kind) const
{
    SettingsCompanion values;
    // An explicit null clears the column, which differs from leaving the slot unset. The next read
    // finds no text and decodeMapping returns the built-in default, so later changes to that
    // default take effect for this user.
    values.*(storage(kind).mappingSlot) = Value<QString>::null();
    return db_->updateSettings(values);
}

QFuture<QStringList> ColumnMappingService::getLastHeaders(Kind kind) const
{
    return db_->run([kind](Connection& c) {
        const SettingsData s = SettingsAccess::getSettings(c);
        return decodeHeaders(s.*(storage(kind).headers));
    });
}

QFuture<void> ColumnMappingService::saveLastHeaders(Kind kind, const QStringList& headers) const
{
    SettingsCompanion values;
    values.*(storage(kind).headersSlot) = encodeHeaders(headers);
    return db_->updateSettings(values);
}

} // namespace velun
