/*
 * Tests the CSV import of members and movements from file name and header parsing through row
 * mapping to the rows left in a real SQLite database. Tests that touch the store mostly go through
 * one helper that owns a database and service, blocks on each asynchronous call and reads tables
 * back ordered by id. A typical test imports a good file, keeps a copy of the tables, runs a
 * second import and compares. Failing imports are expected to restore the old data, and those that
 * got as far as the transaction also leave a record marked as an error.
 */
#include "core/errors/app_exception.h"
#include "data/database/app_database.h"
#include "data/database/import_history.h"
#include "data/database/import_support.h"
#include "data/database/tables/custom_field_definitions_table.h"
#include "data/database/tables/custom_field_values_table.h"
#include "data/database/tables/import_records_table.h"
#include "data/database/tables/member_changes_table.h"
#include "data/database/tables/member_stat_snapshots_table.h"
#include "domain/services/csv_import_service.h"
#include "domain/services/member_import_run.h"

#include "csv_import_test_files.h"
#include "test_support.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <time.h>

using namespace velun;
using velun::test::await;
using velun::test::Fields;
using velun::test::person;

namespace {

// Midnight in local time, so expected values follow the time zone of the process. A test that
// changes TZ has to put it back, or later tests would compute different instants.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// One database in its own directory plus the service working on it. The name selects the
// directory, and the helpers wait for each result, so a test reads as a plain sequence of steps.
struct Store {
    explicit Store(const QString& name)
        : db(std::make_shared<AppDatabase>(test::freshDir(name) + QStringLiteral("/harnwick_manager.sqlite")))
        , service(db)
    {
    }

    // Supplies the default column mapping, so the bytes must carry the default headers. The date
    // is passed in and is not derived from fileName, which lets tests use names such as "x.csv".
    ImportResult importStammdaten(const QByteArray& bytes, const QString& fileName, const QDateTime& date,
        const QString& ogName, const QString& mode = QStringLiteral("og"))
    {
        return await(service.importStammdatenWithMapping(
            bytes, fileName, mode, date, ogName, ColumnMappingService::defaultStammdatenMapping()));
    }
    // Takes neither date nor group name nor mode, because the service call for movements has no
    // such parameters.
    ImportResult importBewegungen(const QByteArray& bytes)
    {
        return await(service.importBewegungenWithMapping(
            bytes, QStringLiteral("bewegungen.csv"), ColumnMappingService::defaultBewegungenMapping()));
    }

    // Reads a whole table, or the part that matches where, sorted by id. Tests rely on this order:
    // last() on the import records is taken as the latest run, and comparing two lists also
    // compares the order of their rows.
    template <class T> QList<typename T::Data> rows(const QString& where = {}, const QVariantList& params = {})
    {
        return await(db->run([where, params](Connection& c) {
            return c.select<T>({ .where = where, .params = params, .orderBy = QStringLiteral("\"id\"") });
        }));
    }
    QList<MemberData> members(const QString& mode = QStringLiteral("og"))
    {
        return rows<MembersTable>(QStringLiteral("\"data_mode\" = ?"), { mode });
    }
    // The mode belongs to the lookup because the same member number may be stored once per mode.
    // Gives nullopt when there is no such row, so dereference the result only where the member
    // must exist.
    std::optional<MemberData> member(const QString& id, const QString& mode = QStringLiteral("og"))
    {
        const auto found = rows<MembersTable>(QStringLiteral("\"member_id\" = ? AND \"data_mode\" = ?"), { id, mode });
        return found.isEmpty() ? std::nullopt : std::optional<MemberData>(found.first());
    }
    // Plays the part of a user who sets the flag by hand. It writes in mode "og" only.
    void setSbv(const QString& id, const QString& value)
    {
        await(db->run([=](Connection& c) { ImportSupport::updateMemberSbv(c, id, QStringLiteral("og"), value); }));
    }

    // Declared before service, because members are initialised in declaration order and service is
    // built from db.
    std::shared_ptr<AppDatabase> db;
    CsvImportService service;
};

// A change row reduced to what the change log promises.
struct Change {
    QString memberId, type;
    std::optional<QString> field, oldValue, newValue, firstName, lastName;
    // Compares all seven fields. An unset optional differs from one holding an empty text, so a
    // change to NULL and a change to "" are told apart.
    bool operator==(const Change&) const = default;
};

// Used by gtest to print a failed comparison. It has to stay in the namespace of Change to be
// found by argument-dependent lookup. An unset field prints as "-".
std::ostream& operator<<(std::ostream& os, const Change& c)
{
    return os << c.memberId.toStdString() << " " << c.type.toStdString() << " " << c.field.value_or("-").toStdString()
              << " " << c.oldValue.value_or("-").toStdString() << " -> " << c.newValue.value_or("-").toStdString()
              << " (" << c.firstName.value_or("-").toStdString() << " " << c.lastName.value_or("-").toStdString()
              << ")";
}

// Drops the record id, the date and the acknowledged mark, which would clutter the comparisons.
// MainRoad checks those three separately. The entries come in the order of their ids.
QList<Change> changes(Store& s)
{
    QList<Change> out;
    for (const MemberChangeData& r : s.rows<MemberChangesTable>())
        out << Change { r.memberId, r.changeType, r.field, r.oldValue, r.newValue, r.firstName, r.lastName };
    return out;
}

} // namespace

TEST(ParseFileName, TableOfNames)
{
    // A null group means that the name must be rejected, and the date is then not looked at.
    struct Case {
        const char* file;
        const char* group;
        QDate date;
    };
    // Days that do not exist are carried forward instead of rejected. February 2023 has 28 days,
    // so its day 30 becomes 2 March; February 2024 has 29, so the same day becomes 1 March. Month
    // 13 of 2024 is January 2025.
    const Case cases[] = {
        { "20240115_OG Nord_all.csv", "OG Nord", { 2024, 1, 15 } },
        { "20240115_OG Nord_all.CSV", "OG Nord", { 2024, 1, 15 } },
        { "20240115_OG Nord_all.xlsx", "OG Nord", { 2024, 1, 15 } },
        { "20240115_OG Nord_all.xls", "OG Nord", { 2024, 1, 15 } },
        { "20240115_OG Nord_all", "OG Nord", { 2024, 1, 15 } },
        { "20240115_Nord_all_all.csv", "Nord_all", { 2024, 1, 15 } }, // the group part is greedy
        { "20240115_ Nord _all.csv", " Nord ", { 2024, 1, 15 } }, // not trimmed
        { "20241330_X_all.CSV", "X", { 2025, 1, 30 } }, // month 13 rolls over
        { "20230230_X_all.csv", "X", { 2023, 3, 2 } }, // February 30th
        { "20240230_X_all.csv", "X", { 2024, 3, 1 } }, // ... in a leap year
        { "20240115_OG Nord_ALL.csv", nullptr, {} }, // suffix is case-sensitive
        { "2024011_OG Nord_all.csv", nullptr, {} }, // seven digits
        { "OG Nord_all.csv", nullptr, {} },
        { "20240115__all.csv", nullptr, {} }, // no group
        { "20240115_OG Nord_all.csv.csv", nullptr, {} }, // only one ending is cut
        { "２０２４０１１５_X_all.csv", nullptr, {} }, // only ASCII digits
        { "", nullptr, {} },
    };
    for (const auto& c : cases) {
        // Decoded as UTF-8 because one of the names contains full-width digits, which take several
        // bytes each.
        const auto meta = CsvImportService::parseFileName(QString::fromUtf8(c.file));
        if (!c.group) {
            EXPECT_FALSE(meta) << c.file;
            continue;
        }
        // Stops the test here on a missing result, since the next lines dereference it.
        ASSERT_TRUE(meta) << c.file;
        EXPECT_EQ(meta->ogName, QString::fromUtf8(c.group)) << c.file;
        EXPECT_EQ(meta->date, QDateTime(c.date, QTime(0, 0))) << c.file;
    }
}

