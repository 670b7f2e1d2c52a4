/*
 * Writes chosen parts of the database into one JSON backup text and reads such a text back.
 * kSettingKeys is the shared table behind the settings: export, import and the search for unknown
 * keys walk it, so a setting is added in one place. An import runs as one database job inside one
 * transaction, and its failures come back as a result with a message. Before that a file can be
 * previewed without touching the database, or compared with the current office holders. Loading a
 * file keeps its text in loadedText_, so it has to come before importLoadedConfig.
 */
#include "domain/services/config_service.h"

#include "core/errors/app_exception.h"
#include "core/platform/file_picker.h"
#include "core/platform/plugin_registry.h"
#include "core/utils/chosen_file.h"
#include "core/utils/file_share_utils.h"
#include "core/utils/future_utils.h"
#include "core/utils/off_thread.h"
#include "data/database/app_database.h"
#include "data/database/settings_access.h"
#include "data/database/tables/auditors_table.h"
#include "data/database/tables/board_members_table.h"
#include "data/database/tables/custom_field_definitions_table.h"
#include "data/database/tables/delegates_table.h"
#include "data/database/tables/import_records_table.h"
#include "data/database/tables/member_changes_table.h"
#include "data/database/tables/member_stat_snapshots_table.h"
#include "data/database/tables/members_table.h"
#include "data/database/tables/phone_call_records_table.h"
#include "data/database/tables/phone_list_entries_table.h"
#include "data/database/tables/position_history_table.h"
#include "data/database/tables/settings_table.h"
#include "data/database/tables/strike_leaders_table.h"
#include "domain/services/import/role_assignment_import.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrent>

#include <nlohmann/json.hpp>

#include <limits>

