/*
 * Runs the role replacements for board members, auditors and strike leaders against a real SQLite
 * file and reads the tables back with plain SQL. The shared pattern is that a replacement ends the
 * person's open row by setting end_date and adds a new open row, so history is kept. The tests
 * look at which row is ended, what the new row carries and what happens to records that point to
 * the old one. Rows are read in id order, so the newest comes last.
 */
#include "data/database/app_database.h"
#include "data/database/tables/auditors_table.h"
#include "data/database/tables/board_members_table.h"
#include "data/database/tables/strike_leaders_table.h"
#include "domain/services/import/role_assignment_import.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace velun;
using velun::test::await;

namespace {

// Opens a database in a fresh directory and makes its asynchronous calls blocking, so a test can
// mix replacements and raw SQL in strict order.
struct Store {
    explicit Store(const QString& name)
        : db(test::freshDir(name) + QStringLiteral("/m.sqlite"))
    {
    }
    QList<QVariantList> rows(const QString& sql)
    {
        // The lambda captures its own copy of the SQL text, so it does not depend on the caller's
        // string when it runs.
        return await(db.run([sql](Connection& c) { return c.query(sql).rows; }));
    }
    void exec(const QString& sql)
    {
        await(db.run([sql](Connection& c) { c.execute(sql); }));
    }
    AppDatabase db;
};

const QDateTime may2019(QDate(2019, 5, 1), QTime(0, 0));

} // namespace

TEST(RoleAssignmentImport, BoardEndsOnlyTheFirstOpenRowOfTheSameDataMode)
{
    Store s(QStringLiteral("role_board"));
    // Two open og rows of the same person, an open lf row, and an ended row.
    s.exec(QStringLiteral("INSERT INTO board_members (member_id, position, start_date, data_mode) VALUES "
                          "('7', 'Vorsitz', 1, 'og'), ('7', 'Kasse', 2, 'og'), ('7', 'Fraktion', 3, 'lf')"));
    s.exec(QStringLiteral("INSERT INTO board_members (member_id, position, start_date, end_date, data_mode) "
                          "VALUES ('7', 'Alt', 0, 5, 'og')"));
    await(RoleAssignmentImport::replaceBoardMember(s.db, QStringLiteral("og"), QStringLiteral("7"),
        QStringLiteral("Beisitz"), 3, may2019));

    // Column 2 is true for an open row. The four inserted rows come first, so rows[4] is the new
    // one.
    const auto rows = s.rows(QStringLiteral(
        "SELECT id, position, end_date IS NULL, data_mode, sort_order, start_date, is_active FROM board_members ORDER BY id"));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_FALSE(rows[0][2].toBool()) << "first open og row ended";
    EXPECT_TRUE(rows[1][2].toBool()) << "second open og row stays open";
    EXPECT_TRUE(rows[2][2].toBool()) << "the lf row is another data set's office";
    EXPECT_EQ(rows[3][5].toLongLong(), 0); // the ended row untouched
    EXPECT_EQ(rows[4][1].toString(), QStringLiteral("Beisitz"));
    EXPECT_TRUE(rows[4][2].toBool());
    EXPECT_EQ(rows[4][3].toString(), QStringLiteral("og"));
    EXPECT_EQ(rows[4][4].toLongLong(), 3);
    EXPECT_EQ(rows[4][5].toLongLong(), may2019.toSecsSinceEpoch());
    EXPECT_TRUE(rows[4][6].toBool());
    // An ended row keeps is_active at 1, so whether an office is still held has to be read from
    // end_date.
    EXPECT_EQ(rows[0][6].toLongLong(), 1) << "is_active never changes";
}

TEST(RoleAssignmentImport, AuditorRecordsAreDeletedOrMovedWithTheEndedRow)
{
    for (const auto handling : { RoleAssignmentImport::AuditRecords::Delete,
             RoleAssignmentImport::AuditRecords::MoveToNewRow }) {
        // Both rounds use the same directory name, so each needs an empty database; leftovers from
        // the first would make the count of two auditors fail.
        Store s(QStringLiteral("role_auditor"));
        const qint64 first = await(RoleAssignmentImport::replaceAuditor(s.db, may2019, QStringLiteral("9"), 1));
        // Both audit records hang on the first row's id, which the next replacement is about to
        // end.
        s.exec(QStringLiteral("INSERT INTO audit_records (auditor_id, audit_date) VALUES (%1, 10), (%1, 20)").arg(first));
        const qint64 second
            = await(RoleAssignmentImport::replaceAuditor(s.db, may2019.addYears(1), QStringLiteral("9"), 2, handling));
        EXPECT_NE(first, second);

        const auto auditors = s.rows(QStringLiteral("SELECT id, end_date IS NULL, sort_order FROM auditors ORDER BY id"));
        ASSERT_EQ(auditors.size(), 2);
        EXPECT_FALSE(auditors[0][1].toBool());
        EXPECT_TRUE(auditors[1][1].toBool());
        EXPECT_EQ(auditors[1][0].toLongLong(), second);
        EXPECT_EQ(auditors[1][2].toLongLong(), 2);

        const auto records = s.rows(QStringLiteral("SELECT auditor_id FROM audit_records"));
        // Delete leaves no audit record behind; the other mode keeps both and points them to the
        // new auditor row.
        if (handling == RoleAssignmentImport::AuditRecords::Delete) {
            EXPECT_TRUE(records.isEmpty());
        } else {
            ASSERT_EQ(records.size(), 2);
            EXPECT_EQ(records[0][0].toLongLong(), second);
            EXPECT_EQ(records[1][0].toLongLong(), second);
        }
    }
}

TEST(RoleAssignmentImport, StrikeLeaderKeepsNotesAndHistory)
{
    Store s(QStringLiteral("role_strike"));
    await(RoleAssignmentImport::replaceStrikeLeader(s.db, QStringLiteral("5"), QStringLiteral("Halle 3"), 0));
    // No notes are passed this time. The new row must store NULL and not inherit "Halle 3", which
    // stays with the ended row.
    await(RoleAssignmentImport::replaceStrikeLeader(s.db, QStringLiteral("5"), std::nullopt, 4));
    const auto rows = s.rows(QStringLiteral("SELECT notes, end_date IS NULL, sort_order FROM strike_leaders ORDER BY id"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("Halle 3"));
    EXPECT_FALSE(rows[0][1].toBool());
    EXPECT_TRUE(rows[1][0].isNull());
    EXPECT_TRUE(rows[1][1].toBool());
    EXPECT_EQ(rows[1][2].toLongLong(), 4);
}