TEST(CsvHeaders, ExtractionAndCheck)
{
    // Only the first line counts, and blanks and tabs around a name are cut while its case is
    // kept. The lone ";" below is not an empty file: it yields two empty names.
    EXPECT_EQ(CsvImportService::extractStammdatenHeaders(" iD ;Nachname\t;Vorname\r\n1;2;3"),
        (QStringList { "iD", "Nachname", "Vorname" }));
    EXPECT_EQ(CsvImportService::extractStammdatenHeaders(";"), (QStringList { "", "" }));
    try {
        CsvImportService::extractStammdatenHeaders("\xEF\xBB\xBF");
        // Reached only if the call returned normally. Without this line a missing exception would
        // let the test pass unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const ImportException& e) {
        EXPECT_EQ(e.message(), u"CSV-Datei ist leer");
    }

    const ColumnMapping mapping = ColumnMappingService::defaultStammdatenMapping();
    // Extra columns and a different order are fine, but names must match exactly: "nachname" in
    // the next check does not stand for "Nachname".
    EXPECT_TRUE(CsvImportService::validateStammdatenHeaders({ "Vorname", "x", "Nachname", "iD" }, mapping));
    EXPECT_FALSE(CsvImportService::validateStammdatenHeaders({ "iD", "nachname", "Vorname" }, mapping));
    // The mapping itself must name the required fields. Without the key "firstName" the check
    // fails even though the file has a "Vorname" column.
    ColumnMapping withoutFirstName = mapping;
    withoutFirstName.remove("firstName");
    EXPECT_FALSE(CsvImportService::validateBewegungenHeaders({ "iD", "Nachname", "Vorname" }, withoutFirstName));
}

TEST(CsvRowMapping, MemberFields)
{
    const ColumnMapping mapping = ColumnMappingService::defaultStammdatenMapping();
    // Headers are collected by walking the mapping, and mapRow below walks it the same way, so
    // cell n always belongs to header n.
    const QStringList headers = mapping.entries().size() ? [&] {
        QStringList h;
        for (const auto& [k, v] : mapping)
            h << v;
        return h;
    }() : QStringList();
    // Builds a full row in which a field missing from f becomes an empty cell. The 7 is the import
    // record id that must reappear in the result.
    auto mapRow = [&](Fields f) {
        QStringList row;
        for (const auto& [key, header] : mapping)
            row << f.value(key);
        return CsvImportService::mapStammdatenRow(headers, row, 7, mapping, QStringLiteral("lf"));
    };

    // The member's own group column, when the mapping names one.
    ColumnMapping withGroup = mapping;
    // Adds a column the default mapping lacks. Its cell then becomes the member's own group name.
    withGroup.insert("ogName", "OG");
    const MembersCompanion grouped = CsvImportService::mapStammdatenRow(
        { "iD", "Nachname", "Vorname", "OG" }, { "1", "A", "B", "OG Süd" }, 7, withGroup, QStringLiteral("og"));
    EXPECT_EQ(grouped.ogName, QString("OG Süd"));

    const MembersCompanion m = mapRow(person(" 0042 ", "Anna", "Alt",
        { { "famRs", " yes " }, { "mobilePrivate", "0171 1111111 / 0172 2222222 / 0173 3" }, { "birthDate", "31.02.1985" },
            { "entryDate", "2001-04-01" }, { "mteSince", "15012020" }, { "city", QString("Köln") + QChar(0) },
            { "gender", "   " } }));
    // Surrounding blanks go, but the leading zeros stay: a member number is text, not a number.
    EXPECT_EQ(m.memberId, QString("0042"));
    EXPECT_EQ(m.firstName, QString("Anna"));
    EXPECT_EQ(m.famRs, QString("1"));
    // The cell is split at the first slash only. The second number therefore keeps the rest of the
    // cell, including the other slash, and nothing is lost from a list of three.
    EXPECT_EQ(m.mobilePrivate, QString("0171 1111111"));
    EXPECT_EQ(m.mobilePrivate2, QString("0172 2222222 / 0173 3"));
    // 31.02.1985 rolls over like the dates in file names: February 1985 has 28 days, so day 31 is
    // 3 March. The two checks below cover the year-first form and eight digits without separators,
    // read as day, month, year.
    EXPECT_EQ(m.birthDate, day(1985, 3, 3));
    EXPECT_EQ(m.entryDate, day(2001, 4, 1));
    EXPECT_EQ(m.mteSince, day(2020, 1, 15));
    // The trailing NUL character is trimmed along with white space.
    EXPECT_EQ(m.city, QString("Köln"));
    // A cell of blanks only is stored as NULL, not as an empty text.
    EXPECT_TRUE(m.gender.isNull());
    EXPECT_TRUE(m.exitDate.isNull());
    EXPECT_TRUE(m.ogName.isNull()); // not in this mapping: NULL, present
    EXPECT_FALSE(m.sbv.isPresent()); // never taken from a file
    EXPECT_EQ(m.dataMode, QString("lf"));
    EXPECT_EQ(m.importRecordId, qint64(7));
    EXPECT_TRUE(m.importedAt.hasValue());

    // A row that ends early and one without names.
    const MembersCompanion shortRow
        = CsvImportService::mapStammdatenRow(headers, { "9", "Berg" }, 7, mapping, QStringLiteral("og"));
    // Relies on the mapping listing the member number first and the last name second, because the
    // headers were collected in that order.
    EXPECT_EQ(shortRow.memberId, QString("9"));
    EXPECT_EQ(shortRow.lastName, QString("Berg"));
    // A missing first name becomes an empty text, whereas a missing optional field such as the
    // street below becomes NULL.
    EXPECT_EQ(shortRow.firstName, QString(""));
    EXPECT_TRUE(shortRow.street.isNull());

    const Fields famCases[] = { { { "famRs", "JA" } }, { { "famRs", "1" } }, { { "famRs", "Nein" } },
        { { "famRs", "" } }, { { "famRs", "x" } } };
    // Entry i belongs to famCases[i]. Known words become "1" or "0" whatever their case, an empty
    // cell becomes NULL and an unknown word such as "x" is kept as it is.
    const std::optional<QString> famExpected[] = { "1", "1", "0", std::nullopt, "x" };
    for (int i = 0; i < 5; ++i) {
        const auto fam = mapRow(famCases[i]).famRs;
        // Turned into an optional so that NULL and text can be compared in one expression.
        EXPECT_EQ(fam.hasValue() ? std::optional<QString>(fam.value()) : std::nullopt, famExpected[i]) << i;
    }
}

