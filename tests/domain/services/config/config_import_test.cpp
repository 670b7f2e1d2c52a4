/*
 * Tests the import of configuration backups and the preview shown before it: broken files are
 * refused, settings merged, lists rebuilt, references resolved and office holders compared. Most
 * tests take one valid backup, change a part of its JSON, run the import or the preview on a store
 * of their own and then look at the rows. Options choose the sections to import, and a strategy
 * decides whose office holders remain. Ids in the file only link its sections to each other, so
 * after an import the rows have to point at the store's own keys.
 */
#include "config_test_store.h"
#include "data/database/settings_access.h"
#include "fake_platform.h"
#include "qstring_printer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace velun;
using namespace velun::test;
using Json = nlohmann::ordered_json;

namespace {

// A small valid backup; cases change one part of it.
Json baseFile()
{
    // The sections are linked: the phone entry names delegate 7, and the snapshot and the change
    // name import record 3. The lists hold one element each, which the cases below reach at index
    // 0. Fractions of a second appear with three and with six digits, and both must be readable.
    // The whole text has to stay valid, because several tests import it unchanged.
    return Json::parse(R"({
  "version": "2.7.1",
  "exportDate": "2025-03-01T14:05:09.250",
  "settings": {"ogName": "OG Nord", "ogPersonName": "Anna Maria Schmidt", "outdatedDataThresholdDays": 200,
               "boardJubileeEnabled": true},
  "boardMembers": [{"memberId": "100", "position": "Vorsitzende", "startDate": "2022-05-01T00:00:00.000",
                    "sortOrder": 1, "dataMode": "og"}],
  "auditors": [{"memberId": "400", "electedDate": "2023-02-10T00:00:00.000", "sortOrder": 0,
                "auditRecords": [{"auditDate": "2024-03-15T18:00:00.000", "notes": null}]}],
  "strikeLeaders": [{"memberId": "500", "notes": "Halle 3", "sortOrder": 0}],
  "phoneList": [{"memberId": "600", "dataMode": "lf", "hasDocuments": true, "delegateId": 7,
                 "callRecords": [{"callDate": "2024-06-01T10:00:00.000123", "reached": false, "notes": null}]}],
  "delegates": [{"id": 7, "name": "Björn", "notes": null, "color": 4280391411, "dataMode": "lf"}],
  "customFields": [{"fieldName": "Schlüssel", "fieldType": "boolean", "mode": "og", "sortOrder": 1,
                    "isVisible": false, "importColumnName": null}],
  "positionHistory": [{"memberId": "900", "type": "board", "position": "Schriftführer",
                       "startDate": "2018-01-01T00:00:00.000", "endDate": null, "notes": null}],
  "importRecords": [{"id": 3, "importType": "csv", "fileName": "a.csv", "ogName": null,
                     "importDate": "2024-01-15T08:00:00.000", "recordCount": 5, "status": "success",
                     "errorMessage": null, "dataMode": "og"}],
  "statSnapshots": [{"importRecordId": 3, "importDate": "2024-01-15T08:00:00.000", "dataMode": "og",
                     "dimension": "total", "bucket": "", "memberCount": 5}],
  "memberChanges": [{"memberId": "100", "firstName": null, "lastName": null, "dataMode": "og",
                     "changeType": "changed", "field": "city", "oldValue": "A", "newValue": "B",
                     "importRecordId": 3, "importDate": "2024-01-15T08:00:00.000", "acknowledged": false}]
})");
}

QString text(const Json& j)
{
    // Written without indentation, so the reader is also tested with a layout other than that of
    // the exporter.
    return QString::fromStdString(j.dump());
}

// Local holders that differ from the base file in every role.
void seedHolders(ConfigStore& s)
{
    // Member 100 is in the base file too, but with another office; 150 and auditor 450 are known
    // only here. Strike leader 500 is in both.
    s.board("100", "Kassiererin");
    s.board("150", "Beisitzer");
    s.auditor("450");
    s.strikeLeader("500");
    s.run([](Connection& c) {
        SettingsCompanion st;
        st.ogName = QStringLiteral("OG Alt");
        SettingsAccess::updateSettings(c, st);
        // A delegate the base file does not have, so a test can see whether an import replaced the
        // local list or left it alone.
        DelegatesCompanion d;
        d.name = "Alt";
        c.insert<DelegatesTable>(d);
    });
}

} // namespace

