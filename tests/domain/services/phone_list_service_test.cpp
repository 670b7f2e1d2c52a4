/*
 * Runs the phone list service against a real SQLite database to check its entries, call records
 * and reset. Each test opens its own Store, calls the service and waits for the result, then reads
 * the tables directly or through the service. Two rules run through the tests: an entry is made as
 * soon as something is recorded for a member, and the modes og and lf never share data even for
 * the same member number.
 */
#include "data/database/app_database.h"
#include "domain/services/delegate_service.h"
#include "domain/services/phone_list_service.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace velun;
using velun::test::await;

namespace {

// Both services work on the one database, so db must stay declared before them: members are
// initialised in order of declaration. The name picks the directory of the database file, so each
// test uses its own.
struct Store {
    explicit Store(const QString& name)
        : db(std::make_shared<AppDatabase>(test::freshDir(name) + QStringLiteral("/p.sqlite")))
        , phone(db)
        , delegates(db)
    {
    }
    ~Store() { db->close(); }

    // A call written straight into the table with a chosen date.
    qint64 call(const QString& member, const QString& mode, const QDateTime& when, bool reached,
        std::optional<QString> notes = std::nullopt)
    {
        // Captured by value, so the work does not depend on the caller's arguments. The result is
        // the id of the new row.
        return await(db->run([=](Connection& c) {
            PhoneCallRecordsCompanion r;
            r.memberId = member;
            r.dataMode = mode;
            r.callDate = when;
            r.reached = reached;
            r.notes = notes;
            return c.insert<PhoneCallRecordsTable>(r);
        }));
    }
    QList<PhoneListEntryData> entries()
    {
        // Ordered by id, so rows come in the order they were inserted and last() is the newest.
        return await(db->run([](Connection& c) { return c.select<PhoneListEntriesTable>({ .orderBy = "id" }); }));
    }
    QList<PhoneCallRecordData> calls()
    {
        return await(db->run([](Connection& c) { return c.select<PhoneCallRecordsTable>({ .orderBy = "id" }); }));
    }
    // Sets the stamp of every entry in both modes, not just of one member. A test can then tell a
    // later write by a stamp that has moved on.
    void setEntryUpdatedAt(const QDateTime& when)
    {
        await(db->run([when](Connection& c) {
            PhoneListEntriesCompanion e;
            e.updatedAt = when;
            c.update<PhoneListEntriesTable>(e, "1 = 1");
        }));
    }

    std::shared_ptr<AppDatabase> db;
    PhoneListService phone;
    DelegateService delegates;
};

const QDateTime longAgo(QDate(2020, 5, 1), QTime(9, 30));

} // namespace

TEST(PhoneListService, EntryIsMadeOnFirstUseAndOnlyOnce)
{
    Store s("entry-once");
    EXPECT_TRUE(await(s.phone.getAllEntries("og")).isEmpty());

    const PhoneListEntryData first = await(s.phone.getOrCreateEntry("100", "og"));
    EXPECT_EQ(first.memberId, "100");
    EXPECT_EQ(first.dataMode, "og");
    EXPECT_FALSE(first.hasDocuments);
    EXPECT_FALSE(first.delegateId.has_value());
    // Compares the complete row, so a second call must not touch its stamp either.
    EXPECT_EQ(await(s.phone.getOrCreateEntry("100", "og")), first);
    // The same number in the other mode is another member.
    EXPECT_NE(await(s.phone.getOrCreateEntry("100", "lf")).id, first.id);
    EXPECT_EQ(s.entries().size(), 2);

    const PhoneListEntries og = await(s.phone.getAllEntries("og"));
    EXPECT_EQ(og.keys(), QStringList { "100" });
    EXPECT_FALSE(og.contains("200"));
}

TEST(PhoneListService, DocumentsFlagMakesTheEntryAndStampsIt)
{
    Store s("documents");
    // Switching "no" on a member without an entry still leaves one behind.
    await(s.phone.setDocuments("7", "lf", false));
    ASSERT_EQ(s.entries().size(), 1);
    EXPECT_FALSE(s.entries().first().hasDocuments);

    await(s.phone.setDocuments("8", "lf", true));
    // Puts the entry of member 7 back to 2020 as well. After the next call only member 8 may have
    // a new stamp, even though its flag was already true and does not change.
    s.setEntryUpdatedAt(longAgo);
    await(s.phone.setDocuments("8", "lf", true));
    const PhoneListEntryData e = await(s.phone.getAllEntries("lf")).value("8");
    EXPECT_TRUE(e.hasDocuments);
    EXPECT_GT(e.updatedAt, longAgo);
    EXPECT_EQ(await(s.phone.getAllEntries("lf")).value("7").updatedAt, longAgo);
}

