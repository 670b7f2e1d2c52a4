/*
 * Runs the typed table layer against a real database file, covering validation, value conversion,
 * joined reads, inserts, updates, deletes, batches and pre-encoded rows. Each test gets its own
 * AppDatabase and hands it lambdas that receive a Connection. Companions carry the values to write
 * and the Data types carry what was read, while raw SQL through query shows what the file holds
 * without the typed mapping. Failures are compared as text taken from the returned future, so part
 * of what is fixed here is the exact wording of messages.
 */
#include "data/database/app_database.h"
#include "data/database/invalid_data_exception.h"
#include "data/database/table_schema.h"
#include "data/database/tables/auditors_table.h"
#include "data/database/tables/custom_field_values_table.h"
#include "data/database/tables/delegates_table.h"
#include "data/database/tables/members_table.h"
#include "data/database/tables/phone_list_entries_table.h"
#include "database_test_helpers.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace velun;
using velun::test::await;
using velun::test::errorOf;
using namespace Qt::StringLiterals;

namespace {

// Holds one database per test. Both helpers go through db, so nothing may touch it before SetUp
// has run.
class TableLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The running test's name becomes the directory name, which keeps the tests from sharing a
        // file. Names therefore have to stay distinct within the program.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        db = std::make_unique<AppDatabase>(
            test::freshDir(QString::fromLatin1(info->name())) + QStringLiteral("/harnwick_manager.sqlite"));
    }
    // Runs f on the database and waits for it, so a test reads top to bottom and may capture its
    // locals by reference. Where a failure is expected, the tests call db->run themselves and pass
    // the future to errorOf.
    template <class F> auto on(F f) { return await(db->run(std::move(f))); }
    std::unique_ptr<AppDatabase> db;
};

// Sets the member and the elected date and leaves the other fields absent, so they are filled by
// column defaults such as is_active and sort_order.
AuditorsCompanion auditor(const QString& memberId, const QDateTime& elected)
{
    AuditorsCompanion c;
    c.memberId = memberId;
    c.electedDate = elected;
    return c;
}

} // namespace

TEST_F(TableLayerTest, ValidationNamesEveryOffendingFieldBeforeAnyStatement)
{
    // All five fields are absent, but only two are reported: id, notes and createdAt may be left
    // out of an insert. The full text is compared, so the order of fields and the line breaks
    // count as well.
    const QString missing = errorOf(db->run([](Connection& c) { c.insert<AuditRecordsTable>({}); }));
    EXPECT_EQ(missing,
        u"InvalidDataException: Sorry, AuditRecordsCompanion(id: Value.absent(), auditorId: Value.absent(), "
        u"auditDate: Value.absent(), notes: Value.absent(), createdAt: Value.absent()) cannot be used for "
        u"that because: \n"
        u"• auditorId: This value was required, but isn't present\n"
        u"• auditDate: This value was required, but isn't present\n");

    MembersCompanion m;
    m.lastName = QStringLiteral("Muster");
    m.firstName = QStringLiteral("Erika");
    m.importedAt = QDateTime::currentDateTime();
    // Assigning nullopt makes the field present with NULL, which is not the same as leaving it
    // absent. The first is rejected for a column that is not nullable, the second is rejected only
    // if the column is required, as with memberId here.
    m.dataMode = std::nullopt;
    const QString both = errorOf(db->run([m](Connection& c) { c.insert<MembersTable>(m); }));
    EXPECT_TRUE(both.contains(u"\n• memberId: This value was required, but isn't present\n"
                              u"• dataMode: This column is not nullable and doesn't have a default value. "
                              u"Null fields thus can't be inserted.\n"))
        << both.toStdString();

    // An update checks present NULLs only; nothing was written by any of the attempts.
    AuditorsCompanion clear;
    // The other required field, electedDate, stays absent and must not be reported, since an
    // update may name just some of the columns.
    clear.memberId = std::nullopt;
    const QString update = errorOf(db->run([clear](Connection& c) { c.update<AuditorsTable>(clear, {}); }));
    EXPECT_TRUE(update.contains(u"• memberId: This column is not nullable")) << update.toStdString();
    // Both counts are added up in one statement, so 0 means that neither rejected insert left a
    // row behind.
    EXPECT_EQ(on([](Connection& c) {
        return c
            .query(QStringLiteral("SELECT (SELECT count(*) FROM members) + (SELECT count(*) FROM "
                                  "audit_records) AS n"))
            .value(0, u"n")
            .toInt();
    }),
        0);
}

