/*
 * Brings the schema of an existing database file forward, version by version, from one static list
 * of steps. Each step holds column additions, fixed SQL texts and function calls, which
 * upgradeSchema runs in the order they were added; tablesOfVersion reads the same list to tell
 * which tables a version has. Later steps build on earlier ones, so neither the steps nor the
 * actions inside one can be reordered freely. The members table is the special case: versions 18
 * and 19 rebuild it through a copy, with fallbacks for files on which that fails.
 */
#include "data/database/schema_upgrade.h"

#include "core/errors/app_exception.h"
#include "data/database/connection.h"

#include <QRegularExpression>
#include <utility>
#include <vector>

namespace velun {

namespace {

// The tables that later versions brought, as those versions wrote them. Their bool columns
// carry no CHECK and their time defaults are written differently from a new file's, with
// the same effect: whole seconds since 1970.
constexpr auto auditorsTable
    = "CREATE TABLE IF NOT EXISTS auditors (id INTEGER PRIMARY KEY AUTOINCREMENT, member_id TEXT NOT NULL, "
      "elected_date INTEGER NOT NULL, end_date INTEGER, is_active INTEGER NOT NULL DEFAULT 1, "
      "created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')), "
      "updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')))";
// The reference has no ON DELETE action: where foreign keys are enforced, an auditor cannot be
// deleted while records still point to it.
constexpr auto auditRecordsTable
    = "CREATE TABLE IF NOT EXISTS audit_records (id INTEGER PRIMARY KEY AUTOINCREMENT, auditor_id INTEGER NOT NULL, "
      "audit_date INTEGER NOT NULL, notes TEXT, created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')), "
      "FOREIGN KEY (auditor_id) REFERENCES auditors (id))";
// This is the table as version 5 has it; sort_order follows in version 24. A new column needs a
// step of its own: written in here, it would never reach a file that already has the table.
constexpr auto strikeLeadersTable
    = "CREATE TABLE IF NOT EXISTS strike_leaders (id INTEGER PRIMARY KEY AUTOINCREMENT, member_id TEXT NOT NULL, "
      "notes TEXT, end_date INTEGER, is_active INTEGER NOT NULL DEFAULT 1, "
      "created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')), "
      "updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')))";
constexpr auto positionHistoryTable
    = "CREATE TABLE IF NOT EXISTS position_history (id INTEGER PRIMARY KEY AUTOINCREMENT, member_id TEXT NOT NULL, "
      "type TEXT NOT NULL, position TEXT NOT NULL, start_date INTEGER NOT NULL, end_date INTEGER, notes TEXT, "
      "created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')))";
// One entry per member is enforced by an index and not by a UNIQUE in this text. That lets version
// 36 widen the rule to one entry per member and mode by swapping the index, without rebuilding the
// table.
constexpr auto phoneListEntriesTable
    = "CREATE TABLE IF NOT EXISTS phone_list_entries (id INTEGER PRIMARY KEY AUTOINCREMENT, member_id TEXT NOT NULL, "
      "has_documents INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')), "
      "updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')))";
// A member may have any number of calls, so its index on member_id is not unique. The columns
// reached and data_mode follow in versions 23 and 36.
constexpr auto phoneCallRecordsTable
    = "CREATE TABLE IF NOT EXISTS phone_call_records (id INTEGER PRIMARY KEY AUTOINCREMENT, member_id TEXT NOT NULL, "
      "call_date INTEGER NOT NULL, notes TEXT, created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')))";
constexpr auto delegatesTable
    = "CREATE TABLE IF NOT EXISTS delegates (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, notes TEXT, "
      "color INTEGER, created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')), "
      "updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')))";
constexpr auto customFieldDefinitionsTable
    = "CREATE TABLE IF NOT EXISTS custom_field_definitions (id INTEGER PRIMARY KEY AUTOINCREMENT, "
      "field_name TEXT NOT NULL, field_type TEXT NOT NULL DEFAULT 'text', mode TEXT NOT NULL DEFAULT 'both', "
      "sort_order INTEGER NOT NULL DEFAULT 0, is_visible INTEGER NOT NULL DEFAULT 1, import_column_name TEXT, "
      "created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')), "
      "updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')))";
// A value belongs to a member through member_id and data_mode together, with no foreign key to
// members. Deleting members therefore leaves their values in place, and ImportSupport has a
// separate operation for the orphans.
constexpr auto customFieldValuesTable
    = "CREATE TABLE IF NOT EXISTS custom_field_values (id INTEGER PRIMARY KEY AUTOINCREMENT, member_id TEXT NOT NULL, "
      "data_mode TEXT NOT NULL DEFAULT 'og', "
      "field_definition_id INTEGER NOT NULL REFERENCES custom_field_definitions(id), value TEXT, "
      "created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')), "
      "updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')))";
// strftime returns text; the INTEGER affinity of the column turns it into a number when the row is
// stored. The default '[]' keeps days_json a valid, empty JSON array.
constexpr auto ehrenamtDocumentsTable
    = "CREATE TABLE IF NOT EXISTS ehrenamt_documents (id INTEGER PRIMARY KEY AUTOINCREMENT, year INTEGER NOT NULL, "
      "month INTEGER NOT NULL, art_des_ehrenamts TEXT, days_json TEXT NOT NULL DEFAULT '[]', "
      "reisekosten_date INTEGER, completed INTEGER NOT NULL DEFAULT 0, signature_image TEXT, "
      "created_at INTEGER NOT NULL DEFAULT (strftime('%s', CURRENT_TIMESTAMP)), "
      "updated_at INTEGER NOT NULL DEFAULT (strftime('%s', CURRENT_TIMESTAMP)))";
// Version 39 adds a unique index next to this table, so last name, first name, year and month
// together identify a row.
constexpr auto ehrenamtReceivedTable
    = "CREATE TABLE IF NOT EXISTS ehrenamt_received (id INTEGER PRIMARY KEY AUTOINCREMENT, last_name TEXT NOT NULL, "
      "first_name TEXT NOT NULL, og_name TEXT, art_des_ehrenamts TEXT, year INTEGER NOT NULL, month INTEGER NOT NULL, "
      "days_json TEXT NOT NULL DEFAULT '[]', applicant_signature TEXT, reisekosten_date INTEGER, "
      "status TEXT NOT NULL DEFAULT 'eingegangen', checked_signature TEXT, checked_date INTEGER, exported_by TEXT, "
      "source_file_name TEXT, received_at INTEGER NOT NULL DEFAULT (strftime('%s', CURRENT_TIMESTAMP)), "
      "updated_at INTEGER NOT NULL DEFAULT (strftime('%s', CURRENT_TIMESTAMP)))";
// import_record_id may be NULL because a back-fill belongs to no import:
// writeBackfillFromCompanions is given only a date and a mode. The empty default bucket fits the
// "total" rows, which have no value to name.
constexpr auto memberStatSnapshotsTable
    = "CREATE TABLE IF NOT EXISTS member_stat_snapshots (id INTEGER PRIMARY KEY AUTOINCREMENT, "
      "import_record_id INTEGER, import_date INTEGER NOT NULL, data_mode TEXT NOT NULL DEFAULT 'og', "
      "dimension TEXT NOT NULL, bucket TEXT NOT NULL DEFAULT '', member_count INTEGER NOT NULL, "
      "created_at INTEGER NOT NULL DEFAULT (strftime('%s', CURRENT_TIMESTAMP)))";
// Only "modified" rows are about a single field, so field, old_value and new_value may be NULL.
// Rows start out unacknowledged.
constexpr auto memberChangesTable
    = "CREATE TABLE IF NOT EXISTS member_changes (id INTEGER PRIMARY KEY AUTOINCREMENT, member_id TEXT NOT NULL, "
      "data_mode TEXT NOT NULL DEFAULT 'og', change_type TEXT NOT NULL, field TEXT, old_value TEXT, new_value TEXT, "
      "import_record_id INTEGER, import_date INTEGER NOT NULL, acknowledged INTEGER NOT NULL DEFAULT 0, "
      "created_at INTEGER NOT NULL DEFAULT (strftime('%s', CURRENT_TIMESTAMP)))";

// The members rebuild: a copy under a fixed declaration, which drops whatever constraint the
// old table had beyond it (an old file refuses one member number in two data modes).
constexpr auto dropMembersCopy = "DROP TABLE IF EXISTS members_new";
// Holds just the columns that members has after version 16. Those of versions 26, 32 and 41 are
// absent, so this rebuild fits only before them; run on a newer table, it would lose their
// contents.
constexpr auto createMembersCopy
    = "CREATE TABLE members_new (id INTEGER PRIMARY KEY AUTOINCREMENT, member_id TEXT NOT NULL, "
      "last_name TEXT NOT NULL, first_name TEXT NOT NULL, street TEXT, postal_code TEXT, city TEXT, state TEXT, "
      "birth_date INTEGER, gender TEXT, fam_rs TEXT, velun_app_id TEXT, email_private TEXT, email_aih TEXT, "
      "phone_private TEXT, mobile_private TEXT, company1 TEXT, location1 TEXT, preferred_location TEXT, "
      "work_location TEXT, activity TEXT, entry_date INTEGER, exit_date INTEGER, mte_since INTEGER, "
      "recruiter_last_name TEXT, recruiter_first_name TEXT, contribution_group TEXT, og_name TEXT, salutation TEXT, "
      "data_mode TEXT NOT NULL DEFAULT 'og', is_active INTEGER NOT NULL DEFAULT 1, "
      "is_in_exit_process INTEGER NOT NULL DEFAULT 0, imported_at INTEGER NOT NULL, import_record_id INTEGER, "
      "created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')), "
      "updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')))";
// Both column lists are spelled out, because columns added by ALTER TABLE stand at the end of an
// old table and a plain SELECT * would shift values. Copying id as well keeps every row's
// identity. A column missing from the old table makes the statement fail, and with it the rebuild.
constexpr auto fillMembersCopy
    = "INSERT INTO members_new (id, member_id, last_name, first_name, street, postal_code, city, state, birth_date, "
      "gender, fam_rs, velun_app_id, email_private, email_aih, phone_private, mobile_private, company1, location1, "
      "preferred_location, work_location, activity, entry_date, exit_date, mte_since, recruiter_last_name, "
      "recruiter_first_name, contribution_group, og_name, salutation, data_mode, is_active, is_in_exit_process, "
      "imported_at, import_record_id, created_at, updated_at) "
      "SELECT id, member_id, last_name, first_name, street, postal_code, city, state, birth_date, gender, fam_rs, "
      "velun_app_id, email_private, email_aih, phone_private, mobile_private, company1, location1, preferred_location, "
      "work_location, activity, entry_date, exit_date, mte_since, recruiter_last_name, recruiter_first_name, "
      "contribution_group, og_name, salutation, data_mode, is_active, is_in_exit_process, imported_at, "
      "import_record_id, created_at, updated_at FROM members";
// Dropping the table also drops its indexes, which is why a rebuild has to create all of them
// again.
constexpr auto dropMembers = "DROP TABLE members";
// Possible only once the old table is gone, since the name members must be free.
constexpr auto renameMembersCopy = "ALTER TABLE members_new RENAME TO members";

// The columns text goes between the parentheses of ON members(...) as it is, so it may list
// several columns separated by commas.
struct MemberIndex {
    const char* name;
    const char* columns;
    bool unique;
};
// The last entry carries the rule that the rebuild makes room for: a member number may stand once
// in each data mode. It is also the only one that existing rows can violate.
constexpr MemberIndex memberIndexes[] = {
    { "idx_members_member_id", "member_id", false },
    { "idx_members_last_name", "last_name", false },
    { "idx_members_birth_date", "birth_date", false },
    { "idx_members_entry_date", "entry_date", false },
    { "idx_members_mte_since", "mte_since", false },
    { "idx_members_is_active", "is_active", false },
    { "idx_members_data_mode", "data_mode", false },
    { "idx_members_member_id_data_mode", "member_id, data_mode", true },
};

// Version 18 and the fallback pass Yes and accept an index that is already there; version 19
// passes No, as the dropped table has taken its indexes with it.
enum class IfNotExists { No, Yes };

// The optional pieces bring their own trailing blank, so leaving one out leaves no gap. The last
// entry with Yes gives "CREATE UNIQUE INDEX IF NOT EXISTS idx_members_member_id_data_mode ON
// members(member_id, data_mode)".
QString memberIndexSql(const MemberIndex& index, IfNotExists ifNotExists)
{
    return QStringLiteral("CREATE %1INDEX %2%3 ON members(%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
            ifNotExists == IfNotExists::Yes ? QStringLiteral("IF NOT EXISTS ") : QString(), QLatin1String(index.name),
            QLatin1String(index.columns));
}

// M1 to M5 and the eight member indexes; the caller runs it in one transaction, so that a
// failure leaves the old table exactly as it was.
void rebuildMembers(Connection& c, IfNotExists ifNotExists)
{
    // The order matters: a leftover copy goes first because the CREATE has no IF NOT EXISTS, and
    // the old table is dropped only after its rows are in the copy.
    for (const char* text : { dropMembersCopy, createMembersCopy, fillMembersCopy, dropMembers, renameMembersCopy })
        c.executeScript(QLatin1String(text));
    // The index statements name members, so they follow the rename. A member number that stands
    // twice in one mode makes the unique index fail here, and the exception undoes the whole
    // rebuild.
    for (const MemberIndex& index : memberIndexes)
        c.executeScript(memberIndexSql(index, ifNotExists));
}

// For the statements whose failure the upgrade passes over.
bool succeeds(Connection& c, const QString& text)
{
    // The error itself is discarded: false says that the statement failed, not why. Callers pass
    // one statement at a time, so a failure leaves no half-run script behind. With a SELECT it
    // serves as an existence test, since an empty table still succeeds and a missing one does not.
    try {
        c.executeScript(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A copy that an interrupted rebuild of an earlier program version left behind without the
// old table holds every member (it was filled before the old table was dropped): it becomes
// the members table again. Fails when neither table is there.
void takeBackMembersCopy(Connection& c)
{
    // The SELECT throws when there is no copy, and the exception leaves the upgrade. The rename in
    // turn fails while a members table exists, so a copy can fill an empty place but never replace
    // a table.
    c.executeScript(QStringLiteral("SELECT 1 FROM members_new LIMIT 1"));
    c.executeScript(QLatin1String(renameMembersCopy));
}

// Version 18.
void copyMembers(Connection& c)
{
    try {
        // Copy, drop, rename and indexes succeed or fail together; a failure at the last index
        // still brings back the old table.
        c.transaction([](Connection& c) { rebuildMembers(c, IfNotExists::Yes); });
        return;
    } catch (const std::exception&) {
        // The old table stays as it was; the next step tests whether it must be rebuilt.
    }
    // The order of the two tests protects the data: the copy is dropped only after members has
    // proved readable. Where members is missing, the copy may be the only place that holds the
    // rows, and && keeps the DROP from running.
    if (succeeds(c, QStringLiteral("SELECT 1 FROM members LIMIT 1")) && succeeds(c, QLatin1String(dropMembersCopy)))
        return;
    takeBackMembersCopy(c);
    // The copy has no indexes of its own yet. The unique one fails only on a member number
    // that stands twice in one mode, which the file then keeps, as version 17 does.
    for (const MemberIndex& index : memberIndexes) {
        // Only the unique index may fail quietly; a failure of one of the other seven ends the
        // upgrade.
        if (index.unique)
            succeeds(c, memberIndexSql(index, IfNotExists::Yes));
        else
            c.executeScript(memberIndexSql(index, IfNotExists::Yes));
    }
}

// Version 19: the members table must take one member number in each data mode.
constexpr auto probeOg = "INSERT INTO members (member_id, last_name, first_name, data_mode, is_active, imported_at) "
                         "VALUES ('__test_migration_v19__', 'Test', 'Test', 'og', 0, 0)";
// Differs from the first probe in data_mode alone. A table that is unique on member_id by itself
// takes the first row and refuses this one, which is the case the probes look for.
constexpr auto probeLf = "INSERT INTO members (member_id, last_name, first_name, data_mode, is_active, imported_at) "
                         "VALUES ('__test_migration_v19__', 'Test', 'Test', 'lf', 0, 0)";
// Deletes by member number without a mode, so it clears one probe row or both.
constexpr auto removeProbe = "DELETE FROM members WHERE member_id = '__test_migration_v19__'";

// Tests the table by what it accepts instead of reading its declaration. Unlike version 18 it does
// not pass over a failed rebuild: the exception reaches the caller of the upgrade.
void ensureTwoModeMembers(Connection& c)
{
    // The chain stops at the first failure. If all three succeed, the table takes one number in
    // both modes, the probe rows are gone again and nothing needs rebuilding.
    if (succeeds(c, QLatin1String(probeOg)) && succeeds(c, QLatin1String(probeLf))
        && succeeds(c, QLatin1String(removeProbe)))
        return;
    // When the second probe is refused, the first is still in the table; without this the rebuild
    // would copy it along as a member. If the table is missing, this fails too, without
    // consequence.
    succeeds(c, QLatin1String(removeProbe));
    // This has to precede the rebuild, whose first statement drops members_new: the rows must be
    // back under the name members by then.
    if (!succeeds(c, QStringLiteral("SELECT 1 FROM members LIMIT 1")))
        takeBackMembersCopy(c);
    c.transaction([](Connection& c) { rebuildMembers(c, IfNotExists::No); });
}

// Version 37: the user's full name is split into first and last name.
void splitPersonName(Connection& c)
{
    // With Unicode properties on, \s also matches blanks such as the no-break space, in line with
    // what trimmed() strips.
    static const QRegularExpression blanks(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const SqlRows rows
        = c.query(QStringLiteral("SELECT id, og_person_name FROM settings WHERE og_person_name IS NOT NULL"));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString name = rows.value(i, u"og_person_name").toString().trimmed();
        // A name of nothing but blanks leaves both new columns NULL.
        if (name.isEmpty())
            continue;
        // The last word becomes the last name and all before it the first name: "Eva Maria Muster"
        // gives "Eva Maria" and "Muster". Trimming beforehand keeps an empty word from appearing
        // at either end.
        QStringList words = name.split(blanks);
        // One word is taken as the first name.
        const QString lastName = words.size() > 1 ? words.takeLast() : QStringLiteral("");
        // words no longer contains the last name here, because takeLast removed it. Joining with
        // one blank also collapses longer gaps in the original. og_person_name itself stays
        // unchanged.
        c.execute(QStringLiteral("UPDATE settings SET og_person_first_name = ?, og_person_last_name = ? WHERE id = ?"),
            { words.join(u' '), lastName, rows.value(i, u"id") });
    }
}

// One unit of work in a step. AddColumn and Run use sql, Call uses only the function pointer and
// leaves sql empty.
struct Action {
    // AddColumn is kept apart from Run because SQLite has no IF NOT EXISTS for columns; such a
    // statement goes through safeAddColumn, while a Run text has to tolerate repetition by its own
    // wording.
    enum class Kind { AddColumn, Run, Call };
    Kind kind;
    QString sql;
    void (*call)(Connection&) = nullptr;
};

// All that one version changes. add, run and call append to actions and return the step, so a
// chain reads in the order in which it will be executed.
struct Step {
    int version;
    std::vector<Action> actions {};

    // Each column as "ALTER TABLE <table> ADD COLUMN <column> <declaration>", in order.
    Step& add(const char* table, std::initializer_list<std::pair<const char*, const char*>> columns)
    {
        // Step 2 yields "ALTER TABLE members ADD COLUMN contribution_group TEXT". A declaration
        // with NOT NULL also needs a DEFAULT other than NULL, or SQLite refuses to add the column;
        // existing rows then read that default.
        for (const auto& [column, declaration] : columns) {
            actions.push_back({ Action::Kind::AddColumn,
                QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                    .arg(QLatin1String(table), QLatin1String(column), QLatin1String(declaration)) });
        }
        return *this;
    }
    // A fixed text of one or more statements.
    Step& run(const char* text)
    {
        actions.push_back({ Action::Kind::Run, QLatin1String(text) });
        return *this;
    }
    // Takes a plain function pointer, so a lambda passed here cannot capture anything.
    Step& call(void (*f)(Connection&))
    {
        actions.push_back({ Action::Kind::Call, QString(), f });
        return *this;
    }
};

// The versions must ascend: upgradeSchema runs the steps in list order, and tablesOfVersion stops
// at the first one that is too high.
std::vector<Step> buildSteps()
{
    std::vector<Step> s;
    // The reference points into the vector and is valid only until the next step is added, since
    // push_back may move the elements. Each chain is therefore finished within one statement and
    // never stored.
    auto step = [&s](int version) -> Step& {
        s.push_back(Step { version });
        return s.back();
    };
    constexpr auto text = "TEXT";
    constexpr auto integer = "INTEGER";

    // The list begins with 2: version 1 is the starting point, whose five tables are named in
    // tablesOfVersion.
    step(2).add("members", { { "contribution_group", text } });
    // The tables come before the text that indexes them. One run may hold several statements, as
    // the two indexes here show.
    step(3)
        .run(auditorsTable)
        .run(auditRecordsTable)
        .run("CREATE INDEX IF NOT EXISTS idx_auditors_member_id ON auditors(member_id); "
             "CREATE INDEX IF NOT EXISTS idx_audit_records_auditor_id ON audit_records(auditor_id);");
    step(4).add("settings", { { "config_file_path", text }, { "auto_sync_config", "INTEGER NOT NULL DEFAULT 0" } });
    step(5)
        .run(strikeLeadersTable)
        .run("CREATE INDEX IF NOT EXISTS idx_strike_leaders_member_id ON strike_leaders(member_id);");
    step(6).add("settings", { { "jubilee_custom_year", integer }, { "jubilee_show_all_from_year", integer } });
    step(7).add("settings",
        { { "import_mode", "TEXT NOT NULL DEFAULT 'csv'" }, { "xlsx_og_name", text }, { "xlsx_data_date", integer } });
    step(8).add("settings",
        { { "csv_stammdaten_mapping", text }, { "csv_bewegungen_mapping", text }, { "xlsx_mapping", text } });
    step(9).add("settings", { { "csv_filename_pattern", text } });
    step(10).add("settings", { { "csv_auto_detect_filename", "INTEGER NOT NULL DEFAULT 1" } });
    step(11).add("settings", { { "default_messenger", "TEXT NOT NULL DEFAULT 'whatsapp'" } });
    // Has to be in place before version 18, whose copy statement reads this column by name; the
    // same goes for contribution_group and for the members columns of version 16.
    step(12).add("members", { { "recruiter_first_name", text } });
    step(13)
        .run(positionHistoryTable)
        .run("CREATE INDEX IF NOT EXISTS idx_position_history_member_id ON position_history(member_id); "
             "CREATE INDEX IF NOT EXISTS idx_position_history_type ON position_history(type);");
    step(14).add("settings", { { "familienrechtsschutz_template", text } });
    step(15).add("settings",
        { { "birthday_notifications_enabled", "INTEGER NOT NULL DEFAULT 0" },
            { "birthday_notification_time", "TEXT NOT NULL DEFAULT '08:00'" } });
    // Every older row belongs to the local group.
    step(16)
        .add("members",
            { { "exit_date", integer }, { "og_name", text }, { "salutation", text },
                { "data_mode", "TEXT NOT NULL DEFAULT 'og'" } })
        .add("board_members", { { "data_mode", "TEXT NOT NULL DEFAULT 'og'" } })
        .add("movements", { { "data_mode", "TEXT NOT NULL DEFAULT 'og'" } })
        .add("import_records", { { "data_mode", "TEXT NOT NULL DEFAULT 'og'" } })
        .add("settings", { { "active_view", "TEXT NOT NULL DEFAULT 'og'" }, { "lf_wahlbetrieb", text } })
        .run("CREATE INDEX IF NOT EXISTS idx_members_data_mode ON members(data_mode); "
             "CREATE INDEX IF NOT EXISTS idx_board_members_data_mode ON board_members(data_mode); "
             "CREATE INDEX IF NOT EXISTS idx_movements_data_mode ON movements(data_mode);");
    // A file with a member number twice in one mode goes on without this index.
    step(17).call([](Connection& c) {
        // Take number 100 standing twice in mode og: this index fails, and so does the rebuild of
        // version 18, which is undone. Version 19 then finds that its probes are accepted, because
        // no constraint on member_id alone can exist there, and leaves the table alone.
        succeeds(c,
            QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_members_member_id_data_mode "
                           "ON members(member_id, data_mode)"));
    });
    step(18).call(copyMembers);
    step(19).call(ensureTwoModeMembers);
    step(20).add("settings", { { "enabled_modes", "TEXT NOT NULL DEFAULT 'both'" } });
    step(21).add("settings", { { "default_email_app", "TEXT NOT NULL DEFAULT 'default'" } });
    // The unique index is built on a table that has just been created, so no older rows can stand
    // in its way.
    step(22)
        .run(phoneListEntriesTable)
        .run(phoneCallRecordsTable)
        .run("CREATE UNIQUE INDEX IF NOT EXISTS idx_phone_list_entries_member_id ON phone_list_entries(member_id)")
        .run("CREATE INDEX IF NOT EXISTS idx_phone_call_records_member_id ON phone_call_records(member_id)");
    // With the default 1, calls recorded before this version count as reached.
    step(23).add("phone_call_records", { { "reached", "INTEGER NOT NULL DEFAULT 1" } });
    // Open rows are numbered in id order, ended rows keep 0; both data modes share one count.
    step(24)
        .add("board_members", { { "sort_order", "INTEGER NOT NULL DEFAULT 0" } })
        .add("auditors", { { "sort_order", "INTEGER NOT NULL DEFAULT 0" } })
        .add("strike_leaders", { { "sort_order", "INTEGER NOT NULL DEFAULT 0" } })
        .run("UPDATE board_members SET sort_order = (SELECT COUNT(*) FROM board_members b2 "
             "WHERE b2.id <= board_members.id AND b2.end_date IS NULL) WHERE end_date IS NULL")
        .run("UPDATE auditors SET sort_order = (SELECT COUNT(*) FROM auditors a2 "
             "WHERE a2.id <= auditors.id AND a2.end_date IS NULL) WHERE end_date IS NULL")
        .run("UPDATE strike_leaders SET sort_order = (SELECT COUNT(*) FROM strike_leaders s2 "
             "WHERE s2.id <= strike_leaders.id AND s2.end_date IS NULL) WHERE end_date IS NULL");
    // This is the source that version 37 splits into two columns.
    step(25).add("settings", { { "og_person_name", text } });
    // custom_field_values follows the definitions it refers to. delegate_id, by contrast, is a
    // plain number without REFERENCES, so the database does not check that the delegate exists.
    step(26)
        .run(delegatesTable)
        .run(customFieldDefinitionsTable)
        .run(customFieldValuesTable)
        .run(
            "CREATE INDEX IF NOT EXISTS idx_custom_field_values_member_id ON custom_field_values(member_id); "
            "CREATE INDEX IF NOT EXISTS idx_custom_field_values_field_def ON custom_field_values(field_definition_id);")
        .add("phone_list_entries", { { "delegate_id", integer } })
        .add("members",
            { { "contribution_group_since", integer }, { "address_changed_at", text }, { "email_changed_at", text } })
        .add("settings",
            { { "birthday_notifications_enabled_wb", "INTEGER NOT NULL DEFAULT 0" },
                { "birthday_notification_time_wb", "TEXT NOT NULL DEFAULT '08:00'" },
                { "whatsapp_birthday_template_wb", text }, { "member_card_fields_og", text },
                { "member_card_fields_lf", text } });
    step(27).add("settings",
        { { "last_stammdaten_headers", text }, { "last_bewegungen_headers", text }, { "last_xlsx_headers", text } });
    step(28).add("settings", { { "last_lf_headers", text }, { "xlsx_lf_mapping", text } });
    step(29).add("settings", { { "delegation_import_state", text } });
    step(30).add("settings", { { "jubilee_message_template", text } });
    step(31).add("settings", { { "jugend_email_template", text } });
    // Older members start with NULL. An import deletes a mode's members, so ImportSupport takes a
    // snapshot of this column beforehand.
    step(32).add("members", { { "sbv", text } });
    step(33).add("settings", { { "birthday_filter", "TEXT NOT NULL DEFAULT 'alle'" } });
    step(34).add("settings",
        { { "senioren_email_template", text }, { "beamte_email_template", text },
            { "frauenvertretung_email_template", text } });
    step(35).add(
        "settings", { { "jubilee_group_filter", "TEXT NOT NULL DEFAULT 'alle'" }, { "dashboard_layout", text } });
    // The phone list so far belonged to the works unit; a member may now stand in it once per mode.
    step(36)
        .add("phone_list_entries", { { "data_mode", "TEXT NOT NULL DEFAULT 'lf'" } })
        .add("phone_call_records", { { "data_mode", "TEXT NOT NULL DEFAULT 'lf'" } })
        .add("delegates", { { "data_mode", "TEXT NOT NULL DEFAULT 'lf'" } })
        .run("DROP INDEX IF EXISTS idx_phone_list_entries_member_id")
        .run("CREATE UNIQUE INDEX IF NOT EXISTS idx_phone_list_entries_member_id_data_mode "
             "ON phone_list_entries(member_id, data_mode)");
    // Both columns must exist before splitPersonName runs, as its UPDATE writes to them.
    step(37)
        .add("settings", { { "og_person_first_name", text }, { "og_person_last_name", text } })
        .call(splitPersonName);
    // The index allows one document per year and month.
    step(38)
        .run(ehrenamtDocumentsTable)
        .run("CREATE UNIQUE INDEX IF NOT EXISTS idx_ehrenamt_documents_year_month ON ehrenamt_documents(year, month)")
        .add("settings", { { "signature_image", text } });
    step(39)
        .run(ehrenamtReceivedTable)
        .run("CREATE UNIQUE INDEX IF NOT EXISTS idx_ehrenamt_received_person_month "
             "ON ehrenamt_received(last_name, first_name, year, month)");
    step(40).add("settings", { { "drawer_layout", text } });
    step(41).add("members", { { "mobile_private2", text } });
    step(42).add("settings", { { "birthday_email_template", text } });
    step(43)
        .run(memberStatSnapshotsTable)
        .run("CREATE INDEX IF NOT EXISTS idx_member_stat_snapshots_mode_dim ON member_stat_snapshots(data_mode, "
             "dimension)")
        .run(memberChangesTable)
        .run("CREATE INDEX IF NOT EXISTS idx_member_changes_mode_ack ON member_changes(data_mode, acknowledged)")
        .run("CREATE INDEX IF NOT EXISTS idx_member_changes_member ON member_changes(member_id, data_mode)");
    // Change rows written before this version keep NULL in both name columns.
    step(44).add("member_changes", { { "first_name", text }, { "last_name", text } });
    // The two ages have no default, so NULL remains distinct from any number that is set.
    step(45).add("settings",
        { { "youth_max_age_og", integer }, { "youth_max_age_lf", integer },
            { "email_separator", "TEXT NOT NULL DEFAULT 'auto'" } });
    step(46).add("settings", { { "welcome_message_template", text } });
    // Existing files start with this switched off and a lead of 30 days already filled in.
    step(47).add("settings",
        { { "board_jubilee_enabled", "INTEGER NOT NULL DEFAULT 0" },
            { "board_jubilee_lead_days", "INTEGER NOT NULL DEFAULT 30" }, { "board_jubilee_custom_years", text } });
    step(48).add("settings", { { "email_subjects", text } });
    // The step of a new version goes below this one, with a higher number.
    step(49).add("settings", { { "salutations", text } });
    return s;
}

// Built on the first call and shared from then on; the initialization of a local static is
// thread-safe, and callers get read-only access.
const std::vector<Step>& steps()
{
    static const std::vector<Step> all = buildSteps();
    return all;
}

} // namespace

// Derives the names from the steps, so a new table needs no second entry. For version 3 the result
// is the five starting tables plus auditors and audit_records.
QStringList tablesOfVersion(int version)
{
    // Finds only the first table of a text and only this exact wording, so each new table needs a
    // run of its own that starts its CREATE this way.
    static const QRegularExpression creation(QStringLiteral("CREATE TABLE IF NOT EXISTS (\\w+)"));
    // No step creates these five, so they have to be listed by hand.
    QStringList tables { QStringLiteral("members"), QStringLiteral("movements"), QStringLiteral("board_members"),
        QStringLiteral("import_records"), QStringLiteral("settings") };
    for (const Step& step : steps()) {
        if (step.version > version)
            break;
        for (const Action& action : step.actions) {
            // Tables made inside a Call are not seen. For the members rebuild that is right, since
            // members_new ends up as members.
            if (action.kind == Action::Kind::Run) {
                if (const QRegularExpressionMatch m = creation.match(action.sql); m.hasMatch())
                    tables << m.captured(1);
            }
        }
    }
    return tables;
}

// Adds the column unless the table already has one of that name, which makes repeating a step
// harmless. Only the name is compared; a different type or default goes unnoticed.
void safeAddColumn(Connection& c, const QString& alterStatement)
{
    static const QRegularExpression statement(QStringLiteral("ALTER TABLE (\\w+) ADD COLUMN (\\w+)"));
    const QRegularExpressionMatch m = statement.match(alterStatement);
    // Throws before any SQL runs, so a text of another kind cannot slip through as a column
    // addition.
    if (!m.hasMatch())
        throw AppException(QStringLiteral("Kein ADD-COLUMN-Statement: ") + alterStatement);
    // The names come from the matched statement, a fixed text of the upgrade steps.
    const SqlRows columns = c.query(QStringLiteral("PRAGMA table_info(") + m.captured(1) + u')');
    const QString column = m.captured(2);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns.value(i, u"name").toString() == column)
            return;
    }
    c.executeScript(alterStatement);
}

// Runs the steps above fromVersion up to and including toVersion: 17 to 19 runs 18 and 19, and
// equal versions run nothing. It opens no transaction around the steps and stores no version
// number; both are up to the caller. An exception stops at the failing action, with the earlier
// ones already executed.
void upgradeSchema(Connection& c, int fromVersion, int toVersion)
{
    for (const Step& step : steps()) {
        // A step that is too low must be skipped rather than end the loop, because the wanted ones
        // come after it.
        if (step.version <= fromVersion || step.version > toVersion)
            continue;
        for (const Action& action : step.actions) {
            switch (action.kind) {
            case Action::Kind::AddColumn:
                safeAddColumn(c, action.sql);
                break;
            case Action::Kind::Run:
                c.executeScript(action.sql);
                break;
            case Action::Kind::Call:
                action.call(c);
                break;
            }
        }
    }
}

} // namespace velun