TEST(ConfigImport, MalformedFilesAreRefusedAndLeaveTheStoreAsItWas)
{
    // A case changes one place of the base file, or gives a whole file of its own. The message is
    // checked only at its start, so details may follow it.
    struct Case {
        const char* name;
        const char* pointer; // the part of the base file that is replaced; empty: `raw` is the file
        const char* value;   // JSON text, or "<remove>"
        const char* message;
    };
    // Pointers count elements from 0 and messages from 1: "/boardMembers/0/sortOrder" is reported
    // as "boardMembers[1].sortOrder". An integer must also be written as one, so 30.0 is refused
    // although it is whole. "/phoneList/1" lies one past the end of the list, and assigning there
    // appends an element; it repeats member 600 in mode "lf", which makes the number a duplicate.
    const Case cases[] = {
        { "not JSON", "", "{\"version\": \"2.7.1\",", "Fehler beim Import: Die Datei ist kein gültiges JSON" },
        { "empty file", "", "", "Fehler beim Import: Die Datei ist kein gültiges JSON" },
        { "top level array", "", "[1, 2]", "Fehler beim Import: Die Datei enthält kein JSON-Objekt." },
        { "version missing", "/version", "<remove>", "Ungültiges Konfigurationsformat: Version fehlt" },
        { "version null", "/version", "null", "Ungültiges Konfigurationsformat: Version fehlt" },
        { "text for an integer", "/boardMembers/0/sortOrder", "\"1\"",
            "Fehler beim Import: „boardMembers[1].sortOrder“ muss eine ganze Zahl sein." },
        { "fraction", "/boardMembers/0/sortOrder", "1.5",
            "Fehler beim Import: „boardMembers[1].sortOrder“ muss eine ganze Zahl sein." },
        { "fraction in settings", "/settings/outdatedDataThresholdDays", "30.0",
            "Fehler beim Import: „settings.outdatedDataThresholdDays“ muss eine ganze Zahl sein." },
        { "number for a text", "/settings/ogName", "42", "Fehler beim Import: „settings.ogName“ muss ein Text sein." },
        { "text for a boolean", "/phoneList/0/hasDocuments", "\"ja\"",
            "Fehler beim Import: „phoneList[1].hasDocuments“ muss true oder false sein." },
        { "bad date", "/auditors/0/electedDate", "\"2023-13-45T00:00:00.000\"",
            "Fehler beim Import: „auditors[1].electedDate“ ist kein gültiges Datum" },
        { "bad nested date", "/phoneList/0/callRecords/0/callDate", "\"gestern\"",
            "Fehler beim Import: „phoneList[1].callRecords[1].callDate“ ist kein gültiges Datum" },
        { "duplicate member number", "/phoneList/1",
            R"({"memberId": "600", "dataMode": "lf"})",
            "Fehler beim Import: Die Telefonliste enthält die Mitgliedsnummer „600“ (lf) doppelt." },
        { "unknown data mode", "/boardMembers/0/dataMode", "\"wb\"",
            "Fehler beim Import: „boardMembers[1].dataMode“ muss „og“ oder „lf“ sein." },
        // Words outside a closed set are refused like an unknown data mode.
        { "unknown active view", "/settings/activeView", "\"zz\"",
            "Fehler beim Import: „settings.activeView“ muss „og“ oder „lf“ sein." },
        { "unknown enabled modes", "/settings/enabledModes", "\"og\"",
            "Fehler beim Import: „settings.enabledModes“ muss „both“, „og_only“ oder „lf_only“ sein." },
        { "unknown separator", "/settings/emailSeparator", "\";\"",
            "Fehler beim Import: „settings.emailSeparator“ muss „auto“, „comma“ oder „semicolon“ sein." },
        { "settings not an object", "/settings", "[]", "Fehler beim Import: „settings“ muss ein Objekt sein." },
        { "array not an array", "/strikeLeaders", "{}", "Fehler beim Import: „strikeLeaders“ muss eine Liste sein." },
        { "element not an object", "/auditors/0", "\"400\"", "Fehler beim Import: „auditors[1]“ muss ein Objekt sein." },
        // The last section fails after every other was written: all of it is undone.
        { "late failure", "/memberChanges/0/acknowledged", "0",
            "Fehler beim Import: „memberChanges[1].acknowledged“ muss true oder false sein." },
    };
    ConfigStore s("malformed");
    seedHolders(s);
    // The state every refused import has to leave behind, taken once for all cases.
    const QString before = s.dump();
    for (const Case& c : cases) {
        QString file;
        if (*c.pointer == 0) {
            file = QString::fromUtf8(c.value);
        } else {
            // Each case starts from a fresh copy, so the errors do not add up and the message
            // belongs to the one change made here.
            Json j = baseFile();
            const Json::json_pointer at(c.pointer);
            // A key can only be erased from the object that holds it, so the parent is looked up
            // and the last part of the pointer removed from it.
            if (std::string(c.value) == "<remove>")
                j[at.parent_pointer()].erase(at.back());
            else
                j[at] = Json::parse(c.value);
            file = text(j);
        }
        // Both strategies write in different ways. useFile takes local office holders out, so an
        // error found after that has to bring them back.
        for (const SyncStrategy strategy : { SyncStrategy::union_, SyncStrategy::useFile }) {
            const ConfigImportResult r = await(s.service.importWithStrategy(file, strategy, allImportOptions()));
            EXPECT_FALSE(r.success) << c.name;
            EXPECT_TRUE(r.errorMessage.value_or("").startsWith(QString::fromUtf8(c.message)))
                << c.name << ": " << r.errorMessage.value_or("").toStdString();
            // The counts must be zero even if the sections were already written when a later one
            // failed, since none of it remains.
            EXPECT_EQ(r.settingsImported + r.boardMembersImported + r.auditorsImported, 0) << c.name;
        }
        EXPECT_EQ(s.dump(), before) << c.name;
    }
    // The same base file is fine.
    EXPECT_TRUE(await(s.service.importConfig(text(baseFile()), allImportOptions())).success);
}