TEST(CsvRowMapping, MovementClassificationAndActiveFlag)
{
    const ColumnMapping mapping = ColumnMappingService::defaultBewegungenMapping();
    QStringList headers;
    for (const auto& [k, v] : mapping)
        headers << v;
    auto mapRow = [&](Fields f) {
        QStringList row;
        for (const auto& [key, header] : mapping)
            row << f.value(key);
        return CsvImportService::mapBewegungenRow(headers, row, 3, mapping);
    };
    struct Case {
        Fields fields;
        const char* type;
    };
    // The order of precedence shows here: a filled exit date wins over everything, then both
    // groups together mean a change, and whatever is left is an entry. A single group is not
    // enough for a change.
    const Case types[] = {
        { { { "exitDate", "01.02.2024" }, { "fromOg", "A" }, { "toOg", "B" } }, "exit" },
        { { { "fromOg", "A" }, { "toOg", "B" } }, "og_change" },
        { { { "fromOg", "A" } }, "entry" },
        { { { "exitDate", "bald" } }, "exit" },
        { {}, "entry" },
    };
    for (const auto& c : types)
        EXPECT_EQ(mapRow(c.fields).movementType, QString(c.type)) << c.type;
    // The type depends on whether the exit cell is filled, not on whether it can be read. "bald"
    // is no date, so the movement is an exit with a NULL exit date.
    EXPECT_TRUE(mapRow({ { "exitDate", "bald" } }).exitDate.isNull());
    EXPECT_EQ(mapRow({ { "mobilePrivate", "0171 / 0172" } }).mobilePrivate, QString("0171 / 0172")); // unsplit

    struct Active {
        const char* cell;
        bool active;
    };
    // After trimming, only "1" and "ja" in any case count as active. Every other cell tried here,
    // "true" and the empty one included, gives false and not NULL.
    const Active actives[] = { { "1", true }, { "ja", true }, { "JA", true }, { " Ja ", true }, { "0", false },
        { "nein", false }, { "true", false }, { "", false } };
    for (const auto& a : actives)
        EXPECT_EQ(mapRow({ { "isActive", a.cell } }).isActive, a.active) << a.cell;
    // An empty row still gets its mode and record id. The mode is "og" without being passed, as
    // mapBewegungenRow has no parameter for it.
    const MovementsCompanion m = mapRow({});
    EXPECT_EQ(m.dataMode, QString("og"));
    EXPECT_EQ(m.importRecordId, qint64(3));
    EXPECT_TRUE(m.memberTableId.isNull());
}

// The road of two deliveries: group name and date from the file name, the change log of the
// second, the SBV flags kept by hand, a member leaving and coming back.
TEST(StammdatenImport, MainRoad)
{
    Store s("main_road");
    const QString firstName = QStringLiteral("20240115_OG Nord_all.csv");
    const auto meta = CsvImportService::parseFileName(firstName);
    ASSERT_TRUE(meta);

    const QByteArray first = test::stammdaten({
        person("1", "Anna", "Alt", { { "street", "A-Weg 1" }, { "activity", "Pflege" } }),
        person("2", "Bert", "Berg", { { "city", "Köln" } }),
        {}, // a blank row is neither imported nor counted
        person("3", "Cora", "Chen", { { "emailPrivate", "c@x.de" }, { "activity", " Pflege " } }),
    });
    // Uses the date and group parsed from the name, as the service does not take them from the
    // file name argument in this call.
    const ImportResult r1 = s.importStammdaten(first, firstName, meta->date, meta->ogName);
    ASSERT_TRUE(r1.success) << r1.errorMessage.value_or("").toStdString();
    EXPECT_EQ(r1.ogName, u"OG Nord");
    EXPECT_EQ(r1.recordCount, 3);
    EXPECT_TRUE(r1.sbvConflicts.isEmpty());

    const auto records = s.rows<ImportRecordsTable>();
    // An assertion rather than an expectation, because records[0] is read right after it.
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].importType, u"stammdaten");
    EXPECT_EQ(records[0].fileName, firstName);
    EXPECT_EQ(records[0].ogName, u"OG Nord");
    // The record carries the date of the delivery, not the time at which the import ran.
    EXPECT_EQ(records[0].importDate, day(2024, 1, 15));
    EXPECT_EQ(records[0].recordCount, 3);
    EXPECT_EQ(records[0].status, u"success");
    EXPECT_EQ(records[0].dataMode, u"og");
    EXPECT_FALSE(records[0].errorMessage);
    EXPECT_EQ(await(s.db->getSettings()).ogName, u"OG Nord");
    EXPECT_EQ(s.members().size(), 3);
    EXPECT_TRUE(changes(s).isEmpty()); // the first import into an empty mode logs nothing
    // Category rows of the import: " Pflege " and "Pflege" are one bucket.
    const auto stats = s.rows<MemberStatSnapshotsTable>(QStringLiteral("\"dimension\" = 'activity'"));
    // One row only: members 1 and 3 share the bucket, and member 2, who has no activity, does not
    // create an empty one.
    ASSERT_EQ(stats.size(), 1);
    EXPECT_EQ(stats[0].bucket, u"Pflege");
    EXPECT_EQ(stats[0].memberCount, 2);
    EXPECT_EQ(stats[0].importRecordId, records[0].id);

    // The three flags cover three fates: member 1 stays with a normal flag, member 3 stays with a
    // blank one, and member 2 is missing from the next file.
    s.setSbv("1", "1");
    s.setSbv("3", " ");
    s.setSbv("2", "1");

    // Compared with the first file, member 1 has a new street, member 2 is missing, member 3 has
    // lost the e-mail address and member 4 is new. The blanks around "Chen" and around the earlier
    // "Pflege" must not show up as changes.
    const QByteArray second = test::stammdaten({
        person("1", "Anna", "Alt", { { "street", "A-Weg 2" }, { "activity", "Pflege" } }),
        person("3", "Cora", "Chen ", { { "activity", "Pflege" } }), // read trimmed: no change
        person("4", "Dana", "Dorn"),
    });
    const ImportResult r2 = s.importStammdaten(second, "20240215_OG West_all.csv", day(2024, 2, 15), "OG West");
    ASSERT_TRUE(r2.success) << r2.errorMessage.value_or("").toStdString();
    EXPECT_EQ(r2.recordCount, 3);

    // Taken after the second import, so the highest id is that of the second record.
    const qint64 secondId = s.rows<ImportRecordsTable>().last().id;
    // The order is part of the check: the kinds are mixed and the entries ascend by member number.
    // A modified entry names one field with its old and new value, while new and removed entries
    // have no field. A removed member keeps the name from the old row, as there is no new one.
    const QList<Change> expected {
        { "1", "modified", "street", "A-Weg 1", "A-Weg 2", "Anna", "Alt" },
        { "2", "removed", std::nullopt, std::nullopt, std::nullopt, "Bert", "Berg" },
        { "3", "modified", "emailPrivate", "c@x.de", std::nullopt, "Cora", "Chen" },
        { "4", "new", std::nullopt, std::nullopt, std::nullopt, "Dana", "Dorn" },
    };
    EXPECT_EQ(changes(s), expected);
    for (const MemberChangeData& c : s.rows<MemberChangesTable>()) {
        EXPECT_EQ(c.importRecordId, secondId);
        EXPECT_EQ(c.importDate, day(2024, 2, 15));
        EXPECT_FALSE(c.acknowledged);
    }

    // Flags set by hand survive; blanks count as a flag. The settings keep the first group name.
    EXPECT_EQ(s.member("1")->sbv, u"1");
    EXPECT_EQ(s.member("3")->sbv, u" ");
    // A new member starts with NULL, not with "0" or an empty text.
    EXPECT_FALSE(s.member("4")->sbv);
    EXPECT_EQ(await(s.db->getSettings()).ogName, u"OG Nord");

    // Member 2 comes back one delivery later, without the flag it had.
    ASSERT_TRUE(
        s.importStammdaten(test::stammdaten({ person("2", "Bert", "Berg") }), "x.csv", day(2024, 3, 1), "X").success);
    // Flags carry over only from the members stored just before the run. Member 2 was not among
    // them after the second delivery, so the old "1" is not brought back.
    EXPECT_FALSE(s.member("2")->sbv);
}