TEST_F(TableLayerTest, DateTimesAreStoredAsWholeSecondsCutTowardZero)
{
    // The 750 ms must be dropped, not rounded up to the next second.
    const QDateTime noonAndAHalf(QDate(2024, 5, 17), QTime(12, 0, 0, 750));
    // A negative value tells cutting from flooring: -1500 ms becomes -1 s when cut toward zero,
    // but would become -2 s when rounded down.
    const QDateTime beforeEpoch = QDateTime::fromMSecsSinceEpoch(-1500, QTimeZone::utc());
    const auto [stored, read] = on([&](Connection& c) {
        const qint64 a = c.insert<AuditorsTable>(auditor(QStringLiteral("1"), noonAndAHalf));
        const qint64 b = c.insert<AuditorsTable>(auditor(QStringLiteral("2"), beforeEpoch));
        // Reads the column untyped, so the stored integer itself is checked before any conversion
        // back to a date.
        const SqlRows raw
            = c.query(QStringLiteral("SELECT elected_date FROM auditors WHERE id IN (?, ?) ORDER BY id"), { a, b });
        return std::make_pair(raw, c.select<AuditorsTable>({ .orderBy = QStringLiteral("\"id\"") }));
    });
    // Integer division in C++ also cuts toward zero, so the expected value follows the same rule
    // as the stored one.
    EXPECT_EQ(stored.rows[0][0].toLongLong(), noonAndAHalf.toMSecsSinceEpoch() / 1000);
    EXPECT_EQ(stored.rows[1][0].toLongLong(), -1);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].electedDate, QDateTime(QDate(2024, 5, 17), QTime(12, 0, 0)));
    // A date with a fraction does not compare equal after a round trip. Code that compares a
    // written value with a read one has to drop the milliseconds first.
    EXPECT_NE(read[0].electedDate, noonAndAHalf);
    EXPECT_EQ(read[0].electedDate.timeSpec(), Qt::LocalTime);
    // Compared as milliseconds since the epoch, because the value went in as UTC and the result
    // should not depend on the machine's time zone.
    EXPECT_EQ(read[1].electedDate.toMSecsSinceEpoch(), -1000);
    // Neither field was set by auditor(), so these are the defaults.
    EXPECT_TRUE(read[0].isActive);
    EXPECT_EQ(read[0].sortOrder, 0);
}