TEST(ConfigImport, SettingsAreOverwrittenKeyByKeyAndNeverCleared)
{
    ConfigStore s("settings_merge");
    // Each of these values meets a different case in the file: a new text, a null, an empty text
    // and a key outside the chosen groups.
    s.run([](Connection& c) {
        SettingsCompanion st;
        st.ogName = QStringLiteral("Alt");
        st.ogPosition = QStringLiteral("Kassierer");
        st.ogMobile = QStringLiteral("0171");
        st.emailSignature = QStringLiteral("Gruß");
        SettingsAccess::updateSettings(c, st);
    });
    const auto settings = [&s] { return s.run([](Connection& c) { return SettingsAccess::getSettings(c); }); };
    Json j = baseFile();
    // Replaces the whole settings object; a list made up of key and value pairs becomes a JSON
    // object.
    j["settings"] = { { "ogName", "Neu" }, { "ogPosition", nullptr }, { "ogMobile", "" }, { "emailSignature", "X" },
        { "xlsxDataDate", "2024-12-31T00:00:00.000" } };
    ConfigImportOptions o;
    // Two groups are chosen. The signature belongs to neither, so it must stay although the file
    // has a value for it.
    o.personalInfo = true;
    o.modeSettings = true;
    ConfigImportResult r = await(s.service.importConfig(text(j), o));
    ASSERT_TRUE(r.success);
    // Counts the settings row, not its keys: three values were written and the result is still 1.
    EXPECT_EQ(r.settingsImported, 1);
    SettingsData row = settings();
    EXPECT_EQ(row.ogName, "Neu");
    EXPECT_EQ(row.ogPosition, "Kassierer"); // null leaves it
    EXPECT_EQ(row.ogMobile, "");            // empty text sets it
    EXPECT_EQ(row.emailSignature, "Gruß");  // group not chosen
    EXPECT_EQ(row.xlsxDataDate, local(2024, 12, 31));

    // A chosen group without keys still counts and changes nothing; "settings": null writes nothing.
    const SettingsData unchanged = settings();
    j["settings"] = Json::object();
    r = await(s.service.importConfig(text(j), o));
    EXPECT_EQ(r.settingsImported, 1);
    j["settings"] = nullptr;
    r = await(s.service.importConfig(text(j), o));
    EXPECT_EQ(r.settingsImported, 0);
    EXPECT_EQ(settings(), unchanged);
}

TEST(ConfigImport, PersonNameFillsFirstAndLastName)
{
    struct Case {
        const char* name;
        Json settings;
        std::optional<QString> first, last;
    };
    // The last word becomes the last name, and the words before it, joined by single blanks, the
    // first name. A single word is a first name and empties the last name. A name of blanks only
    // writes nothing, so the stored parts stay. A part that has a key of its own wins over the
    // derived one, while the other is still derived.
    const Case cases[] = {
        { "three words", { { "ogPersonName", "  Anna  Maria Schmidt " } }, "Anna Maria", "Schmidt" },
        { "one word", { { "ogPersonName", "Anna" } }, "Anna", "" },
        { "blanks only", { { "ogPersonName", "   " } }, "Vor", "Nach" },
        { "explicit parts win", { { "ogPersonName", "Anna Schmidt" }, { "ogPersonFirstName", "Hanne" } }, "Hanne",
            "Schmidt" },
    };
    for (const Case& c : cases) {
        // The reference points into the array, so the difference is the case's index: 0, 1 and so
        // on. It gives every case a store of its own.
        ConfigStore s(QStringLiteral("person_") + QString::number(&c - cases));
        s.run([](Connection& conn) {
            SettingsCompanion st;
            // Filled beforehand to tell a part that was left alone from one that was emptied:
            // "Nach" must survive the blanks and give way to "" for the single word.
            st.ogPersonFirstName = QStringLiteral("Vor");
            st.ogPersonLastName = QStringLiteral("Nach");
            SettingsAccess::updateSettings(conn, st);
        });
        Json j = baseFile();
        j["settings"] = c.settings;
        ConfigImportOptions o;
        o.personalInfo = true;
        ASSERT_TRUE(await(s.service.importConfig(text(j), o)).success) << c.name;
        const SettingsData row = s.run([](Connection& conn) { return SettingsAccess::getSettings(conn); });
        EXPECT_EQ(row.ogPersonFirstName, c.first) << c.name;
        EXPECT_EQ(row.ogPersonLastName, c.last) << c.name;
    }
}

