/*
 * Checks that opening an older database file brings it to schema version 49 without losing or
 * altering its rows. The tests follow one path: a fixture writes a file at an older version, raw
 * SQL adds special rows or damage, AppDatabase opens it, and its first job runs the upgrade. The
 * file is then read again through RawSqlite, past the program's own row types, and compared with
 * rows saved beforehand, with a newly created file or with fixed lists. The order matters: what is
 * to be compared must be read before the opening, since the opening rewrites the file. The last
 * test calls safeAddColumn directly on a table in memory.
 */
#include "data/database/app_database.h"
#include "data/database/schema_upgrade.h"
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
#include "data/database/tables/strike_leaders_table.h"
#include "database_test_helpers.h"
#include "schema_upgrade_fixtures.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <tuple>

using namespace velun;
using velun::test::await;
using velun::test::errorOf;
using velun::test::RawSqlite;

namespace {

// The name goes into the directory and not into the file name, so a test that needs two files,
// such as "v1" and "created", gets two paths although both end in the same file name.
QString dbPath(const QString& name)
{
    return test::freshDir(QStringLiteral("upgrade_") + name) + QStringLiteral("/harnwick_manager.sqlite");
}

// Opens the file as the program does: the first job runs the upgrade.
int openAndReadVersion(const QString& path)
{
    // The AppDatabase lives only for this call, so callers look at the file with RawSqlite after
    // it has been destroyed. A failed upgrade reaches the caller through await instead of a
    // version number.
    AppDatabase db(path);
    return await(db.run([](Connection& c) { return c.userVersion(); }));
}

// A column as the file declares it. The "now" defaults are written three ways, all giving
// whole seconds; a row-id key cannot hold NULL whether or not it says NOT NULL.
QString declarationOf(const QVariantList& info)
{
    // The texts have no outer parentheses because SQLite reports a DEFAULT (expr) in table_info
    // without them. A fourth spelling would not be folded to "now" and would show up as a
    // difference between two files.
    static const QStringList nowForms = {
        QStringLiteral("CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)"),
        QStringLiteral("strftime('%s', 'now')"),
        QStringLiteral("strftime('%s', CURRENT_TIMESTAMP)"),
    };
    // A table_info row holds cid, name, type, notnull, dflt_value and pk, in that order. pk is 0
    // outside the key and otherwise the column's place in it, starting at 1. An id with
    // ("INTEGER", 0, NULL, 1) in the last four places becomes "INTEGER NOT NULL KEY".
    const QString type = info.at(2).toString();
    const bool key = info.at(5).toInt() == 1;
    const bool notNull = info.at(3).toInt() == 1 || (key && type == u"INTEGER");
    QString declaration = type + (notNull ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL"));
    // A column without a DEFAULT clause reports NULL here and gets no DEFAULT part. An INTEGER NOT
    // NULL column with strftime('%s', 'now') becomes "INTEGER NOT NULL DEFAULT now", the same as
    // with the two other spellings.
    if (!info.at(4).isNull()) {
        const QString dflt = info.at(4).toString();
        declaration += QStringLiteral(" DEFAULT ") + (nowForms.contains(dflt) ? QStringLiteral("now") : dflt);
    }
    if (key)
        declaration += QStringLiteral(" KEY");
    return declaration;
}

QMap<QString, QString> columnsOf(RawSqlite& raw, const QString& table)
{
    QMap<QString, QString> out;
    for (const QVariantList& info : raw.rows(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        out.insert(info.at(1).toString(), declarationOf(info));
    return out;
}

// The condition goes into the statement as SQL text, so callers pass fixed conditions. The sorting
// by name lets the result be compared directly with a list written down in the same order.
QStringList namesOf(RawSqlite& raw, const QString& where)
{
    QStringList names;
    for (const QVariantList& r :
        raw.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE %1 ORDER BY name").arg(where)))
        names << r.at(0).toString();
    return names;
}

// SQLite creates sqlite_sequence itself once a table uses AUTOINCREMENT. It belongs to no schema
// step and is left out of the comparison.
QStringList tablesOf(RawSqlite& raw)
{
    return namesOf(raw, QStringLiteral("type = 'table' AND name <> 'sqlite_sequence'"));
}

// Maps index name to its CREATE INDEX text. Indexes that SQLite makes itself for UNIQUE or PRIMARY
// KEY have NULL in the sql column and are passed over, so a UNIQUE inside a table declaration does
// not show up here.
QMap<QString, QString> indexesOf(RawSqlite& raw)
{
    QMap<QString, QString> out;
    for (const QVariantList& r :
        raw.rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")))
        out.insert(r.at(0).toString(), r.at(1).toString());
    return out;
}

// Must stay in name order, since namesOf sorts. The tests compare it with all indexes on members,
// automatic ones included, so a UNIQUE left in the table declaration would add an sqlite_autoindex
// entry and break the match.
QStringList memberIndexNames()
{
    return { QStringLiteral("idx_members_birth_date"), QStringLiteral("idx_members_data_mode"),
        QStringLiteral("idx_members_entry_date"), QStringLiteral("idx_members_is_active"),
        QStringLiteral("idx_members_last_name"), QStringLiteral("idx_members_member_id"),
        QStringLiteral("idx_members_member_id_data_mode"), QStringLiteral("idx_members_mte_since") };
}

// The columns of the rebuilt members table up to version 25.
const QString rebuiltMemberColumns = QStringLiteral(
    "id, member_id, last_name, first_name, street, postal_code, city, state, birth_date, gender, fam_rs, "
    "velun_app_id, email_private, email_aih, phone_private, mobile_private, company1, location1, preferred_location, "
    "work_location, activity, entry_date, exit_date, mte_since, recruiter_last_name, recruiter_first_name, "
    "contribution_group, og_name, salutation, data_mode, is_active, is_in_exit_process, imported_at, "
    "import_record_id, created_at, updated_at");

// Names its columns instead of using *, so that rows read before and after the upgrade have the
// same shape although later steps add columns such as mobile_private2. The order by id makes a
// changed id visible too.
QList<QVariantList> memberRows(RawSqlite& raw)
{
    return raw.rows(QStringLiteral("SELECT %1 FROM members ORDER BY id").arg(rebuiltMemberColumns));
}

// What an interrupted rebuild of an earlier program version leaves: the filled copy, and no
// members table.
void leaveOnlyTheMembersCopy(Connection& c)
{
    // One arg call fills all three %1 markers with the same list, so values are copied by column
    // name and not by position. The '%s' of strftime is untouched, because markers are digits.
    // DROP TABLE takes the indexes of members with it, so the upgrade has to make those again as
    // well.
    c.executeScript(
        QStringLiteral("CREATE TABLE members_new (id INTEGER PRIMARY KEY AUTOINCREMENT, member_id TEXT NOT NULL, "
                       "last_name TEXT NOT NULL, first_name TEXT NOT NULL, street TEXT, postal_code TEXT, city TEXT, "
                       "state TEXT, birth_date INTEGER, gender TEXT, fam_rs TEXT, velun_app_id TEXT, "
                       "email_private TEXT, email_aih TEXT, phone_private TEXT, mobile_private TEXT, company1 TEXT, "
                       "location1 TEXT, preferred_location TEXT, work_location TEXT, activity TEXT, "
                       "entry_date INTEGER, exit_date INTEGER, mte_since INTEGER, recruiter_last_name TEXT, "
                       "recruiter_first_name TEXT, contribution_group TEXT, og_name TEXT, salutation TEXT, "
                       "data_mode TEXT NOT NULL DEFAULT 'og', is_active INTEGER NOT NULL DEFAULT 1, "
                       "is_in_exit_process INTEGER NOT NULL DEFAULT 0, imported_at INTEGER NOT NULL, "
                       "import_record_id INTEGER, created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')), "
                       "updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')));"
                       "INSERT INTO members_new (%1) SELECT %1 FROM members;"
                       "DROP TABLE members;")
            .arg(rebuiltMemberColumns));
}

// Reads each table in full through its row type, so a column the type cannot read has a chance to
// show, which a count(*) would not give. The selects in a braced list run from left to right, so
// the counts stand in the order of the template arguments.
template <class... Tables> QList<qsizetype> typedRowCounts(Connection& c)
{
    return { c.select<Tables>().size()... };
}

} // namespace

// Builds a version 1 file, saves its rows, upgrades it and measures it against a file created
// directly at version 49: first the declarations, then the old values, then the values of added
// columns, and last reading and writing through the program's own types.
TEST(SchemaUpgrade, VersionOneFileEndsLikeANewFileColumnForColumnWithEveryRowKept)
{
    const QString oldPath = dbPath(QStringLiteral("v1"));
    {
        auto c = test::openConnection(oldPath);
        c->executeScript(test::versionOneSchema());
        c->executeScript(test::versionOneRows());
        // A file made by scripts has user_version 0 until it is set; the upgrade chooses its steps
        // by this number.
        c->setUserVersion(1);
    }
    // Table name to the rows of its version 1 columns, read before the first opening. The same
    // column list is used again after the upgrade, so added columns do not disturb the comparison.
    QMap<QString, QList<QVariantList>> before;
    {
        RawSqlite raw(oldPath);
        for (auto it = test::versionOneColumns().begin(); it != test::versionOneColumns().end(); ++it)
            before[it.key()] = raw.rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(it.value(), it.key()));
    }
    {
        AppDatabase db(oldPath);
        const SettingsData s = await(db.getSettings());
        EXPECT_EQ(s.id, 4) << "the file's own settings row is kept, not a new one made";
        EXPECT_EQ(s.ogName, u"OG Nord");
        EXPECT_EQ(s.outdatedDataThresholdDays, 200);
        EXPECT_EQ(s.importMode, u"csv");
        EXPECT_EQ(s.emailSeparator, u"auto");
    }
    // This path is opened without a file having been written there, so its schema comes from
    // creating and serves as the measure for the upgraded one.
    const QString newPath = dbPath(QStringLiteral("created"));
    EXPECT_EQ(openAndReadVersion(newPath), 49);

    RawSqlite upgraded(oldPath);
    RawSqlite created(newPath);
    EXPECT_EQ(upgraded.value(QStringLiteral("PRAGMA user_version")).toInt(), 49);

    // Every table, every column: name, type, NULL rule and default as in a new file.
    const QStringList tables = tablesOf(created);
    // Stops here if the reference file has lost or gained a table; with an empty list the loop
    // below would compare nothing and pass.
    ASSERT_EQ(tables.size(), 18);
    EXPECT_EQ(test::str(tablesOf(upgraded)), test::str(tables));
    for (const QString& table : tables) {
        const QMap<QString, QString> want = columnsOf(created, table);
        const QMap<QString, QString> got = columnsOf(upgraded, table);
        EXPECT_EQ(test::str(got.keys()), test::str(want.keys())) << table.toStdString();
        // A column missing in the upgraded file gives an empty declaration from value(), so it
        // fails here with its table and column name.
        for (auto it = want.begin(); it != want.end(); ++it)
            EXPECT_EQ(got.value(it.key()).toStdString(), it.value().toStdString())
                << (table + u'.' + it.key()).toStdString();
    }

    // Every index of a new file, and the ten that only upgraded files carry.
    const QMap<QString, QString> newIndexes = indexesOf(created);
    // Not const, because take() removes each index that a new file also has. A missing one yields
    // an empty text and fails the comparison; what remains after the loop must be exactly the ten
    // names listed below.
    QMap<QString, QString> upgradedIndexes = indexesOf(upgraded);
    ASSERT_EQ(newIndexes.size(), 20);
    for (auto it = newIndexes.begin(); it != newIndexes.end(); ++it)
        EXPECT_EQ(upgradedIndexes.take(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
    EXPECT_EQ(test::str(upgradedIndexes.keys()),
        test::str({ "idx_audit_records_auditor_id", "idx_auditors_member_id", "idx_custom_field_values_field_def",
            "idx_custom_field_values_member_id", "idx_member_changes_member", "idx_member_changes_mode_ack",
            "idx_member_stat_snapshots_mode_dim", "idx_position_history_member_id", "idx_position_history_type",
            "idx_strike_leaders_member_id" }));

    // Every row with every value of version 1, but for the import left "in_progress", which
    // the opening marks as aborted.
    auto& records = before[QStringLiteral("import_records")];
    for (QVariantList& r : records) {
        // Both values are found by content and not by column position. A row with "in_progress"
        // must also hold "Abbruch", since replace needs a valid position and indexOf gives -1 when
        // nothing is found.
        if (r.contains(QVariant(QStringLiteral("in_progress")))) {
            r.replace(r.indexOf(QVariant(QStringLiteral("in_progress"))), QStringLiteral("error"));
            r.replace(r.indexOf(QVariant(QStringLiteral("Abbruch"))), QStringLiteral("Import abgebrochen"));
        }
    }
    for (auto it = before.begin(); it != before.end(); ++it) {
        EXPECT_EQ(test::str(upgraded.rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY id")
                                              .arg(test::versionOneColumns().value(it.key()), it.key()))),
            test::str(it.value()))
            << it.key().toStdString();
    }
    // Without rows the comparison above would hold for an empty table too; this makes sure that
    // there were members to keep.
    ASSERT_EQ(before.value(QStringLiteral("members")).size(), 3);

    // The added columns: the mode "og" for the old rows, the ranking of open board rows,
    // NULL for member fields of later versions.
    const QVariant null;
    for (const QVariantList& row : upgraded.rows(QStringLiteral(
             "SELECT contribution_group, recruiter_first_name, exit_date, og_name, salutation, "
             "contribution_group_since, address_changed_at, email_changed_at, sbv, mobile_private2, data_mode "
             "FROM members")))
        EXPECT_EQ(
            test::str({ row }), test::str({ { null, null, null, null, null, null, null, null, null, null, "og" } }));
    // Ids 1 and 4 get the ranks 1 and 2, while id 2 keeps 0. Ranks count the open rows, so they do
    // not follow the id: id 4 has rank 2.
    EXPECT_EQ(
        test::str(upgraded.rows(QStringLiteral("SELECT id, data_mode, sort_order FROM board_members ORDER BY id"))),
        test::str({ { 1LL, "og", 1LL }, { 2LL, "og", 0LL }, { 4LL, "og", 2LL } }));
    EXPECT_EQ(test::str(upgraded.rows(QStringLiteral("SELECT DISTINCT data_mode FROM movements"))),
        test::str(QList<QVariantList> { { "og" } }));
    EXPECT_EQ(test::str(upgraded.rows(QStringLiteral("SELECT DISTINCT data_mode FROM import_records"))),
        test::str(QList<QVariantList> { { "og" } }));

    // The settings row: each column added since version 1 holds what a new file's row holds.
    const QStringList settingsColumns = upgraded.columnNames(QStringLiteral("settings"));
    // SELECT * gives its values in the order of columnNames, so value i of this row belongs to
    // settingsColumns[i]. The new file may order its columns differently, so there the position is
    // looked up by name.
    const QVariantList oldRow = upgraded.rows(QStringLiteral("SELECT * FROM settings")).value(0);
    const QStringList newColumns = created.columnNames(QStringLiteral("settings"));
    const QVariantList newRow = created.rows(QStringLiteral("SELECT * FROM settings")).value(0);
    const QStringList versionOne
        = test::versionOneColumns().value(QStringLiteral("settings")).split(QStringLiteral(", "));
    int added = 0;
    for (int i = 0; i < settingsColumns.size(); ++i) {
        if (versionOne.contains(settingsColumns[i]))
            continue;
        ++added;
        EXPECT_EQ(test::valueText(oldRow.value(i)).toStdString(),
            test::valueText(newRow.value(newColumns.indexOf(settingsColumns[i]))).toStdString())
            << settingsColumns[i].toStdString();
    }
    // Makes sure the loop really compared the added columns: a split that matched too many names
    // would skip them silently.
    EXPECT_EQ(added, 54);

    // The program reads and writes every table of the upgraded file through its row types.
    AppDatabase db(oldPath);
    // Taken before the inserts, with its counterpart after them. The database stores whole
    // seconds, so a time it fills in must lie between the two, both ends included.
    const qint64 start = QDateTime::currentSecsSinceEpoch();
    const auto counts = await(db.run([](Connection& c) {
        return typedRowCounts<MembersTable, MovementsTable, BoardMembersTable, AuditorsTable, AuditRecordsTable,
            StrikeLeadersTable, PositionHistoryTable, ImportRecordsTable, SettingsTable, PhoneListEntriesTable,
            PhoneCallRecordsTable, DelegatesTable, CustomFieldDefinitionsTable, CustomFieldValuesTable,
            EhrenamtDocumentsTable, EhrenamtReceivedTable, MemberStatSnapshotsTable, MemberChangesTable>(c);
    }));
    // In the order of the types above: 3 members, 2 movements, 3 board rows, 2 imports and 1
    // settings row. The other thirteen tables are empty.
    EXPECT_EQ(counts, QList<qsizetype>({ 3, 2, 3, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    const QList<MemberData> members = await(db.run([](Connection& c) { return c.select<MembersTable>(); }));
    ASSERT_EQ(members.size(), 3);
    // The three members cover values that are easily damaged on the way: a quote in a name, a
    // character outside Latin script, and a birth date before 1970, stored as the negative number
    // -86400, one day before the epoch.
    EXPECT_EQ(members[1].lastName, u"O'Brien");
    EXPECT_FALSE(members[1].isActive);
    EXPECT_TRUE(members[1].isInExitProcess);
    EXPECT_EQ(members[2].firstName, u"伟");
    EXPECT_EQ(members[2].birthDate, QDateTime::fromSecsSinceEpoch(-86400));

    // One member number in both modes; the current time for columns left out, in whole seconds.
    const auto inserted = await(db.run([](Connection& c) {
        // createdAt is not set, so the database default has to fill it; the same goes for the
        // times of the delegate and the month below. The number 1001 is already taken by a row in
        // mode "og", and only the different mode lets this insert pass.
        MembersCompanion lf;
        lf.memberId = QStringLiteral("1001");
        lf.lastName = QStringLiteral("Müller");
        lf.firstName = QStringLiteral("Anna");
        lf.dataMode = QStringLiteral("lf");
        lf.importedAt = QDateTime::currentDateTime();
        const MemberData member = c.insertReturning<MembersTable>(lf);
        DelegatesCompanion delegate;
        delegate.name = QStringLiteral("Dana");
        const DelegateData d = c.insertReturning<DelegatesTable>(delegate);
        EhrenamtDocumentsCompanion month;
        month.year = 2024;
        month.month = 5;
        const EhrenamtDocumentData e = c.insertReturning<EhrenamtDocumentsTable>(month);
        // strftime returns text, and typeof tells how a value was really stored. With one delegate
        // in the table, a time kept as text in the second column would give "integertext".
        const QString kinds
            = c.query(QStringLiteral("SELECT typeof(created_at) || typeof(updated_at) AS k FROM delegates"))
                  .value(0, u"k")
                  .toString();
        return std::make_tuple(member, d, e, kinds);
    }));
    const qint64 end = QDateTime::currentSecsSinceEpoch();
    const auto& [member, delegate, month, kinds] = inserted;
    EXPECT_EQ(member.dataMode, u"lf");
    EXPECT_GT(member.id, 8);
    for (const QDateTime& t : { member.createdAt, delegate.createdAt, delegate.updatedAt, month.createdAt }) {
        EXPECT_GE(t.toSecsSinceEpoch(), start);
        EXPECT_LE(t.toSecsSinceEpoch(), end);
    }
    EXPECT_EQ(kinds, u"integerinteger");
    // data_mode is left out, so its default "og" applies and the pair of number and mode exists
    // already. The insert must fail, whereas the one with "lf" above went through.
    EXPECT_FALSE(errorOf(db.run([](Connection& c) {
        c.execute(QStringLiteral("INSERT INTO members (member_id, last_name, first_name, imported_at) "
                                 "VALUES ('1001', 'X', 'Y', 0)"));
    })).isEmpty())
        << "one member number stands once per mode";
}

// Proves that the upgrade starts after the stored version and does not repeat earlier steps. One
// column is taken away beforehand, and its continued absence is the evidence.
TEST(SchemaUpgrade, Version48RunsOnlyTheLastStep)
{
    const QString path = dbPath(QStringLiteral("v48"));
    test::writeFileAt(path, 48, {});
    {
        // Without the column of step 48, a run of that step would show.
        RawSqlite raw(path);
        ASSERT_EQ(raw.exec(QStringLiteral("ALTER TABLE settings DROP COLUMN email_subjects")).toStdString(), "");
        // The column of step 49 must not exist yet, or its presence after the opening would prove
        // nothing.
        ASSERT_FALSE(raw.columnNames(QStringLiteral("settings")).contains(u"salutations"));
    }
    EXPECT_EQ(openAndReadVersion(path), 49);
    RawSqlite raw(path);
    const QStringList columns = raw.columnNames(QStringLiteral("settings"));
    // ALTER TABLE ADD COLUMN appends, so the column of the last step stands last. No default is
    // filled in for the existing row, which reads NULL below.
    EXPECT_EQ(columns.last(), u"salutations");
    EXPECT_FALSE(columns.contains(u"email_subjects"));
    EXPECT_TRUE(raw.value(QStringLiteral("SELECT salutations FROM settings")).isNull());
    EXPECT_EQ(raw.value(QStringLiteral("SELECT og_name FROM settings")).toString(), u"OG Nord");
}

// A file with a version above 49 must be refused before anything is written to it. The content is
// a version 1 schema with only the number raised to 50, so the refusal can rest on nothing but the
// number.
TEST(SchemaUpgrade, NewerFileIsNotOpenedAndStaysUnchanged)
{
    const QString path = dbPath(QStringLiteral("v50"));
    {
        auto c = test::openConnection(path);
        c->executeScript(test::versionOneSchema());
        c->executeScript(test::versionOneRows());
        c->setUserVersion(50);
    }
    // Read after the writing connection has gone out of scope. The constructor below does not
    // report the refusal; it arrives as the error of the first job.
    const QByteArray before = test::fileBytes(path);
    AppDatabase db(path);
    const QString error = errorOf(db.getSettings());
    EXPECT_EQ(error,
        u"Die Datenbankdatei stammt von einer neueren Programmversion (Schema 50 statt 49) und wird nicht "
        u"geöffnet; sie bleibt unverändert.");
    EXPECT_EQ(errorOf(db.run([](Connection&) {})), error) << "the refusal is kept for the run";
    // Closed before the bytes are compared, so that a write made while closing would be noticed as
    // well.
    db.close();
    EXPECT_EQ(test::fileBytes(path), before);
}

// Starts at version 17, whose members table allows a number once in the whole table, and checks
// that afterwards the number is unique per mode while rows, ids and indexes are intact.
TEST(SchemaUpgrade, MembersCopyLetsOneMemberNumberStandInBothModes)
{
    const QString path = dbPath(QStringLiteral("v17"));
    test::writeFileAt(path, 17);
    QList<QVariantList> before;
    {
        RawSqlite raw(path);
        // Confirms the starting point: with no UNIQUE in the old declaration, its absence after
        // the upgrade would say nothing about the copy.
        ASSERT_TRUE(raw.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'members'"))
                        .toString()
                        .contains(u"UNIQUE"));
        before = memberRows(raw);
    }
    EXPECT_EQ(openAndReadVersion(path), 49);
    RawSqlite raw(path);
    EXPECT_EQ(test::str(memberRows(raw)), test::str(before)) << "rows keep their id and every value";
    EXPECT_FALSE(raw.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'members'"))
                     .toString()
                     .contains(u"UNIQUE"));
    EXPECT_EQ(test::str(namesOf(raw, QStringLiteral("type = 'index' AND tbl_name = 'members'"))),
        test::str(memberIndexNames()));
    EXPECT_TRUE(namesOf(raw, QStringLiteral("name = 'members_new'")).isEmpty());
    // A row under this number would be a leftover of the upgrade's own trial insert and would
    // count as a member in the program.
    EXPECT_EQ(
        raw.value(QStringLiteral("SELECT count(*) FROM members WHERE member_id = '__test_migration_v19__'")).toInt(),
        0);
    // The mode "og" already has the number 1001. An empty error text means the insert was
    // accepted; with the old declaration it would be refused.
    EXPECT_EQ(raw.exec(QStringLiteral("INSERT INTO members (member_id, last_name, first_name, data_mode, imported_at) "
                                      "VALUES ('1001', 'Müller', 'Anna', 'lf', 0)"))
                  .toStdString(),
        "");
}

TEST(SchemaUpgrade, FailedMembersCopyKeepsTheOldTable)
{
    // An old table without the unique member number, holding one number twice in one mode:
    // the unique index of steps 17 and 18 cannot be made, the copy is rolled back, and the
    // table stays as it is, since it takes one member in both modes.
    const QString path = dbPath(QStringLiteral("v17_duplicate"));
    // The altered schema text is what lets the second 1001 in. If the phrase were not found,
    // replace would leave the text as it is and the extra row with id 9 would be refused by
    // UNIQUE.
    QString schema = test::versionOneSchema();
    schema.replace(QStringLiteral("member_id TEXT NOT NULL UNIQUE"), QStringLiteral("member_id TEXT NOT NULL"));
    test::writeFileAt(
        path, 17,
        [](Connection& c) {
            c.executeScript(QStringLiteral("INSERT INTO members (id, member_id, last_name, first_name, imported_at) "
                                           "VALUES (9, '1001', 'Müller', 'Anna (doppelt)', 1700000000)"));
        },
        schema);
    QList<QVariantList> before;
    // The root page is where SQLite keeps the start of a table. Adding columns leaves it alone,
    // while a copy is built on another page as long as the old table exists. An unchanged number
    // therefore shows that the table was not swapped, which equal rows could not show.
    qint64 rootPage = 0;
    {
        RawSqlite raw(path);
        before = memberRows(raw);
        rootPage = raw.value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'members'")).toLongLong();
    }
    // The three rows of version 1 and the duplicate with id 9.
    ASSERT_EQ(before.size(), 4);
    EXPECT_EQ(openAndReadVersion(path), 49);
    RawSqlite raw(path);
    EXPECT_EQ(
        raw.value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'members'")).toLongLong(), rootPage);
    EXPECT_TRUE(raw.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'members'"))
                    .toString()
                    .contains(u"CHECK (is_active IN (0, 1))"));
    EXPECT_EQ(test::str(memberRows(raw)), test::str(before));
    // Neither the half-made copy nor the unique index may remain. The version still reaches 49, so
    // this failure does not stop the upgrade.
    EXPECT_TRUE(namesOf(raw, QStringLiteral("name IN ('members_new', 'idx_members_member_id_data_mode')")).isEmpty());
    EXPECT_EQ(
        raw.value(QStringLiteral("SELECT count(*) FROM members WHERE member_id = '__test_migration_v19__'")).toInt(),
        0);
    // The later steps have to work on the kept table too: the last column added to members must be
    // there.
    EXPECT_EQ(raw.columnNames(QStringLiteral("members")).last(), u"mobile_private2");
}

TEST(SchemaUpgrade, CopyLeftWithoutItsTableByAnEarlierInterruptionIsTakenBack)
{
    // Both the copy of version 18 and the rebuild of version 19 start by dropping a leftover
    // copy; here it is the only one there is.
    for (int version : { 17, 18 }) {
        // Each pass gets its own directory, so the second does not meet the file already upgraded
        // by the first.
        const QString path = dbPath(QStringLiteral("leftover_%1").arg(version));
        QList<QVariantList> before;
        test::writeFileAt(path, version);
        {
            RawSqlite raw(path);
            before = memberRows(raw);
            auto c = test::openConnection(path);
            // From here members_new holds the only copy of the rows, and the file has no members
            // table while its version still says 17 or 18.
            leaveOnlyTheMembersCopy(*c);
        }
        ASSERT_EQ(before.size(), 3);
        EXPECT_EQ(openAndReadVersion(path), 49) << version;
        RawSqlite raw(path);
        EXPECT_EQ(test::str(memberRows(raw)), test::str(before)) << version;
        EXPECT_EQ(test::str(namesOf(raw, QStringLiteral("type = 'index' AND tbl_name = 'members'"))),
            test::str(memberIndexNames()))
            << version;
        EXPECT_TRUE(namesOf(raw, QStringLiteral("name = 'members_new'")).isEmpty()) << version;
    }
}

// Covers both results of the version 19 check on members. The first file still has the
// one-number-per-table rule and must be rebuilt; the second already allows both modes and must be
// left alone.
TEST(SchemaUpgrade, ProbeRebuildsATableThatRefusesTwoModesAndKeepsOneThatTakesThem)
{
    // Version 18 with the old table still in place (its copy had failed).
    const QString refusing = dbPath(QStringLiteral("v18_refusing"));
    test::writeFileAt(refusing, 17);
    {
        // Raising the number by hand skips step 18, so the table with UNIQUE reaches the check of
        // step 19 unchanged.
        auto c = test::openConnection(refusing);
        c->setUserVersion(18);
    }
    QList<QVariantList> before;
    {
        RawSqlite raw(refusing);
        before = memberRows(raw);
    }
    EXPECT_EQ(openAndReadVersion(refusing), 49);
    {
        RawSqlite raw(refusing);
        EXPECT_EQ(test::str(memberRows(raw)), test::str(before));
        // SQLite writes the name in quotes when a table is renamed, so the quoted "members" shows
        // that a copy has taken the old table's place. The comma directly after NOT NULL shows
        // that member_id no longer carries UNIQUE.
        EXPECT_TRUE(
            raw.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'members'"))
                .toString()
                .startsWith(
                    u"CREATE TABLE \"members\" (id INTEGER PRIMARY KEY AUTOINCREMENT, member_id TEXT NOT NULL,"));
        EXPECT_EQ(test::str(namesOf(raw, QStringLiteral("type = 'index' AND tbl_name = 'members'"))),
            test::str(memberIndexNames()));
        EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM members WHERE member_id = '__test_migration_v19__'"))
                      .toInt(),
            0);
        EXPECT_EQ(
            raw.exec(QStringLiteral("INSERT INTO members (member_id, last_name, first_name, data_mode, imported_at) "
                                    "VALUES ('1001', 'Müller', 'Anna', 'lf', 0)"))
                .toStdString(),
            "");
    }

    // Version 18 after a successful copy: the probe passes and the table is not rebuilt.
    const QString taking = dbPath(QStringLiteral("v18_taking"));
    // Here step 18 has really run, in contrast to the file above with its number set by hand. The
    // same root page before and after then means that no second copy was made.
    test::writeFileAt(taking, 18);
    qint64 rootPage = 0;
    {
        RawSqlite raw(taking);
        rootPage = raw.value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'members'")).toLongLong();
    }
    EXPECT_EQ(openAndReadVersion(taking), 49);
    RawSqlite raw(taking);
    EXPECT_EQ(
        raw.value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'members'")).toLongLong(), rootPage);
    EXPECT_EQ(
        raw.value(QStringLiteral("SELECT count(*) FROM members WHERE member_id = '__test_migration_v19__'")).toInt(),
        0);
    // The trial rows are gone and no real member went with them.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM members")).toInt(), 3);
}

// Puts the same four cases into three tables: ids 1 and 7 have an end date, ids 2 and 5 are open.
// The gaps between the ids make sure that a rank is counted and not taken from the id.
TEST(SchemaUpgrade, OpenOfficeRowsAreRankedInIdOrder)
{
    const QString path = dbPath(QStringLiteral("v23"));
    test::writeFileAt(path, 23, {});
    {
        RawSqlite raw(path);
        ASSERT_EQ(
            raw.exec(QStringLiteral(
                         "DELETE FROM board_members;"
                         "INSERT INTO board_members (id, member_id, position, start_date, end_date, data_mode) VALUES "
                         "(1, 'a', 'x', 0, 100, 'og'), (2, 'b', 'x', 0, NULL, 'lf'), (5, 'c', 'x', 0, NULL, 'og'), "
                         "(7, 'd', 'x', 0, 200, 'lf');"
                         "INSERT INTO auditors (id, member_id, elected_date, end_date) VALUES "
                         "(1, 'a', 0, 100), (2, 'b', 0, NULL), (5, 'c', 0, NULL), (7, 'd', 0, 200);"
                         "INSERT INTO strike_leaders (id, member_id, end_date) VALUES "
                         "(1, 'a', 100), (2, 'b', NULL), (5, 'c', NULL), (7, 'd', 200);"))
                .toStdString(),
            "");
    }
    EXPECT_EQ(openAndReadVersion(path), 49);
    RawSqlite raw(path);
    // Open rows are numbered from 1 in id order and ended ones stay at 0, so id 2 gets 1 and id 5
    // gets 2. On the board these two belong to different modes, which shows that the count runs
    // across modes and does not begin again for each.
    const QList<QVariantList> ranks = { { 1LL, 0LL }, { 2LL, 1LL }, { 5LL, 2LL }, { 7LL, 0LL } };
    for (const char* table : { "board_members", "auditors", "strike_leaders" })
        EXPECT_EQ(
            test::str(raw.rows(QStringLiteral("SELECT id, sort_order FROM %1 ORDER BY id").arg(QLatin1String(table)))),
            test::str(ranks))
            << table;
}

// Rows written before these tables had a mode must come out as "lf", not as "og" like the members.
// The unique index on the member number alone has to give way to one on number and mode.
TEST(SchemaUpgrade, PhoneListBelongsToTheWorksUnitAndTakesAMemberOncePerMode)
{
    const QString path = dbPath(QStringLiteral("v35"));
    test::writeFileAt(path, 35, {});
    {
        RawSqlite raw(path);
        ASSERT_EQ(
            raw.exec(QStringLiteral(
                         "INSERT INTO phone_list_entries (member_id, has_documents) VALUES ('1001', 1), ('1003', 0);"
                         "INSERT INTO phone_call_records (member_id, call_date, notes, reached) VALUES "
                         "('1001', 1700000000, 'erreicht', 1), ('1003', 1700000100, NULL, 0);"
                         "INSERT INTO delegates (name, color) VALUES ('Dana', 255);"))
                .toStdString(),
            "");
        // The old index must be there at the start; otherwise its absence after the upgrade would
        // not show that a step removed it.
        ASSERT_TRUE(namesOf(raw, QStringLiteral("type = 'index'")).contains(u"idx_phone_list_entries_member_id"));
    }
    EXPECT_EQ(openAndReadVersion(path), 49);
    RawSqlite raw(path);
    for (const char* table : { "phone_list_entries", "phone_call_records", "delegates" }) {
        // DISTINCT gives exactly one row only if all rows agree, and none for an empty table, so
        // this also shows that the rows survived.
        EXPECT_EQ(test::str(raw.rows(QStringLiteral("SELECT DISTINCT data_mode FROM %1").arg(QLatin1String(table)))),
            test::str(QList<QVariantList> { { "lf" } }))
            << table;
    }
    EXPECT_EQ(
        test::str(raw.rows(QStringLiteral("SELECT member_id, has_documents FROM phone_list_entries ORDER BY id"))),
        test::str({ { "1001", 1LL }, { "1003", 0LL } }));
    const QStringList indexes = namesOf(raw, QStringLiteral("type = 'index' AND tbl_name = 'phone_list_entries'"));
    EXPECT_EQ(test::str(indexes), "idx_phone_list_entries_member_id_data_mode");
    // The two inserts differ only in the mode. 1001 is listed under "lf", so "og" is accepted and
    // a second "lf" must fail on the unique index.
    EXPECT_EQ(raw.exec(QStringLiteral("INSERT INTO phone_list_entries (member_id, data_mode) VALUES ('1001', 'og')"))
                  .toStdString(),
        "");
    EXPECT_TRUE(raw.exec(QStringLiteral("INSERT INTO phone_list_entries (member_id, data_mode) VALUES ('1001', 'lf')"))
                    .contains(u"UNIQUE"));
}

// The last word becomes the last name and the words before it the first name, joined by single
// spaces. The full name itself must stay as it was typed, spaces included.
TEST(SchemaUpgrade, FullNameIsSplitIntoFirstAndLastName)
{
    const QString path = dbPath(QStringLiteral("v36"));
    test::writeFileAt(path, 36, {});
    {
        RawSqlite raw(path);
        // Row 8 mixes separators: char(9) is a tab, char(10) a line break and char(12288) the wide
        // space U+3000. Splitting at plain spaces alone would leave them inside the names.
        ASSERT_EQ(raw.exec(QStringLiteral(
                               "UPDATE settings SET og_person_name = 'Anna Maria  Schmidt' WHERE id = 4;"
                               "INSERT INTO settings (id, og_person_name) VALUES (5, 'Cher'), (6, '   '), (7, NULL), "
                               "(8, ' ' || char(9) || 'Jan' || char(10) || 'de  Vries ' || char(12288));"))
                      .toStdString(),
            "");
    }
    EXPECT_EQ(openAndReadVersion(path), 49);
    RawSqlite raw(path);
    const QVariant null;
    // "Anna Maria  Schmidt" has three words despite the double space and gives "Anna Maria" and
    // "Schmidt". A single word is a first name with an empty last name, while a blank or missing
    // name gives NULL in both columns.
    const QList<QVariantList> expected = {
        { 4LL, "Anna Maria  Schmidt", "Anna Maria", "Schmidt" },
        { 5LL, "Cher", "Cher", "" },
        { 6LL, "   ", null, null },
        { 7LL, null, null, null },
        { 8LL, QStringLiteral(" \tJan\nde  Vries \u3000"), "Jan de", "Vries" },
    };
    EXPECT_EQ(test::str(raw.rows(QStringLiteral(
                  "SELECT id, og_person_name, og_person_first_name, og_person_last_name FROM settings ORDER BY id"))),
        test::str(expected));
    // Tells the empty last name of "Cher" from the NULL of a blank name: typeof would give "null"
    // if nothing had been stored.
    EXPECT_EQ(
        raw.value(QStringLiteral("SELECT typeof(og_person_last_name) FROM settings WHERE id = 5")).toString(), u"text");
}

TEST(SchemaUpgrade, FailedStepKeepsTheVersionAndTheNextStartRunsAgain)
{
    // A foreign table under the name of a later table: its CREATE ... IF NOT EXISTS passes,
    // the index on it fails.
    const QString path = dbPath(QStringLiteral("v42_failing"));
    test::writeFileAt(path, 42, {});
    {
        RawSqlite raw(path);
        // The table has only id and note, so an index on a column of the real member_changes finds
        // nothing to refer to.
        ASSERT_EQ(
            raw.exec(QStringLiteral("CREATE TABLE member_changes (id INTEGER PRIMARY KEY, note TEXT)")).toStdString(),
            "");
    }
    {
        AppDatabase db(path);
        const QString error = errorOf(db.getSettings());
        EXPECT_EQ(error, u"Die Datenbank hat die Anweisung abgelehnt.");
        EXPECT_EQ(errorOf(db.run([](Connection&) {})), error) << "the failed opening holds for the run";
    }
    {
        RawSqlite raw(path);
        EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), 42);
        // The steps are not undone as a whole when one fails. The next start therefore meets
        // tables that exist already, and the steps must be able to run over them.
        EXPECT_TRUE(tablesOf(raw).contains(u"member_stat_snapshots")) << "what ran before the failure stays";
        // Removes the cause, so that the repeated step can create the real table under this name.
        ASSERT_EQ(raw.exec(QStringLiteral("DROP TABLE member_changes")).toStdString(), "");
    }
    EXPECT_EQ(openAndReadVersion(path), 49);
    RawSqlite raw(path);
    // Thirteen columns show that the program's table was made, not the foreign one with two
    // columns kept.
    EXPECT_EQ(raw.columnNames(QStringLiteral("member_changes")).size(), 13);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT og_name FROM settings")).toString(), u"OG Nord");
}

// The cases run one after another on the same table, so their order counts: the columns a and b
// added by the first two stay in the expected list of all later ones.
TEST(SafeAddColumn, AddsOnlyAMissingColumnAndRefusesOtherStatements)
{
    auto c = test::openConnection(QStringLiteral(":memory:"));
    c->executeScript(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)"));
    // Gives each column as "name type", for example "a TEXT", so a changed type is seen as well as
    // a missing or additional column.
    auto columns = [&] {
        QStringList out;
        const SqlRows rows = c->query(QStringLiteral("PRAGMA table_info(t)"));
        for (qsizetype i = 0; i < rows.size(); ++i)
            out << rows.value(i, u"name").toString() + u' ' + rows.value(i, u"type").toString();
        return out;
    };
    struct Case {
        const char* statement;
        const char* error; // nullptr: no error
        QStringList columnsAfter;
    };
    // Space around the statement is accepted, but the keywords must be in capitals, so the
    // lower-case form is refused with its text in the message. A missing table passes this check
    // of the wording, and the refusal then comes from the database.
    const Case cases[] = {
        { "ALTER TABLE t ADD COLUMN a TEXT", nullptr, { "id INTEGER", "name TEXT", "a TEXT" } },
        { "\n   ALTER TABLE t ADD COLUMN b INTEGER NOT NULL DEFAULT 0\n", nullptr,
            { "id INTEGER", "name TEXT", "a TEXT", "b INTEGER" } },
        // An existing column stays as it is, whatever the statement declares.
        { "ALTER TABLE t ADD COLUMN name INTEGER NOT NULL DEFAULT 5", nullptr,
            { "id INTEGER", "name TEXT", "a TEXT", "b INTEGER" } },
        { "alter table t add column c TEXT", "Kein ADD-COLUMN-Statement: alter table t add column c TEXT",
            { "id INTEGER", "name TEXT", "a TEXT", "b INTEGER" } },
        { "DROP TABLE t", "Kein ADD-COLUMN-Statement: DROP TABLE t",
            { "id INTEGER", "name TEXT", "a TEXT", "b INTEGER" } },
        { "ALTER TABLE missing ADD COLUMN c TEXT",
            "Die Datenbank hat die Anweisung abgelehnt.",
            { "id INTEGER", "name TEXT", "a TEXT", "b INTEGER" } },
    };
    for (const Case& k : cases) {
        QString error;
        try {
            safeAddColumn(*c, QString::fromUtf8(k.statement));
        } catch (const std::exception& e) {
            error = errorText(e);
        }
        // The expected text needs to match only the beginning, so a message may go on after it.
        // With nullptr, any error text at all is a failure.
        if (k.error)
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(k.error))) << k.statement << " -> " << error.toStdString();
        else
            EXPECT_TRUE(error.isEmpty()) << k.statement << " -> " << error.toStdString();
        // Also checked after an error: a refused statement must leave the table as the case before
        // left it.
        EXPECT_EQ(test::str(columns()), test::str(k.columnsAfter)) << k.statement;
    }
}
