/*
 * Inserts members through the typed table interface to show that number and mode together form the
 * key, what a second insert does, and which defaults an inserted row receives.
 */
#include "data/database/app_database.h"
#include "data/database/sqlite_exception.h"
#include "data/database/tables/members_table.h"
#include "database_test_helpers.h"

#include <gtest/gtest.h>

using namespace velun;
using velun::test::await;
using velun::test::errorOf;

namespace {

// Sets the fields these tests need and leaves the rest unassigned, so that the column defaults
// apply.
MembersCompanion member(const QString& memberId, const QString& mode)
{
    MembersCompanion c;
    c.memberId = memberId;
    c.lastName = QStringLiteral("Muster");
    c.firstName = QStringLiteral("Erika");
    c.importedAt = QDateTime(QDate(2024, 3, 1), QTime(10, 0));
    c.dataMode = mode;
    return c;
}

} // namespace

TEST(MembersTableTest, OneRowPerMemberNumberAndDataMode)
{
    AppDatabase db(test::freshDir(QStringLiteral("members_unique")) + QStringLiteral("/m.sqlite"));
    const auto rows = await(db.run([](Connection& c) {
        c.insert<MembersTable>(member(QStringLiteral("100"), QStringLiteral("og")));
        c.insert<MembersTable>(member(QStringLiteral("100"), QStringLiteral("lf")));
        // INSERT OR IGNORE keeps the existing row unchanged.
        MembersCompanion again = member(QStringLiteral("100"), QStringLiteral("og"));
        again.lastName = QStringLiteral("Anders");
        // The pair 100 and og is taken, so the insert is skipped and returns 0 instead of failing;
        // the name Anders must not show up below.
        EXPECT_EQ(c.insertOrIgnore<MembersTable>(again), 0);
        return c.select<MembersTable>({ .orderBy = QStringLiteral("\"id\"") });
    }));
    ASSERT_EQ(rows.size(), 2);
    // Row order follows the ids, so og, inserted first, comes first.
    EXPECT_EQ(rows[0].dataMode, u"og");
    EXPECT_EQ(rows[0].lastName, u"Muster");
    EXPECT_EQ(rows[1].dataMode, u"lf");
    // Defaults of the columns left out.
    EXPECT_TRUE(rows[0].isActive);
    EXPECT_FALSE(rows[0].isInExitProcess);
    EXPECT_FALSE(rows[0].sbv.has_value());
    EXPECT_EQ(rows[0].importedAt, QDateTime(QDate(2024, 3, 1), QTime(10, 0)));

    // A plain insert of a taken pair fails instead, and the job reports it as a German message.
    const QString error = errorOf(
        db.run([](Connection& c) { c.insert<MembersTable>(member(QStringLiteral("100"), QStringLiteral("lf"))); }));
    EXPECT_EQ(error, u"Ein Eintrag mit denselben Schlüsselwerten ist bereits gespeichert.");
}
