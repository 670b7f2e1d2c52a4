/*
 * Checks the queries that list and acknowledge open member changes and the one that prunes old
 * statistics rows. Each test opens its own fresh database file, inserts rows through `batchInsert`
 * inside `db.run`, calls the query under test and compares what is left. Two data modes, `og` and
 * `lf`, sit side by side in the same tables, so each test also shows that a call for one mode
 * leaves the other's rows alone. The expected values are short strings such as `20/city`, which
 * makes order and content visible in a single comparison.
 */
#include "data/database/app_database.h"
#include "data/database/change_log_queries.h"
#include "data/database/tables/member_stat_snapshots_table.h"
#include "database_test_helpers.h"
#include "import_test_data.h"

#include <gtest/gtest.h>

using namespace velun;
using namespace Qt::Literals::StringLiterals;
using velun::test::await;
using velun::test::dataDate;

namespace {

const QString og = QStringLiteral("og");
const QString lf = QStringLiteral("lf");

// An empty `field` gives an added change and leaves the column unset, which `open()` prints as
// `-`. With a field name the row becomes a modified change, printed as `20/city`.
MemberChangesCompanion change(
    const QString& memberId, const QString& mode, const QDateTime& date, const QString& field = QString())
{
    MemberChangesCompanion c;
    c.memberId = memberId;
    c.dataMode = mode;
    c.changeType = field.isEmpty() ? ChangeType::added : ChangeType::modified;
    if (!field.isEmpty())
        c.field = field;
    c.importDate = date;
    return c;
}

// member/field of each open change, in the order returned.
QStringList open(AppDatabase& db, const QString& mode)
{
    QStringList out;
    for (const MemberChangeData& r : await(db.unacknowledgedChanges(mode)))
        out << r.memberId + u'/' + r.field.value_or(u"-"_s);
    return out;
}

MemberStatSnapshotsCompanion stat(const QString& mode, const QDateTime& date, const QString& dimension)
{
    MemberStatSnapshotsCompanion s;
    s.dataMode = mode;
    s.importDate = date;
    s.dimension = dimension;
    // The total row has an empty bucket because it isn't split up; the other dimensions share one
    // sample bucket.
    s.bucket = dimension == StatDimension::total ? QString() : u"Lehrer"_s;
    s.memberCount = 3;
    return s;
}

} // namespace

TEST(ChangeLogQueriesTest, OpenChangesNewestFirstThenByMemberNumberAsText)
{
    AppDatabase db(test::freshDatabasePath(QStringLiteral("open_changes")));
    // With no rows at all the query gives an empty list, not an error.
    EXPECT_TRUE(await(db.unacknowledgedChanges(og)).isEmpty());
    await(db.run([](Connection& c) {
        c.batchInsert<MemberChangesTable>({
            change(u"20"_s, og, dataDate(2024, 2, 1), u"city"_s),
            change(u"100"_s, og, dataDate(2024, 1, 1)),
            change(u"20"_s, og, dataDate(2024, 2, 1), u"street"_s),
            change(u"100"_s, og, dataDate(2024, 2, 1), u"ogName"_s),
            change(u"9"_s, og, dataDate(2024, 2, 1), u"city"_s),
            change(u"1"_s, lf, dataDate(2024, 3, 1)),
        });
    }));
    // The four rows of 1 February come before the January row of member 100. Within that day the
    // numbers compare as text, so 100 < 20 < 9, where numeric order would give 9, 20, 100. The lf
    // row has the latest date of all but doesn't show up here.
    EXPECT_EQ(open(db, og), (QStringList { u"100/ogName"_s, u"20/city"_s, u"20/street"_s, u"9/city"_s, u"100/-"_s }));
    EXPECT_EQ(open(db, lf), (QStringList { u"1/-"_s }));
}

TEST(ChangeLogQueriesTest, AcknowledgingByMemberAndAllStaysInItsMode)
{
    const QString path = test::freshDatabasePath(QStringLiteral("acknowledge"));
    AppDatabase db(path);
    await(db.run([](Connection& c) {
        c.batchInsert<MemberChangesTable>({
            change(u"1"_s, og, dataDate(2024, 2, 1), u"city"_s),
            change(u"1"_s, og, dataDate(2024, 2, 1), u"street"_s),
            change(u"2"_s, og, dataDate(2024, 2, 1)),
            change(u"1"_s, lf, dataDate(2024, 2, 1)),
            change(u"3"_s, lf, dataDate(2024, 2, 1)),
        });
    }));

    // One call closes both open fields of member 1, city and street, and leaves member 2 open.
    await(db.acknowledgeMemberChanges(u"1"_s, og));
    EXPECT_EQ(open(db, og), (QStringList { u"2/-"_s }));
    EXPECT_EQ(open(db, lf), (QStringList { u"1/-"_s, u"3/-"_s })) << "the same number in the other mode stays open";
    await(db.acknowledgeMemberChanges(u"1"_s, og)); // again, and for unknown members: no effect, no error
    await(db.acknowledgeMemberChanges(u"77"_s, og));

    await(db.acknowledgeAllChanges(lf));
    EXPECT_TRUE(open(db, lf).isEmpty());
    EXPECT_EQ(open(db, og), (QStringList { u"2/-"_s }));
    await(db.acknowledgeAllChanges(og));
    EXPECT_TRUE(open(db, og).isEmpty());

    // Seen rows stay in the table with only their flag changed.
    test::RawSqlite raw(path);
    // Five is every row inserted above, three in og and two in lf, so acknowledging has deleted
    // nothing.
    EXPECT_EQ(raw.value(u"SELECT count(*) FROM member_changes WHERE acknowledged = 1"_s).toInt(), 5);
    EXPECT_EQ(
        raw.value(u"SELECT count(*) FROM member_changes WHERE field = 'street' AND member_id = '1'"_s).toInt(), 1);
}

TEST(ChangeLogQueriesTest, DeletesStatisticsRowsStrictlyBeforeTheDateInOneMode)
{
    AppDatabase db(test::freshDatabasePath(QStringLiteral("delete_stats")));
    const QDateTime day = dataDate(2024, 3, 1);
    await(db.run([=](Connection& c) {
        c.batchInsert<MemberStatSnapshotsTable>({
            stat(og, day.addSecs(-1), StatDimension::activity),
            stat(og, day.addDays(-400), StatDimension::total), // a back-fill's total goes too
            stat(og, day, StatDimension::company), // exactly the date: stays
            stat(og, day.addDays(1), StatDimension::ogName),
            stat(lf, day.addDays(-10), StatDimension::activity),
        });
    }));

    // The cut-off lies 500 days back and the oldest og row only 400, so nothing matches and the
    // count is 0.
    EXPECT_EQ(await(db.deleteStatSnapshotsBefore(og, day.addDays(-500))), 0);
    // Two og rows qualify: the one a single second before the date and the one 400 days before it.
    // The lf row is ten days older than the date but belongs to the other mode.
    EXPECT_EQ(await(db.deleteStatSnapshotsBefore(og, day)), 2);
    EXPECT_EQ(await(db.deleteStatSnapshotsBefore(og, day)), 0);
    const auto left = await(db.run([](Connection& c) {
        QStringList out;
        // Ordering by id keeps the survivors in a fixed sequence, so the list comparison doesn't
        // depend on how SQLite scans the table.
        for (const auto& s : c.select<MemberStatSnapshotsTable>({ .orderBy = u"\"id\""_s }))
            out << s.dataMode + u'/' + s.dimension;
        return out;
    }));
    EXPECT_EQ(left, (QStringList { u"og/company"_s, u"og/ogName"_s, u"lf/activity"_s }));
}