TEST(ConfigImport, ImportingTwiceAddsNoDuplicatesButRenewsOffices)
{
    ConfigStore s("twice");
    const QString file = text(baseFile());
    // The first round fills an empty store, the second meets its own rows.
    for (int round = 0; round < 2; ++round) {
        const ConfigImportResult r = await(s.service.importConfig(file, allImportOptions()));
        ASSERT_TRUE(r.success) << r.errorMessage.value_or("").toStdString();
        // The count is 1 in the second round too, because the office is written again and not
        // skipped.
        EXPECT_EQ(r.boardMembersImported, 1);
        EXPECT_EQ(r.unresolvedDelegateRefs, 0);
    }
    EXPECT_EQ(s.count<BoardMembersTable>(), 2); // the first ended by the second
    // Only the row of the second round is open; the one before it remains as an ended row.
    EXPECT_EQ(s.openBoard(), QStringList { "100|Vorsitzende|og" });
    EXPECT_EQ(s.count<AuditRecordsTable>(), 1); // the ended auditor's audits went with it
    // The history, the field, the import record, the snapshot and the change are recognised in the
    // second round and not added again.
    EXPECT_EQ(s.count<PositionHistoryTable>(), 1);
    EXPECT_EQ(s.count<CustomFieldDefinitionsTable>(), 1);
    EXPECT_EQ(s.count<ImportRecordsTable>(), 1);
    EXPECT_EQ(s.count<MemberStatSnapshotsTable>(), 1);
    EXPECT_EQ(s.count<MemberChangesTable>(), 1);
    EXPECT_EQ(s.count<PhoneListEntriesTable>(), 1);
    EXPECT_EQ(s.count<PhoneCallRecordsTable>(), 1);
    const auto entry = s.run([](Connection& c) { return c.select<PhoneListEntriesTable>().first(); });
    const auto delegate = s.run([](Connection& c) { return c.select<DelegatesTable>().first(); });
    // The file calls the delegate 7, but that number means nothing in the store. The entry must
    // hold the key the delegate really has there.
    EXPECT_EQ(entry.delegateId, delegate.id);
    EXPECT_EQ(delegate.name, QStringLiteral("Björn"));
    // Larger than 2147483647, so it would be damaged if it passed through a signed 32-bit integer
    // on the way.
    EXPECT_EQ(delegate.color, qint64(4280391411));
    const auto snapshot = s.run([](Connection& c) { return c.select<MemberStatSnapshotsTable>().first(); });
    const auto record = s.run([](Connection& c) { return c.select<ImportRecordsTable>().first(); });
    // The import record is not added a second time, yet the snapshot still has to lead to the one
    // that is there.
    EXPECT_EQ(snapshot.importRecordId, record.id);
}

// The two data sets stay apart, as with the role sheets of a workbook import.
TEST(ConfigImport, BoardElementEndsOnlyTheOpenBoardRowOfItsOwnDataMode)
{
    // Member 100 starts with an open office in both modes, member 200 with one in "lf" only.
    ConfigStore s("board_modes");
    s.board("100", "Kassiererin", "og");
    s.board("100", "Beisitzerin", "lf");
    s.board("200", "Schriftführer", "lf");
    Json j = baseFile();
    // The file gives 100 an office in "lf" and 200 one in "og". So 100 has a row in the same mode
    // that must be ended, while the open row of 200 is in the other mode and stays.
    j["boardMembers"] = Json::parse(R"([
        {"memberId": "100", "position": "Vorsitzende", "startDate": "2024-01-01T00:00:00.000", "dataMode": "lf"},
        {"memberId": "200", "position": "Kassierer", "startDate": "2024-01-01T00:00:00.000", "dataMode": "og"}])");
    ConfigImportOptions o;
    o.boardMembers = true;
    const ConfigImportResult r = await(s.service.importConfig(text(j), o));
    ASSERT_TRUE(r.success) << r.errorMessage.value_or("").toStdString();
    EXPECT_EQ(r.boardMembersImported, 2);
    // Three rows were there and two are added. One of the old ones is ended, which leaves four
    // open: the untouched ones first, then those from the file.
    EXPECT_EQ(s.openBoard(),
        (QStringList { "100|Kassiererin|og", "200|Schriftführer|lf", "100|Vorsitzende|lf", "200|Kassierer|og" }));
    EXPECT_EQ(s.count<BoardMembersTable>(), 5); // only "100|Beisitzerin|lf" was ended
}