// A day without a local midnight keeps its date: where the clock jumps over midnight the
// day's first moment is stored, and a day the zone skipped begins where the next one does.
TEST(StammdatenImport, DaysWithoutALocalMidnightAreStored)
{
    struct Case {
        const char* zone;
        const char* cell;
        QDateTime stored; // UTC
    };
    // The expected instants follow from the offsets: 01:00 at -02:00 is 03:00 UTC on the same day,
    // and 00:00 on 1 January at +14:00 is 10:00 UTC on 31 December. Berlin is the ordinary case,
    // where midnight at +01:00 is 23:00 UTC of the day before.
    const Case cases[] = {
        { "America/Sao_Paulo", "15.10.1995", { { 1995, 10, 15 }, { 3, 0 }, QTimeZone::utc() } }, // 01:00 -02:00
        { "Pacific/Kiritimati", "31.12.1994", { { 1994, 12, 31 }, { 10, 0 }, QTimeZone::utc() } }, // 01.01. 00:00 +14:00
        { "Europe/Berlin", "15.10.1995", { { 1995, 10, 14 }, { 23, 0 }, QTimeZone::utc() } },
    };
    // Puts the time zone of the process back when the test ends, also when an ASSERT returns
    // early. It must be created before the loop changes TZ, since it reads the old value on
    // construction.
    struct ZoneScope {
        const QByteArray old = qgetenv("TZ");
        // Tells an unset variable from an empty one, which qgetenv alone returns alike. The
        // destructor unsets or restores accordingly.
        const bool had = qEnvironmentVariableIsSet("TZ");
        ~ZoneScope()
        {
            if (had)
                qputenv("TZ", old);
            else
                qunsetenv("TZ");
            tzset();
        }
    } restore;
    for (const Case& c : cases) {
        qputenv("TZ", c.zone);
        // The C library keeps the zone it has already read, so a new TZ value takes effect
        // reliably only after this call.
        tzset();
        // Opened after the zone change, so the whole import runs in the new zone. Only the part
        // after the slash goes into the name, for example "no_midnight_Sao_Paulo", because a slash
        // would make a subdirectory.
        Store s(QStringLiteral("no_midnight_") + QString::fromLatin1(c.zone).section(u'/', 1));
        const ImportResult r = s.importStammdaten(
            test::stammdaten({ person("1", "Ana", "Lima", { { "birthDate", c.cell }, { "entryDate", c.cell } }),
                person("2", "Rui", "Melo", { { "birthDate", "02.01.1990" } }) }),
            "x.csv", day(2024, 3, 1), "OG");
        ASSERT_TRUE(r.success) << r.errorMessage.value_or("").toStdString();
        const auto ana = s.member("1");
        ASSERT_TRUE(ana && ana->birthDate && ana->entryDate) << c.zone;
        EXPECT_EQ(ana->birthDate->toUTC(), c.stored) << c.zone;
        EXPECT_EQ(ana->entryDate->toUTC(), c.stored) << c.zone;
        const auto rui = s.member("2");
        ASSERT_TRUE(rui && rui->birthDate) << c.zone;
        // An ordinary date in the same file must still land on local midnight, so the special
        // treatment does not shift other days.
        EXPECT_EQ(rui->birthDate->toLocalTime(), QDateTime(QDate(1990, 1, 2), QTime(0, 0))) << c.zone;
    }
}

TEST(StammdatenImport, FailedRunLeavesMembersAndMarksItsRecord)
{
    Store s("failed_run");
    ASSERT_TRUE(s.importStammdaten(test::stammdaten({ person("1", "Anna", "Alt"), person("2", "Bert", "Berg") }),
                     "a.csv", day(2024, 1, 1), "OG")
                    .success);
    s.setSbv("1", "1");
    ASSERT_TRUE(s.importStammdaten(test::stammdaten({ person("1", "Anna", "Alt"), person("3", "Cora", "Chen") }),
                     "b.csv", day(2024, 2, 1), "OG")
                    .success);
    // Two good imports have run by now, so there is a flag, a change log and statistics that a
    // failed run could damage.
    const auto membersBefore = s.members();
    const auto changesBefore = changes(s);
    const auto statsBefore = s.rows<MemberStatSnapshotsTable>();

    // The same member number twice breaks the unique key half-way through.
    const ImportResult r = s.importStammdaten(
        test::stammdaten({ person("5", "Eva", "Eck"), person("6", "Fritz", "Fink"), person("5", "Eva", "Eck") }),
        "c.csv", day(2024, 3, 1), "OG");
    EXPECT_FALSE(r.success);
    ASSERT_TRUE(r.errorMessage);
    // The result carries the prefix "Fehler beim Importieren: ", while the record checked below
    // stores the bare message.
    EXPECT_EQ(*r.errorMessage, u"Fehler beim Importieren: Die Mitgliedsnummer 5 kommt in der Datei mehrfach vor.");
    // The result reports nothing imported, yet the failed record keeps the 3 rows the file
    // contained.
    EXPECT_EQ(r.recordCount, 0);

    EXPECT_EQ(s.members(), membersBefore);
    EXPECT_EQ(changes(s), changesBefore);
    EXPECT_EQ(s.rows<MemberStatSnapshotsTable>(), statsBefore);
    // The record of the failed run outlasts the rollback: members, changes and statistics are as
    // before, but the attempt is still listed.
    const ImportRecordData failed = s.rows<ImportRecordsTable>().last();
    EXPECT_EQ(failed.fileName, u"c.csv");
    EXPECT_EQ(failed.status, u"error");
    EXPECT_EQ(failed.errorMessage, QStringLiteral("Die Mitgliedsnummer 5 kommt in der Datei mehrfach vor."));
    EXPECT_EQ(failed.recordCount, 3);
    // The current data date is still that of the last good delivery.
    const auto current = await(
        s.db->run([](Connection& c) { return ImportHistory::latestSuccessfulMemberImport(c, QStringLiteral("og")); }));
    // The newest record is now the failed "c.csv", so the lookup has to skip it and return
    // "b.csv".
    ASSERT_TRUE(current);
    EXPECT_EQ(current->fileName, u"b.csv");
}

