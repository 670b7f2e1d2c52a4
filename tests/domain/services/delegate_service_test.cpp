/*
 * Checks delegates and the assignment of members to them on an SQLite file opened for each test.
 * An assignment is kept in the member's phone list entry, the same row that carries the documents
 * mark, so the tests use the phone list service as well and check that neither disturbs the other.
 * Times are set far back before a step, because a later time then shows that the step wrote the
 * row. Names, counts and look-ups are separate for each mode, while deleting a delegate reaches
 * across both.
 */
#include "core/errors/app_exception.h"
#include "data/database/app_database.h"
#include "domain/services/delegate_service.h"
#include "domain/services/phone_list_service.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace velun;
using velun::test::await;

namespace {

// Both services work on the same database, so what one writes the other sees.
struct Store {
    explicit Store(const QString& name)
        : db(std::make_shared<AppDatabase>(test::freshDir(name) + QStringLiteral("/d.sqlite")))
        , service(db)
        , phone(db)
    {
    }
    // Runs before the members are destroyed, so the database is closed while the services still
    // exist.
    ~Store() { db->close(); }

    QStringList names(const QString& mode)
    {
        QStringList out;
        for (const auto& d : await(service.getAllDelegates(mode)))
            out << d.name;
        return out;
    }
    // Gives a default-made record when the id is not in that mode; the caller has to check the id
    // before trusting the other fields.
    DelegateData byId(const QString& mode, qint64 id)
    {
        for (const auto& d : await(service.getAllDelegates(mode))) {
            if (d.id == id)
                return d;
        }
        return {};
    }
    // Entries of both modes by ascending id, so index 0 is the one made first. The tests rely on
    // this when they index the list.
    QList<PhoneListEntryData> entries()
    {
        return await(db->run([](Connection& c) { return c.select<PhoneListEntriesTable>({ .orderBy = "id" }); }));
    }
    // The condition "1 = 1" reaches every entry, and only the two times set here are written;
    // delegate and documents mark stay.
    void stampEntries(const QDateTime& when)
    {
        await(db->run([when](Connection& c) {
            PhoneListEntriesCompanion e;
            e.updatedAt = when;
            e.createdAt = when;
            c.update<PhoneListEntriesTable>(e, "1 = 1");
        }));
    }

    // Must stay the first member: the services are built from it, and members are initialised in
    // the order of their declaration.
    std::shared_ptr<AppDatabase> db;
    DelegateService service;
    PhoneListService phone;
};

// A whole second, so it compares equal after being stored and read back.
const QDateTime longAgo(QDate(2020, 5, 1), QTime(9, 30));

} // namespace

TEST(DelegateService, ListsTheModesDelegatesInByteWiseNameOrder)
{
    Store s("order");
    EXPECT_TRUE(await(s.service.getAllDelegates("og")).isEmpty());
    for (const char* n : { "anna", "Ärger", "Zoe", "Bernd" })
        await(s.service.createDelegate(QString::fromUtf8(n), "og", std::nullopt));
    await(s.service.createDelegate("Aaron", "lf", std::nullopt));
    // By bytes, capitals come before small letters (B is 0x42, Z 0x5A, a 0x61), and "Ä" comes last
    // because its UTF-8 form starts with 0xC3.
    EXPECT_EQ(s.names("og"), (QStringList { "Bernd", "Zoe", "anna", QStringLiteral("Ärger") }));
    EXPECT_EQ(s.names("lf"), QStringList { "Aaron" });
}