TEST(PhoneListService, RecordingACallEnsuresTheEntryAndLeavesItAlone)
{
    Store s("add-call");
    // Cut to the whole second so that a call date stored without milliseconds still passes: a
    // start at 10:00:00.700 would otherwise be later than a call stored as 10:00:00.
    const QDateTime before = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    await(s.phone.addCallRecord("42", "og", std::nullopt, false));
    ASSERT_EQ(s.entries().size(), 1);
    const QList<PhoneCallRecordData> calls = s.calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].memberId, "42");
    EXPECT_EQ(calls[0].dataMode, "og");
    EXPECT_FALSE(calls[0].reached); // written, not the table's default
    EXPECT_FALSE(calls[0].notes.has_value());
    EXPECT_GE(calls[0].callDate, before);
    EXPECT_LE(calls[0].callDate, QDateTime::currentDateTime());

    // With an old stamp in place, any write to the entry by the second call would show.
    s.setEntryUpdatedAt(longAgo);
    await(s.phone.addCallRecord("42", "og", QStringLiteral("Rückruf Montag"), true));
    EXPECT_EQ(s.entries().size(), 1);
    EXPECT_EQ(s.entries().first().updatedAt, longAgo);
    EXPECT_EQ(s.calls().last().notes, QStringLiteral("Rückruf Montag"));
}

TEST(PhoneListService, CallsAreGroupedPerMemberNewestFirst)
{
    Store s("grouped");
    const QDateTime t0(QDate(2024, 3, 1), QTime(10, 0));
    // Inserted out of date order, so sorting by id would not give the expected list. The lf call
    // is the latest of all and would come first if the modes were mixed.
    const qint64 middle = s.call("1", "og", t0.addDays(1), false);
    const qint64 oldest = s.call("1", "og", t0, true);
    const qint64 newest = s.call("1", "og", t0.addDays(2), true, "zuletzt");
    const qint64 other = s.call("2", "og", t0, false);
    s.call("1", "lf", t0.addDays(5), true);

    const PhoneCallRecordsByMember og = await(s.phone.getAllCallRecordsGrouped("og"));
    EXPECT_EQ(og.size(), 2);
    QList<qint64> ids;
    for (const auto& r : og.value("1"))
        ids << r.id;
    EXPECT_EQ(ids, (QList<qint64> { newest, middle, oldest }));
    EXPECT_EQ(og.value("1").first().notes, QStringLiteral("zuletzt"));
    ASSERT_EQ(og.value("2").size(), 1);
    EXPECT_EQ(og.value("2").first().id, other);
    EXPECT_FALSE(og.contains("3"));
    EXPECT_EQ(await(s.phone.getAllCallRecordsGrouped("lf")).value("1").size(), 1);
}

TEST(PhoneListService, DeletesOneCallOrAllOfAMembersCallsInOneMode)
{
    Store s("delete-calls");
    const QDateTime t0(QDate(2024, 3, 1), QTime(10, 0));
    const qint64 a = s.call("1", "og", t0, true);
    s.call("1", "og", t0.addDays(1), false);
    s.call("1", "lf", t0, true);
    s.call("2", "og", t0, true);

    await(s.phone.deleteCallRecord(a));
    await(s.phone.deleteCallRecord(a)); // gone already: no error
    EXPECT_EQ(s.calls().size(), 3);

    // Of the four calls one is gone already; this removes the other og call of member 1 but
    // neither that member's lf call nor the og call of member 2.
    await(s.phone.deleteCallRecordsForMember("1", "og"));
    QStringList left;
    for (const auto& r : s.calls())
        left << r.memberId + "/" + r.dataMode;
    EXPECT_EQ(left, (QStringList { "1/lf", "2/og" }));
}

TEST(PhoneListService, ResetRemovesTheModesCallsAndEntriesOnly)
{
    Store s("reset");
    const DelegateData d = await(s.delegates.createDelegate("Vada", "og", std::nullopt));
    // The og entries come about in three ways, by assignment, documents flag and call, and the
    // reset must remove all of them. In lf, assignment and call share one entry for member 1, as
    // the size check below shows.
    await(s.delegates.assignDelegate("1", d.id, "og"));
    await(s.phone.setDocuments("2", "og", true));
    await(s.phone.addCallRecord("3", "og", std::nullopt, true));
    await(s.delegates.assignDelegate("1", d.id, "lf"));
    await(s.phone.addCallRecord("1", "lf", QStringLiteral("WB"), true));

    await(s.phone.resetAll("og"));
    EXPECT_TRUE(await(s.phone.getAllEntries("og")).isEmpty());
    EXPECT_TRUE(await(s.phone.getAllCallRecordsGrouped("og")).isEmpty());
    EXPECT_TRUE(await(s.delegates.getDelegateMemberCounts("og")).isEmpty());
    // The delegate stays; the other mode keeps its entry, assignment and call.
    EXPECT_EQ(await(s.delegates.getAllDelegates("og")).size(), 1);
    const PhoneListEntries lf = await(s.phone.getAllEntries("lf"));
    ASSERT_EQ(lf.size(), 1);
    EXPECT_EQ(lf.value("1").delegateId, d.id);
    EXPECT_EQ(await(s.phone.getAllCallRecordsGrouped("lf")).value("1").size(), 1);
}

TEST(PhoneListService, ConnectionFormsRunInsideTheCallersTransaction)
{
    Store s("in-transaction");
    // The forms that take a Connection must not commit on their own. If they did, the entry and
    // the call would survive the exception, which rolls the transaction back and reaches the
    // caller through await.
    EXPECT_THROW(await(s.db->transaction([](Connection& c) {
        PhoneListService::addCallRecord(c, "9", "og", std::nullopt, true);
        PhoneListService::setDocuments(c, "9", "og", true);
        throw std::runtime_error("abgebrochen");
    })),
        std::exception);
    EXPECT_TRUE(s.entries().isEmpty());
    EXPECT_TRUE(s.calls().isEmpty());
}
