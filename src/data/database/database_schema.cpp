/*
 * Holds the list of tables and index scripts that make up the store, decides whether an existing
 * file belongs to the program, and sets up a new one. The table list serves both sides: create()
 * builds from it, and refuseForeignFile() compares the names found in a file with it. The two also
 * meet in the version number, which create() writes in the same transaction as the tables. An
 * interrupted creation thus leaves no tables and version 0, which the check accepts as a new file.
 */
#include "data/database/database_schema.h"

#include "core/errors/app_exception.h"
#include "data/database/connection.h"
#include "data/database/schema_upgrade.h"
#include "data/database/table_schema.h"
#include "data/database/tables/auditors_table.h"
#include "data/database/tables/board_members_table.h"
#include "data/database/tables/custom_field_definitions_table.h"
#include "data/database/tables/custom_field_values_table.h"
#include "data/database/tables/delegates_table.h"
#include "data/database/tables/ehrenamt_documents_table.h"
#include "data/database/tables/ehrenamt_received_table.h"
#include "data/database/tables/import_records_table.h"
#include "data/database/tables/member_changes_table.h"
#include "data/database/tables/member_stat_snapshots_table.h"
#include "data/database/tables/members_table.h"
#include "data/database/tables/movements_table.h"
#include "data/database/tables/phone_call_records_table.h"
#include "data/database/tables/phone_list_entries_table.h"
#include "data/database/tables/position_history_table.h"
#include "data/database/tables/settings_table.h"
#include "data/database/tables/strike_leaders_table.h"

#include <QDir>

#include <algorithm>