TEST(ConfigImport, PhoneListIsRebuiltAndDelegateReferencesResolvedFromTheFile)
{
    struct Case {
        const char* name;
        std::optional<Json> delegates; // none: the key is removed
        int unresolved;
        QStringList delegatesAfter;
    };
    // An empty list and a missing key are different things: the empty list removes the local
    // delegates, the missing key leaves them. In both cases the entry's delegate 7 cannot be found
    // and one reference is reported as unresolved.
    const Case cases[] = {
        { "delegates of the file", std::nullopt, 0, {} },
        { "delegates empty", Json::array(), 1, {} },
        { "delegates missing", Json(), 1, { "Alt" } },
    };
    for (const Case& c : cases) {
        ConfigStore s(QStringLiteral("phone_") + QString::number(&c - cases));
        seedHolders(s);
        s.run([](Connection& conn) {
            PhoneListEntriesCompanion e;
            e.memberId = "999"; // not in the file: goes
            e.dataMode = "og";
            conn.insert<PhoneListEntriesTable>(e);
        });
        Json j = baseFile();
        QStringList expected = c.delegatesAfter;
        // Without a value the file keeps its own delegate list, a null value takes the key out,
        // and anything else replaces the list.
        if (!c.delegates)
            expected = QStringList { QStringLiteral("Björn") };
        else if (c.delegates->is_null())
            j.erase("delegates");
        else
            j["delegates"] = *c.delegates;
        ConfigImportOptions o;
        o.phoneList = true;
        const ConfigImportResult r = await(s.service.importConfig(text(j), o));
        ASSERT_TRUE(r.success) << c.name;
        EXPECT_EQ(r.unresolvedDelegateRefs, c.unresolved) << c.name;
        QStringList names;
        for (const auto& d : s.run([](Connection& conn) { return conn.select<DelegatesTable>({ .orderBy = "id" }); }))
            names << d.name;
        EXPECT_EQ(names, expected) << c.name;
        const auto entries = s.run([](Connection& conn) { return conn.select<PhoneListEntriesTable>(); });
        // The local entry 999 is gone and only the file's entry is left: the phone list is
        // replaced, not merged.
        ASSERT_EQ(entries.size(), 1) << c.name;
        EXPECT_EQ(entries.first().memberId, "600");
        // An entry whose delegate is unknown is still imported, only without the reference.
        EXPECT_EQ(entries.first().delegateId.has_value(), c.unresolved == 0) << c.name;
    }
}

TEST(ConfigImport, KnownCustomFieldKeepsItsDefinition)
{
    ConfigStore s("custom_fields");
    s.run([](Connection& c) {
        // It has the name of the file's field but another type and mode. The name alone decides
        // that the field is known, and the stored definition then wins over the file's.
        CustomFieldDefinitionsCompanion f;
        f.fieldName = QStringLiteral("Schlüssel");
        f.fieldType = "text";
        f.mode = "lf";
        c.insert<CustomFieldDefinitionsTable>(f);
    });
    ConfigImportOptions o;
    o.customFields = true;
    ASSERT_TRUE(await(s.service.importConfig(text(baseFile()), o)).success);
    const auto fields = s.run([](Connection& c) { return c.select<CustomFieldDefinitionsTable>(); });
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields.first().fieldType, "text");
    EXPECT_EQ(fields.first().mode, "lf");
}

TEST(ConfigImport, WithoutLoadedTextNothingIsImported)
{
    ConfigStore s("nothing_loaded");
    // This import takes the text kept by an earlier load, and a new service has none. That is
    // answered with a failed result and not with an exception.
    const ConfigImportResult r = await(s.service.importLoadedConfig(allImportOptions()));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.errorMessage, "Keine Konfiguration geladen");
}

