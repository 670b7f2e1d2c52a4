/*
 * Exercises the auditor service against a real store: adding, listing, updating, ending and moving
 * auditors, and keeping their audit records. A term is a row in auditors and counts as open while
 * its end_date is NULL; listing, e-mail addresses and ordering look at open terms. Tests prepare
 * states through direct SQL or the store's helpers, act through the service, and then check both
 * its answers and the raw rows.
 */
#include "domain/services/auditor_service.h"
#include "office_store.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace velun;
using namespace velun::test;

namespace {

// A store with the service on top. The base class is built before the members and destroyed after
// them, so db outlives the service that is constructed from it.
struct Auditors : OfficeStore {
    explicit Auditors(const QString& name)
        : OfficeStore(name)
        , service(db)
    {
    }
    // Writes a term past the service, so a test can choose any sort_order, even equal or negative
    // ones. Without an endDate the empty QVariant is bound as NULL, which leaves the term open.
    // Returns the highest id, which is the row just written.
    qint64 insertRow(const QString& memberId, qint64 sortOrder, const QVariant& endDate = {})
    {
        exec(QStringLiteral("INSERT INTO auditors (member_id, elected_date, end_date, sort_order) VALUES (?, 0, ?, ?)"),
            { memberId, endDate, sortOrder });
        return rows(QStringLiteral("SELECT MAX(id) FROM auditors")).first().first().toLongLong();
    }
    QStringList listed()
    {
        // Member ids in the order the service lists them, which lets the tests compare a sequence
        // instead of single sort_order values.
        QStringList out;
        for (const auto& e : await(service.getActiveAuditorsWithDetails()))
            out << e.auditor.memberId;
        return out;
    }
    AuditorService service;
};

} // namespace

TEST(AuditorService, NewAuditorComesLast)
{
    struct Case {
        const char* what;
        QList<qint64> open;
        qint64 expected;
    };
    // The new order is the highest open one plus 1, with 0 assumed when there is none: 2, 5 and 3
    // give 6, and 0 and -2 give 1.
    const Case cases[] = {
        { "none", {}, 1 },
        { "2, 5, 3", { 2, 5, 3 }, 6 },
        { "0 and below", { 0, -2 }, 1 },
    };
    for (const auto& c : cases) {
        // The expected numbers need an empty store for each case; rows left over from the case
        // before would raise the highest order.
        Auditors a(QStringLiteral("auditor_add"));
        for (qint64 order : c.open)
            a.insertRow(QStringLiteral("x"), order);
        // An ended term with order 40 must be ignored, or each case would yield 41.
        a.insertRow(QStringLiteral("ended"), 40, 1);
        const qint64 id = await(a.service.addAuditor(QStringLiteral("7"), day(2023, 5, 4)));
        const auto row = a.rows(
            QStringLiteral("SELECT sort_order, elected_date, end_date, is_active FROM auditors WHERE id = ?"), { id });
        ASSERT_EQ(row.size(), 1) << c.what;
        EXPECT_EQ(row[0][0].toLongLong(), c.expected) << c.what;
        EXPECT_EQ(row[0][1].toLongLong(), secs(2023, 5, 4));
        EXPECT_TRUE(row[0][2].isNull());
        EXPECT_EQ(row[0][3].toLongLong(), 1);
        EXPECT_EQ(a.listed().last(), QStringLiteral("7")) << c.what;
    }
}

TEST(AuditorService, ListNamesByTheOgRowAndCarriesTheTermsRecords)
{
    Auditors a(QStringLiteral("auditor_list"));
    // The lf row comes first in the store; the og row still names the member.
    a.addMember(QStringLiteral("1"), QStringLiteral("Lf"), QStringLiteral("Name"), QStringLiteral("lf"),
        QStringLiteral("lf@x.de"));
    a.addMember(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"), QStringLiteral("og"), QString(),
        QStringLiteral("ada@privat.de"));
    a.addMember(QStringLiteral("2"), QStringLiteral("Ben"), QStringLiteral("Cole"), QStringLiteral("lf"), {},
        QStringLiteral("ben@privat.de"));
    a.addMember(QStringLiteral("3"), QStringLiteral("Cem"), QStringLiteral("Dorn"));
    // Member 1 gets two open terms, so the test can tell whether records are attached by term or
    // by member.
    const qint64 first = a.insertRow(QStringLiteral("1"), 1);
    const qint64 twice = a.insertRow(QStringLiteral("1"), 2);
    a.insertRow(QStringLiteral("2"), 3);
    a.insertRow(QStringLiteral("3"), 4); // no address at all
    a.insertRow(QStringLiteral("9"), 5); // no member row
    await(a.service.addAuditRecord(first, day(2022, 1, 10), {}));
    await(a.service.addAuditRecord(first, day(2023, 1, 10), QStringLiteral(" ok ")));
    await(a.service.addAuditRecord(twice, day(2021, 1, 10), {}));

    // Entries follow sort_order, so the indexes below match the order of the insertRow calls. A
    // term without a member row is still listed, under its number and a note.
    const auto list = await(a.service.getActiveAuditorsWithDetails());
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list[0].displayName(), QStringLiteral("Ada Berg"));
    ASSERT_EQ(list[0].auditRecords.size(), 2);
    // Records come newest first: the one from 2023 was written second but is listed first. Its
    // notes keep their spaces.
    EXPECT_EQ(list[0].auditRecords[0].auditDate, day(2023, 1, 10));
    EXPECT_EQ(list[0].auditRecords[0].notes, QStringLiteral(" ok "));
    EXPECT_FALSE(list[0].auditRecords[1].notes.has_value());
    EXPECT_EQ(list[1].auditRecords.size(), 1) << "records belong to the term, not the member";
    EXPECT_EQ(list[2].displayName(), QStringLiteral("Ben Cole"));
    EXPECT_EQ(list[4].displayName(), QStringLiteral("9 (Nicht gefunden)"));
    EXPECT_TRUE(list[4].auditRecords.isEmpty());

    // An empty AIH address is taken and dropped, even with a private one.
    EXPECT_EQ(await(a.service.getAllAuditorEmails()), QStringList { QStringLiteral("ben@privat.de") });
}