namespace velun {

// The list is built on the first call and keeps pointers, so every schema() must return a
// reference to an object that lives on. create() makes the tables in this order. A table missing
// here would not be created, and refuseForeignFile() would count it as a stranger.
const QList<const TableSchema*>& DatabaseSchema::tables()
{
    static const QList<const TableSchema*> all = {
        &MembersTable::schema(),
        &MovementsTable::schema(),
        &BoardMembersTable::schema(),
        &AuditorsTable::schema(),
        &AuditRecordsTable::schema(),
        &StrikeLeadersTable::schema(),
        &PositionHistoryTable::schema(),
        &ImportRecordsTable::schema(),
        &SettingsTable::schema(),
        &PhoneListEntriesTable::schema(),
        &PhoneCallRecordsTable::schema(),
        &DelegatesTable::schema(),
        &CustomFieldDefinitionsTable::schema(),
        &CustomFieldValuesTable::schema(),
        &EhrenamtDocumentsTable::schema(),
        &EhrenamtReceivedTable::schema(),
        &MemberStatSnapshotsTable::schema(),
        &MemberChangesTable::schema(),
    };
    return all;
}

// Each entry may hold several statements and is run as a script after all tables exist. The
// statements have no IF NOT EXISTS, so a second run on the same file fails. The unique index on
// member_id and data_mode lets a member number such as "100" stand once in each mode, but not
// twice in one.
const QStringList& DatabaseSchema::indexScripts()
{
    static const QStringList scripts = {
        QStringLiteral("CREATE INDEX idx_members_member_id ON members(member_id);"
                       "CREATE INDEX idx_members_last_name ON members(last_name);"
                       "CREATE INDEX idx_members_birth_date ON members(birth_date);"
                       "CREATE INDEX idx_members_entry_date ON members(entry_date);"
                       "CREATE INDEX idx_members_mte_since ON members(mte_since);"
                       "CREATE INDEX idx_members_is_active ON members(is_active);"),
        QStringLiteral("CREATE INDEX idx_movements_movement_type ON movements(movement_type);"
                       "CREATE INDEX idx_movements_entry_date ON movements(entry_date);"
                       "CREATE INDEX idx_movements_exit_date ON movements(exit_date);"
                       "CREATE INDEX idx_movements_member_id ON movements(member_id);"),
        QStringLiteral("CREATE INDEX idx_board_members_member_id ON board_members(member_id);"
                       "CREATE INDEX idx_board_members_is_active ON board_members(is_active);"
                       "CREATE INDEX idx_board_members_data_mode ON board_members(data_mode);"),
        QStringLiteral("CREATE INDEX idx_members_data_mode ON members(data_mode);"
                       "CREATE INDEX idx_movements_data_mode ON movements(data_mode);"
                       "CREATE UNIQUE INDEX idx_members_member_id_data_mode ON members(member_id, data_mode);"),
        QStringLiteral("CREATE UNIQUE INDEX idx_phone_list_entries_member_id_data_mode "
                       "ON phone_list_entries(member_id, data_mode);"
                       "CREATE INDEX idx_phone_call_records_member_id ON phone_call_records(member_id);"),
        QStringLiteral("CREATE UNIQUE INDEX idx_ehrenamt_documents_year_month ON ehrenamt_documents(year, month)"),
        QStringLiteral("CREATE UNIQUE INDEX idx_ehrenamt_received_person_month "
                       "ON ehrenamt_received(last_name, first_name, year, month)"),
    };
    return scripts;
}

// Only reads; it either returns, and the file may be used, or throws with a text for the user. The
// underscore is escaped in the query because LIKE takes a bare one for any character, and a table
// named "sqlitex" would then be skipped as one of SQLite's own.
void DatabaseSchema::refuseForeignFile(Connection& c, int version, const QString& path)
{
    // SQLite's own tables ("sqlite_sequence", "sqlite_stat1") come with any file.
    const SqlRows rows = c.query(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    QStringList present;
    for (qsizetype i = 0; i < rows.size(); ++i)
        present << rows.value(i, u"name").toString();
    // Both conditions are needed: a file without tables but with a version number has been marked
    // by some program and is refused further down.
    if (present.isEmpty() && version == 0)
        return; // a new file

    QStringList own { QStringLiteral("members_new") }; // left by an interrupted members rebuild
    for (const TableSchema* t : tables())
        own << t->name;
    QStringList strangers;
    for (const QString& name : std::as_const(present)) {
        if (!own.contains(name))
            strangers << name;
    }
    // Every version made its tables and its number in one go.
    const bool ours = strangers.isEmpty() && version > 0 && present.contains(u"settings")
        && (present.contains(u"members") || present.contains(u"members_new"));
    // The names alone decide here, with no upper bound on the version: a file with a higher number
    // than the program's passes as long as it holds no unknown table.
    if (ours)
        return;
    // A table that a database browser added to the program's own file (the user's notes)
    // does not make it another program's: it is left as it is.
    if (version > 0 && version <= DatabaseSchema::version) {
        // Asked only for versions from 1 up to the current one. All tables of that version must be
        // there, while extra ones do not matter: the full set plus "notes" is accepted, but with
        // one of the set missing the file is refused.
        const QStringList expected = tablesOfVersion(version);
        if (std::all_of(expected.begin(), expected.end(), [&](const QString& t) { return present.contains(t); }))
            return;
    }
    // Without strangers the file failed for another reason, such as version 0 or a missing
    // settings table, so the tables it does have are named instead. The list is empty only for a
    // file with no tables and a version other than 0.
    const QStringList named = strangers.isEmpty() ? present : strangers;
    constexpr qsizetype shownNames = 5;
    // Seven names give the first five followed by " und 2 weitere".
    QString list = named.mid(0, shownNames).join(QStringLiteral(", "));
    if (named.size() > shownNames)
        list += QStringLiteral(" und %1 weitere").arg(named.size() - shownNames);
    const QString content = named.isEmpty()
        ? QStringLiteral("Sie enthält keine Tabellen, aber die Versionsnummer eines anderen Programms (%1).").arg(version)
        : QStringLiteral("Sie enthält Tabellen eines anderen Programms (%1).").arg(list);
    // Path and content go into one arg() call, which fills both places in a single pass; with two
    // calls, a "%2" in the path would be taken for a placeholder.
    throw AppException(QStringLiteral("Die Datei „%1“ gehört nicht zu Velun Manager. %2 Sie wird nicht geöffnet "
                                      "und bleibt unverändert. Benennen Sie die Datei um oder verschieben Sie sie "
                                      "in einen anderen Ordner; beim nächsten Start legt Velun Manager eine neue "
                                      "Datenbank an.")
                           .arg(QDir::toNativeSeparators(path), content));
}

// Everything runs in one transaction, the version number included, since SQLite rolls back table
// creation and user_version like other writes. A failure at any step therefore leaves the file as
// it was.
void DatabaseSchema::create(Connection& c)
{
    c.transaction([](Connection& c) {
        for (const TableSchema* t : tables())
            c.executeScript(t->createSql());
        for (const QString& script : indexScripts())
            c.executeScript(script);
        // The settings row needs its table, so it comes after the scripts. Only the threshold is
        // given a value here; the INSERT names just the columns that are present and leaves the
        // rest to the table's defaults.
        SettingsCompanion first;
        first.outdatedDataThresholdDays = 365;
        c.insert<SettingsTable>(first);
        c.setUserVersion(version);
    });
}

} // namespace velun
