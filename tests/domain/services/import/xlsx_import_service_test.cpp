/*
 * Runs XlsxImportService against workbooks built in memory and checks both the returned result and
 * the rows left in SQLite. Most tests create a Store, which pairs a new database with a service on
 * it, build bytes with workbook() or from raw sheet XML, import them, and query the tables with
 * plain SQL. Tests that import twice into one Store rely on the earlier state, so their order of
 * steps matters. The helpers share one mapping, whose column order the headings and member rows
 * have to follow. Two modes, og and lf, live side by side in the same tables and must not disturb
 * each other.
 */
#include "core/errors/app_exception.h"
#include "data/database/app_database.h"
#include "formats/xlsx/xlsx_writer.h"
#include "formats/office_crypto/office_crypto.h"
#include "formats/zip/zip_archive.h"
#include "domain/services/xlsx_import_service.h"
#include "python_tools.h"
#include "qstring_printer.h"
#include "test_support.h"
#include "zip_fixtures.h"

#include <gtest/gtest.h>
#include <zip.h>

using namespace velun;
using velun::test::await;

namespace {

// Pairs each field name with the heading looked for in the sheet. The tests below expect iD,
// Nachname and Vorname to be required; the other columns may be missing.
const ColumnMapping mapping {
    { "memberId", "iD" },
    { "lastName", "Nachname" },
    { "firstName", "Vorname" },
    { "city", "Ort" },
    { "birthDate", "Geburtsdatum" },
    { "exitDate", "Austritt" },
};
// Same order as the rows made by member(); a column added here has to be added there too, or
// values land under the wrong heading.
const QList<XlsxValue> memberHeader { QStringLiteral("iD"), QStringLiteral("Nachname"), QStringLiteral("Vorname"),
    QStringLiteral("Ort"), QStringLiteral("Geburtsdatum"), QStringLiteral("Austritt") };
// Local midnight. The tests compare stored dates as seconds since the epoch of such a local
// midnight.
const QDateTime dataDate(QDate(2026, 3, 1), QTime(0, 0));
const QString og = QStringLiteral("og");
const QString lf = QStringLiteral("lf");

// Derives first name and city from the number, so that rows can be told apart: member("1",
// "Acker") gives 1, Acker, Vorn1, Ort1 and two blank date cells.
QList<XlsxValue> member(const QString& id, const QString& last, const XlsxValue& birth = {}, const XlsxValue& exit = {})
{
    return { id, last, QStringLiteral("Vorn") + id, QStringLiteral("Ort") + id, birth, exit };
}

// One database and one service on it, so that a test can import several times and look at what
// each run left behind.
struct Store {
    explicit Store(const QString& name)
        : db(std::make_shared<AppDatabase>(test::freshDir(name) + QStringLiteral("/m.sqlite")))
        , service(db)
    {
    }
    // Blocks until the database has run the statement. The lambda copies `sql`, so it does not
    // depend on the caller's string.
    QList<QVariantList> rows(const QString& sql)
    {
        return await(db->run([sql](Connection& c) { return c.query(sql).rows; }));
    }
    // First column of the first row. Without a row the result is an invalid QVariant, which
    // converts to 0 or an empty text.
    QVariant one(const QString& sql)
    {
        const auto r = rows(sql);
        return r.isEmpty() ? QVariant() : r.first().first();
    }
    // Fixes file name, group name, data date and mapping, leaving the variables of the tests as
    // parameters. By default it imports in og mode, without role sheets or password.
    XlsxImportResult import(const QByteArray& bytes, const QString& mode = QStringLiteral("og"), bool roles = false,
        const std::optional<QString>& password = std::nullopt)
    {
        return await(service.importXlsxWithMapping(bytes, QStringLiteral("mitglieder.xlsx"), QStringLiteral("Gruppe Nord"),
            dataDate, mode, roles, mapping, password));
    }
    // Must stay declared before `service`: members are initialised in declaration order, and the
    // service is constructed from this pointer.
    std::shared_ptr<AppDatabase> db;
    XlsxImportService service;
};

// A workbook with the member sheet and, when given, role sheets (name, header, rows).
struct Sheet {
    QString name;
    QList<QList<XlsxValue>> rows;
};
// Each row goes to the sheet added last, so a sheet's rows must be appended before the next
// addSheet().
QByteArray workbook(const QList<Sheet>& sheets)
{
    XlsxWriter w;
    for (const Sheet& s : sheets) {
        w.addSheet(s.name);
        for (const auto& row : s.rows)
            w.appendRow(row);
    }
    return w.toBytes();
}

// Unpacks a finished workbook and packs the same entries again with encryption. The result is
// still a ZIP container, unlike the output of encryptOfficeFile(), so the importer has to handle
// the two differently.
QByteArray encryptedZip(const QByteArray& plain, std::uint16_t method, const char* password)
{
    ZipArchive archive(plain);
    test::ZipEntries entries;
    for (qint64 i = 0; i < archive.entryCount(); ++i)
        entries.append({ archive.entryName(i), archive.read(i, qint64(1) << 30) });
    return test::makeZip(entries, method, password);
}

// The role columns follow the six member columns, so the first extra value of a role row is at
// index 6.
QList<XlsxValue> roleHeader(std::initializer_list<QString> extra)
{
    QList<XlsxValue> h = memberHeader;
    for (const QString& e : extra)
        h.append(e);
    return h;
}

// Members 1 and 2 are on the member sheet, 3 and 4 only on role sheets. The Vorstand rows cover a
// differing name for member 1, an unreadable date and sort order for member 3, and a row without a
// number. Only `boardPosition` varies, so that a second import can be told from the first.
QByteArray roleWorkbook(const QString& boardPosition)
{
    return workbook({
        { QStringLiteral("Mitglieder"), { memberHeader, member("1", "Acker"), member("2", "Bauer") } },
        { QStringLiteral("Vorstand"),
            { roleHeader({ "#Position", "#ImAmtSeit", "#Sort" }),
                { "1", "Andersname", "X", {}, {}, {}, boardPosition, QStringLiteral("2019-05-01"), QStringLiteral("2") },
                { "3", "Clausen", "Carla", "Kiel", {}, {}, "Kasse", QStringLiteral("gestern"), QStringLiteral("Wort") },
                { {}, "Ohne", "Nummer", {}, {}, {}, "Beisitz", {}, QStringLiteral("1") } } },
        { QStringLiteral("Fraktionsmitglieder"),
            { roleHeader({ "#Position" }), { "2", "Bauer", "Vorn2", {}, {}, {}, "Fraktion" } } },
        { QStringLiteral("Kassenpruefer"), { roleHeader({ "#GewaehltAm", "#Sort" }), { "2", "Bauer", {}, {}, {}, {}, QStringLiteral("2020-01-15"), QStringLiteral("3.0") } } },
        { QStringLiteral("Streikleiter"), { roleHeader({ "#Notiz" }), { "4", "Dorn", "Dana", {}, {}, {}, "Tor 2" } } },
    });
}

// `rows` members numbered from 1000, the second repeating the first.
QByteArray manyRowsRepeatingTheFirst(int rows)
{
    // The loop starts at i = 1, which gives 1000 + 1 - 1 = 1000 again, and i = 2 gives 1001. With
    // `rows` = 2000 the last number is 2998.
    QList<QList<XlsxValue>> sheet { memberHeader, member("1000", "Erst") };
    for (int i = 1; i < rows; ++i)
        sheet.append(member(QString::number(1000 + i - 1), QStringLiteral("Name")));
    return workbook({ { "M", sheet } });
}

} // namespace

