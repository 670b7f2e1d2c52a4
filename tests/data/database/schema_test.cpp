/*
 * Checks how a database file comes into being and how it is opened again. The expected CREATE
 * statements are written out in full and compared both with the text the schema classes produce
 * and with what SQLite stored, so a changed column, default or order shows up as a text
 * difference. Further tests cover the defaults of the settings row, a creation that fails halfway,
 * a file that is no database and a second opening. An AppDatabase opens its file with the first
 * job, not when it is made, so the tests run a job to trigger creation and usually close the store
 * before reading the file with RawSqlite.
 */
#include "data/database/app_database.h"
#include "data/database/database_schema.h"
#include "data/database/table_schema.h"
#include "database_test_helpers.h"

#include <QDateTime>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace velun;
using velun::test::await;
using velun::test::errorOf;
using velun::test::RawSqlite;

namespace {

// The tables of a new file, in creation order, written out from the column lists.
const char* const expectedTables[] = {
    R"sql(CREATE TABLE IF NOT EXISTS "members" ()sql"
    R"sql("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )sql"
    R"sql("member_id" TEXT NOT NULL, )sql"
    R"sql("last_name" TEXT NOT NULL, )sql"
    R"sql("first_name" TEXT NOT NULL, )sql"
    R"sql("street" TEXT NULL, )sql"
    R"sql("postal_code" TEXT NULL, )sql"
    R"sql("city" TEXT NULL, )sql"
    R"sql("state" TEXT NULL, )sql"
    R"sql("birth_date" INTEGER NULL, )sql"
    R"sql("gender" TEXT NULL, )sql"
    R"sql("fam_rs" TEXT NULL, )sql"
    R"sql("sbv" TEXT NULL, )sql"
    R"sql("velun_app_id" TEXT NULL, )sql"
    R"sql("email_private" TEXT NULL, )sql"
    R"sql("email_aih" TEXT NULL, )sql"
    R"sql("phone_private" TEXT NULL, )sql"
    R"sql("mobile_private" TEXT NULL, )sql"
    R"sql("mobile_private2" TEXT NULL, )sql"
    R"sql("company1" TEXT NULL, )sql"
    R"sql("location1" TEXT NULL, )sql"
    R"sql("preferred_location" TEXT NULL, )sql"
    R"sql("work_location" TEXT NULL, )sql"
    R"sql("activity" TEXT NULL, )sql"
    R"sql("entry_date" INTEGER NULL, )sql"
    R"sql("exit_date" INTEGER NULL, )sql"
    R"sql("mte_since" INTEGER NULL, )sql"
    R"sql("recruiter_last_name" TEXT NULL, )sql"
    R"sql("recruiter_first_name" TEXT NULL, )sql"
    R"sql("contribution_group" TEXT NULL, )sql"
    R"sql("contribution_group_since" INTEGER NULL, )sql"
    R"sql("address_changed_at" TEXT NULL, )sql"
    R"sql("email_changed_at" TEXT NULL, )sql"
    R"sql("og_name" TEXT NULL, )sql"
    R"sql("salutation" TEXT NULL, )sql"
    R"sql("data_mode" TEXT NOT NULL DEFAULT 'og', )sql"
    R"sql("is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1)), )sql"
    R"sql("is_in_exit_process" INTEGER NOT NULL DEFAULT 0 CHECK ("is_in_exit_process" IN (0, 1)), )sql"
    R"sql("imported_at" INTEGER NOT NULL, )sql"
    R"sql("import_record_id" INTEGER NULL, )sql"
    R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
    R"sql("updated_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
    R"sql(UNIQUE ("member_id", "data_mode"))sql"
    R"sql();)sql",
    R"sql(CREATE TABLE IF NOT EXISTS "movements" ()sql"
    R"sql("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )sql"
    R"sql("member_id" TEXT NOT NULL, )sql"
    R"sql("member_table_id" INTEGER NULL, )sql"
    R"sql("last_name" TEXT NOT NULL, )sql"
    R"sql("first_name" TEXT NOT NULL, )sql"
    R"sql("street" TEXT NULL, )sql"
    R"sql("postal_code" TEXT NULL, )sql"
    R"sql("city" TEXT NULL, )sql"
    R"sql("birth_date" INTEGER NULL, )sql"
    R"sql("email_private" TEXT NULL, )sql"
    R"sql("phone_private" TEXT NULL, )sql"
    R"sql("mobile_private" TEXT NULL, )sql"
    R"sql("movement_type" TEXT NOT NULL, )sql"
    R"sql("entry_date" INTEGER NULL, )sql"
    R"sql("exit_date" INTEGER NULL, )sql"
    R"sql("death_date" INTEGER NULL, )sql"
    R"sql("exit_reason" TEXT NULL, )sql"
    R"sql("is_active" INTEGER NULL CHECK ("is_active" IN (0, 1)), )sql"
    R"sql("from_og" TEXT NULL, )sql"
    R"sql("to_og" TEXT NULL, )sql"
    R"sql("company1" TEXT NULL, )sql"
    R"sql("location1" TEXT NULL, )sql"
    R"sql("recruiter_last_name" TEXT NULL, )sql"
    R"sql("recruiter_first_name" TEXT NULL, )sql"
    R"sql("velun_app_registration_nr" TEXT NULL, )sql"
    R"sql("data_mode" TEXT NOT NULL DEFAULT 'og', )sql"
    R"sql("import_record_id" INTEGER NULL, )sql"
    R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
    R"sql("updated_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))sql"
    R"sql();)sql",
    R"sql(CREATE TABLE IF NOT EXISTS "board_members" ()sql"
    R"sql("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )sql"
    R"sql("member_id" TEXT NOT NULL, )sql"
    R"sql("position" TEXT NOT NULL, )sql"
    R"sql("start_date" INTEGER NOT NULL, )sql"
    R"sql("end_date" INTEGER NULL, )sql"
    R"sql("is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1)), )sql"
    R"sql("data_mode" TEXT NOT NULL DEFAULT 'og', )sql"
    R"sql("sort_order" INTEGER NOT NULL DEFAULT 0, )sql"
    R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
    R"sql("updated_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))sql"
    R"sql();)sql",
    R"sql(CREATE TABLE IF NOT EXISTS "auditors" ()sql"
    R"sql("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )sql"
    R"sql("member_id" TEXT NOT NULL, )sql"
    R"sql("elected_date" INTEGER NOT NULL, )sql"
    R"sql("end_date" INTEGER NULL, )sql"
    R"sql("is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1)), )sql"
    R"sql("sort_order" INTEGER NOT NULL DEFAULT 0, )sql"
    R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
    R"sql("updated_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))sql"
    R"sql();)sql",
    R"sql(CREATE TABLE IF NOT EXISTS "audit_records" ()sql"
    R"sql("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )sql"
    R"sql("auditor_id" INTEGER NOT NULL, )sql"
    R"sql("audit_date" INTEGER NOT NULL, )sql"
    R"sql("notes" TEXT NULL, )sql"
    R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))sql"
    R"sql();)sql",
    R"sql(CREATE TABLE IF NOT EXISTS "strike_leaders" ()sql"
    R"sql("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )sql"
    R"sql("member_id" TEXT NOT NULL, )sql"
    R"sql("notes" TEXT NULL, )sql"
    R"sql("end_date" INTEGER NULL, )sql"
    R"sql("is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1)), )sql"
    R"sql("sort_order" INTEGER NOT NULL DEFAULT 0, )sql"
    R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
    R"sql("updated_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))sql"
    R"sql();)sql",
    R"sql(CREATE TABLE IF NOT EXISTS "position_history" ()sql"
    R"sql("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )sql"
    R"sql("member_id" TEXT NOT NULL, )sql"
    R"sql("type" TEXT NOT NULL, )sql"
    R"sql("position" TEXT NOT NULL, )sql"
    R"sql("start_date" INTEGER NOT NULL, )sql"
    R"sql("end_date" INTEGER NULL, )sql"
    R"sql("notes" TEXT NULL, )sql"
    R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))sql"
    R"sql();)sql",
    R"sql(CREATE TABLE IF NOT EXISTS "import_records" ()sql"
    R"sql("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )sql"
    R"sql("import_type" TEXT NOT NULL, )sql"
    R"sql("file_name" TEXT NOT NULL, )sql"
    R"sql("og_name" TEXT NULL, )sql"
    R"sql("import_date" INTEGER NOT NULL, )sql"
    R"sql("record_count" INTEGER NOT NULL, )sql"
    R"sql("status" TEXT NOT NULL, )sql"
    R"sql("error_message" TEXT NULL, )sql"
    R"sql("data_mode" TEXT NOT NULL DEFAULT 'og', )sql"
    R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))sql"
    R"sql();)sql",
    R"sql(CREATE TABLE IF NOT EXISTS "settings" ()sql"
    R"sql("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )sql"
    R"sql("og_name" TEXT NULL, )sql"
    R"sql("og_person_name" TEXT NULL, )sql"
    R"sql("og_person_first_name" TEXT NULL, )sql"
    R"sql("og_person_last_name" TEXT NULL, )sql"
    R"sql("og_position" TEXT NULL, )sql"
    R"sql("og_mobile" TEXT NULL, )sql"
    R"sql("og_website" TEXT NULL, )sql"
    R"sql("reply_email" TEXT NULL, )sql"
    R"sql("whatsapp_birthday_template" TEXT NULL, )sql"
    R"sql("birthday_email_template" TEXT NULL, )sql"
    R"sql("outdated_data_email_template" TEXT NULL, )sql"
    R"sql("data_verification_template" TEXT NULL, )sql"
    R"sql("familienrechtsschutz_template" TEXT NULL, )sql"
    R"sql("jugend_email_template" TEXT NULL, )sql"
    R"sql("senioren_email_template" TEXT NULL, )sql"
    R"sql("beamte_email_template" TEXT NULL, )sql"
    R"sql("frauenvertretung_email_template" TEXT NULL, )sql"
    R"sql("welcome_message_template" TEXT NULL, )sql"
    R"sql("email_signature" TEXT NULL, )sql"
    R"sql("outdated_data_threshold_days" INTEGER NOT NULL DEFAULT 365, )sql"
    R"sql("youth_max_age_og" INTEGER NULL, )sql"
    R"sql("youth_max_age_lf" INTEGER NULL, )sql"
    R"sql("jubilee_custom_year" INTEGER NULL, )sql"
    R"sql("jubilee_show_all_from_year" INTEGER NULL, )sql"
    R"sql("jubilee_message_template" TEXT NULL, )sql"
    R"sql("board_jubilee_enabled" INTEGER NOT NULL DEFAULT 0 CHECK ("board_jubilee_enabled" IN (0, 1)), )sql"
    R"sql("board_jubilee_lead_days" INTEGER NOT NULL DEFAULT 30, )sql"
    R"sql("board_jubilee_custom_years" TEXT NULL, )sql"
    R"sql("config_file_path" TEXT NULL, )sql"
    R"sql("auto_sync_config" INTEGER NOT NULL DEFAULT 0 CHECK ("auto_sync_config" IN (0, 1)), )sql"
    R"sql("import_mode" TEXT NOT NULL DEFAULT 'csv', )sql"
    R"sql("xlsx_og_name" TEXT NULL, )sql"
    R"sql("xlsx_data_date" INTEGER NULL, )sql"
    R"sql("active_view" TEXT NOT NULL DEFAULT 'og', )sql"
    R"sql("birthday_filter" TEXT NOT NULL DEFAULT 'alle', )sql"
    R"sql("jubilee_group_filter" TEXT NOT NULL DEFAULT 'alle', )sql"
    R"sql("dashboard_layout" TEXT NULL, )sql"
    R"sql("drawer_layout" TEXT NULL, )sql"
    R"sql("lf_wahlbetrieb" TEXT NULL, )sql"
    R"sql("enabled_modes" TEXT NOT NULL DEFAULT 'both', )sql"
    R"sql("csv_stammdaten_mapping" TEXT NULL, )sql"
    R"sql("csv_bewegungen_mapping" TEXT NULL, )sql"
    R"sql("xlsx_mapping" TEXT NULL, )sql"
    R"sql("csv_filename_pattern" TEXT NULL, )sql"
    R"sql("csv_auto_detect_filename" INTEGER NOT NULL DEFAULT 1 CHECK ("csv_auto_detect_filename" IN (0, 1)), )sql"
    R"sql("default_messenger" TEXT NOT NULL DEFAULT 'whatsapp', )sql"
    R"sql("default_email_app" TEXT NOT NULL DEFAULT 'default', )sql"
    R"sql("email_separator" TEXT NOT NULL DEFAULT 'auto', )sql"
    R"sql("birthday_notifications_enabled" INTEGER NOT NULL DEFAULT 0 CHECK ("birthday_notifications_enabled" IN (0, 1)), )sql"
    R"sql("birthday_notification_time" TEXT NOT NULL DEFAULT '08:00', )sql"
    R"sql("birthday_notifications_enabled_wb" INTEGER NOT NULL DEFAULT 0 CHECK ("birthday_notifications_enabled_wb" IN (0, 1)), )sql"
    R"sql("birthday_notification_time_wb" TEXT NOT NULL DEFAULT '08:00', )sql"
    R"sql("whatsapp_birthday_template_wb" TEXT NULL, )sql"
    R"sql("member_card_fields_og" TEXT NULL, )sql"
    R"sql("member_card_fields_lf" TEXT NULL, )sql"
    R"sql("last_stammdaten_headers" TEXT NULL, )sql"
    R"sql("last_bewegungen_headers" TEXT NULL, )sql"
    R"sql("last_xlsx_headers" TEXT NULL, )sql"
    R"sql("last_lf_headers" TEXT NULL, )sql"
    R"sql("xlsx_lf_mapping" TEXT NULL, )sql"
    R"sql("delegation_import_state" TEXT NULL, )sql"
    R"sql("signature_image" TEXT NULL, )sql"
    R"sql("email_subjects" TEXT NULL, )sql"
    R"sql("salutations" TEXT NULL, )sql"
    R"sql("updated_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))sql"
    R"sql();)sql",
    R"sql(CREATE TABLE IF NOT EXISTS "phone_list_entries" ()sql"
    R"sql("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )sql"
    R"sql("member_id" TEXT NOT NULL, )sql"
    R"sql("data_mode" TEXT NOT NULL DEFAULT 'lf', )sql"
    R"sql("has_documents" INTEGER NOT NULL DEFAULT 0 CHECK ("has_documents" IN (0, 1)), )sql"
    R"sql("delegate_id" INTEGER NULL, )sql"
    R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
    R"sql("updated_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))sql"
    R"sql();)sql",
    R"sql(CREATE TABLE IF NOT EXISTS "phone_call_records" ()sql"
    R"sql("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )sql"
    R"sql("member_id" TEXT NOT NULL, )sql"
    R"sql("data_mode" TEXT NOT NULL DEFAULT 'lf', )sql"
    R"sql("call_date" INTEGER NOT NULL, )sql"
    R"sql("reached" INTEGER NOT NULL DEFAULT 1 CHECK ("reached" IN (0, 1)), )sql"
    R"sql("notes" TEXT NULL, )sql"
    R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))sql"
    R"sql();)sql",
    R"sql(CREATE TABLE IF NOT EXISTS "delegates" ()sql"
    R"sql("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )sql"
    R"sql("name" TEXT NOT NULL, )sql"
    R"sql("notes" TEXT NULL, )sql"
    R"sql("data_mode" TEXT NOT NULL DEFAULT 'lf', )sql"
    R"sql("color" INTEGER NULL, )sql"
    R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
    R"sql("updated_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))sql"
    R"sql();)sql",
    R"sql(CREATE TABLE IF NOT EXISTS "custom_field_definitions" ()sql"
    R"sql("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )sql"
    R"sql("field_name" TEXT NOT NULL, )sql"
    R"sql("field_type" TEXT NOT NULL DEFAULT 'text', )sql"
    R"sql("mode" TEXT NOT NULL DEFAULT 'both', )sql"
    R"sql("sort_order" INTEGER NOT NULL DEFAULT 0, )sql"
    R"sql("is_visible" INTEGER NOT NULL DEFAULT 1 CHECK ("is_visible" IN (0, 1)), )sql"
    R"sql("import_column_name" TEXT NULL, )sql"
    R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
    R"sql("updated_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))sql"
    R"sql();)sql",
    R"sql(CREATE TABLE IF NOT EXISTS "custom_field_values" ()sql"
    R"sql("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )sql"
    R"sql("member_id" TEXT NOT NULL, )sql"
    R"sql("data_mode" TEXT NOT NULL DEFAULT 'og', )sql"
    R"sql("field_definition_id" INTEGER NOT NULL REFERENCES custom_field_definitions (id), )sql"
    R"sql("value" TEXT NULL, )sql"
    R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
    R"sql("updated_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))sql"
    R"sql();)sql",
    R"sql(CREATE TABLE IF NOT EXISTS "ehrenamt_documents" ()sql"
    R"sql("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )sql"
    R"sql("year" INTEGER NOT NULL, )sql"
    R"sql("month" INTEGER NOT NULL, )sql"
    R"sql("art_des_ehrenamts" TEXT NULL, )sql"
    R"sql("days_json" TEXT NOT NULL DEFAULT '[]', )sql"
    R"sql("reisekosten_date" INTEGER NULL, )sql"
    R"sql("completed" INTEGER NOT NULL DEFAULT 0 CHECK ("completed" IN (0, 1)), )sql"
    R"sql("signature_image" TEXT NULL, )sql"
    R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
    R"sql("updated_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))sql"
    R"sql();)sql",
    R"sql(CREATE TABLE IF NOT EXISTS "ehrenamt_received" ()sql"
    R"sql("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )sql"
    R"sql("last_name" TEXT NOT NULL, )sql"
    R"sql("first_name" TEXT NOT NULL, )sql"
    R"sql("og_name" TEXT NULL, )sql"
    R"sql("art_des_ehrenamts" TEXT NULL, )sql"
    R"sql("year" INTEGER NOT NULL, )sql"
    R"sql("month" INTEGER NOT NULL, )sql"
    R"sql("days_json" TEXT NOT NULL DEFAULT '[]', )sql"
    R"sql("applicant_signature" TEXT NULL, )sql"
    R"sql("reisekosten_date" INTEGER NULL, )sql"
    R"sql("status" TEXT NOT NULL DEFAULT 'eingegangen', )sql"
    R"sql("checked_signature" TEXT NULL, )sql"
    R"sql("checked_date" INTEGER NULL, )sql"
    R"sql("exported_by" TEXT NULL, )sql"
    R"sql("source_file_name" TEXT NULL, )sql"
    R"sql("received_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )sql"
    R"sql("updated_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))sql"
    R"sql();)sql",
    R"sql(CREATE TABLE IF NOT EXISTS "member_stat_snapshots" ()sql"
    R"sql("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )sql"
    R"sql("import_record_id" INTEGER NULL, )sql"
    R"sql("import_date" INTEGER NOT NULL, )sql"
    R"sql("data_mode" TEXT NOT NULL DEFAULT 'og', )sql"
    R"sql("dimension" TEXT NOT NULL, )sql"
    R"sql("bucket" TEXT NOT NULL DEFAULT '', )sql"
    R"sql("member_count" INTEGER NOT NULL, )sql"
    R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))sql"
    R"sql();)sql",
    R"sql(CREATE TABLE IF NOT EXISTS "member_changes" ()sql"
    R"sql("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )sql"
    R"sql("member_id" TEXT NOT NULL, )sql"
    R"sql("first_name" TEXT NULL, )sql"
    R"sql("last_name" TEXT NULL, )sql"
    R"sql("data_mode" TEXT NOT NULL DEFAULT 'og', )sql"
    R"sql("change_type" TEXT NOT NULL, )sql"
    R"sql("field" TEXT NULL, )sql"
    R"sql("old_value" TEXT NULL, )sql"
    R"sql("new_value" TEXT NULL, )sql"
    R"sql("import_record_id" INTEGER NULL, )sql"
    R"sql("import_date" INTEGER NOT NULL, )sql"
    R"sql("acknowledged" INTEGER NOT NULL DEFAULT 0 CHECK ("acknowledged" IN (0, 1)), )sql"
    R"sql("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))sql"
    R"sql();)sql",
};

