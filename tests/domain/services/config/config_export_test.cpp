/*
 * Fills a store with sample data, exports it as a JSON backup and checks the result: byte for byte
 * against a fixture, section by section, and by resetting the store and importing the file again.
 * The seeded rows and the fixture belong together, so a change to one needs the matching change to
 * the other. For the round trip two exports are compared, after the keys that an import numbers
 * anew have been replaced by names. Options choose the sections, and a test sets just those it
 * wants to see written.
 */
#include "config_test_store.h"
#include "data/database/settings_access.h"
#include "domain/services/data_management_service.h"
#include "python_tools.h"
#include "qstring_printer.h"

#include <QFile>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace velun;
using namespace velun::test;
using Json = nlohmann::ordered_json;

namespace {

// One of everything the backup carries, in both modes, with umlauts and an ended office.
void seed(ConfigStore& s)
{
    // Everything runs on one connection, as later rows need the keys that earlier inserts return.
    s.run([](Connection& c) {
        SettingsCompanion st;
        st.ogName = QStringLiteral("OG Düsseldorf");
        st.ogPersonName = QStringLiteral("Jürgen Weiß");
        st.ogPersonFirstName = QStringLiteral("Jürgen");
        st.ogPersonLastName = QStringLiteral("Weiß");
        st.ogPosition = QStringLiteral("Vorsitzender");
        st.replyEmail = QStringLiteral("og@example.org");
        // The line break must be escaped in the JSON text, while umlauts and the emoji below must
        // come out as they are.
        st.emailSignature = QStringLiteral("Grüße\n{{myName}}");
        st.jubileeCustomYear = qint64(10);
        st.boardJubileeEnabled = true;
        st.whatsappBirthdayTemplate = QStringLiteral("Alles Gute, {{firstName}}! 🎉");
        st.birthdayNotificationsEnabled = true;
        st.birthdayNotificationTime = QStringLiteral("07:30");
        // This setting is itself JSON kept as text, so its quotes have to be escaped once more
        // when they are exported inside a string.
        st.emailSubjects = QStringLiteral("{\"birthday\":\"Glückwunsch\"}");
        st.salutations = QStringLiteral("{\"female\":\"Liebe\"}");
        st.csvStammdatenMapping = QStringLiteral("{\"Name\":\"lastName\"}");
        st.csvAutoDetectFilename = false;
        st.enabledModes = QStringLiteral("og_only");
        st.xlsxDataDate = local(2024, 12, 31);
        st.youthMaxAgeOg = qint64(27);
        st.delegationImportState = QStringLiteral("never exported");
        SettingsAccess::updateSettings(c, st);

        // Adds a board row; only an ended one gets an end date. Of the three rows below, the ended
        // one is not brought back by an import, which is why the round trip counts two.
        const auto board = [&c](const char* id, const char* pos, const char* mode, qint64 order, bool ended) {
            BoardMembersCompanion b;
            b.memberId = QString::fromUtf8(id);
            b.position = QString::fromUtf8(pos);
            b.startDate = local(2022, 5, 1, 9, 30);
            b.dataMode = QString::fromUtf8(mode);
            b.sortOrder = order;
            if (ended)
                b.endDate = local(2023, 1, 1);
            c.insert<BoardMembersTable>(b);
        };
        board("100", "Vorsitzende", "og", 1, false);
        board("200", "Kassierer", "og", 2, true);
        board("300", "Fraktionsvorsitzender", "lf", 0, false);

        AuditorsCompanion a;
        a.memberId = "400";
        a.electedDate = local(2023, 2, 10);
        a.sortOrder = 1;
        // The key given to the auditor ties the audit record below to them.
        const qint64 auditor = c.insert<AuditorsTable>(a);
        AuditRecordsCompanion r;
        r.auditorId = auditor;
        r.auditDate = local(2024, 3, 15, 18, 0);
        r.notes = QStringLiteral("Kasse geprüft – ohne Beanstandung");
        c.insert<AuditRecordsTable>(r);

        StrikeLeadersCompanion sl;
        sl.memberId = "500";
        sl.isActive = false; // still open: written all the same
        c.insert<StrikeLeadersTable>(sl);

        DelegatesCompanion d;
        d.name = QStringLiteral("Björn");
        // As a signed 32-bit number this value would overflow, so it is passed as qint64.
        d.color = qint64(0xFF2196F3);
        d.dataMode = "lf";
        const qint64 delegate = c.insert<DelegatesTable>(d);
        PhoneListEntriesCompanion e;
        e.memberId = "600";
        e.dataMode = "lf";
        e.hasDocuments = true;
        e.delegateId = delegate;
        c.insert<PhoneListEntriesTable>(e);
        // Emptied before it is used again; otherwise the document mark of the first entry would
        // carry over to the second.
        e = {};
        e.memberId = "601";
        e.dataMode = "og";
        e.delegateId = qint64(99); // no such delegate: the number is written all the same
        c.insert<PhoneListEntriesTable>(e);
        const auto call = [&c](const char* id, const char* mode, QDateTime when, bool reached) {
            PhoneCallRecordsCompanion p;
            p.memberId = QString::fromUtf8(id);
            p.dataMode = QString::fromUtf8(mode);
            p.callDate = when;
            p.reached = reached;
            c.insert<PhoneCallRecordsTable>(p);
        };
        // The two calls of 600 are not inserted one after the other, so the export has to gather
        // them by member itself.
        call("600", "lf", local(2024, 6, 1, 10), false);
        call("700", "og", local(2024, 6, 2, 11), true); // calls without an entry
        call("600", "lf", local(2024, 6, 3, 12), true);

        CustomFieldDefinitionsCompanion f;
        f.fieldName = QStringLiteral("T-Shirt-Größe");
        // The field with sort order 2 is inserted before the one with 1, so exporting by insertion
        // and exporting by sort order give different files.
        f.sortOrder = 2;
        c.insert<CustomFieldDefinitionsTable>(f);
        // Starts again from an empty companion, so the second field takes over nothing from the
        // first.
        f = {};
        f.fieldName = QStringLiteral("Schlüssel");
        f.fieldType = "boolean";
        f.mode = "og";
        f.sortOrder = 1;
        f.isVisible = false;
        f.importColumnName = QStringLiteral("Schlüssel erhalten");
        c.insert<CustomFieldDefinitionsTable>(f);

        PositionHistoryCompanion h;
        h.memberId = "900"; // holds no office now
        h.type = "board";
        h.position = QStringLiteral("Schriftführer");
        h.startDate = local(2018, 1, 1);
        h.endDate = local(2021, 12, 31);
        c.insert<PositionHistoryTable>(h);

        ImportRecordsCompanion ir;
        ir.importType = "csv";
        ir.fileName = QStringLiteral("20240115_OG Düsseldorf_all.csv");
        ir.ogName = QStringLiteral("OG Düsseldorf");
        ir.importDate = local(2024, 1, 15, 8);
        ir.recordCount = 120;
        ir.status = "success";
        // Both the snapshot and the change below refer to this import by the key returned here.
        const qint64 record = c.insert<ImportRecordsTable>(ir);
        MemberStatSnapshotsCompanion ms;
        ms.importRecordId = record;
        ms.importDate = local(2024, 1, 15, 8);
        ms.dimension = "total";
        ms.memberCount = 120;
        c.insert<MemberStatSnapshotsTable>(ms);
        MemberChangesCompanion mc;
        mc.memberId = "100";
        mc.firstName = QStringLiteral("Anna");
        mc.lastName = QStringLiteral("Schäfer");
        mc.changeType = "changed";
        mc.field = "city";
        mc.oldValue = QStringLiteral("Köln");
        mc.newValue = QStringLiteral("Düsseldorf");
        mc.importRecordId = record;
        mc.importDate = local(2024, 1, 15, 8);
        c.insert<MemberChangesTable>(mc);

        // The round trip reads this table directly, before the reset and after the import, and
        // expects the very same rows.
        EhrenamtDocumentsCompanion ed;
        ed.year = 2024;
        ed.month = 6;
        ed.daysJson = QStringLiteral("[{\"day\":3}]");
        c.insert<EhrenamtDocumentsTable>(ed);
    });
}

QString expectedFile()
{
    QFile f(fixturePath("config/config_backup_expected.json"));
    // If the fixture cannot be opened, this check fails and the text stays empty, so the
    // comparison in the caller fails as well.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

// The content of an export apart from what a re-import renumbers: the export date, delegate
// and import-record keys (references become the referenced row's name or file).
Json comparable(const QString& text)
{
    // The ordered JSON type keeps the keys as they stand in the file, so comparing dumps later
    // also notices a changed key order.
    Json j = Json::parse(text.toStdString());
    j.erase("exportDate");
    // Filled while the ids are being taken away. Both maps must be complete before the references
    // further down are replaced, as the ids are gone by then. Rows of the same name could not be
    // told apart; the seed has only one of each.
    std::map<std::int64_t, std::string> delegates, records;
    for (auto& d : j["delegates"]) {
        delegates[d["id"].get<std::int64_t>()] = d["name"].get<std::string>();
        d.erase("id");
    }
    for (auto& r : j["importRecords"]) {
        records[r["id"].get<std::int64_t>()] = r["fileName"].get<std::string>();
        r.erase("id");
    }
    // A number becomes the name it stands for, or "?" if no such row was exported, as for delegate
    // 99. A null reference is not a number and stays null.
    const auto swap = [](Json& ref, const std::map<std::int64_t, std::string>& names) {
        if (ref.is_number())
            ref = names.count(ref.get<std::int64_t>()) ? names.at(ref.get<std::int64_t>()) : "?";
    };
    for (auto& p : j["phoneList"])
        swap(p["delegateId"], delegates);
    for (auto& s : j["statSnapshots"])
        swap(s["importRecordId"], records);
    for (auto& m : j["memberChanges"])
        swap(m["importRecordId"], records);
    return j;
}

} // namespace

TEST(ConfigExport, WritesTheExpectedFileByteForByte)
{
    ConfigStore s("export_exact");
    seed(s);
    const QString text = await(s.service.exportConfig(allExportOptions()));
    // The fixture fixes key order, indentation, escaping and the last byte of the file.
    EXPECT_EQ(text, expectedFile());

    // Python's own encoder, given what its decoder read, writes the very same bytes: two-space
    // indent, keys in our order, nothing outside ASCII escaped.
    const QString path = freshDir("export_exact_python") + "/backup.json";
    // Written as UTF-8 bytes, which is how the script opens the file.
    writeFile(path, text.toUtf8());
    // The script reads the file, parses it, writes it again and prints whether both texts are
    // equal. A difference still ends with exit code 0, so the printed word has to be checked too.
    // sys.stdout.write adds no line end, hence the plain comparison with "True".
    const PythonRun run = runPython({ "-c",
        "import json,sys; t=open(sys.argv[1],encoding='utf-8').read(); "
        "sys.stdout.write(str(json.dumps(json.loads(t), indent=2, ensure_ascii=False) == t))",
        path });
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.out, "True");
}