TEST(ConfigPreview, ReportsWhatTheFileHolds)
{
    Json j = baseFile();
    // Replaces all settings, so each flag below depends on just one of these three keys.
    j["settings"] = { { "birthdayEmailTemplate", "x" }, { "salutations", "{}" }, { "ogName", nullptr } };
    // The import refuses a file without a version; the preview still describes it and only leaves
    // the version empty.
    j.erase("version");
    // An unreadable export date does not spoil the preview either; it is left empty like the
    // version.
    j["exportDate"] = "irgendwann";
    // A list holding one empty object, so there is a delegate while the phone list set below is
    // empty.
    j["delegates"] = Json::array({ Json::object() });
    j["phoneList"] = Json::array();
    j.erase("memberChanges");
    const auto [preview, error] = ConfigService::parseConfigPreview(text(j));
    ASSERT_TRUE(preview);
    EXPECT_FALSE(error);
    EXPECT_FALSE(preview->hasBirthdayTemplate); // only the WhatsApp template is looked at
    EXPECT_TRUE(preview->hasSalutations);
    EXPECT_FALSE(preview->hasPersonalInfo);     // null is no value
    EXPECT_EQ(preview->phoneListCount, 0);      // delegates alone offer no phone list
    EXPECT_EQ(preview->boardMemberCount, 1);
    EXPECT_EQ(preview->statisticsCount, 2);
    EXPECT_FALSE(preview->version);
    EXPECT_FALSE(preview->exportDate);
    EXPECT_FALSE(preview->offers(ConfigOption::phoneList));
    EXPECT_TRUE(preview->offers(ConfigOption::auditors));

    // A missing version is accepted above, but one that is a number is not, nor is a section of
    // the wrong kind. The message starts differently from that of a failed import.
    for (const char* bad : { "nicht json", "[]", R"({"version": 2})", R"({"boardMembers": {}})" }) {
        const auto [p, e] = ConfigService::parseConfigPreview(QString::fromUtf8(bad));
        EXPECT_FALSE(p) << bad;
        EXPECT_TRUE(e.value_or("").startsWith("Ungültiges Dateiformat: ")) << bad;
    }
    // Null settings and no sections at all: the file is valid, but there is nothing in it to
    // offer.
    const auto empty = ConfigService::parseConfigPreview(R"({"version": "2.7.1", "settings": null})").first;
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

// A file from a later version: its version is told as newer, and what this version does not know,
// at any depth, is named once each, in file order.
TEST(ConfigPreview, TellsANewerVersionAndWhatThisOneLeavesOut)
{
    struct Version {
        const char* text;
        bool newer;
    };
    const Version versions[] = { { "9.0.0", true }, { "2.7.2", true }, { "2.7.10", true }, { "2.8", true },
        { "10", true }, { "2.7.1", false }, { "2.7", false }, { "2.6.99", false }, { "1.0.0", false },
        { "2.7.1-beta", false }, { "2.7.1.1", true }, { "neu", false }, { "", false } };
    for (const Version& v : versions)
        EXPECT_EQ(ConfigService::isNewerVersion(QString::fromLatin1(v.text)), v.newer) << v.text;

    // The unchanged base file is the counterpart: nothing in it is unknown, so every key named
    // below was added by this test.
    const auto [plain, e1] = ConfigService::parseConfigPreview(text(baseFile()));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->unknownKeys, QStringList());
    EXPECT_FALSE(plain->fromNewerVersion);

    Json j = baseFile();
    j["version"] = "9.0.0";
    j["settings"]["themeColour"] = "violett";
    j["boardMembers"][0]["term"] = 4;
    // A second board element with the same unknown key. It must be reported once and without an
    // index, as "boardMembers.term".
    j["boardMembers"].push_back({ { "memberId", "101" }, { "term", 2 } });
    // Unknown keys also have to be found in lists inside list elements; the reported path then
    // names both lists.
    j["auditors"][0]["auditRecords"][0]["place"] = "Büro";
    j["phoneList"][0]["callRecords"][0]["mood"] = "gut";
    // A new key goes to the end of the ordered object, so "calendar" is expected last. An unknown
    // section is named even though it is empty.
    j["calendar"] = Json::array();
    const auto [newer, e2] = ConfigService::parseConfigPreview(text(j));
    ASSERT_TRUE(newer);
    EXPECT_TRUE(newer->fromNewerVersion);
    // The order is that of the sections in the file, not the alphabet.
    EXPECT_EQ(newer->unknownKeys, (QStringList { "settings.themeColour", "boardMembers.term", "auditors.auditRecords.place",
                                      "phoneList.callRecords.mood", "calendar" }));
}