TEST(AuditorService, EndingATermKeepsItsRecordsOutOfSight)
{
    Auditors a(QStringLiteral("auditor_remove"));
    const qint64 id = await(a.service.addAuditor(QStringLiteral("1"), day(2020, 1, 1)));
    // The member has an address, so the empty address list after removal can only come from the
    // ended term.
    a.addMember(QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Berg"), QStringLiteral("og"),
        QStringLiteral("ada@aih.de"));
    await(a.service.addAuditRecord(id, day(2021, 1, 1), {}));
    // Sets the stamp far back, so that a new one is noticed even if the whole test runs within one
    // second.
    a.exec(QStringLiteral("UPDATE auditors SET updated_at = 5"));

    await(a.service.updateAuditor(id, day(2019, 9, 9)));
    auto row = a.rows(QStringLiteral("SELECT elected_date, updated_at FROM auditors"));
    EXPECT_EQ(row[0][0].toLongLong(), secs(2019, 9, 9));
    EXPECT_GT(row[0][1].toLongLong(), 5);

    // Removing sets end_date and deletes neither the term nor its records. is_active stays 1, so
    // it must not be used to tell whether a term is open.
    await(a.service.removeAuditor(id));
    EXPECT_TRUE(a.listed().isEmpty());
    EXPECT_TRUE(await(a.service.getAllAuditorEmails()).isEmpty());
    row = a.rows(QStringLiteral("SELECT end_date IS NOT NULL, is_active FROM auditors"));
    EXPECT_EQ(row[0][0].toInt(), 1);
    EXPECT_EQ(row[0][1].toInt(), 1);
    EXPECT_EQ(a.rows(QStringLiteral("SELECT COUNT(*) FROM audit_records")).first().first().toInt(), 1);

    // Records can still be written by id; unknown ids are no error.
    await(a.service.addAuditRecord(id, day(2022, 1, 1), {}));
    // The highest id is the record just added. Deleting it brings the count back to 1, and the
    // calls with unknown ids must leave it there.
    const qint64 record = a.rows(QStringLiteral("SELECT MAX(id) FROM audit_records")).first().first().toLongLong();
    await(a.service.deleteAuditRecord(record));
    await(a.service.deleteAuditRecord(9999));
    await(a.service.removeAuditor(9999));
    EXPECT_EQ(a.rows(QStringLiteral("SELECT COUNT(*) FROM audit_records")).first().first().toInt(), 1);
}

TEST(AuditorService, MovingSwapsNeighboursAndRenumbersEqualOrders)
{
    // All orders start out as 0, so swapping two of them would change nothing. The rows have to
    // get distinct numbers before a move can take effect.
    Auditors a(QStringLiteral("auditor_move"));
    const qint64 x = a.insertRow(QStringLiteral("A"), 0);
    a.insertRow(QStringLiteral("B"), 0);
    const qint64 z = a.insertRow(QStringLiteral("C"), 0);
    // Shares the order of the open terms but must neither be listed nor act as a neighbour in a
    // move.
    a.insertRow(QStringLiteral("ended"), 0, 1);
    // true moves up: A, B, C becomes A, C, B.
    await(a.service.reorderAuditor(z, true));
    EXPECT_EQ(a.listed().join(QString()), QStringLiteral("ACB"));
    // A is already first, so moving it up changes nothing and is no error. Moving C down then
    // restores A, B, C.
    await(a.service.reorderAuditor(x, true));
    await(a.service.reorderAuditor(z, false));
    EXPECT_EQ(a.listed().join(QString()), QStringLiteral("ABC"));
    // The ended term is filtered out, which leaves the three open ones.
    EXPECT_EQ(a.rows(QStringLiteral("SELECT sort_order FROM auditors WHERE end_date IS NULL ORDER BY sort_order"))
                  .size(),
        3);
}