namespace velun {

namespace {

using Json = nlohmann::ordered_json;

// A failure whose message is shown as it is, without the import's prefix.
class PlainFailure : public AppException {
public:
    using AppException::AppException;
};

QString q(const QString& name)
{
    return QStringLiteral("„") + name + QStringLiteral("“");
}

// Ends the reading of the file with a message that names the place, such as
// „boardMembers[2].startDate“. Being noreturn, it lets the readers below go on after a check
// without an else branch.
[[noreturn]] void refuse(const QString& where, const QString& what)
{
    throw AppException(q(where) + QLatin1Char(' ') + what);
}

// ---- values out ----

QString isoLocal(const QDateTime& dt)
{
    // Stored dates have whole seconds; the clock has milliseconds, never microseconds.
    return dt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// One overload per column type. The settings table calls toJson without knowing the type of a
// field, so a setting of a new type needs an overload here and a matching readInto below.
Json toJson(const QString& v)
{
    return v.toStdString();
}
// A missing value is written as null, and member() treats null like a missing key, so it is
// missing again after a round trip.
Json toJson(const std::optional<QString>& v)
{
    return v ? toJson(*v) : Json(nullptr);
}
Json toJson(qint64 v)
{
    return v;
}
Json toJson(const std::optional<qint64>& v)
{
    // Both branches are spelled as Json because the conditional operator needs one common type.
    return v ? Json(*v) : Json(nullptr);
}
Json toJson(bool v)
{
    return v;
}
Json toJson(const QDateTime& v)
{
    return isoLocal(v).toStdString();
}
// An invalid date is written as null as well, since its empty text would be refused by parseDate
// on the way back.
Json toJson(const std::optional<QDateTime>& v)
{
    return v && v->isValid() ? toJson(*v) : Json(nullptr);
}

// ---- values in ----

// Local ISO date-time text, with or without fraction; a zone, when given, is honoured.
QDateTime parseDate(const QString& text, const QString& where)
{
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        refuse(where, QStringLiteral("ist kein gültiges Datum: ") + q(text.left(40)));
    // Converts a given zone to local time and then drops the fraction. "2024-03-01T10:15:30.250"
    // becomes 10:15:30, so the second-based keys of the import compare equal to rows stored with
    // whole seconds.
    dt = dt.toLocalTime();
    dt.setTime(QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
    return dt;
}

// The single lookup for optional keys: a missing key and an explicit null both give nullptr, so
// the callers need not tell them apart. The pointer points into `object` and is valid as long as
// that is.
const Json* member(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// Builds the dotted place for messages; at the top level, where `where` is empty, it is just the
// key.
QString at(const QString& where, const char* key)
{
    return where.isEmpty() ? QString::fromUtf8(key) : where + QLatin1Char('.') + QString::fromUtf8(key);
}

// The opt readers share one rule: absent gives none, a wrong type refuses the file. A number in a
// text field is thus not converted but reported.
std::optional<QString> optText(const Json& o, const char* key, const QString& where)
{
    const Json* v = member(o, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        refuse(at(where, key), QStringLiteral("muss ein Text sein."));
    return QString::fromStdString(v->get<std::string>());
}

qint64 integerValue(const Json& v, const QString& where)
{
    // The parser stores non-negative integers as unsigned, so just these can exceed the signed
    // range. 9223372036854775807 passes, 9223372036854775808 is refused as too large.
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            refuse(where, QStringLiteral("ist zu groß."));
        return qint64(v.get<std::uint64_t>());
    }
    // Numbers with a decimal point or exponent are floating point to the parser, so 3.0 is refused
    // too, as is an integer too long for 64 bits.
    if (!v.is_number_integer())
        refuse(where, QStringLiteral("muss eine ganze Zahl sein."));
    return v.get<std::int64_t>();
}

std::optional<qint64> optInt(const Json& o, const char* key, const QString& where)
{
    const Json* v = member(o, key);
    if (!v)
        return std::nullopt;
    return integerValue(*v, at(where, key));
}

std::optional<bool> optBool(const Json& o, const char* key, const QString& where)
{
    const Json* v = member(o, key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        refuse(at(where, key), QStringLiteral("muss true oder false sein."));
    return v->get<bool>();
}

std::optional<QDateTime> optDate(const Json& o, const char* key, const QString& where)
{
    const auto text = optText(o, key, where);
    if (!text)
        return std::nullopt;
    return parseDate(*text, at(where, key));
}

// Falls back to the given mode when the key is absent. The fallback differs by list: board members
// and statistics pass "og", delegates and the phone list pass "lf".
QString dataMode(const Json& o, const QString& where, const char* fallback)
{
    const QString mode = optText(o, "dataMode", where).value_or(QString::fromLatin1(fallback));
    if (mode != QLatin1String("og") && mode != QLatin1String("lf"))
        refuse(at(where, "dataMode"), QStringLiteral("muss „og“ oder „lf“ sein."));
    return mode;
}

// The array under `key`; none when missing or null.
const Json* optArray(const Json& top, const char* key)
{
    // The type check comes before any use, so a caller gets either nullptr or a real array.
    const Json* v = member(top, key);
    if (v && !v->is_array())
        refuse(QString::fromUtf8(key), QStringLiteral("muss eine Liste sein."));
    return v;
}

bool nonEmpty(const Json* array)
{
    return array && !array->empty();
}

// Hands every element of the array to f with its place for messages; elements must be objects.
template <class F> void eachElement(const Json* array, const QString& key, F&& f)
{
    // A missing list counts as an empty one, which lets callers pass the result of optArray or
    // member on directly.
    if (!array)
        return;
    int index = 0;
    for (const Json& element : *array) {
        // Places count from 1 for the reader of the message: the first element is
        // "boardMembers[1]".
        ++index;
        const QString where = key + QStringLiteral("[%1]").arg(index);
        if (!element.is_object())
            refuse(where, QStringLiteral("muss ein Objekt sein."));
        f(element, where);
    }
}

Json parseJson(const QString& text)
{
    try {
        return Json::parse(text.toStdString());
    } catch (const Json::parse_error& e) {
        // Turns the parser's own exception into an AppException with a readable message; `e.byte`
        // is the position at which parsing stopped.
        throw AppException(QStringLiteral("Die Datei ist kein gültiges JSON (Fehler bei Zeichen %1).").arg(e.byte));
    }
}

Json parseObject(const QString& text)
{
    Json root = parseJson(text);
    // Valid JSON can also be a list or a bare number; the code after this looks keys up by name,
    // so such a text is refused here.
    if (!root.is_object())
        throw AppException(QStringLiteral("Die Datei enthält kein JSON-Objekt."));
    return root;
}

// ---- the settings groups ----

void readInto(Value<QString>& slot, const Json& v, const QString& where)
{
    // These overloads write into a companion slot, chosen by the column's type. They refuse wrong
    // types instead of skipping them, so a damaged setting is reported and not silently left out.
    if (!v.is_string())
        refuse(where, QStringLiteral("muss ein Text sein."));
    slot = QString::fromStdString(v.get<std::string>());
}
void readInto(Value<qint64>& slot, const Json& v, const QString& where)
{
    slot = integerValue(v, where);
}
void readInto(Value<bool>& slot, const Json& v, const QString& where)
{
    if (!v.is_boolean())
        refuse(where, QStringLiteral("muss true oder false sein."));
    slot = v.get<bool>();
}
void readInto(Value<QDateTime>& slot, const Json& v, const QString& where)
{
    if (!v.is_string())
        refuse(where, QStringLiteral("muss ein Datum sein."));
    slot = parseDate(QString::fromStdString(v.get<std::string>()), where);
}

// One row of the settings table: the group that switches it on, its key in the file, and two
// function pointers that read and write the column.
struct SettingKey {
    ConfigOption option;
    // Serves as the JSON key and is also compared by text in the closed sets, the presence groups
    // and the import of the person's name.
    const char* key;
    Json (*get)(const SettingsData&);
    // The last argument is the place named in messages.
    void (*set)(SettingsCompanion&, const Json&, const QString&);
};

// Each key is the column's field name; groups and keys in the order the file carries them.
#define VELUN_CONFIG_SETTINGS(C)                                                                                       \
    C(personalInfo, ogName)                                                                                            \
    C(personalInfo, ogPersonName)                                                                                      \
    C(personalInfo, ogPersonFirstName)                                                                                 \
    C(personalInfo, ogPersonLastName)                                                                                  \
    C(personalInfo, ogPosition)                                                                                        \
    C(personalInfo, ogMobile)                                                                                          \
    C(personalInfo, ogWebsite)                                                                                         \
    C(personalInfo, replyEmail)                                                                                        \
    C(personalInfo, outdatedDataThresholdDays)                                                                         \
    C(signature, emailSignature)                                                                                       \
    C(signature, signatureImage)                                                                                       \
    C(jubileeSettings, jubileeCustomYear)                                                                              \
    C(jubileeSettings, jubileeShowAllFromYear)                                                                         \
    C(jubileeSettings, jubileeMessageTemplate)                                                                         \
    C(jubileeSettings, boardJubileeEnabled)                                                                            \
    C(jubileeSettings, boardJubileeLeadDays)                                                                           \
    C(jubileeSettings, boardJubileeCustomYears)                                                                        \
    C(birthdayTemplate, whatsappBirthdayTemplate)                                                                      \
    C(birthdayTemplate, whatsappBirthdayTemplateWb)                                                                    \
    C(birthdayTemplate, birthdayEmailTemplate)                                                                         \
    C(birthdayTemplate, birthdayNotificationsEnabled)                                                                  \
    C(birthdayTemplate, birthdayNotificationTime)                                                                      \
    C(birthdayTemplate, birthdayNotificationsEnabledWb)                                                                \
    C(birthdayTemplate, birthdayNotificationTimeWb)                                                                    \
    C(birthdayTemplate, birthdayFilter)                                                                                \
    C(birthdayTemplate, jubileeGroupFilter)                                                                            \
    C(outdatedDataTemplate, outdatedDataEmailTemplate)                                                                 \
    C(outdatedDataTemplate, familienrechtsschutzTemplate)                                                              \
    C(outdatedDataTemplate, jugendEmailTemplate)                                                                       \
    C(outdatedDataTemplate, seniorenEmailTemplate)                                                                     \
    C(outdatedDataTemplate, beamteEmailTemplate)                                                                       \
    C(outdatedDataTemplate, frauenvertretungEmailTemplate)                                                             \
    C(outdatedDataTemplate, welcomeMessageTemplate)                                                                    \
    C(dataVerificationTemplate, dataVerificationTemplate)                                                              \
    C(emailSubjects, emailSubjects)                                                                                    \
    C(salutations, salutations)                                                                                        \
    C(importConfig, csvStammdatenMapping)                                                                              \
    C(importConfig, csvBewegungenMapping)                                                                              \
    C(importConfig, xlsxMapping)                                                                                       \
    C(importConfig, xlsxLfMapping)                                                                                     \
    C(importConfig, csvFilenamePattern)                                                                                \
    C(importConfig, csvAutoDetectFilename)                                                                             \
    C(modeSettings, activeView)                                                                                        \
    C(modeSettings, enabledModes)                                                                                      \
    C(modeSettings, lfWahlbetrieb)                                                                                     \
    C(modeSettings, xlsxOgName)                                                                                        \
    C(modeSettings, xlsxDataDate)                                                                                      \
    C(modeSettings, defaultMessenger)                                                                                  \
    C(modeSettings, defaultEmailApp)                                                                                   \
    C(modeSettings, emailSeparator)                                                                                    \
    C(modeSettings, youthMaxAgeOg)                                                                                     \
    C(modeSettings, youthMaxAgeLf)                                                                                     \
    C(modeSettings, importMode)                                                                                        \
    C(modeSettings, memberCardFieldsOg)                                                                                \
    C(modeSettings, memberCardFieldsLf)                                                                                \
    C(modeSettings, dashboardLayout)                                                                                   \
    C(modeSettings, drawerLayout)

// Makes one table row from a group and a field name. `#field` turns the name into the JSON key, so
// the field must have the same name in SettingsData and SettingsCompanion, and renaming it changes
// the file format. The lambdas capture nothing, which is why they convert to plain function
// pointers.
#define VELUN_SETTING_KEY(opt, field)                                                                                  \
    SettingKey { ConfigOption::opt, #field, [](const SettingsData& d) { return toJson(d.field); },                    \
        [](SettingsCompanion& c, const Json& v, const QString& where) { readInto(c.field, v, where); } },

const SettingKey kSettingKeys[] = { VELUN_CONFIG_SETTINGS(VELUN_SETTING_KEY) };

// Settings that take one word out of a closed set; any other word would be stored and leave
// the screens that read it without a case to show.
struct ClosedSet {
    const char* key;
    std::initializer_list<const char*> words;
};
// The keys must be spelled as in the settings table. A setting that is not listed here takes any
// text.
const ClosedSet kClosedSets[] = {
    { "activeView", { "og", "lf" } },
    { "enabledModes", { "both", "og_only", "lf_only" } },
    { "emailSeparator", { "auto", "comma", "semicolon" } },
};

// Refuses a text outside the key's closed set, naming the key and the words it takes.
void checkClosedSet(const char* key, const Json& v, const QString& where)
{
    // A key without an entry runs through the loop and is accepted.
    for (const ClosedSet& set : kClosedSets) {
        if (qstrcmp(set.key, key) != 0)
            continue;
        // Needs a JSON text; importSettings calls this after `set`, which has already refused
        // other types.
        const QString word = QString::fromStdString(v.get<std::string>());
        QStringList allowed;
        for (const char* w : set.words) {
            if (word == QLatin1String(w))
                return;
            allowed << q(QString::fromLatin1(w));
        }
        // Takes the last word off so that it can follow "oder". For emailSeparator the message
        // reads: muss „auto“, „comma“ oder „semicolon“ sein.
        const QString last = allowed.takeLast();
        refuse(where, QStringLiteral("muss ") + allowed.join(QStringLiteral(", ")) + QStringLiteral(" oder ") + last
                + QStringLiteral(" sein."));
    }
}

// The keys whose presence the preview reports for each settings group.
struct PresenceKeys {
    ConfigOption option;
    std::initializer_list<const char*> keys;
};
// The order of the groups is bound to the `flags` array in parseConfigPreview, which is matched by
// position. A group added or moved here must be added or moved there as well.
const PresenceKeys kPresence[] = {
    { ConfigOption::personalInfo, { "ogName", "ogPosition", "ogMobile", "replyEmail" } },
    { ConfigOption::signature, { "emailSignature", "signatureImage" } },
    { ConfigOption::jubileeSettings, { "jubileeCustomYear", "jubileeShowAllFromYear", "jubileeMessageTemplate" } },
    { ConfigOption::birthdayTemplate, { "whatsappBirthdayTemplate" } },
    { ConfigOption::outdatedDataTemplate, { "outdatedDataEmailTemplate" } },
    { ConfigOption::dataVerificationTemplate, { "dataVerificationTemplate" } },
    { ConfigOption::importConfig,
        { "csvStammdatenMapping", "csvBewegungenMapping", "xlsxMapping", "xlsxLfMapping", "csvFilenamePattern" } },
    { ConfigOption::modeSettings, { "activeView", "enabledModes", "lfWahlbetrieb", "defaultMessenger", "defaultEmailApp" } },
    { ConfigOption::emailSubjects, { "emailSubjects" } },
    { ConfigOption::salutations, { "salutations" } },
};

// What this version reads of a backup: the keys of the top level, of the settings object, and of
// the elements of each array (an array inside an element is named after both).
const QHash<QString, QSet<QString>>& knownKeys()
{
    // Built on the first call and then shared. The paths are those made by collectUnknownKeys,
    // with an empty path for the top level and a dot between levels.
    static const QHash<QString, QSet<QString>> known = [] {
        QHash<QString, QSet<QString>> k;
        k[QString()] = { "version", "exportDate", "settings", "boardMembers", "auditors", "strikeLeaders", "phoneList",
            "delegates", "customFields", "positionHistory", "importRecords", "statSnapshots", "memberChanges" };
        // The settings keys come from the table, so a new setting is known here without a second
        // entry. The lists below are written by hand and must follow what runImport reads.
        for (const SettingKey& s : kSettingKeys)
            k["settings"].insert(QString::fromLatin1(s.key));
        k["boardMembers"] = { "memberId", "position", "startDate", "sortOrder", "dataMode" };
        k["auditors"] = { "memberId", "electedDate", "sortOrder", "auditRecords" };
        k["auditors.auditRecords"] = { "auditDate", "notes" };
        k["strikeLeaders"] = { "memberId", "notes", "sortOrder" };
        k["customFields"] = { "fieldName", "fieldType", "mode", "sortOrder", "isVisible", "importColumnName" };
        k["delegates"] = { "id", "name", "notes", "color", "dataMode" };
        k["phoneList"] = { "memberId", "dataMode", "hasDocuments", "delegateId", "callRecords" };
        k["phoneList.callRecords"] = { "callDate", "reached", "notes" };
        k["positionHistory"] = { "memberId", "type", "position", "startDate", "endDate", "notes" };
        k["importRecords"] = { "id", "importType", "fileName", "ogName", "importDate", "recordCount", "status",
            "errorMessage", "dataMode" };
        k["statSnapshots"] = { "importRecordId", "importDate", "dataMode", "dimension", "bucket", "memberCount" };
        k["memberChanges"] = { "memberId", "firstName", "lastName", "dataMode", "changeType", "field", "oldValue",
            "newValue", "importRecordId", "importDate", "acknowledged" };
        return k;
    }();
    return known;
}

// The keys of `object` that `path` does not know, each once; then those of the objects below it
// whose paths are known.
void collectUnknownKeys(const Json& object, const QString& path, QStringList& unknown)
{
    // For a path without an entry this is an empty set, but the walk does not go down to such
    // paths.
    const QSet<QString> known = knownKeys().value(path);
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        const QString below = path.isEmpty() ? key : path + QLatin1Char('.') + key;
        if (!known.contains(key)) {
            // The path has no element number, so an unknown key "foo" in twenty board members is
            // reported once, as "boardMembers.foo".
            if (!unknown.contains(below))
                unknown.append(below);
            continue;
        }
        // Ends the walk at plain values: "boardMembers.memberId" is a known key but not a known
        // path, so there is nothing below it to look at.
        if (!knownKeys().contains(below))
            continue;
        if (it->is_object()) {
            collectUnknownKeys(*it, below, unknown);
        } else if (it->is_array()) {
            for (const Json& element : *it) {
                // Elements that are not objects are passed over here; the import refuses them with
                // their place in the list.
                if (element.is_object())
                    collectUnknownKeys(element, below, unknown);
            }
        }
    }
}

// The numbers of a version text ("9.0.0", "2.7.1-beta"), as far as they go.
QList<int> versionNumbers(const QString& text)
{
    // Takes the leading run of numbers and dots. "2.7.1-beta" gives 2, 7, 1, and a text such as
    // "v9" matches nothing and gives an empty list.
    static const QRegularExpression leading(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)*)"));
    const QRegularExpressionMatch m = leading.match(text);
    QList<int> numbers;
    if (!m.hasMatch())
        return numbers;
    for (const QString& part : m.captured(1).split(QLatin1Char('.')))
        numbers.append(part.left(9).toInt());
    return numbers;
}

// ---- export ----

QString exportText(Connection& c, const ConfigExportOptions& o, const QDateTime& exportDate)
{
    // One settings row at most; the list may be empty, and then the file carries null for the
    // settings.
    const QList<SettingsData> settingsRows = c.select<SettingsTable>({ .orderBy = QStringLiteral("id"), .limit = 1 });
    // Offices are exported as they stand now: rows with an end date are left out.
    const QString open = QStringLiteral("end_date IS NULL");
    const QString byId = QStringLiteral("id");

    // The array exists whether or not its option is chosen. An unchosen part is written as an
    // empty list, and the import leaves the stored rows alone for an empty list.
    Json boardMembers = Json::array();
    if (o.boardMembers) {
        for (const BoardMemberData& b : c.select<BoardMembersTable>({ open, {}, byId })) {
            Json e = Json::object();
            e["memberId"] = toJson(b.memberId);
            e["position"] = toJson(b.position);
            e["startDate"] = toJson(b.startDate);
            e["sortOrder"] = b.sortOrder;
            e["dataMode"] = toJson(b.dataMode);
            boardMembers.push_back(std::move(e));
        }
    }
    Json auditors = Json::array();
    if (o.auditors) {
        for (const AuditorData& a : c.select<AuditorsTable>({ open, {}, byId })) {
            // The audits are nested in their auditor, because the auditor's row id is not written
            // and could not be referred to from elsewhere in the file.
            Json records = Json::array();
            for (const AuditRecordData& r :
                c.select<AuditRecordsTable>({ QStringLiteral("auditor_id = ?"), { a.id }, byId })) {
                Json record = Json::object();
                record["auditDate"] = toJson(r.auditDate);
                record["notes"] = toJson(r.notes);
                records.push_back(std::move(record));
            }
            Json e = Json::object();
            e["memberId"] = toJson(a.memberId);
            e["electedDate"] = toJson(a.electedDate);
            e["sortOrder"] = a.sortOrder;
            e["auditRecords"] = std::move(records);
            auditors.push_back(std::move(e));
        }
    }
    Json strikeLeaders = Json::array();
    if (o.strikeLeaders) {
        for (const StrikeLeaderData& s : c.select<StrikeLeadersTable>({ open, {}, byId })) {
            Json e = Json::object();
            e["memberId"] = toJson(s.memberId);
            e["notes"] = toJson(s.notes);
            e["sortOrder"] = s.sortOrder;
            strikeLeaders.push_back(std::move(e));
        }
    }
    Json customFields = Json::array();
    if (o.customFields) {
        for (const CustomFieldDefinitionData& f :
            c.select<CustomFieldDefinitionsTable>({ .orderBy = QStringLiteral("sort_order ASC, id ASC") })) {
            Json e = Json::object();
            e["fieldName"] = toJson(f.fieldName);
            e["fieldType"] = toJson(f.fieldType);
            e["mode"] = toJson(f.mode);
            e["sortOrder"] = f.sortOrder;
            e["isVisible"] = f.isVisible;
            e["importColumnName"] = toJson(f.importColumnName);
            customFields.push_back(std::move(e));
        }
    }
    Json phoneList = Json::array();
    Json delegates = Json::array();
    // One option covers both lists, since phone list entries refer to delegates by id.
    if (o.phoneList) {
        for (const DelegateData& d : c.select<DelegatesTable>({ .orderBy = byId })) {
            Json e = Json::object();
            // The id is meaningful inside this file alone: the import gives delegates new ids and
            // uses this one to translate the entries' delegateId.
            e["id"] = d.id;
            e["name"] = toJson(d.name);
            e["notes"] = toJson(d.notes);
            e["color"] = toJson(d.color);
            e["dataMode"] = toJson(d.dataMode);
            delegates.push_back(std::move(e));
        }
        const QList<PhoneListEntryData> entries = c.select<PhoneListEntriesTable>({ .orderBy = byId });
        const QList<PhoneCallRecordData> calls
            = c.select<PhoneCallRecordsTable>({ .orderBy = QStringLiteral("call_date DESC, id ASC") });
        // A call belongs to an entry by data mode and member id, not by a row id; the same member
        // can be on both lists and then has two keys.
        const auto keyOf = [](const QString& mode, const QString& memberId) { return mode + QLatin1Char('|') + memberId; };
        // Holds pointers into `calls`, which is const and outlives the map, so the records are
        // grouped without being copied.
        QHash<QString, QList<const PhoneCallRecordData*>> groups;
        QStringList groupOrder;
        for (const PhoneCallRecordData& r : calls) {
            const QString key = keyOf(r.dataMode, r.memberId);
            auto it = groups.find(key);
            // `groupOrder` remembers when a key was first seen, because a QHash has no stable
            // order and the file would otherwise differ between exports of the same data.
            if (it == groups.end()) {
                groupOrder.append(key);
                it = groups.insert(key, {});
            }
            it->append(&r);
        }
        QHash<QString, const PhoneListEntryData*> byKey;
        QStringList keys;
        for (const PhoneListEntryData& e : entries) {
            const QString key = keyOf(e.dataMode, e.memberId);
            // When two entries share a key, the one with the lower id is taken. The import refuses
            // a phone list that has the same member twice in one mode.
            if (!byKey.contains(key)) {
                byKey.insert(key, &e);
                keys.append(key);
            }
        }
        // Calls whose member has no entry would be lost, as calls are written just inside entries.
        // Their keys are added after the real entries.
        for (const QString& key : groupOrder) {
            if (!byKey.contains(key))
                keys.append(key);
        }
        for (const QString& key : keys) {
            // Null for a key that came from the calls alone. Such a group has at least one record,
            // so `group.first()` below has something to return.
            const PhoneListEntryData* entry = byKey.value(key);
            const QList<const PhoneCallRecordData*> group = groups.value(key);
            Json records = Json::array();
            for (const PhoneCallRecordData* r : group) {
                Json record = Json::object();
                record["callDate"] = toJson(r->callDate);
                record["reached"] = r->reached;
                record["notes"] = toJson(r->notes);
                records.push_back(std::move(record));
            }
            Json e = Json::object();
            e["memberId"] = toJson(entry ? entry->memberId : group.first()->memberId);
            e["dataMode"] = toJson(entry ? entry->dataMode : group.first()->dataMode);
            // An entry made up for calls alone has no documents and no delegate.
            e["hasDocuments"] = entry ? entry->hasDocuments : false;
            e["delegateId"] = entry ? toJson(entry->delegateId) : Json(nullptr);
            e["callRecords"] = std::move(records);
            phoneList.push_back(std::move(e));
        }
    }
    Json positionHistory = Json::array();
    // The history is one table for the offices, so choosing one office exports the entries of all
    // types.
    if (o.anyOffice()) {
        for (const PositionHistoryData& h : c.select<PositionHistoryTable>({ .orderBy = byId })) {
            Json e = Json::object();
            e["memberId"] = toJson(h.memberId);
            e["type"] = toJson(h.type);
            e["position"] = toJson(h.position);
            e["startDate"] = toJson(h.startDate);
            e["endDate"] = toJson(h.endDate);
            e["notes"] = toJson(h.notes);
            positionHistory.push_back(std::move(e));
        }
    }
    Json importRecords = Json::array();
    Json statSnapshots = Json::array();
    Json memberChanges = Json::array();
    if (o.statistics) {
        for (const ImportRecordData& r : c.select<ImportRecordsTable>({ .orderBy = byId })) {
            Json e = Json::object();
            // Written so that snapshots and changes can point to their import through
            // importRecordId; the import translates it to the id of the row in the target
            // database.
            e["id"] = r.id;
            e["importType"] = toJson(r.importType);
            e["fileName"] = toJson(r.fileName);
            e["ogName"] = toJson(r.ogName);
            e["importDate"] = toJson(r.importDate);
            e["recordCount"] = r.recordCount;
            e["status"] = toJson(r.status);
            e["errorMessage"] = toJson(r.errorMessage);
            e["dataMode"] = toJson(r.dataMode);
            importRecords.push_back(std::move(e));
        }
        for (const MemberStatSnapshotData& s : c.select<MemberStatSnapshotsTable>({ .orderBy = byId })) {
            Json e = Json::object();
            e["importRecordId"] = toJson(s.importRecordId);
            e["importDate"] = toJson(s.importDate);
            e["dataMode"] = toJson(s.dataMode);
            e["dimension"] = toJson(s.dimension);
            e["bucket"] = toJson(s.bucket);
            e["memberCount"] = s.memberCount;
            statSnapshots.push_back(std::move(e));
        }
        for (const MemberChangeData& m : c.select<MemberChangesTable>({ .orderBy = byId })) {
            Json e = Json::object();
            e["memberId"] = toJson(m.memberId);
            e["firstName"] = toJson(m.firstName);
            e["lastName"] = toJson(m.lastName);
            e["dataMode"] = toJson(m.dataMode);
            e["changeType"] = toJson(m.changeType);
            e["field"] = toJson(m.field);
            e["oldValue"] = toJson(m.oldValue);
            e["newValue"] = toJson(m.newValue);
            e["importRecordId"] = toJson(m.importRecordId);
            e["importDate"] = toJson(m.importDate);
            e["acknowledged"] = m.acknowledged;
            memberChanges.push_back(std::move(e));
        }
    }

    // Stays null when there is no settings row or no settings group is chosen, which the import
    // reads as a missing object.
    Json settings = nullptr;
    if (!settingsRows.isEmpty()) {
        Json object = Json::object();
        for (const SettingKey& k : kSettingKeys) {
            // Columns without a value are still written, as null, so the file shows which settings
            // the chosen groups contain.
            if (o.has(k.option))
                object[k.key] = k.get(settingsRows.first());
        }
        if (!object.empty())
            settings = std::move(object);
    }

    Json root = Json::object();
    // The import refuses a file without this key, and the preview compares it with the program's
    // own version.
    root["version"] = ConfigService::programVersion;
    root["exportDate"] = toJson(exportDate);
    root["settings"] = std::move(settings);
    root["boardMembers"] = std::move(boardMembers);
    root["auditors"] = std::move(auditors);
    root["strikeLeaders"] = std::move(strikeLeaders);
    root["phoneList"] = std::move(phoneList);
    root["delegates"] = std::move(delegates);
    root["customFields"] = std::move(customFields);
    root["positionHistory"] = std::move(positionHistory);
    root["importRecords"] = std::move(importRecords);
    root["statSnapshots"] = std::move(statSnapshots);
    root["memberChanges"] = std::move(memberChanges);
    // Indented by two blanks for reading. Invalid bytes are replaced and do not make the export
    // fail.
    return QString::fromStdString(root.dump(2, ' ', false, Json::error_handler_t::replace));
}

// ---- import ----

// Splits a whole name at runs of white space: all words but the last, and the last.
std::optional<std::pair<QString, QString>> splitPersonName(const std::optional<QString>& whole)
{
    // None for a missing or blank name, so that the caller leaves the two parts alone.
    if (!whole)
        return std::nullopt;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QStringList words = whole->trimmed().split(space, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    // A single word counts as the first name, with an empty last name beside it. "A B C" below
    // gives "A B" and "C".
    if (words.size() == 1)
        return std::pair { words.first(), QString() };
    const QString last = words.takeLast();
    return std::pair { words.join(QLatin1Char(' ')), last };
}

// Collects the chosen groups in one companion and writes it once at the end. A refused value
// throws before the write, so the settings are not changed halfway.
void importSettings(Connection& c, const Json& settings, const ConfigImportOptions& o)
{
    SettingsCompanion values;
    if (settings.is_object()) {
        for (const SettingKey& k : kSettingKeys) {
            if (!o.has(k.option))
                continue;
            const QString key = QString::fromUtf8(k.key);
            if (key == QLatin1String("ogPersonFirstName") || key == QLatin1String("ogPersonLastName"))
                continue; // their own rule below
            // A missing or null key leaves its slot unset. A backup therefore cannot clear a
            // setting; it can just replace it.
            if (const Json* v = member(settings, k.key)) {
                k.set(values, *v, QStringLiteral("settings.") + key);
                // After `set`, because the check reads the value as text and relies on the type
                // having been tested.
                checkClosedSet(k.key, *v, QStringLiteral("settings.") + key);
            }
        }
        // First and last name are settled separately, and a part given in the file wins over one
        // split from the whole name. With ogPersonName "A B C" and ogPersonLastName "D", the
        // result is "A B" and "D". With neither, the slots stay unset.
        if (o.personalInfo) {
            const auto first = optText(settings, "ogPersonFirstName", QStringLiteral("settings"));
            const auto last = optText(settings, "ogPersonLastName", QStringLiteral("settings"));
            const auto split = splitPersonName(optText(settings, "ogPersonName", QStringLiteral("settings")));
            if (first)
                values.ogPersonFirstName = *first;
            else if (split)
                values.ogPersonFirstName = split->first;
            if (last)
                values.ogPersonLastName = *last;
            else if (split)
                values.ogPersonLastName = split->second;
        }
    }
    SettingsAccess::updateSettings(c, values);
}

// Ordered by id, so the index built from these rows keeps the lowest id for a key.
template <class T> QList<typename T::Data> selectAll(Connection& c)
{
    return c.select<T>({ .orderBy = QStringLiteral("id") });
}

// Dates enter the keys as whole seconds, which do not depend on a text format or on the time zone.
QString secs(const QDateTime& dt)
{
    return QString::number(dt.toSecsSinceEpoch());
}

// Puts the length before each part, so that different parts cannot run together into the same key.
// {"ab", "c"} gives "2:ab1:c" and {"a", "bc"} gives "1:a2:bc", where plain joining would give
// "abc" for both.
QString joinKey(std::initializer_list<QString> parts)
{
    QString key;
    for (const QString& p : parts) {
        key += QString::number(p.size());
        key += QLatin1Char(':');
        key += p;
    }
    return key;
}

// Stored rows by key, with a count so that a key found twice can be refused.
struct KeyIndex {
    QHash<QString, qint64> firstId;
    QHash<QString, int> count;

    // The imports also call this after an insert, so a second equal entry in the file finds the
    // first one and is not stored again.
    void add(const QString& key, qint64 id)
    {
        if (!firstId.contains(key))
            firstId.insert(key, id);
        ++count[key];
    }
    // The stored row's id, none when there is none.
    std::optional<qint64> find(const QString& key, const QString& where) const
    {
        // Two stored rows with the same key leave open which one is meant, so the import stops
        // with the place in the file and does not pick one.
        const int n = count.value(key);
        if (n > 1)
            throw AppException(where + QStringLiteral(": mehrere gespeicherte Einträge passen dazu."));
        if (n == 0)
            return std::nullopt;
        return firstId.value(key);
    }
};

// Applies the chosen parts of the parsed file inside the transaction opened by runImportJob. A
// throw from here ends the import as a whole. The top-level lists are type-checked even when their
// option is off, so a "boardMembers" that is not a list refuses the file in any case. Office
// history, custom fields and statistics are not counted in the result.
ConfigImportResult runImport(Connection& c, const Json& root, const ConfigImportOptions& o)
{
    ConfigImportResult result;
    // Set at the start, because a failure leaves as an exception and does not return this object.
    result.success = true;

    // 2. Settings.
    if (const Json* settings = member(root, "settings"); settings && !settings->is_object())
        refuse(QStringLiteral("settings"), QStringLiteral("muss ein Objekt sein."));
    if (o.anySettings()) {
        const Json* settings = member(root, "settings");
        if (settings) {
            importSettings(c, *settings, o);
            // A flag more than a count: 1 when the file has a settings object, however many of its
            // keys were used.
            result.settingsImported = 1;
        }
    }

    // 3. Board members.
    if (const Json* board = optArray(root, "boardMembers"); o.boardMembers && nonEmpty(board)) {
        eachElement(board, QStringLiteral("boardMembers"), [&](const Json& e, const QString& where) {
            // All fields are read before the check for the required ones. An element with a wrong
            // type is therefore refused even if it would have been skipped as incomplete.
            const auto memberId = optText(e, "memberId", where);
            const auto position = optText(e, "position", where);
            const auto start = optDate(e, "startDate", where);
            const qint64 sortOrder = optInt(e, "sortOrder", where).value_or(0);
            const QString mode = dataMode(e, where, "og");
            // Incomplete elements are passed over without a message, and the count shows just
            // those that were stored.
            if (!memberId || !position || !start)
                return;
            RoleAssignmentImport::replaceBoardMember(c, mode, *memberId, *position, sortOrder, *start);
            ++result.boardMembersImported;
        });
    }

    // 4. Auditors with their audits.
    if (const Json* auditors = optArray(root, "auditors"); o.auditors && nonEmpty(auditors)) {
        eachElement(auditors, QStringLiteral("auditors"), [&](const Json& e, const QString& where) {
            const auto memberId = optText(e, "memberId", where);
            const auto elected = optDate(e, "electedDate", where);
            const qint64 sortOrder = optInt(e, "sortOrder", where).value_or(0);
            // Read and checked before the auditor is stored, like the other fields.
            const Json* records = member(e, "auditRecords");
            if (records && !records->is_array())
                refuse(at(where, "auditRecords"), QStringLiteral("muss eine Liste sein."));
            if (!memberId || !elected)
                return;
            // The id of the stored auditor, which ties the audits below to the new row; the file
            // itself holds no auditor id.
            const qint64 auditorId = RoleAssignmentImport::replaceAuditor(c, *elected, *memberId, sortOrder);
            eachElement(records, where + QStringLiteral(".auditRecords"),
                [&](const Json& r, const QString& rWhere) {
                    const auto date = optDate(r, "auditDate", rWhere);
                    const auto notes = optText(r, "notes", rWhere);
                    // An audit without a date is skipped, while its auditor and the other audits
                    // are kept.
                    if (!date)
                        return;
                    AuditRecordsCompanion row;
                    row.auditorId = auditorId;
                    row.auditDate = *date;
                    row.notes = notes;
                    c.insert<AuditRecordsTable>(row);
                });
            ++result.auditorsImported;
        });
    }

    // 5. Strike leaders.
    if (const Json* leaders = optArray(root, "strikeLeaders"); o.strikeLeaders && nonEmpty(leaders)) {
        eachElement(leaders, QStringLiteral("strikeLeaders"), [&](const Json& e, const QString& where) {
            const auto memberId = optText(e, "memberId", where);
            const auto notes = optText(e, "notes", where);
            const qint64 sortOrder = optInt(e, "sortOrder", where).value_or(0);
            if (!memberId)
                return;
            RoleAssignmentImport::replaceStrikeLeader(c, *memberId, notes, sortOrder);
            ++result.strikeLeadersImported;
        });
    }

    // 6. Office history, added where missing.
    if (const Json* history = optArray(root, "positionHistory"); o.anyOffice() && nonEmpty(history)) {
        // An entry counts as present when member, type, position and start second agree. End date
        // and notes are not part of the key, so an entry that differs just in these is not added.
        KeyIndex stored;
        for (const PositionHistoryData& h : selectAll<PositionHistoryTable>(c))
            stored.add(joinKey({ h.memberId, h.type, h.position, secs(h.startDate) }), h.id);
        eachElement(history, QStringLiteral("positionHistory"), [&](const Json& e, const QString& where) {
            const auto memberId = optText(e, "memberId", where);
            const auto type = optText(e, "type", where);
            const auto position = optText(e, "position", where);
            const auto start = optDate(e, "startDate", where);
            const auto end = optDate(e, "endDate", where);
            const auto notes = optText(e, "notes", where);
            if (!memberId || !type || !position || !start)
                return;
            const QString key = joinKey({ *memberId, *type, *position, secs(*start) });
            // The stored entry stays as it is; the end date and notes of the file are not merged
            // into it.
            if (stored.find(key, where))
                return;
            PositionHistoryCompanion row;
            row.memberId = *memberId;
            row.type = *type;
            row.position = *position;
            row.startDate = *start;
            row.endDate = end;
            row.notes = notes;
            // Makes the new row known to the index, so that a repeat later in the file is skipped.
            stored.add(key, c.insert<PositionHistoryTable>(row));
        });
    }

    // 7. Phone list, rebuilt from the file.
    const Json* phoneList = optArray(root, "phoneList");
    const Json* delegates = optArray(root, "delegates");
    // With both lists empty or missing the stored phone list stays. One filled list is enough to
    // replace entries and calls, so a file with delegates alone leaves an empty phone list behind.
    if (o.phoneList && (nonEmpty(phoneList) || nonEmpty(delegates))) {
        // Calls and entries of both data modes go, as there is no condition. Both tables are
        // filled again from the file below.
        c.remove<PhoneCallRecordsTable>();
        c.remove<PhoneListEntriesTable>();
        // From the ids in the file to the ids of the new rows. If the file gives a delegate id 7
        // and the insert yields 3, entries with delegateId 7 are stored with 3.
        QHash<qint64, qint64> newDelegateIds;
        // Stored delegates go just when the file has the key, even with an empty list. They come
        // before the entries, because the entries need the new ids.
        if (delegates) {
            c.remove<DelegatesTable>();
            eachElement(delegates, QStringLiteral("delegates"), [&](const Json& e, const QString& where) {
                const auto id = optInt(e, "id", where);
                const auto name = optText(e, "name", where);
                const auto notes = optText(e, "notes", where);
                const auto color = optInt(e, "color", where);
                const QString mode = dataMode(e, where, "lf");
                if (!name)
                    return;
                DelegatesCompanion row;
                row.name = *name;
                row.notes = notes;
                row.color = color;
                row.dataMode = mode;
                const qint64 newId = c.insert<DelegatesTable>(row);
                // A delegate without an id is stored too, but no entry can refer to it.
                if (id)
                    newDelegateIds.insert(*id, newId);
            });
        }
        // Keys met so far in this file. Mode and member id form the key, so a member may appear
        // once in each mode.
        QSet<QString> seen;
        eachElement(phoneList, QStringLiteral("phoneList"), [&](const Json& e, const QString& where) {
            const auto memberId = optText(e, "memberId", where);
            const QString mode = dataMode(e, where, "lf");
            const bool hasDocuments = optBool(e, "hasDocuments", where).value_or(false);
            const auto delegateRef = optInt(e, "delegateId", where);
            const Json* calls = member(e, "callRecords");
            if (calls && !calls->is_array())
                refuse(at(where, "callRecords"), QStringLiteral("muss eine Liste sein."));
            if (!memberId)
                return;
            const QString key = joinKey({ mode, *memberId });
            // Refused and not merged, as the two elements could disagree about documents and
            // delegate.
            if (seen.contains(key)) {
                throw AppException(QStringLiteral("Die Telefonliste enthält die Mitgliedsnummer ") + q(*memberId)
                    + QStringLiteral(" (") + mode + QStringLiteral(") doppelt."));
            }
            seen.insert(key);
            std::optional<qint64> delegate;
            // A reference that no delegate of the file answers to is dropped and counted, and the
            // entry itself is kept. When the file has no "delegates" key, this applies to every
            // reference, because the map is empty.
            if (delegateRef) {
                if (newDelegateIds.contains(*delegateRef))
                    delegate = newDelegateIds.value(*delegateRef);
                else
                    ++result.unresolvedDelegateRefs;
            }
            PhoneListEntriesCompanion entry;
            entry.memberId = *memberId;
            entry.dataMode = mode;
            entry.hasDocuments = hasDocuments;
            entry.delegateId = delegate;
            c.insert<PhoneListEntriesTable>(entry);
            eachElement(calls, where + QStringLiteral(".callRecords"),
                [&](const Json& r, const QString& rWhere) {
                    const auto date = optDate(r, "callDate", rWhere);
                    // A call without this key counts as reached, while a missing hasDocuments
                    // above counts as false.
                    const bool reached = optBool(r, "reached", rWhere).value_or(true);
                    const auto notes = optText(r, "notes", rWhere);
                    if (!date)
                        return;
                    PhoneCallRecordsCompanion row;
                    // A call is tied to its entry by member id and mode, taken from the
                    // surrounding element and not from the record.
                    row.memberId = *memberId;
                    row.dataMode = mode;
                    row.callDate = *date;
                    row.reached = reached;
                    row.notes = notes;
                    c.insert<PhoneCallRecordsTable>(row);
                });
        });
    }

    // 8. Custom field definitions, added where the name is new.
    if (const Json* fields = optArray(root, "customFields"); o.customFields && nonEmpty(fields)) {
        // The name alone decides whether a field exists. A stored field with the same name but
        // another type or mode stays unchanged.
        QSet<QString> names;
        for (const CustomFieldDefinitionData& f : selectAll<CustomFieldDefinitionsTable>(c))
            names.insert(f.fieldName);
        eachElement(fields, QStringLiteral("customFields"), [&](const Json& e, const QString& where) {
            const auto name = optText(e, "fieldName", where);
            const QString type = optText(e, "fieldType", where).value_or(QStringLiteral("text"));
            const QString mode = optText(e, "mode", where).value_or(QStringLiteral("both"));
            const qint64 sortOrder = optInt(e, "sortOrder", where).value_or(0);
            const bool visible = optBool(e, "isVisible", where).value_or(true);
            const auto importColumn = optText(e, "importColumnName", where);
            if (!name || names.contains(*name))
                return;
            CustomFieldDefinitionsCompanion row;
            row.fieldName = *name;
            row.fieldType = type;
            row.mode = mode;
            row.sortOrder = sortOrder;
            row.isVisible = visible;
            row.importColumnName = importColumn;
            c.insert<CustomFieldDefinitionsTable>(row);
            // Guards against the same name occurring twice in the file.
            names.insert(*name);
        });
    }

    // 9. Statistics, added where missing.
    const Json* records = optArray(root, "importRecords");
    // The three lists are type-checked here, before the option is looked at, like the lists above.
    const Json* snapshots = optArray(root, "statSnapshots");
    const Json* changes = optArray(root, "memberChanges");
    if (o.statistics) {
        // From the record ids in the file to row ids here. It must be filled before snapshots and
        // changes are read, since they look their import up in it.
        QHash<qint64, qint64> newRecordIds;
        if (records) {
            KeyIndex stored;
            for (const ImportRecordData& r : selectAll<ImportRecordsTable>(c))
                stored.add(joinKey({ r.dataMode, r.importType, r.fileName, secs(r.importDate) }), r.id);
            eachElement(records, QStringLiteral("importRecords"), [&](const Json& e, const QString& where) {
                const auto id = optInt(e, "id", where);
                const auto type = optText(e, "importType", where);
                const auto fileName = optText(e, "fileName", where);
                const auto ogName = optText(e, "ogName", where);
                const auto date = optDate(e, "importDate", where);
                const qint64 count = optInt(e, "recordCount", where).value_or(0);
                const QString status = optText(e, "status", where).value_or(QStringLiteral("success"));
                const auto error = optText(e, "errorMessage", where);
                const QString mode = dataMode(e, where, "og");
                if (!type || !fileName || !date)
                    return;
                const QString key = joinKey({ mode, *type, *fileName, secs(*date) });
                // A record already stored is kept unchanged and its id reused, so importing the
                // same backup twice adds no second row, and new snapshots attach to the existing
                // record.
                std::optional<qint64> rowId = stored.find(key, where);
                if (!rowId) {
                    ImportRecordsCompanion row;
                    row.importType = *type;
                    row.fileName = *fileName;
                    row.ogName = ogName;
                    row.importDate = *date;
                    row.recordCount = count;
                    row.status = status;
                    row.errorMessage = error;
                    row.dataMode = mode;
                    rowId = c.insert<ImportRecordsTable>(row);
                    stored.add(key, *rowId);
                }
                // Filled for found rows as well as for new ones; without that, the references to
                // existing records would be lost.
                if (id)
                    newRecordIds.insert(*id, *rowId);
            });
        }
        // Translates importRecordId through the map. A reference that is missing or unknown gives
        // none, and the row is stored without a link to an import.
        const auto recordRef = [&](const Json& e, const QString& where) -> std::optional<qint64> {
            const auto ref = optInt(e, "importRecordId", where);
            if (ref && newRecordIds.contains(*ref))
                return newRecordIds.value(*ref);
            return std::nullopt;
        };
        if (snapshots) {
            KeyIndex stored;
            for (const MemberStatSnapshotData& s : selectAll<MemberStatSnapshotsTable>(c))
                stored.add(joinKey({ s.dataMode, secs(s.importDate), s.dimension, s.bucket }), s.id);
            eachElement(snapshots, QStringLiteral("statSnapshots"), [&](const Json& e, const QString& where) {
                const auto recordId = recordRef(e, where);
                const auto date = optDate(e, "importDate", where);
                const QString mode = dataMode(e, where, "og");
                const auto dimension = optText(e, "dimension", where);
                // A missing bucket is treated as an empty one, in the key and in the stored row
                // alike.
                const QString bucket = optText(e, "bucket", where).value_or(QString());
                const qint64 count = optInt(e, "memberCount", where).value_or(0);
                if (!date || !dimension)
                    return;
                // The link to the import record is left out of the key, so a snapshot counts as
                // present even if its stored row has another link or none. The count is not
                // compared either.
                const QString key = joinKey({ mode, secs(*date), *dimension, bucket });
                if (stored.find(key, where))
                    return;
                MemberStatSnapshotsCompanion row;
                row.importRecordId = recordId;
                row.importDate = *date;
                row.dataMode = mode;
                row.dimension = *dimension;
                row.bucket = bucket;
                row.memberCount = count;
                stored.add(key, c.insert<MemberStatSnapshotsTable>(row));
            });
        }
        if (changes) {
            // A missing field and an empty one are different keys.
            const auto fieldKey = [](const std::optional<QString>& f) { return f ? QStringLiteral("=") + *f : QString(); };
            KeyIndex stored;
            for (const MemberChangeData& m : selectAll<MemberChangesTable>(c))
                stored.add(joinKey({ m.dataMode, m.memberId, secs(m.importDate), m.changeType, fieldKey(m.field) }), m.id);
            eachElement(changes, QStringLiteral("memberChanges"), [&](const Json& e, const QString& where) {
                const auto memberId = optText(e, "memberId", where);
                const auto firstName = optText(e, "firstName", where);
                const auto lastName = optText(e, "lastName", where);
                const QString mode = dataMode(e, where, "og");
                const auto changeType = optText(e, "changeType", where);
                const auto field = optText(e, "field", where);
                const auto oldValue = optText(e, "oldValue", where);
                const auto newValue = optText(e, "newValue", where);
                const auto recordId = recordRef(e, where);
                const auto date = optDate(e, "importDate", where);
                const bool acknowledged = optBool(e, "acknowledged", where).value_or(false);
                if (!memberId || !changeType || !date)
                    return;
                // The old and new values are not part of the key: two changes of the same field,
                // member, kind, mode and second count as one.
                const QString key = joinKey({ mode, *memberId, secs(*date), *changeType, fieldKey(field) });
                // A change already stored keeps its own acknowledged state; the one in the file is
                // not taken over.
                if (stored.find(key, where))
                    return;
                MemberChangesCompanion row;
                row.memberId = *memberId;
                row.firstName = firstName;
                row.lastName = lastName;
                row.dataMode = mode;
                row.changeType = *changeType;
                row.field = field;
                row.oldValue = oldValue;
                row.newValue = newValue;
                row.importRecordId = recordId;
                row.importDate = *date;
                row.acknowledged = acknowledged;
                stored.add(key, c.insert<MemberChangesTable>(row));
            });
        }
    }
    return result;
}

// Deletes the open rows of each chosen office, audits of open auditor rows first.
void removeActiveHolders(Connection& c, const ConfigImportOptions& o)
{
    const QString open = QStringLiteral("end_date IS NULL");
    if (o.boardMembers)
        c.remove<BoardMembersTable>(open);
    if (o.auditors) {
        // Must run first: the subquery finds the audits through the open auditor rows, and once
        // those are deleted it would match nothing and the audits would stay behind.
        c.remove<AuditRecordsTable>(QStringLiteral("auditor_id IN (SELECT id FROM auditors WHERE end_date IS NULL)"));
        c.remove<AuditorsTable>(open);
    }
    if (o.strikeLeaders)
        c.remove<StrikeLeadersTable>(open);
}

// Runs an import as one job and turns failures into a result, so callers check `success` and need
// not catch. Parsing and importing put "Fehler beim Import: " before their message, and the
// missing version does not. `useFile` decides whether the current holders are removed first.
QFuture<ConfigImportResult> runImportJob(AppDatabase& db, const QString& text, const ConfigImportOptions& o, bool useFile)
{
    return recoverOffThread(db.run([text, o, useFile](Connection& c) -> ConfigImportResult {
            try {
                // The catch stands outside the transaction on purpose. If the failure were caught
                // inside, the lambda would return normally and the transaction would see a
                // success.
                return c.transaction([&](Connection& tx) {
                    Json root;
                    try {
                        root = parseObject(text);
                    } catch (const AppException& e) {
                        throw AppException(QStringLiteral("Fehler beim Import: ") + e.message());
                    }
                    // Checked before anything is deleted or written. A version of null counts as
                    // missing, and its value is not compared here.
                    if (!member(root, "version"))
                        throw PlainFailure(QStringLiteral("Ungültiges Konfigurationsformat: Version fehlt"));
                    // Before the import, so that the rows it adds are not removed again. What is
                    // removed follows the chosen options and not the lists present in the file.
                    if (useFile)
                        removeActiveHolders(tx, o);
                    try {
                        return runImport(tx, root, o);
                    } catch (const std::exception& e) {
                        throw AppException(QStringLiteral("Fehler beim Import: ") + errorText(e));
                    }
                });
            } catch (const std::exception& e) {
                return ConfigImportResult::failed(errorText(e));
            }
        }),
        [](const std::exception& e) {
            return ConfigImportResult::failed(QStringLiteral("Fehler beim Import: ") + errorText(e));
        });
}

// Member ids per office, each id once, in the order first met.
struct OfficeSets {
    QStringList board, auditors, strikeLeaders;
};

void appendOnce(QStringList& list, const QString& value)
{
    if (!list.contains(value))
        list.append(value);
}

// The values of `a` that `b` lacks, in the order of `a`: {1, 2, 3} minus {2, 4} gives {1, 3}.
// Called both ways round, it yields the two sides of a conflict.
QStringList minus(const QStringList& a, const QStringList& b)
{
    const QSet<QString> other(b.begin(), b.end());
    QStringList out;
    for (const QString& v : a) {
        if (!other.contains(v))
            out.append(v);
    }
    return out;
}

// Compares who holds an office here with who holds it in the file, by member id alone. Position,
// dates and data mode play no part, so the same person with another position is no conflict.
std::optional<SyncConflict> conflictsOf(Connection& c, const QString& text)
{
    const Json root = parseObject(text);
    OfficeSets file;
    // Elements without a member id are passed over, as the import would skip them too.
    const auto fileSet = [&root](const char* key, QStringList& out) {
        eachElement(optArray(root, key), QString::fromUtf8(key), [&](const Json& e, const QString& where) {
            if (const auto id = optText(e, "memberId", where))
                appendOnce(out, *id);
        });
    };
    fileSet("boardMembers", file.board);
    fileSet("auditors", file.auditors);
    fileSet("strikeLeaders", file.strikeLeaders);

    OfficeSets local;
    const SelectQuery open { QStringLiteral("end_date IS NULL"), {}, QStringLiteral("id") };
    for (const auto& b : c.select<BoardMembersTable>(open))
        appendOnce(local.board, b.memberId);
    for (const auto& a : c.select<AuditorsTable>(open))
        appendOnce(local.auditors, a.memberId);
    for (const auto& s : c.select<StrikeLeadersTable>(open))
        appendOnce(local.strikeLeaders, s.memberId);

    // Filled by position: local only before file only, for board, auditors and strike leaders. The
    // order must match the fields of SyncConflict, since swapped lists would still compile.
    SyncConflict conflict {
        minus(local.board, file.board),
        minus(file.board, local.board),
        minus(local.auditors, file.auditors),
        minus(file.auditors, local.auditors),
        minus(local.strikeLeaders, file.strikeLeaders),
        minus(file.strikeLeaders, local.strikeLeaders),
    };
    // Returns before the names are looked up, so the queries below run just when there is
    // something to show.
    if (!conflict.hasConflicts())
        return std::nullopt;
    // A new home has no members yet; the file's change log may still name the holders.
    QHash<QString, QString> fileNames;
    eachElement(optArray(root, "memberChanges"), QStringLiteral("memberChanges"), [&](const Json& e, const QString& where) {
        const auto memberId = optText(e, "memberId", where);
        const QString last = optText(e, "lastName", where).value_or(QString()).trimmed();
        const QString first = optText(e, "firstName", where).value_or(QString()).trimmed();
        // The first usable name for a member wins. Entries without any name part do not block a
        // later one that has it.
        if (!memberId || (last.isEmpty() && first.isEmpty()) || fileNames.contains(*memberId))
            return;
        // With one part missing there is no comma: "last, first" with both, otherwise the one part
        // that is there.
        fileNames.insert(*memberId, last.isEmpty() || first.isEmpty() ? last + first : last + QStringLiteral(", ") + first);
    });
    QHash<QString, QString> names;
    // Looks a name up once per member id and remembers it, as a person may stand in several lists.
    // The stored member comes first, then the name from the file's change log, and last the id
    // itself.
    const auto nameOf = [&](const QString& memberId) {
        auto it = names.find(memberId);
        if (it == names.end()) {
            const QList<MemberData> rows = c.select<MembersTable>(
                { QStringLiteral("member_id = ?"), { memberId }, QStringLiteral("id"), 1 });
            const QString name = !rows.isEmpty() ? rows.first().lastName + QStringLiteral(", ") + rows.first().firstName
                                                 : fileNames.value(memberId, memberId);
            it = names.insert(memberId, name);
        }
        return *it;
    };
    // Replaces the ids by names in place. From here on the lists are for display and can no longer
    // be compared by member id.
    for (QStringList* list : { &conflict.boardLocalOnly, &conflict.boardFileOnly, &conflict.auditorsLocalOnly,
             &conflict.auditorsFileOnly, &conflict.strikeLeadersLocalOnly, &conflict.strikeLeadersFileOnly }) {
        for (QString& id : *list)
            id = nameOf(id);
    }
    return conflict;
}

} // namespace

// The loops over options in this code, such as anySettings and isEmpty, go through this list, so
// an option left out of it is ignored there without an error.
const QList<ConfigOption>& allConfigOptions()
{
    static const QList<ConfigOption> all {
        ConfigOption::personalInfo,
        ConfigOption::signature,
        ConfigOption::jubileeSettings,
        ConfigOption::birthdayTemplate,
        ConfigOption::outdatedDataTemplate,
        ConfigOption::dataVerificationTemplate,
        ConfigOption::emailSubjects,
        ConfigOption::salutations,
        ConfigOption::importConfig,
        ConfigOption::modeSettings,
        ConfigOption::boardMembers,
        ConfigOption::auditors,
        ConfigOption::strikeLeaders,
        ConfigOption::phoneList,
        ConfigOption::customFields,
        ConfigOption::statistics,
    };
    return all;
}

// Relies on the order of the enum: the settings groups stand before boardMembers, the data lists
// from there on. A settings group added after boardMembers would be taken for data.
bool isSettingsOption(ConfigOption option)
{
    return int(option) < int(ConfigOption::boardMembers);
}

bool isOfficeOption(ConfigOption option)
{
    return option == ConfigOption::boardMembers || option == ConfigOption::auditors
        || option == ConfigOption::strikeLeaders;
}

// Returns a reference, so the same function serves to read and to set a choice by its option.
bool& ConfigOptions::flag(ConfigOption option)
{
    switch (option) {
    case ConfigOption::personalInfo: return personalInfo;
    case ConfigOption::signature: return signature;
    case ConfigOption::jubileeSettings: return jubileeSettings;
    case ConfigOption::birthdayTemplate: return birthdayTemplate;
    case ConfigOption::outdatedDataTemplate: return outdatedDataTemplate;
    case ConfigOption::dataVerificationTemplate: return dataVerificationTemplate;
    case ConfigOption::emailSubjects: return emailSubjects;
    case ConfigOption::salutations: return salutations;
    case ConfigOption::importConfig: return importConfig;
    case ConfigOption::modeSettings: return modeSettings;
    case ConfigOption::boardMembers: return boardMembers;
    case ConfigOption::auditors: return auditors;
    case ConfigOption::strikeLeaders: return strikeLeaders;
    case ConfigOption::phoneList: return phoneList;
    case ConfigOption::customFields: return customFields;
    case ConfigOption::statistics: return statistics;
    }
    // For a value outside the enum, since a reference must refer to something. A new option
    // without its own case would end up here and share the flag of statistics.
    return statistics;
}

bool ConfigOptions::anySettings() const
{
    for (ConfigOption option : allConfigOptions()) {
        if (isSettingsOption(option) && has(option))
            return true;
    }
    return false;
}

// Settings groups are offered by their presence flag, the data lists when they have at least one
// element.
bool ConfigPreview::offers(ConfigOption option) const
{
    switch (option) {
    case ConfigOption::personalInfo: return hasPersonalInfo;
    case ConfigOption::signature: return hasSignature;
    case ConfigOption::jubileeSettings: return hasJubileeSettings;
    case ConfigOption::birthdayTemplate: return hasBirthdayTemplate;
    case ConfigOption::outdatedDataTemplate: return hasOutdatedDataTemplate;
    case ConfigOption::dataVerificationTemplate: return hasDataVerificationTemplate;
    case ConfigOption::emailSubjects: return hasEmailSubjects;
    case ConfigOption::salutations: return hasSalutations;
    case ConfigOption::importConfig: return hasImportConfig;
    case ConfigOption::modeSettings: return hasModeSettings;
    default: return count(option) >= 1;
    }
}

int ConfigPreview::count(ConfigOption option) const
{
    switch (option) {
    case ConfigOption::boardMembers: return boardMemberCount;
    case ConfigOption::auditors: return auditorCount;
    case ConfigOption::strikeLeaders: return strikeLeaderCount;
    case ConfigOption::phoneList: return phoneListCount;
    case ConfigOption::customFields: return customFieldCount;
    case ConfigOption::statistics: return statisticsCount;
    // Settings groups have no count of their own.
    default: return 0;
    }
}

// True when the file offers nothing that could be chosen, even if it is a readable backup.
bool ConfigPreview::isEmpty() const
{
    for (ConfigOption option : allConfigOptions()) {
        if (offers(option))
            return false;
    }
    return true;
}

ConfigImportResult ConfigImportResult::failed(const QString& message)
{
    ConfigImportResult r;
    r.success = false;
    r.errorMessage = message;
    return r;
}

// One-sided holders in any office are enough; holders on both sides appear in none of the lists.
bool SyncConflict::hasConflicts() const
{
    return !boardLocalOnly.isEmpty() || !boardFileOnly.isEmpty() || !auditorsLocalOnly.isEmpty()
        || !auditorsFileOnly.isEmpty() || !strikeLeadersLocalOnly.isEmpty() || !strikeLeadersFileOnly.isEmpty();
}

ConfigService::ConfigService(std::shared_ptr<AppDatabase> db, std::function<QDateTime()> now)
    : db_(std::move(db))
    , now_(std::move(now))
{
}

QDateTime ConfigService::now() const
{
    // Without a clock passed to the constructor the system time is used.
    return now_ ? now_() : QDateTime::currentDateTime();
}

QFuture<QString> ConfigService::exportConfig(const ConfigExportOptions& options) const
{
    // Copied, so that the job on the database worker does not reach back into this object. The
    // time is taken when the export runs, not when it is requested.
    auto clock = now_;
    return db_->run([options, clock](Connection& c) {
        return exportText(c, options, clock ? clock() : QDateTime::currentDateTime());
    });
}

QString ConfigService::configFileName(const QDateTime& localNow)
{
    // Colons are not allowed in Windows file names, so 14:07:09 becomes 14-07-09 and a name reads
    // og_config_2024-03-05T14-07-09.json.
    const QString stamp = localNow.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).replace(QLatin1Char(':'), QLatin1Char('-'));
    return QStringLiteral("og_config_") + stamp.left(19) + QStringLiteral(".json");
}

// Exports and then lets the user save or share the file. The future gives the outcome of saving,
// false when the work was cancelled, or the exception that stopped it.
QFuture<bool> ConfigService::saveConfigToFile(QObject* context, const ConfigExportOptions& options) const
{
    // Shared because several continuations hold it and a QPromise cannot be copied. It is started
    // at once, so the caller gets a running future.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // A failure is passed on with its reason, so the screen does not report it as a cancel.
    const auto settle = [promise](const std::function<bool()>& outcome) {
        // The first outcome counts; a later call finds the promise finished and does nothing.
        if (promise->future().isFinished())
            return;
        try {
            // The outcome is passed as a function so that its exceptions arise inside this try and
            // reach the caller through the promise.
            promise->addResult(outcome());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    };
    // Named at the time of the request, before the export has run.
    const QString name = configFileName(now());
    // Continued on the screen: when it has closed meanwhile, nothing is saved.
    onUiThread(exportConfig(options))
        .then(uiContext(),
            whileAlive(context,
                [context, name, settle](QFuture<QString> done) {
                    QString json;
                    try {
                        // Fetching the result rethrows a failure of the export, which is why it
                        // stands in a try.
                        json = done.result();
                    } catch (...) {
                        const std::exception_ptr failure = std::current_exception();
                        // Throws the kept exception again inside settle, which puts it into the
                        // promise by the same way as other failures.
                        settle([failure]() -> bool { std::rethrow_exception(failure); });
                        return;
                    }
                    FileShareUtils::saveOrShare(context, json.toUtf8(), name)
                        .then(QtFuture::Launch::Sync, [settle](QFuture<bool> saved) {
                            // `saved.result()` either gives the answer or throws, and settle
                            // handles both.
                            settle([saved] { return saved.result(); });
                        });
                }))
        .onCanceled([settle] { settle([] { return false; }); });
    return promise->future();
}

// Compares number by number, so 2.10 is newer than 2.9, which a text comparison would get wrong. A
// version without leading numbers counts as not newer.
bool ConfigService::isNewerVersion(const QString& fileVersion)
{
    QList<int> file = versionNumbers(fileVersion);
    QList<int> own = versionNumbers(QString::fromLatin1(programVersion));
    if (file.isEmpty())
        return false;
    // Pads the shorter list with zeros. Without this, "9.0.0" would count as newer than "9.0",
    // because a longer list with an equal start compares greater.
    while (file.size() < own.size())
        file.append(0);
    while (own.size() < file.size())
        own.append(0);
    return file > own;
}

// Reads what a file offers without touching the database. It returns either the preview or an
// error text, and no exception derived from std::exception leaves it, so it can run on a worker
// thread.
ConfigService::Loaded ConfigService::parseConfigPreview(const QString& text)
{
    try {
        const Json root = parseObject(text);
        ConfigPreview p;
        // The version may be missing here and the preview still succeeds; the import is what
        // refuses such a file.
        const auto version = optText(root, "version", {});
        p.version = version;
        if (const auto date = optText(root, "exportDate", {})) {
            // An unreadable export date is left out and does not spoil the preview, unlike the
            // dates in the data, which are refused.
            const QDateTime dt = QDateTime::fromString(*date, Qt::ISODateWithMs);
            if (dt.isValid())
                p.exportDate = dt.toLocalTime();
        }
        const Json* settings = member(root, "settings");
        if (settings && !settings->is_object())
            refuse(QStringLiteral("settings"), QStringLiteral("muss ein Objekt sein."));
        // Counts the elements as they stand in the file. Incomplete ones are included, so the
        // import may store fewer than the preview shows.
        const auto count = [&root](const char* key) {
            const Json* a = optArray(root, key);
            return a ? int(a->size()) : 0;
        };
        p.boardMemberCount = count("boardMembers");
        p.auditorCount = count("auditors");
        p.strikeLeaderCount = count("strikeLeaders");
        p.phoneListCount = count("phoneList");
        p.customFieldCount = count("customFields");
        // Three lists hang on one option, so they are added up to one number.
        p.statisticsCount = count("importRecords") + count("statSnapshots") + count("memberChanges");
        if (settings) {
            // One key of the group with a value other than null is enough. Just the keys in
            // kPresence count, which can be fewer than the settings the group imports.
            const auto present = [settings](const PresenceKeys& group) {
                for (const char* key : group.keys) {
                    if (member(*settings, key))
                        return true;
                }
                return false;
            };
            // Matched with kPresence by position, so both must have the same order and length: the
            // first flag belongs to personalInfo, the last to salutations.
            bool* flags[] = { &p.hasPersonalInfo, &p.hasSignature, &p.hasJubileeSettings, &p.hasBirthdayTemplate,
                &p.hasOutdatedDataTemplate, &p.hasDataVerificationTemplate, &p.hasImportConfig, &p.hasModeSettings,
                &p.hasEmailSubjects, &p.hasSalutations };
            for (std::size_t i = 0; i < std::size(kPresence); ++i)
                *flags[i] = present(kPresence[i]);
        }
        p.fromNewerVersion = version && isNewerVersion(*version);
        // Collects what the import would ignore, so that the user can be told before importing.
        collectUnknownKeys(root, QString(), p.unknownKeys);
        return { p, std::nullopt };
    } catch (const std::exception& e) {
        return { std::nullopt, QStringLiteral("Ungültiges Dateiformat: ") + errorText(e) };
    }
}

// Lets the user pick a file, reads and previews it on another thread, and keeps its text for
// importLoadedConfig. Failures arrive as a Loaded with an error text.
QFuture<ConfigService::Loaded> ConfigService::loadAndPreviewConfigFile()
{
    const auto failed = [](const QString& text) {
        return QtFuture::makeReadyFuture(Loaded { std::nullopt, QStringLiteral("Fehler beim Laden der Datei: ") + text });
    };
    auto picker = PluginRegistry::instance().get<FilePicker>();
    // The picker is looked up at run time and may be absent; that becomes a ready future, so the
    // caller has one way to handle errors.
    if (!picker)
        return failed(QStringLiteral("Keine Dateiauswahl verfügbar."));
    PickFileOptions options;
    options.type = PickFileType::Custom;
    options.allowedExtensions = { QStringLiteral("json") };
    // The contents are read below, where the size is bounded.
    options.withData = false;
    QFuture<std::optional<PickedFile>> picked;
    try {
        // Catches what the picker throws on the call itself; failures that arrive later through
        // its future are handled by onFailed below.
        picked = picker->pickFile(options);
    } catch (const std::exception& e) {
        return failed(errorText(e));
    }
    // The reading runs off the window's thread; the text is kept for the import that follows.
    auto keep = std::make_shared<std::optional<QString>>();
    // The read is handed back to this thread before it goes on (QFuture::then is safe only on a
    // future no other thread may be finishing).
    QFuture<Loaded> read = picked.then(QtFuture::Launch::Async,
            [keep](const std::optional<PickedFile>& file) -> Loaded {
                // No file means that the user cancelled; a file with neither contents nor a path
                // cannot be read and is treated the same.
                if (!file || (!file->bytes && file->path.isEmpty()))
                    return { std::nullopt, QStringLiteral("Keine Datei ausgewählt") };
                // Contents the picker handed over anyway are used as they are; otherwise the file
                // is read with the limit passed along.
                const QByteArray bytes = file->bytes ? *file->bytes : ChosenFile::readNow(file->path, maxFileBytes);
                // Covers both sources, since contents from the picker have not passed the limit of
                // readNow.
                if (bytes.size() > maxFileBytes)
                    throw AppException(
                        QStringLiteral("Die Datei ist zu groß (mehr als %1 MB).").arg(maxFileBytes / (1024 * 1024)));
                QStringDecoder decoder(QStringDecoder::Utf8);
                // The conversion to QString does the decoding, so the type must be spelled out and
                // hasError can be asked just after this line.
                const QString text = decoder(bytes);
                if (decoder.hasError())
                    return { std::nullopt,
                        QStringLiteral("Fehler beim Laden der Datei: Die Datei ist nicht in UTF-8 kodiert.") };
                *keep = text;
                // The text is kept before the preview, so a text whose preview fails is still kept
                // and replaces an earlier one.
                return parseConfigPreview(text);
            });
    return onUiThread(read)
        .onFailed([](const std::exception& e) {
            return Loaded { std::nullopt, QStringLiteral("Fehler beim Laden der Datei: ") + errorText(e) };
        })
        .then(QtFuture::Launch::Sync, [loadedText = loadedText_, keep](const Loaded& loaded) {
            // After a cancelled or unreadable choice `keep` is empty, and the text loaded before
            // stays in place.
            if (*keep)
                *loadedText = *keep;
            return loaded;
        });
}

QFuture<ConfigImportResult> ConfigService::importLoadedConfig(const ConfigImportOptions& options) const
{
    // Without an earlier successful read there is nothing to import, which is reported as a failed
    // result.
    if (!*loadedText_)
        return QtFuture::makeReadyFuture(ConfigImportResult::failed(QStringLiteral("Keine Konfiguration geladen")));
    return importConfig(**loadedText_, options);
}

// Adds the file to what is stored and removes no holders beforehand.
QFuture<ConfigImportResult> ConfigService::importConfig(const QString& text, const ConfigImportOptions& options) const
{
    return runImportJob(*db_, text, options, false);
}

// Gives nothing when there are no differences and also when the text cannot be compared. A faulty
// file is thus not reported here but by the import.
QFuture<std::optional<SyncConflict>> ConfigService::detectSyncConflicts(const QString& text) const
{
    return recoverOffThread(db_->run([text](Connection& c) -> std::optional<SyncConflict> {
        try {
            return conflictsOf(c, text);
        } catch (...) {
            return std::nullopt;
        }
    }),
        [](const std::exception&) { return std::optional<SyncConflict>(); });
}

QFuture<ConfigImportResult> ConfigService::importWithStrategy(
    const QString& text, SyncStrategy strategy, const ConfigImportOptions& options) const
{
    // Keeping the local state means doing nothing: the text is not even parsed, and the result is
    // a success with no rows counted.
    if (strategy == SyncStrategy::keepLocal) {
        ConfigImportResult nothing;
        nothing.success = true;
        return QtFuture::makeReadyFuture(nothing);
    }
    // useFile first removes the open rows of the chosen offices; any other strategy runs the same
    // import as importConfig.
    return runImportJob(*db_, text, options, strategy == SyncStrategy::useFile);
}

} // namespace velun