TEST_F(TableLayerTest, StoredValuesAreReadByTheColumnsLogicalType)
{
    // Rows as an upgraded file or a hand-written query may hold them; columns found by name.
    struct Case {
        // Pasted into the SELECT below, so it has to supply both is_active and sort_order under
        // exactly these names.
        const char* select;
        const char* error; // part of the failure, or nullptr
        // This and sortOrder are not looked at when an error is expected; they are mere fillers in
        // those rows.
        bool isActive;
        qint64 sortOrder;
    };
    // For is_active, 0 is false, while 2 and even the text 'nein' are true. For sort_order,
    // fractions are cut toward zero (3.9 gives 3, -3.9 gives -3) and numeric text is converted,
    // but text that is no number fails instead of turning into 0. NULL in a column that must have
    // a value fails and names the column.
    const Case cases[] = {
        { "2 AS is_active, 0 AS sort_order", nullptr, true, 0 },
        { "0 AS is_active, 0 AS sort_order", nullptr, false, 0 },
        { "'nein' AS is_active, 0 AS sort_order", nullptr, true, 0 },
        { "1 AS is_active, 3.9 AS sort_order", nullptr, true, 3 },
        { "1 AS is_active, -3.9 AS sort_order", nullptr, true, -3 },
        { "1 AS is_active, '42' AS sort_order", nullptr, true, 42 },
        { "1 AS is_active, 'vier' AS sort_order", "„vier“ ist keine ganze Zahl", true, 0 },
        { "NULL AS is_active, 0 AS sort_order", "Spalte „is_active“", true, 0 },
    };
    for (const Case& k : cases) {
        // member_id is an integer here and end_date is not selected at all, which the checks on
        // memberId and endDate below rely on.
        const QString sql = QStringLiteral("SELECT 7 AS id, 123 AS member_id, 0 AS elected_date, %1, "
                                           "0 AS created_at, 0 AS updated_at")
                                .arg(QLatin1String(k.select));
        // The mapping runs inside the lambda, so a conversion error arrives through the future
        // just like an SQL error and errorOf can read it.
        auto f = db->run([sql](Connection& c) { return mapRows<AuditorsTable>(c.query(sql)); });
        if (k.error) {
            const QString error = errorOf(f);
            EXPECT_TRUE(error.contains(QString::fromUtf8(k.error))) << k.select << ": " << error.toStdString();
            // A failed case has no rows, so the value checks below do not apply to it.
            continue;
        }
        const QList<AuditorData> rows = await(f);
        ASSERT_EQ(rows.size(), 1) << k.select;
        EXPECT_EQ(rows[0].memberId, u"123") << "an integer read as text";
        EXPECT_FALSE(rows[0].endDate.has_value()) << "a missing column reads as NULL";
        EXPECT_EQ(rows[0].isActive, k.isActive) << k.select;
        EXPECT_EQ(rows[0].sortOrder, k.sortOrder) << k.select;
    }

    // A number of seconds too large to be read as a date must fail with the column's name rather
    // than yield an invalid date.
    const QString outOfRange = errorOf(db->run([](Connection& c) {
        return mapRows<AuditorsTable>(c.query(QStringLiteral(
            "SELECT 1 AS id, 'x' AS member_id, 8640000000001 AS elected_date, 1 AS is_active, 0 AS sort_order, "
            "0 AS created_at, 0 AS updated_at")));
    }));
    EXPECT_TRUE(outOfRange.contains(u"elected_date")) << outOfRange.toStdString();
}

TEST_F(TableLayerTest, JoinedReadsMapEachTableByItsPrefix)
{
    // Both tables have columns such as id and created_at. In a join those names would clash, so
    // each table selects its columns under its own prefix and is mapped from the same rows by that
    // prefix.
    const auto [joined, auditors, records] = on([](Connection& c) {
        const qint64 a = c.insert<AuditorsTable>(auditor(QStringLiteral("77"), QDateTime(QDate(2020, 1, 1), {})));
        AuditRecordsCompanion r;
        // The record refers to the key returned by the first insert; without it the join would
        // find nothing.
        r.auditorId = a;
        r.auditDate = QDateTime(QDate(2023, 6, 30), QTime(0, 0));
        r.notes = QStringLiteral("Kasse geprüft");
        c.insert<AuditRecordsTable>(r);
        const SqlRows rows = c.query(
            QStringLiteral("SELECT %1, %2 FROM auditors JOIN audit_records "
                           "ON audit_records.auditor_id = auditors.id WHERE auditors.member_id = ?")
                .arg(AuditorsTable::schema().prefixedColumns(), AuditRecordsTable::schema().prefixedColumns()),
            { QStringLiteral("77") });
        return std::make_tuple(rows, c.select<AuditorsTable>(), c.select<AuditRecordsTable>());
    });
    // The prefix passed here has to match the one prefixedColumns() put into the SELECT.
    const QList<AuditorData> a = mapRows<AuditorsTable>(joined, u"auditors");
    const QList<AuditRecordData> r = mapRows<AuditRecordsTable>(joined, u"audit_records");
    ASSERT_EQ(a.size(), 1);
    ASSERT_EQ(r.size(), 1);
    // The plain select serves as the reference: a row read through a join must not differ from it
    // in any compared field.
    EXPECT_EQ(a[0], auditors[0]);
    // Equal rows must have equal hashes, or hashed containers would keep duplicates and miss
    // lookups.
    EXPECT_EQ(qHash(a[0]), qHash(auditors[0]));
    EXPECT_EQ(r[0], records[0]);
    EXPECT_EQ(r[0].notes, QStringLiteral("Kasse geprüft"));
    // Changing a single field while the id stays the same must break equality, so comparing ids
    // alone would not do.
    AuditorData other = a[0];
    other.sortOrder = 1;
    EXPECT_NE(other, a[0]);
}