TEST(DelegateService, CreateAndUpdateKeepColoursAsUnsignedArgb)
{
    Store s("colours");
    // 4280191205 is 0xFF1E88E5. It lies above 2147483647, so a signed 32-bit number could not hold
    // it and would turn it negative.
    const DelegateData made = await(s.service.createDelegate(" Vada ", "lf", 4280191205LL, QStringLiteral("Nord")));
    EXPECT_GT(made.id, 0);
    EXPECT_EQ(made.name, " Vada "); // callers trim
    EXPECT_EQ(made.dataMode, "lf");
    EXPECT_EQ(made.color, std::optional<qint64>(0xFF1E88E5LL));
    EXPECT_EQ(made.notes, QStringLiteral("Nord"));
    const QVariant stored = await(s.db->run(
        [](Connection& c) { return c.query("SELECT color FROM delegates").rows.at(0).at(0); }));
    // Read from the column itself, because a wrong conversion on writing could be undone by the
    // same one on reading.
    EXPECT_EQ(stored.toLongLong(), 4280191205LL);

    // The same name again is another delegate.
    const DelegateData twin = await(s.service.createDelegate(" Vada ", "lf", std::nullopt));
    EXPECT_NE(twin.id, made.id);
    EXPECT_FALSE(twin.color.has_value());
    EXPECT_FALSE(twin.notes.has_value());

    await(s.db->run([id = made.id](Connection& c) {
        c.execute("UPDATE delegates SET updated_at = ?, created_at = ? WHERE id = ?", { 1000, 1000, id });
    }));
    // An empty optional clears the field here instead of leaving it alone, so a caller must pass
    // the notes and colour it wants to keep.
    await(s.service.updateDelegate(made.id, "Vada M", std::nullopt, std::nullopt));
    await(s.service.updateDelegate(9999, "niemand", std::nullopt, std::nullopt)); // no row: no error
    const DelegateData edited = s.byId("lf", made.id);
    EXPECT_EQ(edited.id, made.id);
    EXPECT_EQ(edited.name, "Vada M");
    EXPECT_FALSE(edited.notes.has_value());
    EXPECT_FALSE(edited.color.has_value());
    EXPECT_EQ(edited.dataMode, "lf");
    EXPECT_EQ(edited.createdAt.toSecsSinceEpoch(), 1000);
    EXPECT_GT(edited.updatedAt.toSecsSinceEpoch(), 1000);

    // The colour is the last argument here, whereas createDelegate takes it before the notes.
    await(s.service.updateDelegate(made.id, "Vada M", std::nullopt, 0xFFD81B60LL));
    EXPECT_EQ(s.byId("lf", made.id).color, std::optional<qint64>(4292352864LL));
}

TEST(DelegateService, AssignmentMakesOrUpdatesTheEntry)
{
    Store s("assign");
    const qint64 a = await(s.service.createDelegate("A", "og", std::nullopt)).id;
    const qint64 b = await(s.service.createDelegate("B", "og", std::nullopt)).id;

    await(s.service.assignDelegate("1", a, "og"));
    // Unassigning a member who has no entry yet makes one without a delegate, hence two entries.
    await(s.service.unassignDelegate("2", "og"));
    ASSERT_EQ(s.entries().size(), 2);
    EXPECT_EQ(s.entries()[0].delegateId, a);
    EXPECT_FALSE(s.entries()[0].hasDocuments);
    EXPECT_FALSE(s.entries()[1].delegateId.has_value());

    // The documents mark is set before the times are put back, so the only write after that is the
    // new assignment. It must change the delegate and updatedAt and leave the mark and createdAt.
    await(s.phone.setDocuments("1", "og", true));
    s.stampEntries(longAgo);
    await(s.service.assignDelegate("1", b, "og"));
    const PhoneListEntryData e = s.entries()[0];
    EXPECT_EQ(e.delegateId, b);
    EXPECT_TRUE(e.hasDocuments);
    EXPECT_EQ(e.createdAt, longAgo);
    EXPECT_GT(e.updatedAt, longAgo);

    await(s.service.unassignDelegate("1", "og"));
    EXPECT_FALSE(s.entries()[0].delegateId.has_value());
    // Unassigning empties the field and keeps the row.
    EXPECT_EQ(s.entries().size(), 2);
}

TEST(DelegateService, CountsAndMembersPerDelegate)
{
    Store s("counts");
    EXPECT_TRUE(await(s.service.getDelegateMemberCounts("og")).isEmpty());
    const qint64 a = await(s.service.createDelegate("A", "og", std::nullopt)).id;
    const qint64 b = await(s.service.createDelegate("B", "og", std::nullopt)).id;
    await(s.service.createDelegate("C", "og", std::nullopt));
    await(s.service.assignDelegate("1", b, "og"));
    await(s.service.assignDelegate("2", a, "og"));
    await(s.service.assignDelegate("3", b, "og"));
    await(s.service.assignDelegate("4", b, "lf")); // other mode
    await(s.service.assignDelegate("5", 777, "og")); // an id that names no delegate still counts
    await(s.phone.setDocuments("6", "og", true)); // entry without delegate

    const MembersByDelegate members = await(s.service.getMembersByDelegate("og"));
    // Three groups: b with 1 and 3, a with 2, and 777 with 5. Member 4 is in the other mode and 6
    // has no delegate.
    ASSERT_EQ(members.size(), 3);
    // Groups stand in the order their first member appears, so b precedes a although a was created
    // earlier.
    EXPECT_EQ(members.entries()[0].first, b); // first occurrence
    EXPECT_EQ(*members.find(b), (QStringList { "1", "3" }));
    EXPECT_EQ(*members.find(a), QStringList { "2" });

    const DelegateMemberCounts counts = await(s.service.getDelegateMemberCounts("og"));
    // C has no members and is missing rather than listed with 0, so a reader must take a missing
    // id as none.
    EXPECT_EQ(counts, (DelegateMemberCounts { { a, 1 }, { b, 2 }, { 777, 1 } }));
    EXPECT_EQ(await(s.service.getDelegateMemberCounts("lf")), (DelegateMemberCounts { { b, 1 } }));
}