TEST(StammdatenImport, AFailingGroupNameWriteKeepsTheOldMembers)
{
    Store s("group_name_fails");
    ASSERT_TRUE(s.importStammdaten(test::stammdaten({ person("1", "Anna", "Alt") }), "a.csv", day(2024, 1, 1), "OG")
                    .success);
    const auto before = s.members();
    // The name is written by the first import only: clear it, and make its write fail.
    await(s.db->run([](Connection& c) {
        // The order within the script matters: the trigger refuses every update that sets og_name,
        // so the name must be cleared before the trigger exists.
        c.executeScript(QStringLiteral("UPDATE settings SET og_name = NULL;"
                                       "CREATE TRIGGER no_name BEFORE UPDATE OF og_name ON settings "
                                       "BEGIN SELECT RAISE(ABORT, 'name refused'); END;"));
    }));
    const ImportResult r = s.importStammdaten(
        test::stammdaten({ person("2", "Bert", "Berg"), person("3", "Cora", "Chen") }), "b.csv", day(2024, 2, 1), "OG Neu");
    EXPECT_FALSE(r.success);
    ASSERT_TRUE(r.errorMessage);
    // Only the prefix is compared, so the test does not depend on how the database error is
    // worded.
    EXPECT_TRUE(r.errorMessage->startsWith(u"Fehler beim Importieren: ")) << r.errorMessage->toStdString();
    // The new members must not stay when only the later name write is refused, so both writes have
    // to share one transaction.
    EXPECT_EQ(s.members(), before);
    const ImportRecordData record = s.rows<ImportRecordsTable>().last();
    EXPECT_EQ(record.fileName, u"b.csv");
    EXPECT_EQ(record.status, u"error");
}

// Forty members, the 38th with the number `repeated` of one before it: rows go into the store
// several at a time, and the message still names the number.
namespace {
// Row 38 gets the given number instead of its own. With "17", rows 17 and 38 collide. The argument
// should lie between "1" and "37": "38" would leave all numbers distinct.
QByteArray longFileRepeating(const char* repeated)
{
    QList<Fields> rows;
    for (int i = 1; i <= 40; ++i)
        rows << person(i == 38 ? QString::fromLatin1(repeated) : QString::number(i), "Vor", "Nach");
    return test::stammdaten(rows);
}
} // namespace

// Malformed files: each ends with its message (or, where the rules accept the file, with
// what they make of it) and leaves the stored data as it was.
TEST(StammdatenImport, MalformedFiles)
{
    // With no members the helper returns just the header row, which the cases below extend.
    const QByteArray header = test::stammdaten({});
    struct Case {
        const char* why;
        QByteArray bytes;
        std::optional<QString> error; // nothing: the file is imported
        qint64 count = 0;
    };
    const QString badHeaders = QStringLiteral(
        "Ungültige CSV-Kopfzeilen. Stellen Sie sicher, dass alle erforderlichen Felder vorhanden sind.");
    const QByteArray missingFirstName = "iD;Nachname;Straße\n1;Alt;A-Weg\n";
    // The quote is never closed, so the separators and line breaks after it belong to one cell.
    // The header row then has a single name and none of the required ones.
    const QByteArray quoteSwallowsHeader = "\"iD;Nachname;Vorname\n1;Alt;Anna\n";
    const QByteArray binary = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000100000001008060000001ff3ff61");
    // The first line is taken as the header even when it is blank, so a leading line break fails
    // the header check. Blank rows after the header, made of separators or bare line ends, simply
    // do not count as data. Rows without a member number collide with each other too, and get
    // their own wording because there is no number to name.
    const Case cases[] = {
        { "empty file", "", "CSV-Datei ist leer" },
        { "only a byte-order mark", "\xEF\xBB\xBF", "CSV-Datei ist leer" },
        { "missing required column", missingFirstName, badHeaders },
        { "broken quoting in the header row", quoteSwallowsHeader, badHeaders },
        { "binary bytes", binary, badHeaders },
        { "blank first row", "\n" + header, badHeaders },
        { "only the header row", header, "CSV-Datei enthaelt keine Daten" },
        { "the header row and blank rows", header + "\r\n;;\r", "CSV-Datei enthaelt keine Daten" },
        { "duplicate member numbers", test::stammdaten({ person("7", "A", "B"), person("7", "C", "D") }),
            "Fehler beim Importieren: Die Mitgliedsnummer 7 kommt in der Datei mehrfach vor." },
        { "two rows without a member number", test::stammdaten({ person("", "A", "B"), person("", "C", "D") }),
            "Fehler beim Importieren: Mehrere Mitglieder in der Datei haben keine Mitgliedsnummer." },
        { "a member number repeated far down a long file", longFileRepeating("17"),
            "Fehler beim Importieren: Die Mitgliedsnummer 17 kommt in der Datei mehrfach vor." },
    };
    for (const auto& c : cases) {
        // Each case starts from its own database. The hash turns the description, which contains
        // blanks, into a directory name of digits.
        Store s(QStringLiteral("malformed_") + QString::number(qHash(QLatin1String(c.why))));
        ASSERT_TRUE(s.importStammdaten(test::stammdaten({ person("1", "Anna", "Alt"), person("2", "Bert", "Berg") }),
                         "before.csv", day(2024, 1, 1), "OG")
                        .success);
        const auto before = s.members();
        const auto recordsBefore = s.rows<ImportRecordsTable>().size();
        const ImportResult r = s.importStammdaten(c.bytes, "bad.csv", day(2024, 2, 1), "OG");
        EXPECT_FALSE(r.success) << c.why;
        ASSERT_TRUE(r.errorMessage) << c.why;
        // Only the beginning is compared, so a message may go on after the expected text.
        EXPECT_TRUE(r.errorMessage->startsWith(*c.error)) << c.why << ": " << r.errorMessage->toStdString();
        EXPECT_EQ(s.members(), before) << c.why;
        // Only a run that got as far as the transaction leaves a record, marked "error".
        const auto records = s.rows<ImportRecordsTable>();
        if (c.error->startsWith("Fehler beim Importieren"))
            EXPECT_EQ(records.last().status, u"error") << c.why;
        else
            EXPECT_EQ(records.size(), recordsBefore) << c.why;
    }
}

