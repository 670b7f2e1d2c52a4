/*
 * Checks the helper that drops a table's indexes for a bulk insert and creates them again
 * afterwards. The tests construct `DeferredIndexes` inside a transaction, insert rows and then
 * call `rebuild()`; the transaction matters because its rollback restores the indexes when a step
 * in between throws. Index definitions are read from `sqlite_master` and compared before and
 * after. The last test covers only the decision whether dropping pays off, without a database.
 */
#include "data/database/deferred_indexes.h"

#include "data/database/app_database.h"
#include "core/errors/app_exception.h"
#include "import_test_data.h"

#include <gtest/gtest.h>

namespace velun {
namespace {

using test::await;

// Reads the SQL text along with the name, so an index recreated under its old name with other
// columns would be noticed. Sorting by name makes the result independent of creation order.
QList<QVariantList> membersIndexes(AppDatabase& db)
{
    return await(db.run([](Connection& c) {
        return c
            .query(QStringLiteral(
                "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'members' ORDER BY name"))
            .rows;
    }));
}

// Numbers start at 100000 on every call, so two calls with the same mode overlap: `members(1, og)`
// repeats the first row of `members(50, og)`.
QList<MembersCompanion> members(int n, const QString& mode)
{
    QList<MembersCompanion> out;
    for (int i = 0; i < n; ++i) {
        MembersCompanion m = test::memberRow(QString::number(100000 + i));
        m.dataMode = mode;
        out << m;
    }
    return out;
}

TEST(DeferredIndexesTest, RebuildGivesBackTheSameIndexesAndAFailureRollsTheDropBack)
{
    AppDatabase db(test::freshDatabasePath(QStringLiteral("deferred_indexes")));
    const QList<QVariantList> before = membersIndexes(db);
    // Guards the comparisons below, which would also pass if both lists were empty.
    ASSERT_GE(before.size(), 8);

    await(db.transaction([](Connection& c) {
        DeferredIndexes deferred(c, QStringLiteral("members"));
        // Indexes that SQLite creates itself for UNIQUE or PRIMARY KEY constraints have a NULL
        // `sql` and can't be dropped, so the count leaves them out.
        const qint64 left = c.query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                                                   "tbl_name = 'members' AND sql IS NOT NULL"))
                                .rows.value(0)
                                .value(0)
                                .toLongLong();
        EXPECT_EQ(left, 0);
        c.batchInsert<MembersTable>(members(50, QStringLiteral("og")));
        deferred.rebuild();
    }));
    EXPECT_EQ(membersIndexes(db), before);

    // The table's own unique constraint stays: a duplicate still fails, and the rollback
    // brings the dropped indexes back.
    QFuture<void> failing = db.transaction([](Connection& c) {
        DeferredIndexes deferred(c, QStringLiteral("members"));
        // Member 100000 is already stored in og from the first transaction, so this insert
        // violates the constraint.
        c.batchInsert<MembersTable>(members(1, QStringLiteral("og")));
        deferred.rebuild();
    });
    EXPECT_THROW(await(failing), std::exception);
    EXPECT_EQ(membersIndexes(db), before);
    // Still the 50 rows of the first transaction; the failed one added none.
    EXPECT_EQ(await(db.run([](Connection& c) {
        return c.query(QStringLiteral("SELECT count(*) FROM members")).rows.value(0).value(0).toLongLong();
    })),
        50);
}

// Here uniqueness comes from a separate index, not from a table constraint. Once it is dropped,
// the second 'x' goes in unhindered, and the duplicate only shows when `rebuild()` creates the
// unique index again.
TEST(DeferredIndexesTest, ADroppedUniqueIndexFailsItsRebuildOnADuplicate)
{
    AppDatabase db(test::freshDatabasePath(QStringLiteral("deferred_unique")));
    await(db.run([](Connection& c) {
        c.executeScript(QStringLiteral("CREATE TABLE t(a TEXT); CREATE UNIQUE INDEX t_a ON t(a); "
                                       "INSERT INTO t VALUES ('x');"));
    }));
    QFuture<void> failing = db.transaction([](Connection& c) {
        DeferredIndexes deferred(c, QStringLiteral("t"));
        c.execute(QStringLiteral("INSERT INTO t VALUES ('x')"));
        deferred.rebuild();
    });
    try {
        await(failing);
        ADD_FAILURE() << "the duplicate went in";
    } catch (const std::exception& e) {
        EXPECT_EQ(errorText(e), u"Ein Eintrag mit denselben Schlüsselwerten ist bereits gespeichert.");
    }
    const auto left = await(db.run([](Connection& c) {
        return c.query(QStringLiteral("SELECT (SELECT count(*) FROM t), (SELECT count(*) FROM sqlite_master WHERE "
                                      "name = 't_a')"))
            .rows.value(0);
    }));
    // One row and one index: the rollback took out the second 'x' and brought `t_a` back.
    EXPECT_EQ(left, (QVariantList { qint64(1), qint64(1) }));
}

TEST(DeferredIndexesTest, OnlyLargeReplacementsOfMostOfTheTableDropTheIndexes)
{
    struct Case {
        qint64 replaced, table;
        bool worth;
    };
    // Both size and share count. Replacing 999 of 999 rows is too few although it is the whole
    // table, while 1000 of 1000 is enough. With 2000 rows, half of 4000 passes, but about 9 % of
    // 22000 doesn't.
    const Case cases[] = {
        { 999, 999, false }, // small: index updates cost next to nothing
        { 1000, 1000, true },
        { 40000, 40000, true }, // a re-import of one mode alone
        { 2000, 4000, true },
        { 2000, 22000, false }, // a small mode beside a large one
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeferredIndexes::worthIt(c.replaced, c.table), c.worth) << c.replaced << " of " << c.table;
}

} // namespace
} // namespace velun