// As SQLite keeps it in sqlite_master: no IF NOT EXISTS, no closing semicolon.
QString storedForm(QString create)
{
    // Takes its argument by value, so the caller's text stays as it is for the other comparison.
    // "CREATE TABLE IF NOT EXISTS" followed by a table name becomes "CREATE TABLE" followed by the
    // same name.
    create.replace(QStringLiteral("CREATE TABLE IF NOT EXISTS "), QStringLiteral("CREATE TABLE "));
    // Removes the closing semicolon, so the text passed in has to end with one; otherwise the
    // closing bracket would be lost.
    create.chop(1);
    return create;
}

// The indexes in creation order, compared by position, so a new index has to be entered at the
// place where it is created. The texts have neither IF NOT EXISTS nor a semicolon because they are
// compared directly with what SQLite stored. Four of the twenty are unique and so also guard
// against duplicate rows.
const char* const expectedIndexes[] = {
    "CREATE INDEX idx_members_member_id ON members(member_id)",
    "CREATE INDEX idx_members_last_name ON members(last_name)",
    "CREATE INDEX idx_members_birth_date ON members(birth_date)",
    "CREATE INDEX idx_members_entry_date ON members(entry_date)",
    "CREATE INDEX idx_members_mte_since ON members(mte_since)",
    "CREATE INDEX idx_members_is_active ON members(is_active)",
    "CREATE INDEX idx_movements_movement_type ON movements(movement_type)",
    "CREATE INDEX idx_movements_entry_date ON movements(entry_date)",
    "CREATE INDEX idx_movements_exit_date ON movements(exit_date)",
    "CREATE INDEX idx_movements_member_id ON movements(member_id)",
    "CREATE INDEX idx_board_members_member_id ON board_members(member_id)",
    "CREATE INDEX idx_board_members_is_active ON board_members(is_active)",
    "CREATE INDEX idx_board_members_data_mode ON board_members(data_mode)",
    "CREATE INDEX idx_members_data_mode ON members(data_mode)",
    "CREATE INDEX idx_movements_data_mode ON movements(data_mode)",
    "CREATE UNIQUE INDEX idx_members_member_id_data_mode ON members(member_id, data_mode)",
    "CREATE UNIQUE INDEX idx_phone_list_entries_member_id_data_mode ON phone_list_entries(member_id, data_mode)",
    "CREATE INDEX idx_phone_call_records_member_id ON phone_call_records(member_id)",
    "CREATE UNIQUE INDEX idx_ehrenamt_documents_year_month ON ehrenamt_documents(year, month)",
    "CREATE UNIQUE INDEX idx_ehrenamt_received_person_month ON ehrenamt_received(last_name, first_name, year, month)",
};

