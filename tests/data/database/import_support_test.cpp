/*
 * Runs whole member imports against a new SQLite file per test and compares what they leave in the
 * change log, the statistics rows, the sbv column and the custom field values with results written
 * out by hand. Companions built by memberRow go into one transaction through importMembers; rows
 * read back by id are reduced to Change values or short texts, so list comparisons also fix the
 * writing order. An import needs earlier members in its mode before it can report changes, so
 * tests run a baseline import first. Both modes share the same tables, and several tests fill both
 * to show that work on one leaves the other alone.
 */
#include "data/database/app_database.h"
#include "data/database/import_support.h"
#include "data/database/tables/custom_field_values_table.h"
#include "data/database/tables/member_stat_snapshots_table.h"
#include "database_test_helpers.h"
#include "import_test_data.h"

#include <gtest/gtest.h>

using namespace velun;
using namespace Qt::Literals::StringLiterals;
using velun::test::await;
using velun::test::changeRows;
using velun::test::dataDate;
using velun::test::importMembers;
using velun::test::memberRow;

namespace {

// The two data_mode values used here. A member number may exist once under each. At namespace
// scope they can be used inside the job lambdas without being captured.
const QString og = QStringLiteral("og");
const QString lf = QStringLiteral("lf");

// A change row reduced to what the rules decide, for whole-list comparisons.
struct Change {
    // With changeType and field this places a row: one member can own several rows, one for each
    // field that changed.
    QString memberId;
    QString changeType;
    // No value for added and removed rows, which speak of the member as a whole; a modified row
    // holds the key of the tracked field.
    std::optional<QString> field;
    // The trimmed text from before the import. No value covers NULL as well as text that was empty
    // or blank.
    std::optional<QString> oldValue;
    std::optional<QString> newValue;
    // The name stored after the import, except for a removed member, whose last known name is
    // used.
    std::optional<QString> lastName;
    // Compares each member, and an absent optional differs from a present empty string, so a ""
    // recorded in place of NULL would fail a comparison.
    bool operator==(const Change&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Change. A removed member prints as "1/removed/NULL: NULL -> NULL (Alt)". An absent value and
// the text NULL look alike in this output, though the comparison itself tells them apart.
void PrintTo(const Change& c, std::ostream* os)
{
    *os << c.memberId.toStdString() << "/" << c.changeType.toStdString() << "/"
        << c.field.value_or(QStringLiteral("NULL")).toStdString() << ": "
        << c.oldValue.value_or(QStringLiteral("NULL")).toStdString() << " -> "
        << c.newValue.value_or(QStringLiteral("NULL")).toStdString() << " ("
        << c.lastName.value_or(QStringLiteral("NULL")).toStdString() << ")";
}

// Keeps the id order of changeRows. First name, import record, date and the acknowledged flag are
// dropped, so tests that care about them read changeRows directly.
QList<Change> changes(AppDatabase& db, const QString& mode)
{
    QList<Change> out;
    for (const MemberChangeData& r : changeRows(db, mode))
        out << Change { r.memberId, r.changeType, r.field, r.oldValue, r.newValue, r.lastName };
    return out;
}

// An absent value already typed as optional text, so it can stand beside string literals in the
// case tables.
std::optional<QString> none()
{
    return std::nullopt;
}

// Reads the statistics of both modes. Ordering by id puts the rows of the latest write last, which
// the append and backfill checks rely on.
QList<MemberStatSnapshotData> statRows(AppDatabase& db)
{
    return await(db.run(
        [](Connection& c) { return c.select<MemberStatSnapshotsTable>({ .orderBy = QStringLiteral("\"id\"") }); }));
}

// dimension/bucket=count, in writing order.
QStringList statTexts(const QList<MemberStatSnapshotData>& rows)
{
    // The two strings are filled in by one arg call, the count by a second. A row of dimension
    // activity, bucket Lehrer and count 2 reads "activity/Lehrer=2"; the empty bucket of a total
    // row gives "total/=4".
    QStringList out;
    for (const auto& r : rows)
        out << QStringLiteral("%1/%2=%3").arg(r.dimension, r.bucket).arg(r.memberCount);
    return out;
}

// The unique key on number and mode allows at most one match. With no match, value(0) gives a
// default-constructed row instead of failing, so a missing value from this helper does not by
// itself prove that the member exists.
std::optional<QString> sbvOf(AppDatabase& db, const QString& memberId, const QString& mode)
{
    return await(db.run([=](Connection& c) {
        return c
            .select<MembersTable>(
                { .where = QStringLiteral("\"member_id\" = ? AND \"data_mode\" = ?"), .params = { memberId, mode } })
            .value(0)
            .sbv;
    }));
}

} // namespace

// Imports one member twice with each tracked field altered in its own way, then derives the
// expected log from the same case table, so a missing, extra or misplaced row fails the
// comparison.
TEST(ImportSupportTest, TrackedFieldsAreComparedTrimmedAndExactly)
{
    AppDatabase db(test::freshDatabasePath(QStringLiteral("tracked")));
    // One case per tracked field, in field order: the value before and after the import and,
    // where a row is due, the old and new value it records.
    struct Case {
        // Pointer to a companion's data member; through it one loop can fill the same field in
        // both the before and the after companion.
        Value<QString> MembersCompanion::*slot;
        std::optional<QString> before;
        std::optional<QString> after;
        // False where the two texts are equal once trimmed, with NULL and blank text counting as
        // equal.
        bool changed;
        // Both recorded values default to absent so that cases without a row can leave them out.
        // Where a row is due they hold trimmed text, not the stored text.
        std::optional<QString> oldValue = std::nullopt;
        std::optional<QString> newValue = std::nullopt;
    };
    // The street case shows both rules at once: " Hauptstr. 1" is trimmed to "Hauptstr. 1", which
    // still differs from "hauptstr. 1" in case, so a row is due. Trimming removes the no-break
    // space, the ideographic space, the line separators and U+FEFF, but not the zero width space
    // U+200B, which therefore counts as a change.
    const Case cases[] = {
        { &MembersCompanion::firstName, u"Erika"_s, u"Erika "_s, false }, // trailing blank
        { &MembersCompanion::lastName, u"Muster"_s, u"Anders"_s, true, u"Muster"_s, u"Anders"_s },
        { &MembersCompanion::street, u" Hauptstr. 1"_s, u"hauptstr. 1"_s, true, u"Hauptstr. 1"_s, u"hauptstr. 1"_s },
        { &MembersCompanion::postalCode, none(), u""_s, false }, // NULL against ""
        { &MembersCompanion::city, u"Köln"_s, u"\u00A0Köln\uFEFF"_s, false }, // no-break space, BOM
        { &MembersCompanion::emailPrivate, u"a@b.de\n"_s, none(), true, u"a@b.de"_s, none() }, // cleared
        { &MembersCompanion::emailAih, u"  "_s, none(), false }, // blanks are empty
        { &MembersCompanion::phonePrivate, u""_s, u" 0221 555 "_s, true, none(), u"0221 555"_s },
        { &MembersCompanion::mobilePrivate, u"0171"_s, u"0171\u3000"_s, false }, // ideographic space
        { &MembersCompanion::mobilePrivate2, u"0172"_s, u"0172\u200B"_s, true, u"0172"_s, u"0172\u200B"_s },
        { &MembersCompanion::company1, u"Firma"_s, u"\tFirma\r\n"_s, false }, // controls
        { &MembersCompanion::location1, u"Café"_s, u"Cafe"_s, true, u"Café"_s, u"Cafe"_s }, // accents count
        { &MembersCompanion::activity, u"Lehrer"_s, u"Lehrer"_s, false },
        { &MembersCompanion::contributionGroup, u"B1"_s, u"\u2028B1\u2029"_s, false }, // line separators
        { &MembersCompanion::ogName, u"OG Nord"_s, u"OG Süd"_s, true, u"OG Nord"_s, u"OG Süd"_s },
    };
    // The position in this table is later used as the index into trackedFieldKeys, so the sizes
    // must match before that loop runs.
    ASSERT_EQ(std::size(cases), std::size_t(trackedFieldCount));

    // Both companions carry number 100. With different numbers the second import would report a
    // removed and a new member instead of field changes.
    MembersCompanion before = memberRow(QStringLiteral("100"));
    MembersCompanion after = memberRow(QStringLiteral("100"));
    for (const Case& c : cases) {
        // This replaces the names that memberRow filled in; the last name, for example, goes from
        // Muster to Anders.
        before.*c.slot = c.before;
        after.*c.slot = c.after;
    }
    // Fields outside the fifteen never give a change row.
    after.state = QStringLiteral("NRW");
    after.gender = QStringLiteral("w");
    after.birthDate = dataDate(1980, 5, 1);
    after.salutation = QStringLiteral("Frau");
    after.preferredLocation = QStringLiteral("Bonn");
    // The baseline finds no og members and writes no change rows, so everything in the log comes
    // from the second import.
    importMembers(db, 1, dataDate(2024, 1, 15), og, { before });
    importMembers(db, 2, dataDate(2024, 2, 15), og, { after });

    QList<Change> expected;
    // Rows are expected in the order of trackedFieldKeys. Seven of the fifteen cases are due, and
    // each of their rows carries Anders, the last name after the import, even though Muster was
    // stored before.
    for (int f = 0; f < trackedFieldCount; ++f) {
        const Case& c = cases[f];
        if (c.changed)
            expected << Change { QStringLiteral("100"), ChangeType::modified, QString(trackedFieldKeys[f]), c.oldValue,
                c.newValue, QStringLiteral("Anders") };
    }
    EXPECT_EQ(changes(db, og), expected);

    // The first row is the one for lastName, because the first name case gives no row. It serves
    // to check the columns that Change leaves out.
    const MemberChangeData first = changeRows(db, og).first();
    EXPECT_EQ(first.firstName, u"Erika "_s) << "names as stored after the import, not trimmed";
    EXPECT_EQ(first.importRecordId, 2);
    EXPECT_EQ(first.importDate, dataDate(2024, 2, 15));
    EXPECT_FALSE(first.acknowledged);
}

// Mixes removed, changed and new members in one import to fix the order of the log, then repeats
// imports in both modes to show when a log is replaced.
TEST(ImportSupportTest, RemovedModifiedAndNewRowsComeInSnapshotOrderThenNew)
{
    AppDatabase db(test::freshDatabasePath(QStringLiteral("order")));
    // Gets two fields that will both change, so that one member yields two rows and their order
    // can be checked.
    MembersCompanion changedTwice = memberRow(QStringLiteral("2"), QStringLiteral("Paul"), QStringLiteral("Meier"));
    changedTwice.city = QStringLiteral("Bonn");
    changedTwice.ogName = QStringLiteral("OG Nord");
    importMembers(db, 1, dataDate(2024, 1, 15), og,
        { memberRow(QStringLiteral("1"), QStringLiteral("Anna"), QStringLiteral("Alt")), changedTwice,
            memberRow(QStringLiteral("3")),
            memberRow(QStringLiteral("4"), QStringLiteral("Olga"), QStringLiteral("Weg")) });
    // The same numbers in the other mode are another data set.
    importMembers(db, 2, dataDate(2024, 1, 15), lf, { memberRow(QStringLiteral("1")), memberRow(QStringLiteral("9")) });

    // Starting from a copy keeps every other field equal, so just the city and the cleared ogName
    // can appear in the log.
    MembersCompanion changedNow = changedTwice;
    changedNow.city = QStringLiteral("Köln");
    changedNow.ogName = std::nullopt;
    MembersCompanion movedHouse = memberRow(QStringLiteral("3"));
    movedHouse.street = QStringLiteral("Ringstr. 9");
    // The store now returns member 3 before member 2; the rows follow the snapshot's order.
    importMembers(db, 3, dataDate(2024, 2, 15), og,
        { memberRow(QStringLiteral("20"), QStringLiteral("Neu"), QStringLiteral("Zwanzig")), movedHouse, changedNow,
            memberRow(QStringLiteral("100"), QStringLiteral("Neu"), QStringLiteral("Hundert")) });

    // The snapshot holds 1, 2, 3, 4, and the rows follow it: 1 and 4 are missing from the new
    // data, 2 changed in city and then ogName, 3 in street. New members come after them in the
    // order they were inserted; sorted as text, 100 would stand before 20.
    const QList<Change> expected = {
        { u"1"_s, ChangeType::removed, none(), none(), none(), u"Alt"_s },
        { u"2"_s, ChangeType::modified, u"city"_s, u"Bonn"_s, u"Köln"_s, u"Meier"_s },
        { u"2"_s, ChangeType::modified, u"ogName"_s, u"OG Nord"_s, none(), u"Meier"_s },
        { u"3"_s, ChangeType::modified, u"street"_s, none(), u"Ringstr. 9"_s, u"Muster"_s },
        { u"4"_s, ChangeType::removed, none(), none(), none(), u"Weg"_s },
        { u"20"_s, ChangeType::added, none(), none(), none(), u"Zwanzig"_s },
        { u"100"_s, ChangeType::added, none(), none(), none(), u"Hundert"_s },
    };
    EXPECT_EQ(changes(db, og), expected);
    const QList<MemberChangeData> rows = changeRows(db, og);
    EXPECT_EQ(rows[0].firstName, u"Anna"_s) << "a removed member keeps the names from before";
    EXPECT_EQ(rows[0].changeType, u"removed"_s);
    EXPECT_EQ(rows[5].changeType, u"new"_s);
    EXPECT_TRUE(changes(db, lf).isEmpty()) << "the first import of a mode writes no change row";

    // The next import replaces the whole log of the mode, acknowledged rows too, and leaves
    // the other mode's log alone.
    await(db.acknowledgeAllChanges(og));
    // Member 9 is missing from this lf import, which gives lf a log of its own before og is
    // imported again.
    importMembers(db, 4, dataDate(2024, 3, 15), lf, { memberRow(QStringLiteral("1")) });
    importMembers(db, 5, dataDate(2024, 3, 15), og,
        { memberRow(QStringLiteral("20"), QStringLiteral("Neu"), QStringLiteral("Zwanzig")), movedHouse, changedNow,
            memberRow(QStringLiteral("100"), QStringLiteral("Neu"), QStringLiteral("Hundert")) });
    EXPECT_TRUE(changes(db, og).isEmpty()) << "the same data again leaves the log empty";
    // Checked after the later og import, so it also shows that emptying the og log did not touch
    // this row.
    EXPECT_EQ(
        changes(db, lf), (QList<Change> { { u"9"_s, ChangeType::removed, none(), none(), none(), u"Muster"_s } }));
}

// Without members to compare against, an import behaves like the first one of its mode, yet it
// still has to clear the log left by earlier imports.
TEST(ImportSupportTest, AnImportIntoAnEmptyModeClearsTheLogAndWritesNoRows)
{
    AppDatabase db(test::freshDatabasePath(QStringLiteral("empty_mode")));
    importMembers(db, 1, dataDate(2024, 1, 15), og, { memberRow(QStringLiteral("1")) });
    // Member 1 is replaced by member 2, which gives one removed and one new row, the two rows
    // asserted next.
    importMembers(db, 2, dataDate(2024, 2, 15), og, { memberRow(QStringLiteral("2")) });
    ASSERT_EQ(changes(db, og).size(), 2);
    // The mode's members are deleted (data-management screen), then imported again.
    await(db.run([](Connection& c) { c.remove<MembersTable>(QStringLiteral("\"data_mode\" = 'og'")); }));
    // The field snapshot is empty here, so member 3 is not reported as new.
    importMembers(db, 3, dataDate(2024, 3, 15), og, { memberRow(QStringLiteral("3")) });
    EXPECT_TRUE(changes(db, og).isEmpty());
}

// Runs the import steps by hand in an order that ends with a failing insert, then checks that the
// log and the statistics are as they were before the transaction.
TEST(ImportSupportTest, AFailedImportTakesBackEveryStepOfItsTransaction)
{
    AppDatabase db(test::freshDatabasePath(QStringLiteral("rollback")));
    importMembers(db, 1, dataDate(2024, 1, 15), og, { memberRow(QStringLiteral("1")), memberRow(QStringLiteral("2")) });
    // Dropping member 2 puts a row in the log, so there is something for the rollback to bring
    // back.
    importMembers(db, 2, dataDate(2024, 2, 15), og, { memberRow(QStringLiteral("1")) });
    const QList<MemberChangeData> logBefore = changeRows(db, og);
    const qsizetype statsBefore = statRows(db).size();

    // Two rows with one member number break the unique key after the snapshots ran.
    MembersCompanion again = memberRow(QStringLiteral("7"));
    again.activity = QStringLiteral("Lehrer");
    // errorOf hands back the message of the failed transaction, so the failure can be compared
    // like a value.
    const QString error = test::errorOf(db.transaction([=](Connection& c) {
        const MemberFieldSnapshot fields = ImportSupport::snapshotMemberFields(c, og);
        // The members are already deleted when the change log is written, so the log of the second
        // import is rewritten inside the transaction and must return with the rollback.
        c.remove<MembersTable>(QStringLiteral("\"data_mode\" = ?"), { og });
        ImportSupport::recordMemberChanges(c, 3, dataDate(2024, 3, 1), og, fields);
        ImportSupport::writeCategorySnapshots(c, 3, dataDate(2024, 3, 1), og);
        c.batchInsert<MembersTable>({ again, again });
    }));
    EXPECT_EQ(error, u"Ein Eintrag mit denselben Schlüsselwerten ist bereits gespeichert.");
    // Compares whole rows instead of the reduced Change values, so the columns left out there are
    // covered as well.
    EXPECT_EQ(changeRows(db, og), logBefore);
    EXPECT_EQ(statRows(db).size(), statsBefore);
    EXPECT_EQ(sbvOf(db, QStringLiteral("1"), og), std::nullopt);
}

// Follows the flags through a replacement of the members: first what the snapshot collects, then
// what importMembers writes back.
TEST(ImportSupportTest, SbvFlagsAreSnapshottedAndRestoredWhereTheNewDataLeftThemEmpty)
{
    AppDatabase db(test::freshDatabasePath(QStringLiteral("sbv")));
    // Member 6 never gets a flag and shows that the restore does not invent one.
    const QStringList ids = { u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s };
    QList<MembersCompanion> members;
    for (const QString& id : ids)
        members << memberRow(id);
    importMembers(db, 1, dataDate(2024, 1, 15), og, members);
    importMembers(db, 2, dataDate(2024, 1, 15), lf, { memberRow(QStringLiteral("1")) });
    await(db.updateMemberSbv(u"1"_s, og, u"1"_s));
    await(db.updateMemberSbv(u"2"_s, og, u"0"_s));
    await(db.updateMemberSbv(u"3"_s, og, u"  "_s)); // blanks count as set
    await(db.updateMemberSbv(u"4"_s, og, u""_s)); // empty does not
    await(db.updateMemberSbv(u"5"_s, og, u"1"_s));
    await(db.updateMemberSbv(u"1"_s, lf, u"1"_s));

    // Taken in a job of its own so that the collected values can be checked apart from the
    // restore.
    const SbvSnapshot snapshot = await(db.run([=](Connection& c) { return ImportSupport::snapshotSbv(c, og); }));
    QStringList seen;
    for (const auto& [id, value] : snapshot)
        seen << id + u'=' + value;
    // Member 4 with its empty text and member 6 with NULL are left out, while the two blanks of
    // member 3 are kept unchanged.
    EXPECT_EQ(seen, (QStringList { u"1=1"_s, u"2=0"_s, u"3=  "_s, u"5=1"_s }));

    // Member 5 is gone; member 2 comes with a value of its own, which the import keeps.
    QList<MembersCompanion> next;
    for (const QString& id : { u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"6"_s })
        next << memberRow(id);
    // Index 1 is member 2, whose flag was 0 before this import.
    next[1].sbv = u"1"_s;
    // The restore loop walks members 1, 2, 3 and 5. It writes 1 and 3 back, leaves 2 alone because
    // its new row has a value, and skips 5 because no row is found.
    importMembers(db, 3, dataDate(2024, 2, 15), og, next);
    EXPECT_EQ(sbvOf(db, u"1"_s, og), u"1"_s);
    EXPECT_EQ(sbvOf(db, u"2"_s, og), u"1"_s);
    EXPECT_EQ(sbvOf(db, u"3"_s, og), u"  "_s);
    // The empty text from before was not in the snapshot, so the new row keeps its NULL.
    EXPECT_EQ(sbvOf(db, u"4"_s, og), std::nullopt);
    EXPECT_EQ(sbvOf(db, u"6"_s, og), std::nullopt);
    EXPECT_EQ(sbvOf(db, u"1"_s, lf), u"1"_s);
}

// Checks that the flag is set and cleared for one pair of number and mode, and that updated_at
// stays as it was.
TEST(ImportSupportTest, UpdateMemberSbvChangesOnlyTheFlagOfTheGivenMode)
{
    const QString path = test::freshDatabasePath(QStringLiteral("sbv_update"));
    AppDatabase db(path);
    importMembers(db, 1, dataDate(2024, 1, 15), og, { memberRow(u"1"_s) });
    importMembers(db, 2, dataDate(2024, 1, 15), lf, { memberRow(u"1"_s), memberRow(u"2"_s) });
    // Gives each row a fixed mark; an update that also wrote the current time would stand out
    // against it.
    await(db.run([](Connection& c) { c.execute(QStringLiteral("UPDATE members SET updated_at = 1000")); }));

    await(db.updateMemberSbv(u"1"_s, og, u"1"_s));
    await(db.updateMemberSbv(u"2"_s, og, u"1"_s)); // only in the other mode: nothing happens
    EXPECT_EQ(sbvOf(db, u"1"_s, og), u"1"_s);
    EXPECT_EQ(sbvOf(db, u"1"_s, lf), std::nullopt);
    EXPECT_EQ(sbvOf(db, u"2"_s, lf), std::nullopt);
    // Passing no value clears the flag again.
    await(db.updateMemberSbv(u"1"_s, og, std::nullopt));
    EXPECT_EQ(sbvOf(db, u"1"_s, og), std::nullopt);

    // Reads the column through a second connection to the same file, which is why the path was
    // kept.
    test::RawSqlite raw(path);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM members WHERE updated_at <> 1000")).toInt(), 0);
}

// Custom field values belong to a number and a mode together, so a member of the same number in
// the other mode must not keep a value alive.
TEST(ImportSupportTest, OrphanedCustomFieldValuesGoOnlyInTheImportedMode)
{
    AppDatabase db(test::freshDatabasePath(QStringLiteral("orphans")));
    importMembers(db, 1, dataDate(2024, 1, 15), og, { memberRow(u"1"_s), memberRow(u"2"_s) });
    importMembers(db, 2, dataDate(2024, 1, 15), lf, { memberRow(u"1"_s), memberRow(u"3"_s) });
    await(db.run([](Connection& c) {
        // Values for numbers 1 to 3 are written in both modes whether or not such a member exists:
        // og/3 and lf/2 have no member from the start.
        for (const auto& [id, mode] :
            { std::pair(u"1"_s, u"og"_s), std::pair(u"2"_s, u"og"_s), std::pair(u"3"_s, u"og"_s),
                std::pair(u"1"_s, u"lf"_s), std::pair(u"2"_s, u"lf"_s), std::pair(u"3"_s, u"lf"_s) }) {
            CustomFieldValuesCompanion v;
            v.memberId = id;
            v.dataMode = mode;
            v.fieldDefinitionId = 1;
            v.value = u"x"_s;
            c.insert<CustomFieldValuesTable>(v);
        }
    }));
    // Lists the surviving values as mode/number in the order they were inserted; it is run after
    // each of the two imports.
    auto remaining = [&db] {
        QStringList out;
        for (const auto& v : await(db.run([](Connection& c) {
                 return c.select<CustomFieldValuesTable>({ .orderBy = QStringLiteral("\"id\"") });
             })))
            out << v.dataMode + u'/' + v.memberId;
        return out;
    };

    // og keeps member 1 only: its values of 2 and 3 go; lf/2 has no lf member but stays.
    importMembers(db, 3, dataDate(2024, 2, 15), og, { memberRow(u"1"_s) });
    EXPECT_EQ(remaining(), (QStringList { u"og/1"_s, u"lf/1"_s, u"lf/2"_s, u"lf/3"_s }));
    // Now it is the turn of lf: with member 3 as its sole member, the values of 1 and 2 go.
    importMembers(db, 4, dataDate(2024, 2, 15), lf, { memberRow(u"3"_s) });
    EXPECT_EQ(remaining(), (QStringList { u"og/1"_s, u"lf/3"_s }));
}

// Counts the four category fields over one import and then checks that further imports add to the
// table instead of replacing its rows.
TEST(ImportSupportTest, CategorySnapshotsCountTrimmedValuesInOrderOfFirstAppearance)
{
    AppDatabase db(test::freshDatabasePath(QStringLiteral("categories")));
    // Sets just the category fields of a member; the names come from memberRow and are not
    // counted.
    auto m = [](const QString& id, std::optional<QString> activity, std::optional<QString> company,
                 std::optional<QString> group, std::optional<QString> ogName) {
        MembersCompanion c = memberRow(id);
        c.activity = activity;
        c.company1 = company;
        c.contributionGroup = group;
        c.ogName = ogName;
        return c;
    };
    importMembers(db, 7, dataDate(2024, 1, 15), lf,
        { m(u"1"_s, u" Lehrer"_s, u"Firma A"_s, none(), u"OG Nord"_s),
            m(u"2"_s, u"Arzt"_s, u""_s, u"B1"_s, u"OG Nord"_s),
            m(u"3"_s, u"Lehrer\uFEFF"_s, none(), u"  "_s, u"OG Süd"_s),
            m(u"4"_s, u"lehrer"_s, u"Firma A "_s, u"B1"_s, none()), m(u"5"_s, none(), none(), none(), none()) });
    const QList<MemberStatSnapshotData> rows = statRows(db);
    // Lehrer is counted twice because the leading blank and U+FEFF are trimmed, while lehrer stays
    // a bucket of its own. Arzt comes after Lehrer because member 2 follows member 1, not by
    // alphabet. Empty, blank and NULL values give no bucket, and the column company1 is counted
    // under the name company.
    EXPECT_EQ(statTexts(rows),
        (QStringList { u"activity/Lehrer=2"_s, u"activity/Arzt=1"_s, u"activity/lehrer=1"_s, u"company/Firma A=2"_s,
            u"contributionGroup/B1=2"_s, u"ogName/OG Nord=2"_s, u"ogName/OG Süd=1"_s }));
    for (const auto& r : rows) {
        EXPECT_EQ(r.importRecordId, 7);
        EXPECT_EQ(r.importDate, dataDate(2024, 1, 15));
        EXPECT_EQ(r.dataMode, lf);
    }

    // Members without any category value write nothing, and the next import appends.
    importMembers(db, 8, dataDate(2024, 2, 15), lf, { m(u"9"_s, u" "_s, none(), none(), none()) });
    EXPECT_EQ(statRows(db).size(), rows.size());
    // One category value gives exactly one further row, and those of record 7 stay in place.
    importMembers(db, 9, dataDate(2024, 2, 15), lf, { m(u"9"_s, u"Arzt"_s, none(), none(), none()) });
    EXPECT_EQ(statRows(db).size(), rows.size() + 1);
}

// A backfill takes its counts straight from the companions passed in and writes statistics without
// an import record.
TEST(ImportSupportTest, BackfillWritesTotalThenCategoriesOfTheWriteSets)
{
    AppDatabase db(test::freshDatabasePath(QStringLiteral("backfill")));
    MembersCompanion a = memberRow(u"1"_s);
    a.activity = u"Lehrer "_s;
    a.ogName = u"OG Nord"_s;
    MembersCompanion b = memberRow(u"2"_s);
    b.activity = std::nullopt; // present NULL
    b.company1 = u"Firma"_s;
    MembersCompanion c = memberRow(u"3"_s); // no category value at all, still counted in total
    MembersCompanion d = memberRow(u"4"_s);
    d.activity = u"Lehrer"_s;
    // U+2003 is trimmed away, so this counts as no contribution group.
    d.contributionGroup = u"\u2003"_s;
    await(db.writeBackfillFromCompanions(dataDate(2019, 6, 30), og, { a, b, c, d }));

    const QList<MemberStatSnapshotData> rows = statRows(db);
    // The total leads with an empty bucket and counts all four members, member 3 included. "Lehrer
    // " and "Lehrer" fall into one bucket of 2.
    EXPECT_EQ(statTexts(rows),
        (QStringList { u"total/=4"_s, u"activity/Lehrer=2"_s, u"company/Firma=1"_s, u"ogName/OG Nord=1"_s }));
    for (const auto& r : rows) {
        // No import record stands behind these rows, so the column stays NULL; the date given by
        // the caller places them in time.
        EXPECT_EQ(r.importRecordId, std::nullopt);
        EXPECT_EQ(r.importDate, dataDate(2019, 6, 30));
        EXPECT_EQ(r.dataMode, og);
    }
    EXPECT_TRUE(changeRows(db, og).isEmpty());

    // A file without data rows still writes its total.
    await(db.writeBackfillFromCompanions(dataDate(2018, 6, 30), lf, {}));
    const QList<MemberStatSnapshotData> all = statRows(db);
    ASSERT_EQ(all.size(), rows.size() + 1);
    // An empty list yields a single total row with count 0, appended after the og rows.
    EXPECT_EQ(all.last().dimension, u"total"_s);
    EXPECT_EQ(all.last().bucket, u""_s);
    EXPECT_EQ(all.last().memberCount, 0);
    EXPECT_EQ(all.last().dataMode, lf);
}