// Files the rules accept although they look damaged.
TEST(StammdatenImport, DamagedButReadableFiles)
{
    Store s("damaged");
    ASSERT_TRUE(
        s.importStammdaten(test::stammdaten({ person("1", "Anna", "Alt") }), "a.csv", day(2024, 1, 1), "OG").success);

    // One stray Latin-1 byte in a UTF-8 file is one unreadable character; the rest of the file,
    // the "Straße" header included, stays UTF-8.
    QByteArray stray = test::stammdaten({ person("1", QStringLiteral("Jürgen"), "Alt", { { "street", "A-Weg" } }) });
    // Swaps the two-byte UTF-8 form of "ü" for the single byte 0xFC, which is not valid in UTF-8.
    // The rest of the file is left alone.
    stray.replace(QStringLiteral("Jürgen").toUtf8(),
        QByteArray("J\xFC"
                   "rgen"));
    const ImportResult repaired = s.importStammdaten(stray, "l.csv", day(2024, 3, 1), "OG");
    ASSERT_TRUE(repaired.success) << repaired.errorMessage.value_or("").toStdString();
    EXPECT_EQ(s.member("1")->firstName, u"J\uFFFDrgen");
    // Shows how the header was decoded: read as Latin-1, the two bytes of "ß" would become two
    // characters, the column would not match the mapping and the street would be lost.
    EXPECT_EQ(s.member("1")->street, u"A-Weg");
    // A file that is Latin-1 throughout is read as Latin-1.
    const QByteArray latin1
        = QString::fromUtf8(test::stammdaten({ person("1", QStringLiteral("Jürgen"), "Alt", { { "street", "A-Weg" } }) }))
              .toLatin1();
    ASSERT_TRUE(s.importStammdaten(latin1, "l1.csv", day(2024, 3, 2), "OG").success);
    EXPECT_EQ(s.member("1")->firstName, u"Jürgen");
    // Here "ß" is a single byte in the header, so the street is found only if the header is read
    // as Latin-1 as well.
    EXPECT_EQ(s.member("1")->street, u"A-Weg");

    // An unclosed quote in a data row swallows the rest of the file into one cell.
    const QByteArray open = test::stammdaten({ person("1", "\"Anna", "Alt"), person("2", "Bert", "Berg") });
    const ImportResult quoted = s.importStammdaten(open, "q.csv", day(2024, 4, 1), "OG");
    ASSERT_TRUE(quoted.success) << quoted.errorMessage.value_or("").toStdString();
    // The row of member 2 has become part of member 1's open cell, so one row is left and it is
    // accepted.
    EXPECT_EQ(quoted.recordCount, 1);
    EXPECT_EQ(s.members().size(), 1);

    // CRLF line ends and NUL padding.
    QByteArray crlf = test::csvFile(
        ColumnMappingService::defaultStammdatenMapping(), { person("1", QString("Anna") + QChar(0), "Alt") }, "\r\n");
    // Every line now ends in "\r\n", so the last column would carry a "\r" if cells were not
    // trimmed.
    ASSERT_TRUE(s.importStammdaten(crlf, "c.csv", day(2024, 5, 1), "OG").success);
    EXPECT_EQ(s.member("1")->firstName, u"Anna");
    EXPECT_EQ(s.member("1")->contributionGroup, std::nullopt); // the "\r" of the last cell trims away
}

TEST(StammdatenImport, LargeFileCountsNonBlankRowsAndKeepsOtherMode)
{
    Store s("large");
    ASSERT_TRUE(
        s.importStammdaten(test::stammdaten({ person("1", "W", "B") }), "lf.csv", day(2024, 1, 1), "WB", "lf").success);
    // Remembered because an equal member number alone would not show whether the row had been
    // deleted and inserted again.
    const qint64 lfId = s.member("1", "lf")->id;
    QList<Fields> rows;
    for (int i = 0; i < 250; ++i) {
        rows << person(QString::number(1000 + i), "V", "N");
        // True for i = 0, 50, 100, 150 and 200, so five blank rows are mixed in. The file has 255
        // data rows, of which 250 must be counted.
        if (i % 50 == 0)
            rows << Fields {};
    }
    const ImportResult r = s.importStammdaten(test::stammdaten(rows), "big.csv", day(2024, 1, 2), "OG");
    ASSERT_TRUE(r.success);
    EXPECT_EQ(r.recordCount, 250);
    EXPECT_EQ(s.members().size(), 250);
    EXPECT_EQ(s.rows<ImportRecordsTable>().last().recordCount, 250);
    EXPECT_EQ(s.member("1", "lf")->id, lfId); // the other mode is untouched
}

// Files of a thousand members and more replace the members with the table's plain indexes
// built anew afterwards; the store must look the same either way, and a failure must still
// take everything back.
TEST(StammdatenImport, LargeReplacementKeepsIndexesChangeLogAndFailsWhole)
{
    Store s("large_replacement");
    // Reads name and definition of each index on members, so a lost, added or altered index makes
    // the comparison fail. For the indexes SQLite creates itself for keys, sql is NULL and only
    // the name counts.
    auto indexes = [&s] {
        return await(s.db->run([](Connection& c) {
            return c
                .query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                                      "'members' ORDER BY name"))
                .rows;
        }));
    };
    const auto indexesBefore = indexes();
    QList<Fields> rows;
    // 1200 rows lie above the limit of a thousand at which the indexes are rebuilt. Lowering the
    // count below it would leave that path untested.
    for (int i = 0; i < 1200; ++i)
        rows << person(QString::number(10000 + i), "Vera", "Nord");
    ASSERT_TRUE(s.importStammdaten(test::stammdaten(rows), "a.csv", day(2024, 1, 1), "OG").success);
    EXPECT_EQ(indexes(), indexesBefore);

    rows[3] = person("10003", "Vera", "Süd");
    // Index 7 holds number 10007. With the row appended below, the file has 1200 rows again and
    // stays above the limit.
    rows.removeAt(7);
    rows << person("20000", "Neu", "Eintritt");
    ASSERT_TRUE(s.importStammdaten(test::stammdaten(rows), "b.csv", day(2024, 2, 1), "OG").success);
    EXPECT_EQ(indexes(), indexesBefore);
    EXPECT_EQ(changes(s),
        (QList<Change> { { "10003", "modified", "lastName", "Nord", "Süd", "Vera", "Süd" },
            { "10007", "removed", std::nullopt, std::nullopt, std::nullopt, "Vera", "Nord" },
            { "20000", "new", std::nullopt, std::nullopt, std::nullopt, "Neu", "Eintritt" } }));
    // The indexes answer again: a read by member number finds its row.
    EXPECT_EQ(s.member("10003")->lastName, u"Süd");

    const auto membersBefore = s.members();
    // Repeats a number at the very end, so the failure comes after 1200 valid rows, when the
    // replacement is almost done.
    rows << person("10005", "Doppelt", "Da");
    const ImportResult failed = s.importStammdaten(test::stammdaten(rows), "c.csv", day(2024, 3, 1), "OG");
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(s.members(), membersBefore);
    // In SQLite, dropping and creating indexes belongs to the transaction, so a rollback also has
    // to bring back the old indexes.
    EXPECT_EQ(indexes(), indexesBefore);
    EXPECT_EQ(s.rows<ImportRecordsTable>().last().status, u"error");
}