// Each test passes a name of its own, so that no test opens a file left by another. This builds
// the path without making the database file, which the tests on file existence depend on.
QString dbPath(const QString& name)
{
    return test::freshDir(name) + QStringLiteral("/harnwick_manager.sqlite");
}

} // namespace

// Creates a file with an empty job, then reads it with plain SQL and compares version, tables and
// indexes with the lists above.
TEST(DatabaseCreation, NewFileHoldsTheTablesAndIndexesAtVersion49)
{
    const QString path = dbPath(QStringLiteral("creation"));
    {
        // The inner block ends the life of the store before the file is read, so the checks see
        // what was really written to disk.
        AppDatabase db(path);
        EXPECT_FALSE(QFileInfo::exists(path)) << "making the object opens nothing";
        // The job does nothing itself; running it is what makes the store open the file and create
        // the schema.
        await(db.run([](Connection&) {}));
    }
    RawSqlite raw(path);
    // The schema version is kept in SQLite's user_version. It has to be raised here together with
    // the expected statements when the schema changes.
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), 49);

    // SQLite adds sqlite_sequence by itself for the AUTOINCREMENT keys, so it is left out.
    // Ordering by rowid gives the order of creation, which has to match the order of
    // expectedTables.
    const auto tables = raw.rows(QStringLiteral(
        "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' ORDER BY rowid"));
    // Both sizes are asserted before the loop because it indexes three lists with the same number;
    // a shorter list would be read past its end.
    ASSERT_EQ(tables.size(), 18);
    ASSERT_EQ(DatabaseSchema::tables().size(), 18);
    for (int i = 0; i < 18; ++i) {
        const QString expected = QString::fromUtf8(expectedTables[i]);
        // Compares the statement as the schema class builds it, with IF NOT EXISTS and the
        // semicolon.
        EXPECT_EQ(DatabaseSchema::tables()[i]->createSql(), expected);
        // Compares the same statement as the file holds it. The table name is printed on failure
        // because the long texts are hard to tell apart.
        EXPECT_EQ(tables[i][1].toString(), storedForm(expected)) << tables[i][0].toString().toStdString();
    }

    // The UNIQUE clause of members makes SQLite add an index of its own whose sql is NULL. The
    // condition leaves that one out, so the list holds just the indexes made by a statement.
    const auto indexes = raw.rows(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY rowid"));
    // Has to stop the test on a mismatch, since the loop reads expectedIndexes up to position 19.
    ASSERT_EQ(indexes.size(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(indexes[i][0].toString(), QString::fromUtf8(expectedIndexes[i]));
}

// Reads the settings row of a new file twice, once through the typed row and once as raw columns,
// and accounts for every column of the table.
TEST(DatabaseCreation, SettingsRowHoldsEveryDefault)
{
    const QString path = dbPath(QStringLiteral("settings_defaults"));
    // The times before and after enclose the moment of creation. They are whole seconds, as is the
    // column default, so equal values are allowed in the checks below.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    AppDatabase db(path);
    // The first request on a new path also creates the file, and the settings row is already there
    // when it is answered.
    const SettingsData s = await(db.getSettings());
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    // Closed explicitly because the object lives until the end of the test, while the file is read
    // with another connection below.
    db.close();

    // Columns that have a value in a new row. A column found neither here nor under the name
    // updated_at is expected to be NULL, so a new setting with a default needs an entry. With 18
    // entries and updated_at, 47 of the 66 columns must be NULL.
    const QMap<QString, QVariant> defaults = {
        { "id", 1 },
        { "outdated_data_threshold_days", 365 },
        { "board_jubilee_enabled", 0 },
        { "board_jubilee_lead_days", 30 },
        { "auto_sync_config", 0 },
        { "import_mode", "csv" },
        { "active_view", "og" },
        { "birthday_filter", "alle" },
        { "jubilee_group_filter", "alle" },
        { "enabled_modes", "both" },
        { "csv_auto_detect_filename", 1 },
        { "default_messenger", "whatsapp" },
        { "default_email_app", "default" },
        { "email_separator", "auto" },
        { "birthday_notifications_enabled", 0 },
        { "birthday_notification_time", "08:00" },
        { "birthday_notifications_enabled_wb", 0 },
        { "birthday_notification_time_wb", "08:00" },
    };
    RawSqlite raw(path);
    // The names are read from the file instead of being listed here, so a column that was added
    // cannot go unnoticed.
    const QStringList columns = raw.columnNames(QStringLiteral("settings"));
    // A settings column that is added or dropped changes this number and so calls for a look at
    // the defaults above.
    ASSERT_EQ(columns.size(), 66);
    // The star returns the columns in table order, so position i belongs to columns[i].
    const auto rows = raw.rows(QStringLiteral("SELECT * FROM settings"));
    // Asserted because the loop reads row 0, and because the settings are meant to be a single
    // row.
    ASSERT_EQ(rows.size(), 1);
    for (int i = 0; i < columns.size(); ++i) {
        const QVariant v = rows[0][i];
        // The one column whose value depends on the clock, so it is checked against a range
        // instead of a fixed value.
        if (columns[i] == u"updated_at") {
            EXPECT_GE(v.toLongLong(), before);
            EXPECT_LE(v.toLongLong(), after);
        } else if (defaults.contains(columns[i])) {
            // Compared as text because the types of the two sides need not agree: an int 365 in
            // the map and a wider integer from the database both read "365".
            EXPECT_EQ(v.toString(), defaults[columns[i]].toString()) << columns[i].toStdString();
        } else {
            // Catches a default that was added to the table but not entered in the map.
            EXPECT_TRUE(v.isNull()) << columns[i].toStdString();
        }
    }

    // The row type reads the same row.
    EXPECT_EQ(s.id, 1);
    // From here on the typed row is checked with a sample for each kind of column: integer, text,
    // flag, nullable text and time.
    EXPECT_EQ(s.outdatedDataThresholdDays, 365);
    EXPECT_EQ(s.activeView, u"og");
    EXPECT_EQ(s.emailSeparator, u"auto");
    // Stored as 1 and read as true; the next line shows the same for 0 and false.
    EXPECT_TRUE(s.csvAutoDetectFilename);
    EXPECT_FALSE(s.boardJubileeEnabled);
    // A NULL column arrives as an empty optional and not as an empty string.
    EXPECT_FALSE(s.ogName.has_value());
    // The time must survive the conversion to QDateTime and back to the same number of seconds.
    // The column is looked up by name, so its place in the table does not matter.
    EXPECT_EQ(s.updatedAt.toSecsSinceEpoch(), rows[0][columns.indexOf(u"updated_at")].toLongLong());
}

// Closing must not open the file first, or a store that was never used would leave a database
// behind.
TEST(DatabaseCreation, ClosingAnUnusedObjectCreatesNoFile)
{
    const QString path = dbPath(QStringLiteral("unused"));
    AppDatabase db(path);
    // No job has run up to here, so there is nothing to write out.
    db.close();
    EXPECT_FALSE(QFileInfo::exists(path));
    // A job given to a closed store ends with an error instead of opening the file again. Just the
    // presence of a message is checked, not its wording.
    EXPECT_FALSE(errorOf(db.run([](Connection&) {})).isEmpty()) << "a closed store refuses jobs";
}

// Makes the creation fail after the tables are in place, then checks that nothing of it remains
// and that a new object can complete it once the obstacle is gone.
TEST(DatabaseCreation, FailedCreationLeavesVersion0AndCanRunAgain)
{
    const QString path = dbPath(QStringLiteral("failed_creation"));
    {
        // A view in the way of the first index: the tables are made, then the index fails. (A table
        // of another program's would not be written to at all.)
        RawSqlite raw(path);
        // SQLite refuses an index whose name already belongs to a table or view. exec returns the
        // error text, so an empty string means success; without the view the rest of the test
        // would prove nothing.
        ASSERT_EQ(raw.exec(QStringLiteral("CREATE VIEW idx_members_member_id AS SELECT 1 AS x;")), QString());
    }
    {
        AppDatabase db(path);
        // The settings request is the first job and therefore the one that runs into the failed
        // creation.
        const QString first = errorOf(db.getSettings());
        EXPECT_EQ(first, u"Die Datenbank hat die Anweisung abgelehnt.");
        // The job would merely return 1, so its error can come from nowhere but the failed
        // opening. The same text as before shows that the store answers with the first failure.
        EXPECT_EQ(errorOf(db.run([](Connection&) { return 1; })), first) << "the failure is kept";
        // A write is refused in the same way as a read, so nothing reaches a database that is only
        // half made.
        EXPECT_EQ(errorOf(db.updateSettings(SettingsCompanion {})), first);
    }
    {
        RawSqlite raw(path);
        // The version is part of the transaction too. Had it stayed at 49, the next opening would
        // take the file for a finished one.
        EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), 0);
        // The single entry left is the view made at the start; any table of the failed creation
        // would raise the count.
        EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt(), 1)
            << "everything the creation made was rolled back";
        // With the view gone the name is free, and the file is empty with version 0.
        ASSERT_EQ(raw.exec(QStringLiteral("DROP VIEW idx_members_member_id;")), QString());
    }
    // Needs a new object, because the earlier one keeps its failure for as long as it lives.
    AppDatabase db(path);
    EXPECT_EQ(await(db.getSettings()).id, 1);
    // Read inside a job through the store's own connection, which shows that the second attempt
    // ran to its end.
    EXPECT_EQ(await(db.run([](Connection& c) { return c.userVersion(); })), 49);
}

