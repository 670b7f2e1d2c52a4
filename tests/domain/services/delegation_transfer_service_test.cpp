/*
 * Checks how the entries of a delegate's call list get into the phone list, using an SQLite
 * database in a fresh directory. A test seeds members, earlier calls or a delegate as needed,
 * hands imported entries to the transfer service, and reads the outcome back through the phone
 * list service, the delegate service and a direct query on the member table. The services share
 * one database object, so what the transfer writes is visible to the others. The last test goes
 * the whole way: export, reading the file, marking, saving and restoring the state, transfer.
 */
#include "data/database/app_database.h"
#include "domain/services/delegate_service.h"
#include "domain/services/delegation_export_service.h"
#include "domain/services/delegation_transfer_service.h"
#include "domain/services/phone_list_service.h"
#include "member_fixtures.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace velun;
using namespace Qt::StringLiterals;
using velun::test::await;

namespace {

// The services are constructed from db, and C++ initialises members in declaration order, so db
// has to stay declared ahead of them.
struct Store {
    explicit Store(const QString& name)
        : db(std::make_shared<AppDatabase>(test::freshDir(name) + u"/t.sqlite"_s)), transfer(db), phone(db), delegates(db)
    {
    }
    // Closes the database while the services still exist, since members are destroyed after this
    // body has run.
    ~Store() { db->close(); }

    // Sorted by id so that a member inserted by the transfer follows the seeded ones; the first
    // test picks it up with last().
    QList<MemberData> members(const QString& mode = u"og"_s)
    {
        return await(db->run([mode](Connection& c) {
            return c.select<MembersTable>({.where = u"data_mode = ?"_s, .params = {mode}, .orderBy = u"id"_s});
        }));
    }

    std::shared_ptr<AppDatabase> db;
    DelegationTransferService transfer;
    PhoneListService phone;
    DelegateService delegates;
};

// Marks and notes keep their defaults. An entry like this assigns the member to the delegate but
// records no call.
ImportedMember entry(std::optional<QString> id, std::optional<QString> last = std::nullopt)
{
    ImportedMember m;
    m.memberId = std::move(id);
    m.lastName = std::move(last);
    return m;
}

} // namespace