// Batches mapped on several threads go in in file order, and the failure reported is the
// first one in file order, whichever thread met it and whether the store or the mapping
// refused the row.
TEST(MemberImportRun, MappingOnSeveralThreadsKeepsFileOrderAndTheFirstFailure)
{
    // The expected messages below contain fixed row numbers and hold only for a batch size of 100:
    // 3 * 100 + 40 is 340 and 100 + 5 is 105. Changing the constant means changing those texts.
    constexpr qsizetype batch = MemberImportRun::batchSize;
    // With batches of 100 this is 517 rows: five full batches and one of 17. That is more batches
    // than mappers, and it covers a last batch that is not full.
    constexpr qsizetype rowCount = 5 * batch + 17;
    struct Case {
        const char* why;
        std::optional<qsizetype> repeatsFirstNumberAt; // the store refuses it
        std::optional<qsizetype> refusedAt; // the mapping refuses it
        std::optional<QString> error;
    };
    // Rows count from 0. The last two cases swap the two kinds of failure: with the repeat at 105
    // and the refusal at 402 the store's message must win, and with the positions exchanged the
    // mapping's. A mapper working ahead may meet the later failure first, but it must not be the
    // one reported.
    const Case cases[] = {
        { "every row goes in", std::nullopt, std::nullopt, std::nullopt },
        { "the mapping refuses a row", std::nullopt, 3 * batch + 40, "Zeile 340 abgelehnt" },
        { "a repeated number before a refused row", batch + 5, 4 * batch + 2,
            "Die Mitgliedsnummer 0 kommt in der Datei mehrfach vor." },
        { "a refused row before a repeated number", 4 * batch + 2, batch + 5, "Zeile 105 abgelehnt" },
    };
    // One mapper gives the plain sequential result, and two and three must match it exactly.
    for (const int mappers : { 1, 2, 3 }) {
        for (const Case& c : cases) {
            const std::string why = c.why + std::string(", mappers: ") + std::to_string(mappers);
            // The same name is used in every round, so each round depends on getting an empty
            // directory: the member count below must be exactly rowCount.
            Store s(QStringLiteral("parallel_mapping"));
            MemberImportPlan plan;
            plan.importType = QStringLiteral("stammdaten");
            plan.fileName = QStringLiteral("a.csv");
            plan.ogName = QStringLiteral("OG");
            plan.dataDate = day(2024, 1, 1);
            plan.dataMode = QStringLiteral("og");
            plan.recordCount = rowCount;
            // May be called from several threads at once. It only reads c and fills a list of its
            // own, so it needs no lock; anything shared and written here would need one.
            auto mapRows = [&c](qint64 recordId, qsizetype first, qsizetype count) {
                QList<MembersCompanion> rows;
                for (qsizetype i = first; i < first + count; ++i) {
                    // An unset optional is never equal to a number, so cases without a refused row
                    // never throw.
                    if (c.refusedAt == i)
                        throw ImportException(QStringLiteral("Zeile %1 abgelehnt").arg(i));
                    MembersCompanion m;
                    // The repeated row takes number 0, which belongs to the very first row. The
                    // clash is thus always with a row from an earlier batch.
                    m.memberId = QString::number(c.repeatsFirstNumberAt == i ? 0 : i);
                    m.lastName = QStringLiteral("Nord");
                    m.firstName = QStringLiteral("Vera");
                    m.dataMode = QStringLiteral("og");
                    m.importedAt = day(2024, 1, 1);
                    m.importRecordId = recordId;
                    rows << m;
                }
                return rows;
            };
            std::optional<QString> error;
            try {
                MemberImportRun::runMappedInParallel(*s.db, plan, rowCount, mapRows, mappers);
            } catch (...) {
                error = errorText(std::current_exception());
            }
            // Also covers success: error stays unset when nothing is thrown, which equals an unset
            // c.error.
            EXPECT_EQ(error, c.error) << why;
            const auto members = s.members();
            if (c.error) {
                // Batches before the failing row may already have gone in. With the refusal at row
                // 340, even rows 0 to 299 must be gone again.
                EXPECT_TRUE(members.isEmpty()) << why;
                EXPECT_EQ(s.rows<ImportRecordsTable>().last().status, u"error") << why;
                continue;
            }
            ASSERT_EQ(members.size(), rowCount) << why;
            // members is sorted by id, so finding number i at position i proves that the rows were
            // inserted in file order.
            for (qsizetype i = 0; i < rowCount; ++i)
                ASSERT_EQ(members.at(i).memberId, QString::number(i)) << why;
        }
    }
}

TEST(StammdatenImport, StatisticsOnlyWritesNothingElse)
{
    Store s("stats_only");
    // The back-fill reads the stored mapping.
    ColumnMapping renamed = ColumnMappingService::defaultStammdatenMapping();
    // Replaces the default header of the activity column, and the file below is written with
    // "Job". With the default mapping the column would not be found and the activity row checked
    // at the end would be missing.
    renamed.insert("activity", "Job");
    await(ColumnMappingService(s.db).saveStammdatenMapping(renamed));
    const QByteArray file = test::csvFile(renamed,
        { person("1", "A", "B", { { "activity", "Pflege" } }), person("2", "C", "D", { { "activity", "Pflege" } }),
            {} });
    // Calls the variant without a mapping argument. It writes statistics but no members, no import
    // record and no group name.
    const ImportResult r = await(s.service.importStammdaten(file, "old.csv", "og", day(2023, 6, 1), "OG"));
    ASSERT_TRUE(r.success) << r.errorMessage.value_or("").toStdString();
    EXPECT_EQ(r.recordCount, 2);
    EXPECT_TRUE(s.members().isEmpty());
    EXPECT_TRUE(s.rows<ImportRecordsTable>().isEmpty());
    EXPECT_FALSE(await(s.db->getSettings()).ogName);
    const auto stats = s.rows<MemberStatSnapshotsTable>();
    // One row for the total and one for the activity, the total first. Both count 2, because the
    // blank third row is left out.
    ASSERT_EQ(stats.size(), 2);
    EXPECT_EQ(stats[0].dimension, u"total");
    EXPECT_EQ(stats[0].memberCount, 2);
    EXPECT_EQ(stats[1].bucket, u"Pflege");
    EXPECT_EQ(stats[0].importDate, day(2023, 6, 1));
}

TEST(StammdatenImport, CustomFieldValuesOfGoneMembersAreRemoved)
{
    Store s("custom_fields");
    ASSERT_TRUE(s.importStammdaten(
                     test::stammdaten({ person("1", "A", "B"), person("2", "C", "D") }), "a.csv", day(2024, 1, 1), "OG")
                    .success);
    await(s.db->run([](Connection& c) {
        CustomFieldDefinitionsCompanion d;
        d.fieldName = QStringLiteral("Notiz");
        // The definition goes in first, since each value refers to it by the id returned here.
        const qint64 def = c.insert<CustomFieldDefinitionsTable>(d);
        for (const char* id : { "1", "2" }) {
            CustomFieldValuesCompanion v;
            v.memberId = QString::fromLatin1(id);
            v.fieldDefinitionId = def;
            v.value = QStringLiteral("x");
            c.insert<CustomFieldValuesTable>(v);
        }
    }));
    ASSERT_TRUE(
        s.importStammdaten(test::stammdaten({ person("1", "A", "B") }), "b.csv", day(2024, 2, 1), "OG").success);
    const auto values = s.rows<CustomFieldValuesTable>();
    ASSERT_EQ(values.size(), 1);
    // Values are tied to the member number and not to a row id, so the value of member 1 outlasts
    // the import that replaces the members.
    EXPECT_EQ(values[0].memberId, u"1");
}