TEST(ConfigPreview, LoadingPicksAJsonFileAndKeepsItsText)
{
    FakePlatform platform;
    ConfigStore s("load");
    // Cancelled, not UTF-8, not a backup, fine: in this order.
    platform.filePicker->pickAnswers = { std::nullopt, PickedFile { "a.json", "", QByteArray("{\"v\": \"\xff\"}") },
        PickedFile { "b.json", "", QByteArray("[") }, PickedFile { "c.json", "", text(baseFile()).toUtf8() } };
    // Each load uses up the next prepared answer, so the order of the calls must match the list
    // above.
    auto [p1, e1] = await(s.service.loadAndPreviewConfigFile());
    EXPECT_EQ(e1, "Keine Datei ausgewählt");
    // The byte 0xFF cannot occur in UTF-8, so this file already fails as text and gets the loading
    // message, not the one about its format.
    auto [p2, e2] = await(s.service.loadAndPreviewConfigFile());
    EXPECT_TRUE(e2.value_or("").startsWith("Fehler beim Laden der Datei: "));
    // This one can be read as text and fails only as JSON.
    auto [p3, e3] = await(s.service.loadAndPreviewConfigFile());
    EXPECT_TRUE(e3.value_or("").startsWith("Ungültiges Dateiformat: "));
    EXPECT_EQ(s.service.loadedText(), "["); // kept although it failed
    auto [p4, e4] = await(s.service.loadAndPreviewConfigFile());
    ASSERT_TRUE(p4);
    EXPECT_EQ(p4->version, "2.7.1");
    // The fraction .250 is read as 250 milliseconds.
    EXPECT_EQ(p4->exportDate, QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9, 250)));
    // The picker has to be asked for JSON files only.
    EXPECT_EQ(platform.filePicker->pickRequests.last().allowedExtensions, QStringList { "json" });
    // Imports the text of the last load, which has replaced the broken one kept before.
    EXPECT_TRUE(await(s.service.importLoadedConfig(allImportOptions())).success);
    EXPECT_EQ(s.openBoard(), QStringList { "100|Vorsitzende|og" });
}

TEST(ConfigPreview, ReadsTheChosenFileAndRefusesOneOverTheBound)
{
    FakePlatform platform;
    ConfigStore s("load-path");
    QTemporaryDir dir;
    const QString good = dir.filePath("good.json");
    const QString huge = dir.filePath("huge.json");
    {
        // The block closes the file at its end, so its content is written out before the service
        // opens it.
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text(baseFile()).toUtf8());
    }
    {
        // Sparse: the size is there without the bytes being written.
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the bound is enough to be refused.
        ASSERT_TRUE(f.resize(ConfigService::maxFileBytes + 1));
    }
    // These answers carry a path and no bytes, so the service has to open the files itself, unlike
    // in the test before.
    platform.filePicker->pickAnswers = { PickedFile { "huge.json", huge, std::nullopt },
        PickedFile { "good.json", good, std::nullopt } };
    auto [p1, e1] = await(s.service.loadAndPreviewConfigFile());
    EXPECT_FALSE(p1);
    EXPECT_EQ(e1, "Fehler beim Laden der Datei: Die Datei ist zu groß (mehr als 64 MB).");
    // An oversized file leaves no text behind, whereas a file of reasonable size is kept even when
    // it is no valid backup.
    EXPECT_FALSE(s.service.loadedText());
    auto [p2, e2] = await(s.service.loadAndPreviewConfigFile());
    ASSERT_TRUE(p2);
    EXPECT_EQ(p2->version, "2.7.1");
}