TEST_F(TableLayerTest, InsertFormsUpdateAndDelete)
{
    on([](Connection& c) {
        DelegatesCompanion d;
        // The quotes and the SQL text would break or alter a statement built by pasting the value
        // in. The emoji is a sequence of several code points and must come back without losing
        // one.
        d.name = QStringLiteral("O'Brien\"); DROP TABLE members; -- Grüße \U0001F3F3\uFE0F\u200D\U0001F308");
        // Returns the complete row as stored, including the generated id and the defaults that the
        // companion left out.
        const DelegateData stored = c.insertReturning<DelegatesTable>(d);
        EXPECT_EQ(stored.name, d.name.value()) << "values only ever travel as parameters";
        EXPECT_EQ(stored.dataMode, u"lf");
        EXPECT_FALSE(stored.color.has_value());
        // Allows a few seconds, since the stamp is made on insert, holds whole seconds and is
        // compared with a later clock reading.
        EXPECT_LE(qAbs(stored.createdAt.secsTo(QDateTime::currentDateTime())), 5);
        // value(0) yields a default row if the list is empty, so a missing row shows up as a
        // failed comparison instead of an access out of range.
        EXPECT_EQ(c.select<DelegatesTable>().value(0), stored);

        // An update writes only its present columns; one without any changes nothing.
        DelegatesCompanion recolor;
        recolor.color = 0xff0000;
        // The result is the number of rows changed.
        EXPECT_EQ(c.update<DelegatesTable>(recolor, QStringLiteral("\"id\" = ?"), { stored.id }), 1);
        // The condition matches the row, yet the count is 0 because there is no column to write.
        EXPECT_EQ(c.update<DelegatesTable>({}, QStringLiteral("\"id\" = ?"), { stored.id }), 0);
        const DelegateData after = c.select<DelegatesTable>().value(0);
        EXPECT_EQ(after.color, 0xff0000);
        EXPECT_EQ(after.name, stored.name);

        // AUTOINCREMENT: the key of a deleted last row is not handed out again.
        EXPECT_EQ(c.remove<DelegatesTable>(QStringLiteral("\"id\" = ?"), { stored.id }), 1);
        DelegatesCompanion next;
        next.name = QStringLiteral("Zweite");
        EXPECT_GT(c.insert<DelegatesTable>(next), stored.id);
        // The table named in the delegate's text must still exist.
        EXPECT_EQ(c.query(QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE name = 'members'"))
                      .value(0, u"n")
                      .toInt(),
            1);

        // References are recorded, not enforced.
        CustomFieldValuesCompanion v;
        v.memberId = QStringLiteral("1");
        v.fieldDefinitionId = 999;
        EXPECT_GT(c.insert<CustomFieldValuesTable>(v), 0);
    });
}

TEST_F(TableLayerTest, BatchInsertIsAllOrNothing)
{
    auto entry = [](const char* memberId) {
        PhoneListEntriesCompanion e;
        e.memberId = QString::fromLatin1(memberId);
        return e;
    };
    // The third entry repeats the key of the first. Two rows are valid on their own and must
    // vanish again when the third one fails.
    const QList<PhoneListEntriesCompanion> batch = { entry("1"), entry("2"), entry("1") };
    const QString error = errorOf(db->run([batch](Connection& c) { c.batchInsert<PhoneListEntriesTable>(batch); }));
    EXPECT_EQ(error, u"Ein Eintrag mit denselben Schlüsselwerten ist bereits gespeichert.");
    EXPECT_TRUE(on([](Connection& c) { return c.select<PhoneListEntriesTable>(); }).isEmpty());

    // Inside the caller's transaction the batch belongs to it.
    const auto rows = on([&](Connection& c) {
        // If batchInsert insisted on a transaction of its own, it would fail here or commit before
        // the caller does.
        c.transaction([&](Connection& c) {
            c.batchInsert<PhoneListEntriesTable>({ entry("1"), entry("2") });
            c.batchInsert<PhoneListEntriesTable>({ entry("3") });
        });
        // The entries never set data_mode, so the filter matches by its default. Of members 3, 2
        // and 1 in descending order, the limit keeps the first two.
        return c.select<PhoneListEntriesTable>({ .where = QStringLiteral("\"data_mode\" = ?"),
            .params = { QStringLiteral("lf") },
            .orderBy = QStringLiteral("\"member_id\" DESC"),
            .limit = 2 });
    });
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].memberId, u"3");
    EXPECT_EQ(rows[1].memberId, u"2");
}