TEST(ConfigExport, OfficeOptionsAloneWriteOnlyOfficesAndTheirHistory)
{
    ConfigStore s("export_offices");
    seed(s);
    // A fresh options object chooses nothing; only what is set here is exported.
    ConfigExportOptions o;
    o.auditors = true;
    const Json j = Json::parse(await(s.service.exportConfig(o)).toStdString());
    EXPECT_TRUE(j["settings"].is_null());
    EXPECT_EQ(j["auditors"].size(), 1u);
    // Choosing the auditors alone brings the position history along, even though its only row is
    // about a board office.
    EXPECT_EQ(j["positionHistory"].size(), 1u);
    // The [] operator adds a missing key as null, and null counts as empty too, so a section may
    // be an empty list or be absent.
    for (const char* key : { "boardMembers", "strikeLeaders", "phoneList", "delegates", "customFields",
             "importRecords", "statSnapshots", "memberChanges" })
        EXPECT_TRUE(j[key].empty()) << key;
}

TEST(ConfigExport, WithoutSettingsRowWritesNullAndCreatesNone)
{
    ConfigStore s("export_no_row");
    // Without the row the chosen personal details have nowhere to come from, and the section must
    // be null, not an object of empty values.
    s.run([](Connection& c) { c.remove<SettingsTable>(); });
    ConfigExportOptions o;
    o.personalInfo = true;
    const Json j = Json::parse(await(s.service.exportConfig(o)).toStdString());
    EXPECT_TRUE(j["settings"].is_null());
    // Reading for the export must not create the settings row on the side.
    EXPECT_EQ(s.count<SettingsTable>(), 0);
}