TEST(DelegationTransfer, AssignsCreatesAndRecordsInOneGo)
{
    Store s(u"transfer_main"_s);
    test::insertMembers(*s.db, {test::memberRow(u"1"_s, u"Anna"_s, u"Aktiv"_s),
        test::memberRow(u"2"_s, u"Ina"_s, u"Inaktiv"_s, [](MembersCompanion& m) { m.isActive = false; }),
        test::memberRow(u"3"_s, u"Karl"_s, u"Konflikt"_s), test::memberRow(u"4"_s, u"Bea"_s, u"Behalten"_s),
        test::memberRow(u"9"_s, u"Lf"_s, u"Anderer Modus"_s, [](MembersCompanion& m) { m.dataMode = u"lf"_s; })});
    // The earlier calls turn members 3 and 4 into conflicts, which the decision map passed to
    // transfer settles.
    await(s.phone.addCallRecord(u"3"_s, u"og"_s, u"alt"_s, true));
    await(s.phone.addCallRecord(u"4"_s, u"og"_s, u"bleibt"_s, false));
    const qint64 vada = await(s.delegates.createDelegate(u"Vada"_s, u"og"_s, std::nullopt)).id;

    ImportedMember reached = entry(u"1"_s);
    reached.reached = true;
    ImportedMember inactive = entry(u"2"_s);
    ImportedMember notReached = entry(u"3"_s);
    notReached.notReached = true;
    notReached.callNotes = {u"erste"_s, u"zweite"_s};
    ImportedMember keep = entry(u"4"_s);
    keep.reached = true;
    ImportedMember missing = entry(u"9"_s, u"Neu"_s); // known only in the other mode
    missing.address = u"Weg 1, 10115 Berlin"_s;
    missing.company = u"Werk / Nord"_s;
    missing.mobile = u"0170"_s;
    missing.reached = true;
    // The same member id again, now without a mark: it must lead neither to a second member row
    // nor to another call.
    ImportedMember twice = missing;
    twice.reached = false;
    const QList<ImportedMember> list{reached, inactive, notReached, keep, missing, entry(std::nullopt, u"Ohne"_s), twice};

    // The map says for a member whether the earlier call is kept: false for 3 replaces it, true
    // for 4 leaves it and drops the imported one. The argument before it allows missing members to
    // be created.
    const DelegationTransferCounts counts = await(s.transfer.transfer(
        list, vada, u"og"_s, true, {{u"3"_s, false}, {u"4"_s, true}}));
    // Assigned counts entries, not distinct members: seven entries less the one without an id give
    // 6, although member 9 appears twice. The two added calls belong to 1 and 9; replaced and kept
    // calls are counted apart from them.
    EXPECT_EQ(counts, (DelegationTransferCounts{.assigned = 6, .created = 1, .callsAdded = 2, .replaced = 1, .kept = 1}));
    EXPECT_EQ(DelegationTransferService::successMessage(counts),
        u"6 zugeordnet · 1 neu angelegt · 2 Anrufe · 1 ersetzt · 1 behalten"_s);

    // The new member: once, with the joined texts and an empty first name.
    const QList<MemberData> og = s.members();
    // Four seeded members of mode og plus the new one; the lf row with the same member id is
    // filtered out by the mode.
    ASSERT_EQ(og.size(), 5);
    const MemberData& created = og.last();
    EXPECT_EQ(created.memberId, u"9"_s);
    EXPECT_EQ(created.lastName, u"Neu"_s);
    EXPECT_EQ(created.firstName, u""_s);
    EXPECT_EQ(created.street, u"Weg 1, 10115 Berlin"_s);
    EXPECT_EQ(created.company1, u"Werk / Nord"_s);
    EXPECT_EQ(created.mobilePrivate, u"0170"_s);
    EXPECT_TRUE(created.isActive);
    EXPECT_FALSE(created.isInExitProcess);

    const PhoneListEntries entries = await(s.phone.getAllEntries(u"og"_s));
    // The assignment does not depend on the call: inactive member 2 without a mark and member 4
    // with its kept call get the delegate too.
    for (const char* id : {"1", "2", "3", "4", "9"})
        EXPECT_EQ(entries.value(QString::fromUtf8(id)).delegateId, vada) << id;
    const PhoneCallRecordsByMember calls = await(s.phone.getAllCallRecordsGrouped(u"og"_s));
    ASSERT_EQ(calls.value(u"3"_s).size(), 1); // replaced
    EXPECT_FALSE(calls.value(u"3"_s)[0].reached);
    EXPECT_EQ(calls.value(u"3"_s)[0].notes, u"erste\nzweite"_s);
    ASSERT_EQ(calls.value(u"4"_s).size(), 1); // kept as it was
    EXPECT_EQ(calls.value(u"4"_s)[0].notes, u"bleibt"_s);
    ASSERT_EQ(calls.value(u"1"_s).size(), 1);
    EXPECT_TRUE(calls.value(u"1"_s)[0].reached);
    EXPECT_EQ(calls.value(u"1"_s)[0].notes, std::nullopt);
    EXPECT_FALSE(calls.contains(u"2"_s));
    EXPECT_EQ(calls.value(u"9"_s).size(), 1);
}

TEST(DelegationTransfer, WithoutCreatingMissingMembersTheyAreSkipped)
{
    Store s(u"transfer_skip"_s);
    const qint64 d = await(s.delegates.createDelegate(u"Import"_s, u"og"_s, std::nullopt)).id;
    ImportedMember a = entry(u"7"_s);
    a.reached = true;
    // With false, an unknown id drops the whole entry, so the reached mark on 7 leaves neither an
    // assignment nor a call.
    const auto counts = await(s.transfer.transfer({a, entry(u"8"_s)}, d, u"og"_s, false, {}));
    // Parts with a zero count are left out of the message, except for the assigned part.
    EXPECT_EQ(DelegationTransferService::successMessage(counts), u"0 zugeordnet"_s);
    EXPECT_TRUE(s.members().isEmpty());
    EXPECT_TRUE(await(s.phone.getAllEntries(u"og"_s)).isEmpty());
    EXPECT_TRUE(await(s.phone.getAllCallRecordsGrouped(u"og"_s)).isEmpty());
}