TEST(SyncConflicts, ComparesOfficeHoldersByMemberNumberOnly)
{
    // The expected lists come in pairs, those only in the store and those only in the file, for
    // board, auditors and strike leaders in turn. No value means that there is no conflict.
    struct Case {
        const char* name;
        std::function<void(ConfigStore&)> local;
        Json file;
        std::optional<SyncConflict> expected;
    };
    // Holds the same two people as the first case's store, but turned round, with other offices,
    // one in another mode and one without any.
    const Json sameBoard = { { "version", "1" },
        { "boardMembers",
            { { { "memberId", "2" }, { "position", "X" }, { "dataMode", "lf" } },
                { { "memberId", "1" }, { "position", "Y" } } } } };
    // In the second case auditor 5 is on both sides and is left out, and the element without a
    // number is passed over. Names come from the stored members, whichever side the holder is on.
    // In the last case the store knows nobody: the file's change log supplies the name, the first
    // entry counts if a member has two, a missing first name is left away, and a member not found
    // there appears as the number.
    const Case cases[] = {
        { "same people, other order, positions and modes",
            [](ConfigStore& s) {
                s.board("1", "Vorsitz", "og");
                s.board("2", "Kasse", "og");
            },
            sameBoard, std::nullopt },
        { "differences in every role, names resolved",
            [](ConfigStore& s) {
                s.member("1", "Schäfer", "Anna");
                s.member("7", "Berg", "Tom", "lf");
                s.board("1", "Vorsitz");
                s.auditor("5");
                s.strikeLeader("6");
            },
            { { "version", "1" }, { "boardMembers", { { { "memberId", "7" } }, { { "memberId", nullptr } } } },
                { "auditors", { { { "memberId", "5" } } } }, { "strikeLeaders", { { { "memberId", "8" } } } } },
            SyncConflict { { QStringLiteral("Schäfer, Anna") }, { "Berg, Tom" }, {}, {}, { "6" }, { "8" } } },
        { "ended rows do not count",
            [](ConfigStore& s) { s.board("1", "Vorsitz", "og", 0, local(2020, 1, 1)); }, { { "version", "1" } },
            std::nullopt },
        { "a new home: names from the file's change log, else the number",
            [](ConfigStore&) {},
            { { "version", "1" },
                { "boardMembers", { { { "memberId", "8100017" } }, { { "memberId", "8100018" } }, { { "memberId", "8100019" } } } },
                { "memberChanges",
                    { { { "memberId", "8100017" }, { "firstName", "Jana" }, { "lastName", "Kühn" } },
                        { { "memberId", "8100017" }, { "firstName", "Alt" }, { "lastName", "Name" } },
                        { { "memberId", "8100018" }, { "firstName", nullptr }, { "lastName", "Ostrowski" } } } } },
            SyncConflict { {}, { QStringLiteral("Kühn, Jana"), "Ostrowski", "8100019" }, {}, {}, {}, {} } },
    };
    for (const Case& c : cases) {
        ConfigStore s(QStringLiteral("conflict_") + QString::number(&c - cases));
        c.local(s);
        const auto got = await(s.service.detectSyncConflicts(text(c.file)));
        EXPECT_EQ(got, c.expected) << c.name;
    }
    ConfigStore s("conflict_bad");
    // With a local holder in the store, an empty answer cannot come from having nothing to
    // compare.
    s.board("1", "Vorsitz");
    // A file that cannot be read gives no conflict and no exception. The second text is valid
    // JSON, but its member number is not a text.
    for (const char* bad : { "{", R"({"boardMembers": [{"memberId": 1}]})" })
        EXPECT_FALSE(await(s.service.detectSyncConflicts(QString::fromUtf8(bad)))) << bad;
}

TEST(SyncConflicts, EachStrategyGivesItsResult)
{
    struct Case {
        SyncStrategy strategy;
        QStringList board;         // open board rows after the import
        int boardRows;             // all board rows, ended ones included
        QStringList auditors;      // not chosen: never touched
        const char* ogName;
    };
    // Every store starts with three board rows, one of them ended. The union ends the local row of
    // 100, keeps 150 and adds the file's row, which makes four. useFile deletes both open rows, so
    // the ended one and the new one remain. keepLocal changes nothing and stays at three.
    const Case cases[] = {
        { SyncStrategy::union_, { "150|Beisitzer|og", "100|Vorsitzende|og" }, 4, { "450" }, "OG Nord" },
        { SyncStrategy::useFile, { "100|Vorsitzende|og" }, 2, { "450" }, "OG Nord" },
        { SyncStrategy::keepLocal, { "100|Kassiererin|og", "150|Beisitzer|og" }, 3, { "450" }, "OG Alt" },
    };
    for (const Case& c : cases) {
        ConfigStore s(QStringLiteral("strategy_") + QString::number(int(c.strategy)));
        seedHolders(s);
        s.board("100", "Alt", "og", 0, local(2019, 1, 1)); // ended: stays in every case
        // Auditors are not chosen, though the store and the file differ there too, so they show
        // whether a strategy goes beyond the chosen sections.
        ConfigImportOptions o;
        o.boardMembers = true;
        o.personalInfo = true;
        o.phoneList = true;
        const auto conflict = await(s.service.detectSyncConflicts(text(baseFile())));
        // The strategies only matter where the two sides differ, so the starting point is checked
        // first.
        ASSERT_TRUE(conflict && conflict->hasConflicts());
        const ConfigImportResult r = await(s.service.importWithStrategy(text(baseFile()), c.strategy, o));
        ASSERT_TRUE(r.success);
        // In the union the file's row is the newest and therefore listed last.
        EXPECT_EQ(s.openBoard(), c.board) << int(c.strategy);
        EXPECT_EQ(s.count<BoardMembersTable>(), c.boardRows) << int(c.strategy);
        EXPECT_EQ(s.openIds<AuditorsTable>(), c.auditors) << int(c.strategy);
        const SettingsData row = s.run([](Connection& conn) { return SettingsAccess::getSettings(conn); });
        EXPECT_EQ(row.ogName, QString::fromUtf8(c.ogName)) << int(c.strategy);
        // keepLocal reaches further than the office holders: the chosen settings and phone list
        // are not imported either, and the result is still a success.
        EXPECT_EQ(s.count<PhoneListEntriesTable>(), c.strategy == SyncStrategy::keepLocal ? 0 : 1);
    }
}
