#include "data/database/app_database.h"
#include "data/database/schema_upgrade.h"
#include "schema_upgrade_fixtures.h"

#include <gtest/gtest.h>

using namespace velun;
using velun::test::await;
using velun::test::StatementInterrupter;

namespace {

std::unique_ptr<Connection> versionOneInMemory()
{
    auto c = test::openConnection(QStringLiteral(":memory:"));
    c->executeScript(test::versionOneSchema());
    c->executeScript(test::versionOneRows());
    return c;
}

} // namespace

// A failure may strike any statement of the upgrade; the next start runs the steps again from
// the stored version and must end with the same file as an uninterrupted run.
TEST(SchemaUpgradeInterruption, EveryStatementFromVersion1CanFailAndTheNextRunEndsTheSame)
{
    QString clean;
    int total = 0;
    {
        auto c = versionOneInMemory();
        {
            StatementInterrupter counter(*c, [](int, const QString&) { return false; });
            upgradeSchema(*c, 1);
            total = counter.statements();
        }
        clean = test::dumpOf(*c);
    }
    ASSERT_GT(total, 150);

    int failedRuns = 0;
    for (int k = 1; k <= total; ++k) {
        auto c = versionOneInMemory();
        QString interrupted;
        bool failed = false;
        {
            StatementInterrupter at(*c, [k, &interrupted](int n, const QString& sql) {
                if (n == k)
                    interrupted = sql;
                return n == k;
            });
            try {
                upgradeSchema(*c, 1);
            } catch (const std::exception&) {
                failed = true;
            }
            ASSERT_TRUE(at.fired()) << k;
        }
        if (failed) {
            ++failedRuns;
            try {
                upgradeSchema(*c, 1);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "second run after statement " << k << " (" << interrupted.toStdString()
                              << ") failed: " << e.what();
                break;
            }
        }
        EXPECT_EQ(test::dumpOf(*c).toStdString(), clean.toStdString())
            << "interrupted statement " << k << ": " << interrupted.toStdString();
        if (HasFailure())
            break; // one broken point is enough to read
    }
    // Most statements do stop when interrupted; the few that end the upgrade's passed-over
    // statements or finish too fast to notice do not.
    EXPECT_GT(failedRuns, total / 2);
}

// The same on a file, as the program meets it: the first start fails half-way through a
// step, the version stays, and the next start completes the file.
TEST(SchemaUpgradeInterruption, StepInterruptedHalfWayIsCompletedByTheNextStart)
{
    const QString dir = test::freshDir(QStringLiteral("upgrade_interrupted"));
    const QString cleanPath = dir + QStringLiteral("/clean.sqlite");
    const QString path = dir + QStringLiteral("/harnwick_manager.sqlite");
    test::writeFileAt(cleanPath, 25);
    test::writeFileAt(path, 25);
    {
        AppDatabase db(cleanPath);
        EXPECT_EQ(await(db.run([](Connection& c) { return c.userVersion(); })), 49);
    }

    {
        auto c = test::openConnection(path);
        StatementInterrupter at(*c,
            [](int, const QString& sql) { return sql.startsWith(u"CREATE TABLE IF NOT EXISTS custom_field_values"); });
        EXPECT_THROW(upgradeSchema(*c, 25), std::exception);
        EXPECT_TRUE(at.fired());
    }
    {
        auto c = test::openConnection(path);
        EXPECT_EQ(c->userVersion(), 25);
        const SqlRows tables = c->query(
            QStringLiteral("SELECT name FROM sqlite_master WHERE name IN ('delegates', 'custom_field_definitions', "
                           "'custom_field_values') ORDER BY name"));
        ASSERT_EQ(tables.size(), 2) << "the step stopped between its tables";
    }

    AppDatabase db(path);
    EXPECT_EQ(await(db.run([](Connection& c) { return c.userVersion(); })), 49);
    db.close();
    EXPECT_EQ(test::dumpOf(path).toStdString(), test::dumpOf(cleanPath).toStdString());
}