TEST_F(TableLayerTest, EncodedInsertStoresWhatAPlainInsertStores)
{
    // Builds the same member for both ways of inserting, with text, NULL, dates, a flag, a number
    // and absent fields, so each kind of value passes through the encoder.
    auto member = [](const QString& id) {
        MembersCompanion m;
        m.memberId = id;
        // A lone surrogate has no valid UTF-8 form, so both ways must replace it alike or the
        // stored texts would differ.
        m.lastName = u"M\u00FCller "_s + QChar(0xD800) + u"x"_s; // an unpaired surrogate too
        m.firstName = QStringLiteral("😀 Erika");
        m.street = std::nullopt;
        m.birthDate = QDateTime(QDate(1985, 2, 1), QTime(10, 0, 0, 750));
        m.exitDate = QDateTime(); // invalid: NULL
        m.isInExitProcess = true;
        m.importRecordId = 7;
        m.importedAt = QDateTime::fromSecsSinceEpoch(1700000000);
        return m; // sbv, is_active and the time stamps left to their defaults
    };
    const auto stored = on([&](Connection& c) {
        c.insert<MembersTable>(member(u"1"_s));
        // Each encode call appends one row, so index 0 holds member 2 and index 3 holds member 5.
        EncodedRows rows;
        for (const QString& id : { u"2"_s, u"3"_s, u"4"_s, u"5"_s })
            TableOps<MembersTable>::encode(member(id), rows);
        // Without a count a single row is written. The next call starts at index 1 and takes
        // three, which with the plain row makes five.
        c.insertEncoded<MembersTable>(rows, 0);
        c.insertEncoded<MembersTable>(rows, 1, 3); // one statement for three rows
        return c.select<MembersTable>({ .orderBy = QStringLiteral("\"id\"") });
    });
    ASSERT_EQ(stored.size(), 5);
    for (qsizetype i = 1; i < stored.size(); ++i) {
        // The plain row is copied and given the fields that may rightly differ: the two ids, and
        // the time stamps, as the inserts can fall into different seconds. Everything else must be
        // equal.
        MemberData plain = stored[0];
        const MemberData& encoded = stored[i];
        EXPECT_EQ(encoded.memberId, QString::number(i + 1));
        EXPECT_EQ(encoded.id, stored[0].id + i); // in order, one id after the other
        plain.id = encoded.id;
        plain.memberId = encoded.memberId;
        plain.createdAt = encoded.createdAt;
        plain.updatedAt = encoded.updatedAt;
        EXPECT_EQ(encoded, plain);
    }

    EncodedRows rows;
    TableOps<MembersTable>::encode(member(u"3"_s), rows);
    // The arguments are row and column, where 1 is the member id and 4 the street. A change in the
    // order of the table's columns shifts these numbers.
    EXPECT_EQ(rows.text(0, 1), u"3"_s);
    EXPECT_EQ(rows.text(0, 4), std::nullopt); // street: NULL
    MembersCompanion missing = member(u"4"_s);
    // Encoding checks required fields as a plain insert does, but throws straight to the caller
    // because no database is involved.
    missing.lastName = Value<QString>::absent();
    EXPECT_THROW(TableOps<MembersTable>::encode(missing, rows), InvalidDataException);
}