TEST(XlsxImportService, RoleSheetsImportMembersAndOfficesAndReimportRotatesThem)
{
    Store s(QStringLiteral("xlsx_roles"));
    // Lower bound for a time set during the import. The second of slack allows for stored times
    // being whole seconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const XlsxImportResult first = s.import(roleWorkbook(QStringLiteral("Vorsitz")), og, true);
    ASSERT_TRUE(first.success) << first.errorMessage.value_or(QString()).toStdString();
    // Two from the member sheet plus numbers 3 and 4 from the role sheets. Member 2 also appears
    // on role sheets but counts once.
    EXPECT_EQ(first.memberCount, 4) << "role-sheet members count too";
    EXPECT_EQ(first.ogName, QStringLiteral("Gruppe Nord"));

    // Member-sheet data win over the role sheet; role-only persons come from the role sheet.
    EXPECT_EQ(s.one("SELECT last_name FROM members WHERE member_id = '1'").toString(), QStringLiteral("Acker"));
    EXPECT_EQ(s.one("SELECT city FROM members WHERE member_id = '3'").toString(), QStringLiteral("Kiel"));
    EXPECT_EQ(s.one("SELECT COUNT(*) FROM members WHERE member_id = '4'").toInt(), 1);

    // Ordering by id gives insertion order, so board[0] is the first Vorstand row and board[1] the
    // second.
    auto board = s.rows("SELECT member_id, position, start_date, sort_order, data_mode FROM board_members ORDER BY id");
    ASSERT_EQ(board.size(), 2) << "Fraktionsmitglieder is ignored beside Vorstand; the row without iD skipped";
    EXPECT_EQ(board[0][1].toString(), QStringLiteral("Vorsitz"));
    // The cell holds the text 2019-05-01, not a date value, and is still stored as the local
    // midnight of that day.
    EXPECT_EQ(board[0][2].toLongLong(), QDateTime(QDate(2019, 5, 1), QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_EQ(board[0][3].toLongLong(), 2);
    EXPECT_EQ(board[1][0].toString(), QStringLiteral("3"));
    EXPECT_GE(board[1][2].toLongLong(), before.toSecsSinceEpoch()) << "unreadable date: the moment of the import";
    EXPECT_EQ(board[1][3].toLongLong(), 0) << "a word gives sort order 0";
    EXPECT_EQ(s.one("SELECT sort_order FROM auditors").toLongLong(), 0) << "3.0 is no whole number";
    EXPECT_EQ(s.one("SELECT elected_date FROM auditors").toLongLong(),
        QDateTime(QDate(2020, 1, 15), QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_EQ(s.one("SELECT notes FROM strike_leaders").toString(), QStringLiteral("Tor 2"));
    // Role-sheet members stay out of this run's change log (first import: no log at all).
    EXPECT_EQ(s.one("SELECT COUNT(*) FROM member_changes").toInt(), 0);

    // Gives the first auditor a dependent record. The reimport below creates a new auditor row,
    // and this record shows whether references follow it.
    const qint64 oldAuditor = s.one("SELECT id FROM auditors").toLongLong();
    // RETURNING makes the insert yield a row, so it fits the query-based rows() helper.
    s.rows(QStringLiteral("INSERT INTO audit_records (auditor_id, audit_date) VALUES (%1, 1) RETURNING id").arg(oldAuditor));

    // Same people with another position text, so the new board rows can be recognised by it.
    const XlsxImportResult second = s.import(roleWorkbook(QStringLiteral("Stellvertretung")), og, true);
    ASSERT_TRUE(second.success) << second.errorMessage.value_or(QString()).toStdString();
    board = s.rows("SELECT member_id, position, end_date IS NULL FROM board_members ORDER BY id");
    // The old offices are ended and not deleted: two closed rows from the first run plus two open
    // ones from the second. A NULL end_date marks an office still held.
    ASSERT_EQ(board.size(), 4);
    EXPECT_FALSE(board[0][2].toBool());
    EXPECT_FALSE(board[1][2].toBool());
    EXPECT_EQ(board[2][1].toString(), QStringLiteral("Stellvertretung"));
    EXPECT_TRUE(board[2][2].toBool());
    EXPECT_TRUE(board[3][2].toBool());
    const auto auditors = s.rows("SELECT id, end_date IS NULL FROM auditors ORDER BY id");
    ASSERT_EQ(auditors.size(), 2);
    EXPECT_FALSE(auditors[0][1].toBool());
    // auditors[1] is the row of the second run, since the query sorts by id.
    EXPECT_EQ(s.one("SELECT auditor_id FROM audit_records").toLongLong(), auditors[1][0].toLongLong())
        << "audit records move to the new auditor row";
    // The strike leader is rotated like the other offices, so one open row remains and not two.
    EXPECT_EQ(s.one("SELECT COUNT(*) FROM strike_leaders WHERE end_date IS NULL").toInt(), 1);
    // Members found only on role sheets (3 and 4) were there before and are there again.
    EXPECT_EQ(s.rows("SELECT member_id, change_type FROM member_changes"), QList<QVariantList>());

    // An lf workbook entering the same number as faction member leaves the og board alone.
    const XlsxImportResult lfRun = s.import(workbook({ { "Mitglieder", { memberHeader, member("1", "Acker") } },
                                                { "Fraktionsmitglieder", { roleHeader({ "#Position" }), { "1", "Acker", {}, {}, {}, {}, "Fraktion" } } } }),
        lf, true);
    ASSERT_TRUE(lfRun.success) << lfRun.errorMessage.value_or(QString()).toStdString();
    // The two open offices of the second og run are untouched, although the lf workbook names
    // member 1 as well.
    EXPECT_EQ(s.one("SELECT COUNT(*) FROM board_members WHERE data_mode = 'og' AND end_date IS NULL").toInt(), 2);
    // This workbook has a Fraktionsmitglieder sheet and no Vorstand sheet, and in lf mode its row
    // ends up in board_members.
    EXPECT_EQ(s.one("SELECT position FROM board_members WHERE data_mode = 'lf'").toString(), QStringLiteral("Fraktion"));
}

TEST(XlsxImportService, RoleSheetsAreIgnoredWhenSwitchedOff)
{
    Store s(QStringLiteral("xlsx_noroles"));
    const XlsxImportResult r = s.import(roleWorkbook(QStringLiteral("Vorsitz")), og, false);
    ASSERT_TRUE(r.success);
    // The same workbook gave 4 with roles switched on; members 3 and 4 are on role sheets only and
    // drop out.
    EXPECT_EQ(r.memberCount, 2);
    EXPECT_EQ(s.one("SELECT COUNT(*) FROM board_members").toInt(), 0);
    // A query on the bytes alone, without importing. Unreadable bytes give false and no exception,
    // as the third call shows.
    EXPECT_TRUE(await(s.service.hasRoleSheets(roleWorkbook(QStringLiteral("x")), std::nullopt)));
    EXPECT_FALSE(await(s.service.hasRoleSheets(workbook({ { "A", { memberHeader } } }), std::nullopt)));
    EXPECT_FALSE(await(s.service.hasRoleSheets(QByteArray("kaputt"), std::nullopt)));
}

TEST(XlsxImportService, LfWorkbookCreatesExitMovementsAndRecordsTheRun)
{
    Store s(QStringLiteral("xlsx_lf"));
    // One old movement for each mode with the same member number: the lf import has to remove the
    // first and leave the second.
    await(s.db->run([](Connection& c) {
        c.execute(QStringLiteral("INSERT INTO movements (member_id, last_name, first_name, movement_type, data_mode) "
                                 "VALUES ('9', 'Alt', 'A', 'entry', 'lf'), ('9', 'Alt', 'A', 'entry', 'og')"));
    }));
    // Members 1 and 2 have exit dates, member 3 has none. Between them are an empty row and one
    // holding just a blank, which must neither end the reading nor count as members. The control
    // character after Clausen has to disappear.
    const QByteArray bytes = workbook({ { "Liste",
        { memberHeader, member("1", "Acker", QDate(1985, 4, 2), QDate(2025, 12, 31)), {},
            member("2", "Bauer", QStringLiteral("02.04.85"), QStringLiteral("15.01.2026")),
            { QStringLiteral(" "), {}, {} }, member("3", "Clausen\x1a", QStringLiteral("02041985")) } } });
    const XlsxImportResult r = s.import(bytes, lf);
    ASSERT_TRUE(r.success) << r.errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(r.memberCount, 3);

    // The LEFT JOIN keeps a movement even when no lf member matches it. Its mb.id would then be
    // NULL, so the comparison of the first two columns would reveal a wrong link.
    const auto moves = s.rows("SELECT m.member_table_id, mb.id, m.movement_type, m.exit_date, m.is_active, "
                              "m.import_record_id, m.city FROM movements m LEFT JOIN members mb ON mb.member_id = "
                              "m.member_id AND mb.data_mode = 'lf' WHERE m.data_mode = 'lf' ORDER BY m.member_id");
    // One for each member with an exit date; the seeded lf entry of member 9 is gone.
    ASSERT_EQ(moves.size(), 2);
    for (const auto& m : moves) {
        EXPECT_EQ(m[0], m[1]);
        EXPECT_EQ(m[2].toString(), QStringLiteral("exit"));
        EXPECT_FALSE(m[4].toBool());
        // Exit movements made from a member workbook carry no reference to the import record of
        // the run.
        EXPECT_TRUE(m[5].isNull());
    }
    EXPECT_EQ(moves[0][3].toLongLong(), QDateTime(QDate(2025, 12, 31), QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_EQ(s.one("SELECT COUNT(*) FROM movements WHERE data_mode = 'og'").toInt(), 1) << "other mode kept";

    // Dates: a date cell, a day.month.year text with a two-digit year, eight digits.
    EXPECT_EQ(s.one("SELECT birth_date FROM members WHERE member_id = '1'").toLongLong(),
        QDateTime(QDate(1985, 4, 2), QTime(0, 0)).toSecsSinceEpoch());
    // A two-digit year is taken literally: QDate(85, 4, 2) is the year 85 and not 1985, so the
    // expected number of seconds is negative.
    EXPECT_EQ(s.one("SELECT birth_date FROM members WHERE member_id = '2'").toLongLong(),
        QDateTime(QDate(85, 4, 2), QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_EQ(s.one("SELECT birth_date FROM members WHERE member_id = '3'").toLongLong(),
        QDateTime(QDate(1985, 4, 2), QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_EQ(s.one("SELECT last_name FROM members WHERE member_id = '3'").toString(), QStringLiteral("Clausen"));

    const auto record = s.rows("SELECT import_type, record_count, status, og_name, data_mode FROM import_records");
    ASSERT_EQ(record.size(), 1);
    // The mode shows in the import type: lf_xlsx here, plain xlsx for an og run.
    EXPECT_EQ(record[0][0].toString(), QStringLiteral("lf_xlsx"));
    EXPECT_EQ(record[0][1].toInt(), 3) << "blank rows do not count";
    EXPECT_EQ(record[0][2].toString(), QStringLiteral("success"));
    // An lf import stores the group name in its own settings column and leaves og_name unset.
    EXPECT_EQ(s.one("SELECT lf_wahlbetrieb FROM settings").toString(), QStringLiteral("Gruppe Nord"));
    EXPECT_TRUE(s.one("SELECT og_name FROM settings").isNull());
}

TEST(XlsxImportService, OgWorkbookWritesSettingsAndClearsOgMovements)
{
    Store s(QStringLiteral("xlsx_og"));
    await(s.db->run([](Connection& c) {
        // Together with the next statement this works whether or not a settings row exists: an
        // existing row is updated and the insert adds nothing; without one, the update touches
        // nothing and the insert creates it.
        c.execute(QStringLiteral("UPDATE settings SET og_name = 'Alt'"));
        c.execute(QStringLiteral("INSERT INTO settings (og_name) SELECT 'Alt' WHERE NOT EXISTS (SELECT 1 FROM settings)"));
        c.execute(QStringLiteral("INSERT INTO movements (member_id, last_name, first_name, movement_type, data_mode) "
                                 "VALUES ('9', 'Alt', 'A', 'entry', 'og')"));
    }));
    // The member has an exit date on purpose: in lf mode it would produce a movement, in og mode
    // it must not.
    const XlsxImportResult r = s.import(workbook({ { "M", { memberHeader, member("1", "Acker", {}, QDate(2025, 1, 1)) } } }));
    ASSERT_TRUE(r.success) << r.errorMessage.value_or(QString()).toStdString();
    const auto st = s.rows("SELECT og_name, import_mode, xlsx_og_name, xlsx_data_date FROM settings");
    EXPECT_EQ(st[0][0].toString(), QStringLiteral("Gruppe Nord"));
    EXPECT_EQ(st[0][1].toString(), QStringLiteral("xlsx"));
    EXPECT_EQ(st[0][2].toString(), QStringLiteral("Gruppe Nord"));
    EXPECT_EQ(st[0][3].toLongLong(), dataDate.toSecsSinceEpoch());
    // Zero covers two things: the seeded og movement was cleared, and the exit date of member 1
    // produced no new one.
    EXPECT_EQ(s.one("SELECT COUNT(*) FROM movements").toInt(), 0) << "og: no exit movements";
    EXPECT_EQ(s.one("SELECT import_type FROM import_records").toString(), QStringLiteral("xlsx"));
}

TEST(XlsxImportService, FailuresGiveTheirMessagesAndChangeNothing)
{
    Store s(QStringLiteral("xlsx_fail"));
    // Imported once before the failures, so that there is data which a badly handled failure could
    // destroy.
    const QByteArray good = workbook({ { "M", { memberHeader, member("1", "Acker") } } });
    ASSERT_TRUE(s.import(good).success);

    // Put in front of errors raised during the import itself. The messages for an unreadable file,
    // missing data and missing columns come without it.
    const QString prefix = QStringLiteral("Fehler beim Importieren: ");
    const QString protectedText = QStringLiteral(
        "Die Datei ist passwortgeschützt. Bitte \"Passwortgeschützt\" aktivieren und das Passwort eingeben.");
    const QString wrongZip = QStringLiteral("Falsches Passwort. Bitte überprüfen Sie das Passwort.");
    const QString unreadable = QStringLiteral("Die Datei kann nicht gelesen werden. Möglicherweise ist sie "
                                              "passwortgeschützt. Bitte \"Passwortgeschützt\" aktivieren und das Passwort eingeben.");
    // Encrypts the whole file in the Office format, so the importer can recognise it as protected
    // and say so, with or without a wrong password being involved.
    const QByteArray office = office_crypto::encryptOfficeFile(good, QStringLiteral("geheim"));
    // `message` is the full expected text, prefix included, since the comparison is for equality.
    struct Case {
        const char* what;
        QByteArray bytes;
        std::optional<QString> password;
        QString message;
    };
    // An empty password on an Office file counts as none. An encrypted ZIP without a password gets
    // the same message as a file that is no workbook at all. When one required column is missing,
    // the message lists all three required ones: the sheet in that case has iD and Nachname and
    // lacks just Vorname.
    const QList<Case> cases {
        { "AES container, wrong password", encryptedZip(good, ZIP_EM_AES_256, "geheim"), QStringLiteral("falsch"),
            prefix + wrongZip },
        { "ZipCrypto container, wrong password", encryptedZip(good, ZIP_EM_TRAD_PKWARE, "geheim"),
            QStringLiteral("falsch"), prefix + wrongZip },
        { "Office file without password", office, std::nullopt, prefix + protectedText },
        { "Office file, empty password", office, QString(), prefix + protectedText },
        { "not a workbook", QByteArray("Nachname;Vorname\n"), std::nullopt, unreadable },
        { "encrypted container without password", encryptedZip(good, ZIP_EM_AES_256, "geheim"), std::nullopt, unreadable },
        { "no data rows", workbook({ { "M", { memberHeader } } }), std::nullopt,
            QStringLiteral("XLSX-Datei enthaelt keine Daten") },
        { "required column missing", workbook({ { "M", { { "iD", "Nachname" }, { "5", "X" } } } }), std::nullopt,
            QStringLiteral("Fehlende Pflichtfelder: iD, Nachname, Vorname") },
        { "same member number twice", workbook({ { "M", { memberHeader, member("5", "A"), member("5", "B") } } }),
            std::nullopt, prefix + QStringLiteral("Die Mitgliedsnummer 5 kommt in der Datei mehrfach vor.") },
        // Fails in its first batch while the mapping still has many to hand on: nothing waits for ever.
        { "a repeated number before many more rows", manyRowsRepeatingTheFirst(2000), std::nullopt,
            prefix + QStringLiteral("Die Mitgliedsnummer 1000 kommt in der Datei mehrfach vor.") },
    };
    // All cases run against the same Store, so anything left behind by one of them would show in
    // the checks of the next.
    for (const Case& c : cases) {
        const XlsxImportResult r = s.import(c.bytes, og, false, c.password);
        EXPECT_FALSE(r.success) << c.what;
        if (!c.message.isEmpty())
            EXPECT_EQ(r.errorMessage.value_or(QString()), c.message) << c.what;
        else
            EXPECT_TRUE(r.errorMessage.value_or(QString()).startsWith(prefix)) << c.what;
        // Checked after each case: the first import's member 1 is still there, and nothing from
        // the failed file has joined it.
        EXPECT_EQ(s.one("SELECT group_concat(member_id) FROM members").toString(), QStringLiteral("1")) << c.what;
    }
    // The failed transaction's record is marked with its message; the first import stays.
    const auto records = s.rows("SELECT status, error_message FROM import_records ORDER BY id");
    // One record for the good import plus one for each of the two repeated-number cases. The other
    // eight fail before a record is written.
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0][0].toString(), QStringLiteral("success"));
    EXPECT_EQ(records[1][0].toString(), QStringLiteral("error"));
    EXPECT_FALSE(records[1][1].toString().isEmpty());

    // Unlike the import, which returns a failed result, reading the headers reports a locked file
    // by throwing.
    EXPECT_THROW(await(s.service.extractHeaders(office, std::nullopt)), ImportException);
}

TEST(XlsxImportService, ProtectedWorkbooksWithTheRightPasswordImport)
{
    Store s(QStringLiteral("xlsx_pw"));
    // The same content is wrapped in four ways, so that each must yield identical counts.
    const QByteArray good = workbook({ { "M", { memberHeader, member("1", "Acker"), member("2", "Bauer") } } });
    // The first entry covers a password given for a file that needs none; it must be ignored and
    // not cause a failure.
    const QList<QPair<const char*, QByteArray>> files {
        { "plain workbook with a password", good },
        { "AES container", encryptedZip(good, ZIP_EM_AES_256, "geheim") },
        { "ZipCrypto container", encryptedZip(good, ZIP_EM_TRAD_PKWARE, "geheim") },
        { "Office-encrypted", office_crypto::encryptOfficeFile(good, QStringLiteral("geheim")) },
    };
    for (const auto& [what, bytes] : files) {
        // Every pass imports into the same database, replacing the members of the pass before, so
        // the count stays at 2.
        const XlsxImportResult r = s.import(bytes, og, false, QStringLiteral("geheim"));
        EXPECT_TRUE(r.success) << what << " " << r.errorMessage.value_or(QString()).toStdString();
        EXPECT_EQ(r.memberCount, 2) << what;
        // Header extraction has its own way in and must unlock the file just as the import does;
        // it returns all six headings.
        EXPECT_EQ(await(s.service.extractHeaders(bytes, QStringLiteral("geheim"))).size(), memberHeader.size()) << what;
    }
}

TEST(XlsxImportService, StatisticsOnlyVariantWritesOnlyStatistics)
{
    Store s(QStringLiteral("xlsx_stats"));
    const QByteArray bytes = workbook({ { "M", { memberHeader, member("1", "Acker"), {}, member("2", "Bauer") } } });
    // The last argument selects the statistics-only run. Role sheets are switched on as well, but
    // the members table and the import records must still stay empty.
    const XlsxImportResult r = await(s.service.importXlsxWithMapping(
        bytes, QStringLiteral("alt.xlsx"), QStringLiteral("Nord"), dataDate, og, true, mapping, std::nullopt, true));
    ASSERT_TRUE(r.success) << r.errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(r.memberCount, 2);
    EXPECT_EQ(s.one("SELECT COUNT(*) FROM members").toInt(), 0);
    EXPECT_EQ(s.one("SELECT COUNT(*) FROM import_records").toInt(), 0);
    // The blank row between the two members is left out of the statistics too.
    EXPECT_EQ(s.one("SELECT member_count FROM member_stat_snapshots WHERE dimension = 'total'").toInt(), 2);

    const QByteArray office = office_crypto::encryptOfficeFile(bytes, QStringLiteral("x"));
    // importXlsx() takes no password, so an encrypted file cannot be opened here and comes back as
    // a failed result that mentions the protection.
    const XlsxImportResult locked = await(s.service.importXlsx(office, QStringLiteral("a.xlsx"), QStringLiteral("Nord"), dataDate, og));
    EXPECT_FALSE(locked.success);
    EXPECT_TRUE(locked.errorMessage.value_or(QString()).contains(QStringLiteral("passwortgeschützt")));
}

TEST(XlsxImportService, HeaderExtractionAcceptsAHeaderOnlySheet)
{
    Store s(QStringLiteral("xlsx_headers"));
    // The import rejects a sheet without data rows, but the headings alone are enough here. The
    // empty second cell must come back as an empty string, because dropping it would shift every
    // later heading by one column. The second sheet has no rows and does not matter.
    const QStringList headers = await(s.service.extractHeaders(
        workbook({ { "M", { { QStringLiteral(" iD "), {}, QStringLiteral("Vorname"), QStringLiteral("\uFEFFNachname\uFEFF"),
                                QStringLiteral("\u00A0Ort\u3000") } } },
            { "Vorstand", {} } }),
        std::nullopt));
    // Trimmed like the text file's headers, byte-order mark and Unicode blanks included.
    EXPECT_EQ(headers, QStringList({ "iD", "", "Vorname", "Nachname", "Ort" }));
    // A try block and not EXPECT_THROW, because the message of the exception is checked too.
    try {
        await(s.service.extractHeaders(workbook({ { "Leer", {} } }), std::nullopt));
        ADD_FAILURE() << "an empty sheet has no headers";
    } catch (const ImportException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("XLSX-Datei enthaelt keine Daten"));
    }
}

// The member sheet is read row by row while the import runs: rows of many batches, blank rows
// and rows out of order (read whole then) give every member once, in row order.
TEST(XlsxImportService, MemberSheetRowsArriveInRowOrderWhateverTheirOrderInTheFile)
{
    // Writes the row XML by hand, because workbook() can only append rows in ascending order. The
    // column letter is 'A' + c, which holds for up to 26 columns.
    const auto row = [](int r, const QStringList& texts) {
        QByteArray xml = "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < texts.size(); ++c)
            xml += "<c r=\"" + QByteArray(1, char('A' + c)) + QByteArray::number(r) + "\" t=\"inlineStr\"><is><t>"
                   + texts[c].toUtf8() + "</t></is></c>";
        return xml + "</row>";
    };
    const QByteArray header = row(1, { "iD", "Nachname", "Vorname" });
    QByteArray many = header;
    // Rows 2 to 251 are 250 rows. Row 120 has cells with nothing but white space and is skipped as
    // blank, so 249 members remain. Each member number equals its row number.
    for (int r = 2; r <= 251; ++r)
        many += r == 120 ? row(r, { " ", "\t" }) : row(r, { QString::number(r), "N", "V" });
    // Row numbers 4, 2, 3 in the file, each with the matching member number, so the expected
    // insertion order is 2,3,4.
    const QByteArray shuffled = header + row(4, { "4", "D", "V" }) + row(2, { "2", "B", "V" }) + row(3, { "3", "C", "V" });
    struct Case {
        const char* what;
        QByteArray sheetData;
        QString ids; // in insertion order
        qint64 rows;
    };
    QStringList manyIds;
    for (int r = 2; r <= 251; ++r)
        if (r != 120)
            manyIds << QString::number(r);
    const Case cases[] = {
        { "many batches and a blank row", many, manyIds.join(u','), 249 },
        { "rows out of order", shuffled, QStringLiteral("2,3,4"), 3 },
    };
    for (const Case& c : cases) {
        // A new database for each case, so that the single import record read below belongs to
        // this case.
        Store s(QStringLiteral("xlsx_rows"));
        const XlsxImportResult r = s.import(test::makeWorkbook(c.sheetData));
        ASSERT_TRUE(r.success) << c.what << " " << r.errorMessage.value_or(QString()).toStdString();
        EXPECT_EQ(r.memberCount, c.rows) << c.what;
        // The inner query sorts by id, so the joined list shows the order in which the members
        // were inserted.
        EXPECT_EQ(s.one("SELECT group_concat(member_id) FROM (SELECT member_id FROM members ORDER BY id)").toString(), c.ids)
            << c.what;
        EXPECT_EQ(s.one("SELECT record_count FROM import_records").toLongLong(), c.rows) << c.what;
    }
}

// Characters XML cannot carry, as writers put them into member workbooks: a reference to NUL
// keeps the rest of its cell (the NUL itself is dropped, as from a text file), and a lone or
// doubly encoded surrogate is one unreadable character, not three.
TEST(XlsxImportService, NulAndSurrogatesInCellsAreReadAsWritten)
{
    // Puts the text into the XML without escaping, so that character references and broken byte
    // sequences reach the reader exactly as given.
    auto cell = [](const char* ref, const QByteArray& text) {
        return "<c r=\"" + QByteArray(ref) + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
    };
    struct Row {
        QByteArray lastName; // as written in the sheet's XML
        QString stored;
    };
    // The bytes eda080 are U+D800 in UTF-8 form, and eda0bdedb880 are the two halves D83D and DE00
    // of one character. Such a pair becomes a single U+FFFD, whether written as bytes or as two
    // references. The last row is the counter-check: an ordinary reference, &#223;, must still
    // give ß.
    const Row rows[] = {
        { "Alt&#0;mann", QStringLiteral("Altmann") },
        { "&#x0000;Berger", QStringLiteral("Berger") },
        { "Chen" + QByteArray::fromHex("eda080") + "-Li", QStringLiteral("Chen\uFFFD-Li") },
        { "Dorn&#xD800;", QStringLiteral("Dorn\uFFFD") },
        { "Eck&#xD83D;&#xDE00;", QStringLiteral("Eck\uFFFD") },
        { "Fink" + QByteArray::fromHex("eda0bdedb880"), QStringLiteral("Fink\uFFFD") },
        { "Gro&#223;", QStringLiteral("Groß") },
    };
    QByteArray sheet = "<row r=\"1\">" + cell("A1", "iD") + cell("B1", "Nachname") + cell("C1", "Vorname") + "</row>";
    // Row 1 is the heading. From here on the row number also serves as the member number, so the
    // seven members are 2 to 8.
    int r = 2;
    for (const Row& row : rows) {
        const QByteArray n = QByteArray::number(r++);
        // The first name has a NUL reference in every row, which shows that the text after it is
        // kept in other columns too.
        sheet += "<row r=\"" + n + "\">" + cell(("A" + n).constData(), n) + cell(("B" + n).constData(), row.lastName)
            + cell(("C" + n).constData(), "Vor&#0;name") + "</row>";
    }
    Store s(QStringLiteral("xlsx_nul_surrogates"));
    const XlsxImportResult result = s.import(test::makeWorkbook(sheet));
    ASSERT_TRUE(result.success) << result.errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(result.memberCount, qint64(std::size(rows)));
    // Member numbers are stored as text; the cast sorts them by value, so that stored[i] lines up
    // with rows[i].
    const auto stored = s.rows(QStringLiteral("SELECT last_name, first_name FROM members ORDER BY CAST(member_id AS INTEGER)"));
    ASSERT_EQ(stored.size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i][0].toString(), rows[i].stored) << rows[i].lastName.constData();
        EXPECT_EQ(stored[i][1].toString(), QStringLiteral("Vorname"));
    }
}

// The escapes a spreadsheet program writes for characters XML cannot carry, in a workbook that
// python3-openpyxl wrote (it puts a text into the sheet as given): each escape is its character,
// the two escapes of a character beyond U+FFFF are that one character, and a surrogate without
// its partner is one U+FFFD whose row the result names.
TEST(XlsxImportService, ExcelEscapesAreReadAsTheirCharacters)
{
    if (!test::pythonHas(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "python3-openpyxl is not installed";
    // `written` is the text as openpyxl puts it into the cell, `stored` what must be in the
    // database afterwards.
    struct Row {
        const char* written;
        QString stored;
    };
    // Hexadecimal digits may be in either case. _x005F_ stands for the underscore itself, so
    // _x005F_x0041_ gives the literal text _x0041_ and not the letter A. An escape without its
    // closing underscore stays as it is. In the Dreh row the halves are in the wrong order, so
    // each is replaced on its own.
    const Row rows[] = {
        { "Zeile_x000D_Umbruch", QStringLiteral("Zeile\rUmbruch") }, // a CR as such would be read as LF
        { "Tab_x0009_Ende", QStringLiteral("Tab\tEnde") },
        { "Lacht _xD83D__xDE00_", QStringLiteral("Lacht \U0001F600") },
        { "klein _xd83d__xde00_", QStringLiteral("klein \U0001F600") },
        { "Rest _xD83D_ fehlt", QStringLiteral("Rest \uFFFD fehlt") },
        { "Dreh _xDE00__xD83D_", QStringLiteral("Dreh \uFFFD\uFFFD") },
        { "_x005F_x0041_ bleibt", QStringLiteral("_x0041_ bleibt") },
        { "Halb _xD83D", QStringLiteral("Halb _xD83D") },
    };
    QStringList written;
    for (const Row& row : rows)
        written << QString::fromUtf8(row.written);
    const QString path = test::freshDir(QStringLiteral("xlsx_escapes")) + QStringLiteral("/mitglieder.xlsx");
    // The names arrive from sys.argv[2] on. Name number i, counted from 0, gets member number i +
    // 1 and lands in sheet row i + 2, below the heading.
    const char* script = R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append(["iD", "Nachname", "Vorname"])
for i, name in enumerate(sys.argv[2:]):
    ws.append([str(i + 1), name, "Vorname"])
wb.save(sys.argv[1])
)";
    const test::PythonRun run = test::runPython(QStringList { QStringLiteral("-c"), QString::fromUtf8(script), path } + written);
    // Checked before the file is read, so that a failed script shows its own error output and not
    // an import error.
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();

    Store s(QStringLiteral("xlsx_escapes_store"));
    const XlsxImportResult result = s.import(test::readFile(path));
    ASSERT_TRUE(result.success) << result.errorMessage.value_or(QString()).toStdString();
    // The affected entries are rows[4] and rows[5], hence sheet rows 4 + 2 = 6 and 5 + 2 = 7. Row
    // 7 has two replaced characters but is named once. The import still succeeds; the note is how
    // the user learns of the loss.
    EXPECT_EQ(result.notes, QStringList { QStringLiteral("Nicht lesbare Zeichen durch \uFFFD ersetzt: Zeilen 6 und 7") });
    const auto stored = s.rows(QStringLiteral("SELECT last_name FROM members ORDER BY CAST(member_id AS INTEGER)"));
    ASSERT_EQ(stored.size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i][0].toString(), rows[i].stored) << rows[i].written;
}