// Offers the store a file that lacks the SQLite header and checks that it is reported clearly and
// left untouched.
TEST(DatabaseOpening, FileThatIsNoDatabaseFailsEveryJobWithTheSameGermanMessage)
{
    const QString path = dbPath(QStringLiteral("garbage"));
    {
        // The inner block closes the file, which also writes out its buffer, before the store
        // opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 4096 bytes of the letter x; a real database file begins with the text "SQLite format 3",
        // so SQLite rejects this one.
        f.write(QByteArray(4096, 'x'));
    }
    AppDatabase db(path);
    const QString error = errorOf(db.getSettings());
    // The message names the full path in German quotation marks, so the expected text is built
    // from the path of this test.
    EXPECT_EQ(error, QStringLiteral("Die Datenbankdatei „%1“ ist keine gültige Datenbank.").arg(path));
    // A second request gets the same text as the first.
    EXPECT_EQ(errorOf(db.getSettings()), error);
    db.close();
    // Read after closing, so anything written while opening or closing would show. Neither a new
    // database nor a repair may replace the user's file.
    EXPECT_EQ(test::fileBytes(path), QByteArray(4096, 'x'));
}

// Writes a setting with one object and reads it with another, to show that opening an existing
// file neither resets values nor adds rows.
TEST(DatabaseOpening, CurrentFileIsOpenedAsItIs)
{
    const QString path = dbPath(QStringLiteral("reopen"));
    {
        AppDatabase db(path);
        SettingsCompanion c;
        // Only this field is assigned in the companion; the umlaut also checks that text outside
        // ASCII survives the way to disk and back.
        c.ogName = QStringLiteral("OG Süd");
        // Awaited so that the write is finished before the block ends and the object goes away.
        await(db.updateSettings(c));
    }
    // A second object on the same path has nothing in memory from the first, so what it returns
    // was read from the file.
    AppDatabase db(path);
    const SettingsData s = await(db.getSettings());
    // Had the defaults been written again on opening, the name would be NULL here.
    EXPECT_EQ(s.ogName, QStringLiteral("OG Süd"));
    // One row proves that the default settings row is inserted at creation and not at each
    // opening.
    EXPECT_EQ(await(db.run([](Connection& c) {
        return c.query(QStringLiteral("SELECT count(*) AS n FROM settings")).value(0, u"n").toInt();
    })),
        1);
}