TEST(DelegationTransfer, AFailureUndoesEveryWrite)
{
    Store s(u"transfer_rollback"_s);
    test::insertMembers(*s.db, {test::memberRow(u"1"_s, u"Anna"_s, u"Aktiv"_s)});
    // The trigger makes SQLite refuse the call of member 2. RAISE(ABORT) takes back just the
    // failing statement, so undoing the other writes is left to the transaction around the
    // transfer.
    await(s.db->run([](Connection& c) {
        c.execute(u"CREATE TRIGGER boom BEFORE INSERT ON phone_call_records WHEN NEW.member_id = '2' "
                  "BEGIN SELECT RAISE(ABORT, 'kaputt'); END"_s);
    }));
    const qint64 d = await(s.delegates.createDelegate(u"Vada"_s, u"og"_s, std::nullopt)).id;
    ImportedMember first = entry(u"1"_s);
    first.reached = true;
    ImportedMember failing = entry(u"2"_s, u"Neu"_s);
    failing.reached = true;
    EXPECT_THROW(await(s.transfer.transfer({first, failing}, d, u"og"_s, true, {})), std::exception);
    // The one row left is the seeded member; member 2, which the transfer was allowed to create,
    // must not remain.
    EXPECT_EQ(s.members().size(), 1);
    EXPECT_TRUE(await(s.phone.getAllEntries(u"og"_s)).isEmpty());
    EXPECT_TRUE(await(s.phone.getAllCallRecordsGrouped(u"og"_s)).isEmpty());
}

TEST(DelegationTransfer, RoundTripFromCallListToPhoneList)
{
    Store s(u"transfer_round_trip"_s);
    test::insertMembers(*s.db, {test::memberRow(u"1"_s, u"Jörg"_s, u"Müller"_s), test::memberRow(u"2"_s, u"Zoë"_s, u"Äbel"_s),
        test::memberRow(u"3"_s, u"Ute"_s, u"Offen"_s)});
    const QList<MemberData> members = s.members();
    const DelegateData vada = await(s.delegates.createDelegate(u"Vada"_s, u"og"_s, 4280191205LL));

    // The officer's side: a call list for the delegate.
    const DelegationExportService service;
    const QByteArray file = await(service.exportAsJson({}, vada, u"OG Mitte"_s,
        {DelegationExportField::name, DelegationExportField::callNotes}, members));

    // The delegate's side: open it, mark, keep the state, come back to it.
    DelegationCallList list = DelegationExportService::readCallList(u"delegation_og_Vada_20250307.json"_s, file);
    ASSERT_EQ(list.entries.size(), 3);
    // The list keeps the order in which the members were passed to the export, here by id, so
    // index 0 is member 1 and index 1 is member 2. Member 3 stays unmarked.
    list.entries[0].reached = true;
    list.entries[1].notReached = true;
    // The transfer below works on the decoded copy, so a mark lost on this way would show up in
    // its counts.
    const auto restored = DelegationExportService::decodeImportState(DelegationExportService::encodeImportState(list));
    ASSERT_TRUE(restored);

    // Back into the phone list.
    const qint64 delegateId = await(s.delegates.findOrCreateByName(restored->delegateName->trimmed(), u"og"_s));
    EXPECT_EQ(delegateId, vada.id);
    const auto counts = await(s.transfer.transfer(restored->entries, delegateId, u"og"_s, true, {}));
    // All three members exist, so nothing is created, and two of the three entries carry a mark.
    EXPECT_EQ(counts, (DelegationTransferCounts{.assigned = 3, .callsAdded = 2}));
    const PhoneCallRecordsByMember calls = await(s.phone.getAllCallRecordsGrouped(u"og"_s));
    // value(0) yields a default record if the list is empty, where an index would be out of range.
    EXPECT_TRUE(calls.value(u"1"_s).value(0).reached);
    ASSERT_EQ(calls.value(u"2"_s).size(), 1);
    EXPECT_FALSE(calls.value(u"2"_s)[0].reached);
    EXPECT_FALSE(calls.contains(u"3"_s));
    EXPECT_EQ(await(s.delegates.getDelegateMemberCounts(u"og"_s)).value(vada.id), 3);
}