TEST(DelegateService, DeletingFreesItsMembersInBothModesWithoutStampingThem)
{
    Store s("delete");
    const qint64 a = await(s.service.createDelegate("A", "og", std::nullopt)).id;
    const qint64 keep = await(s.service.createDelegate("K", "og", std::nullopt)).id;
    await(s.service.assignDelegate("1", a, "og"));
    await(s.service.assignDelegate("2", a, "lf"));
    await(s.service.assignDelegate("3", keep, "og"));
    s.stampEntries(longAgo);

    // The entries stay and only lose their delegate, in "lf" as well, though the delegate was
    // created for "og". Their times must not move, which is why they were set back just before.
    await(s.service.deleteDelegate(a));
    EXPECT_EQ(s.names("og"), QStringList { "K" });
    for (const auto& e : s.entries()) {
        EXPECT_NE(e.delegateId, std::optional<qint64>(a)) << e.memberId.toStdString();
        EXPECT_EQ(e.updatedAt, longAgo);
    }
    // The third entry, of member 3, still has its own delegate.
    EXPECT_EQ(s.entries()[2].delegateId, keep);
}

TEST(DelegateService, FindOrCreateByNameComparesInLowerCaseWithinTheMode)
{
    Store s("find");
    const qint64 upper = await(s.service.createDelegate("VADA", "og", std::nullopt)).id;
    await(s.service.createDelegate("Vada", "og", std::nullopt));
    const qint64 umlaut = await(s.service.createDelegate(QStringLiteral("Ärger"), "og", std::nullopt)).id;
    await(s.service.createDelegate("Zedu", "lf", std::nullopt));

    // "VADA" and "Vada" both match in lower case. The first in name order wins, and "A" sorts
    // before "a".
    EXPECT_EQ(await(s.service.findOrCreateByName("vada", "og")), upper); // first in name order
    // Needs lower case beyond ASCII; SQLite's own lower() would leave "Ä" as it is.
    EXPECT_EQ(await(s.service.findOrCreateByName(QStringLiteral("ärGER"), "og")), umlaut);

    // Another mode's delegate is not found; a leading blank is not trimmed away.
    const qint64 zedu = await(s.service.findOrCreateByName("zedu", "og"));
    // Makes a fourth spelling instead of finding "Vada". The blank (0x20) sorts before every
    // letter, so it comes first in the list.
    const qint64 blank = await(s.service.findOrCreateByName(" Vada", "og"));
    EXPECT_EQ(s.names("og"), (QStringList { " Vada", "VADA", "Vada", "zedu", QStringLiteral("Ärger") }));
    const QList<DelegateData> og = await(s.service.getAllDelegates("og"));
    EXPECT_EQ(og[0].id, blank);
    EXPECT_EQ(og[3].id, zedu);
    EXPECT_FALSE(og[3].color.has_value());
    // The delegate made by the earlier call is now found, so no second one is created.
    EXPECT_EQ(await(s.service.findOrCreateByName("ZEDU", "og")), zedu);
}

TEST(DelegateService, ASecondEntryForTheSameMemberFailsWithTheStoresError)
{
    Store s("unique");
    const qint64 a = await(s.service.createDelegate("A", "og", std::nullopt)).id;
    // Another writer makes the entry between the look-up and the insert.
    await(s.db->run([](Connection& c) {
        // The trigger inserts the same member and mode just before the service's own insert, which
        // then breaks the uniqueness of the pair. A TEMP trigger exists only on the connection
        // that made it, so the service has to write over that same connection for this to work.
        c.execute("CREATE TEMP TRIGGER racer BEFORE INSERT ON phone_list_entries WHEN NEW.member_id = 'race' "
                  "BEGIN INSERT INTO phone_list_entries (member_id, data_mode) VALUES ('race', 'og'); END");
    }));
    try {
        // Caught by hand because the message matters, not only that something is thrown.
        await(s.service.assignDelegate("race", a, "og"));
        FAIL() << "no error";
    } catch (const std::exception& e) {
        // The user gets a sentence about the duplicate key in place of SQLite's own error text.
        EXPECT_EQ(errorText(e), u"Ein Eintrag mit denselben Schlüsselwerten ist bereits gespeichert.");
    }
    // The statement failed as a whole: the racer's row went with it.
    EXPECT_TRUE(s.entries().isEmpty());
}