TEST(ConfigExport, FileNameCarriesDateAndTimeWithoutColons)
{
    // Colons are not allowed in Windows file names, so the time is written with hyphens. Each part
    // has two digits: 5 minutes and 9 seconds give "05-09".
    EXPECT_EQ(ConfigService::configFileName(local(2025, 3, 1, 14, 5, 9)), "og_config_2025-03-01T14-05-09.json");
}

TEST(ConfigExport, ExportFactoryResetImportGivesTheSameDataBack)
{
    ConfigStore s("round_trip");
    seed(s);
    const QString before = await(s.service.exportConfig(allExportOptions()));
    // Kept for the end, where the table has to be the same as now.
    const auto volunteer = s.run([](Connection& c) { return c.select<EhrenamtDocumentsTable>(); });

    // The temporary service lives until the end of the whole expression and so outlasts the
    // awaited reset.
    await(DataManagementService(s.db).resetToFactorySettings());
    EXPECT_EQ(s.count<SettingsTable>(), 0);
    EXPECT_EQ(s.count<BoardMembersTable>(), 0);

    const ConfigImportResult result = await(s.service.importConfig(before, allImportOptions()));
    // Stops here on a failed import and shows its message, since every check below would only
    // repeat the failure.
    ASSERT_TRUE(result.success) << result.errorMessage.value_or("").toStdString();
    EXPECT_EQ(result.settingsImported, 1);
    EXPECT_EQ(result.boardMembersImported, 2);
    EXPECT_EQ(result.auditorsImported, 1);
    EXPECT_EQ(result.strikeLeadersImported, 1);
    EXPECT_EQ(result.unresolvedDelegateRefs, 1); // the entry that pointed at no delegate

    Json want = comparable(before);
    // comparable() has turned the 99 into "?", but the import stored no delegate for that entry.
    // Index 1 is the second phone entry, that of member 601.
    want["phoneList"][1]["delegateId"] = nullptr; // its dangling number could not be kept
    const Json got = comparable(await(s.service.exportConfig(allExportOptions())));
    // The reset keeps snapshots and the change log but not the import records they name, so
    // only the sections the reset removes or the import rebuilds are compared.
    for (const char* key : { "settings", "boardMembers", "auditors", "strikeLeaders", "phoneList", "delegates",
             "customFields", "positionHistory", "importRecords" })
        EXPECT_EQ(got[key].dump(2), want[key].dump(2)) << key;
    EXPECT_EQ(s.run([](Connection& c) { return c.select<EhrenamtDocumentsTable>(); }), volunteer);
}

// Every key this version writes, it also reads: its own file has nothing it would leave out.
TEST(ConfigExport, ItsOwnFileHoldsNothingTheReaderLeavesOut)
{
    ConfigStore s("export_known_keys");
    seed(s);
    // Goes through the preview, which lists the keys the reader does not know.
    const auto [preview, error] = ConfigService::parseConfigPreview(await(s.service.exportConfig(allExportOptions())));
    ASSERT_TRUE(preview) << error.value_or("").toStdString();
    EXPECT_EQ(preview->unknownKeys, QStringList());
    // The version written into the file must not count as later than the one the reader compares
    // it with.
    EXPECT_FALSE(preview->fromNewerVersion);
}