TEST(SbvReconcile, RestoresEmptyFlagsAndListsDifferentOnes)
{
    Store s("sbv_reconcile");
    ASSERT_TRUE(s.importStammdaten(test::stammdaten({ person("1", "Anna", "Alt"), person("2", " Bert", "Berg "),
                                       person("3", "Cora", "Chen") }),
                     "a.csv", day(2024, 1, 1), "OG")
                    .success);
    // Member 1 is deliberately left without a flag, so that the three stored members stand for an
    // empty, a different and an equal flag.
    s.setSbv("2", "0");
    s.setSbv("3", "1");
    const SbvConflicts conflicts = await(s.db->run([](Connection& c) {
        SbvSnapshot remembered;
        remembered.insert("9", "1"); // gone: dropped
        remembered.insert("1", "1"); // empty now: restored
        remembered.insert("2", "1"); // different: a conflict
        remembered.insert("3", "1"); // equal: nothing
        return MemberImportRun::reconcileSbv(c, QStringLiteral("og"), remembered);
    }));
    // An entry holds the number, the full name, the remembered flag and the stored one, in that
    // order. The name is joined from the trimmed parts, hence "Bert Berg" without extra blanks.
    EXPECT_EQ(conflicts, (SbvConflicts { { "2", "Bert Berg", "1", "0" } }));
    EXPECT_EQ(s.member("1")->sbv, u"1");
    // A conflict is only reported: the stored "0" stays and the remembered "1" is not written.
    EXPECT_EQ(s.member("2")->sbv, u"0");
}

TEST(BewegungenImport, ReplacesOgMovementsOnly)
{
    Store s("movements");
    await(s.db->run([](Connection& c) {
        // Written straight into the table, because the import helper produces movements of mode
        // "og" only.
        MovementsCompanion lf;
        lf.memberId = QStringLiteral("L1");
        lf.lastName = QStringLiteral("X");
        lf.firstName = QStringLiteral("Y");
        lf.movementType = QStringLiteral("exit");
        lf.dataMode = QStringLiteral("lf");
        c.insert<MovementsTable>(lf);
    }));
    // A movement import is given no date, so its record is dated by the clock. Starting a second
    // early leaves some slack for the comparison below.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // The last row has neither number nor names, but two filled cells are enough for it not to be
    // blank. It is imported as an entry, which gives a count of 3 out of four rows.
    const ImportResult r = s.importBewegungen(test::bewegungen({
        person("1", "A", "B", { { "exitDate", "01.02.2024" }, { "isActive", "nein" } }),
        person("1", "A", "B", { { "fromOg", "Nord" }, { "toOg", "Süd" } }), // repeated numbers are fine
        {},
        person("", "", "", { { "entryDate", "2024-01-01" }, { "isActive", "JA" } }),
    }));
    ASSERT_TRUE(r.success) << r.errorMessage.value_or("").toStdString();
    // The result reports an empty group name, while the record checked further down stores none at
    // all.
    EXPECT_EQ(r.ogName, u"");
    EXPECT_EQ(r.recordCount, 3);
    const auto og = s.rows<MovementsTable>(QStringLiteral("\"data_mode\" = 'og'"));
    ASSERT_EQ(og.size(), 3);
    EXPECT_EQ(og[0].movementType, u"exit");
    EXPECT_EQ(og[0].exitDate, day(2024, 2, 1));
    EXPECT_EQ(og[1].movementType, u"og_change");
    EXPECT_EQ(og[2].movementType, u"entry");
    EXPECT_EQ(og[2].isActive, true);
    EXPECT_EQ(s.rows<MovementsTable>(QStringLiteral("\"data_mode\" = 'lf'")).size(), 1);

    const ImportRecordData rec = s.rows<ImportRecordsTable>().last();
    EXPECT_EQ(rec.importType, u"bewegungen");
    EXPECT_FALSE(rec.ogName);
    EXPECT_EQ(rec.status, u"success");
    EXPECT_EQ(rec.recordCount, 3);
    EXPECT_GE(rec.importDate, before);
    // The movements must point to the record of their own run.
    for (const auto& m : og)
        EXPECT_EQ(m.importRecordId, rec.id);

    // Only the header row is no delivery: the movements stay.
    const auto stored = s.rows<MovementsTable>();
    EXPECT_EQ(s.importBewegungen(test::bewegungen({})).errorMessage, u"CSV-Datei enthaelt keine Daten");
    EXPECT_EQ(s.rows<MovementsTable>(), stored);
}

TEST(BewegungenImport, FailuresKeepTheOldMovements)
{
    Store s("movement_failures");
    ASSERT_TRUE(s.importBewegungen(test::bewegungen({ person("1", "A", "B"), person("2", "C", "D") })).success);
    const auto before = s.rows<MovementsTable>();

    EXPECT_EQ(s.importBewegungen("").errorMessage, u"CSV-Datei ist leer");
    // The message quotes the first line of the file, so the text expected here has to change
    // together with the header in the test.
    EXPECT_EQ(s.importBewegungen("iD;Nachname\n1;A\n").errorMessage,
        u"Ungültige CSV-Kopfzeilen für Bewegungen. Die erste Zeile der Datei lautet „iD;Nachname“; erwartet werden "
        "die Spalten „iD“, „Nachname“ und „Vorname“, getrennt durch Semikolon, Komma oder Tabulator.");
    EXPECT_EQ(s.rows<MovementsTable>(), before);
    const auto recordsBefore = s.rows<ImportRecordsTable>().size();
    // Both refusals came before a record was written, so only the one from the first import
    // exists.
    EXPECT_EQ(recordsBefore, 1);

    // A store failure in the middle of the inserts (row 150 of 200) rolls everything back.
    await(s.db->run([](Connection& c) {
        c.executeScript(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON movements WHEN NEW.member_id = 'm150' "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    }));
    QList<Fields> many;
    // Numbers run from m0 to m199, so the trigger strikes after m0 to m149 have been accepted.
    for (int i = 0; i < 200; ++i)
        many << person(QString("m%1").arg(i), "A", "B");
    const ImportResult r = s.importBewegungen(test::bewegungen(many));
    EXPECT_FALSE(r.success);
    // The German sentence alone: neither SQLite's English text nor its code.
    EXPECT_EQ(r.errorMessage, u"Fehler beim Importieren: Ein Wert verstößt gegen eine Regel der Datenbank.");
    EXPECT_EQ(s.rows<MovementsTable>(), before);
    const ImportRecordData failed = s.rows<ImportRecordsTable>().last();
    EXPECT_EQ(failed.status, u"error");
    // As with members, the record holds the sentence without the prefix that the result puts in
    // front.
    EXPECT_EQ(failed.errorMessage, u"Ein Wert verstößt gegen eine Regel der Datenbank.");
}

TEST(CsvImportService, UnopenableDatabaseBecomesAnErrorResult)
{
    // Directories cannot be created under /proc, so opening the database fails on Linux whatever
    // rights the test runs with.
    auto db = std::make_shared<AppDatabase>(QStringLiteral("/proc/no/such/dir/x.sqlite"));
    CsvImportService service(db);
    // The failure has to arrive as a result with success set to false. An exception leaving await
    // would end the test here.
    const ImportResult r = await(service.importBewegungenWithMapping(
        test::bewegungen({ person("1", "A", "B") }), "b.csv", ColumnMappingService::defaultBewegungenMapping()));
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.errorMessage.value_or("").startsWith("Fehler beim Importieren: "));
}
