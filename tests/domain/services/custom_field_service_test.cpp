/*
 * Runs the custom field service against a database and checks definitions, their order, and the
 * values stored per member. Each test builds its own fixture and creates definitions first,
 * because a value is stored under its definition's id. Member number and mode together pick a
 * person's values, so "100" in "og" and "100" in "lf" are kept apart. Results are read back
 * through the service and, where that would hide something, with plain SQL. The last test installs
 * triggers that refuse a write midway and checks that nothing of the failed operation remains.
 */
#include "data/database/app_database.h"
#include "domain/providers/custom_field_providers.h"
#include "domain/services/custom_field_service.h"

#include "member_fixtures.h"

#include <gtest/gtest.h>

using namespace velun;
using test::await;
using test::memberRow;

namespace {

// The base fixture is constructed before the members, so the container already exists when the
// service is fetched from it.
struct Fields : test::CellsFixture {
    explicit Fields(const QString& name)
        : CellsFixture(name)
        , service(*container.read(customFieldServiceProvider))
    {
    }
    // Makes a text field without an import column; tests that need another type or a column name
    // call the service directly.
    CustomFieldDefinitionData create(const QString& name, const QString& mode = "both")
    {
        return await(service.createFieldDefinition(name, "text", std::nullopt, mode));
    }
    // Keeps the order in which the service returns the definitions, so a comparison checks the
    // sorting as well as the set.
    QList<qint64> orderIds()
    {
        QList<qint64> out;
        for (const auto& d : await(service.getFieldDefinitions()))
            out << d.id;
        return out;
    }
    // The stored positions in that same order. They show gaps or duplicates, which the ids alone
    // would not.
    QList<qint64> sortOrders()
    {
        QList<qint64> out;
        for (const auto& d : await(service.getFieldDefinitions()))
            out << d.sortOrder;
        return out;
    }
    // Counts rows over all fields, members and modes. Rows whose value is null count too, although
    // the list of distinct values leaves them out.
    qint64 valueCount()
    {
        return await(db()->run([](Connection& c) {
            return c.query("SELECT COUNT(*) FROM custom_field_values").rows.at(0).at(0).toLongLong();
        }));
    }
    // The lambda takes its own copy of the text, so the job does not depend on the caller's
    // string.
    void exec(const QString& sql)
    {
        await(db()->run([sql](Connection& c) { c.executeScript(sql); }));
    }
    // Only a reference: the fixture does not own the service and relies on it living as long as
    // the container.
    CustomFieldService& service;
};

} // namespace

TEST(CustomFieldService, CreateRenameReorderDelete)
{
    Fields f("cf_definitions");
    const auto a = f.create("Schuhgröße");
    EXPECT_EQ(a.sortOrder, 0);
    EXPECT_EQ(a.fieldName, u"Schuhgröße");
    EXPECT_EQ(a.fieldType, u"text");
    EXPECT_EQ(a.mode, u"both");
    EXPECT_TRUE(a.isVisible);
    EXPECT_FALSE(a.importColumnName);
    const auto b = f.create("B", "og");
    const auto c = await(f.service.createFieldDefinition("C", "boolean", QStringLiteral("Spalte C"), "lf"));
    EXPECT_EQ(b.sortOrder, 1);
    EXPECT_EQ(c.sortOrder, 2);
    EXPECT_EQ(c.importColumnName, u"Spalte C");

    // After deleting the last one, the next gets its place again.
    await(f.service.deleteFieldDefinition(c.id));
    // Positions 0 and 1 are left after the deletion, so the new definition gets 2 and the sequence
    // stays without a gap.
    const auto d = f.create("D");
    EXPECT_EQ(d.sortOrder, 2);

    // An update writes only what it names, and always the time of the change.
    await(f.db()->run([](Connection& c) { c.execute("UPDATE custom_field_definitions SET updated_at = 0"); }));
    // All change times were just set to 0, so a time above 0 proves that a row was written.
    // Without that reset, creating and updating within one second would look the same.
    CustomFieldDefinitionUpdate hide;
    hide.isVisible = false;
    await(f.service.updateFieldDefinition(a.id, hide));
    auto defs = await(f.service.getFieldDefinitions());
    EXPECT_FALSE(defs.at(0).isVisible);
    EXPECT_EQ(defs.at(0).fieldName, u"Schuhgröße");
    EXPECT_GT(defs.at(0).updatedAt.toSecsSinceEpoch(), 0);
    EXPECT_EQ(defs.at(1).updatedAt.toSecsSinceEpoch(), 0);

    CustomFieldDefinitionUpdate rename;
    rename.fieldName = QStringLiteral("Größe");
    rename.importColumnName = QStringLiteral("X");
    await(f.service.updateFieldDefinition(a.id, rename));
    // An update that leaves a field empty does not touch it, so emptying a column name needs a
    // flag of its own. Here both are set and the flag wins: "Y" is not stored.
    CustomFieldDefinitionUpdate clear;
    clear.importColumnName = QStringLiteral("Y");
    clear.clearImportColumnName = true;
    await(f.service.updateFieldDefinition(b.id, clear));
    defs = await(f.service.getFieldDefinitions());
    EXPECT_EQ(defs.at(0).fieldName, u"Größe");
    EXPECT_EQ(defs.at(0).importColumnName, u"X");
    EXPECT_FALSE(defs.at(1).importColumnName);
    await(f.service.updateFieldDefinition(9999, rename)); // unknown id: nothing

    const auto e = f.create("E");
    // The index in the list becomes the position: e gets 0, d 1, a 2 and b 3.
    await(f.service.reorderFields({ e.id, d.id, a.id, b.id }));
    EXPECT_EQ(f.orderIds(), (QList<qint64> { e.id, d.id, a.id, b.id }));
    EXPECT_EQ(f.sortOrders(), (QList<qint64> { 0, 1, 2, 3 }));
}

TEST(CustomFieldService, ValuesAndSuggestions)
{
    Fields f("cf_values");
    const auto a = f.create("A");
    const auto b = f.create("B");

    // Storing no value still makes a row. The map then holds the key with an empty optional, while
    // a field never set for the member has no key at all.
    await(f.service.setFieldValue("100", "og", a.id, std::nullopt));
    auto values = await(f.service.getValuesForMember("100", "og"));
    ASSERT_TRUE(values.contains(a.id));
    EXPECT_FALSE(values.value(a.id)); // a row without value
    EXPECT_FALSE(values.contains(b.id));

    // The values cover the cases of the distinct list: "b" twice over two modes, "B" differing
    // only in case, an empty text, a null, and "other" under another field, which must not show
    // up.
    await(f.service.setFieldValue("100", "og", a.id, QStringLiteral("b")));
    await(f.service.setFieldValue("101", "og", a.id, QStringLiteral("B")));
    await(f.service.setFieldValue("102", "lf", a.id, QStringLiteral("")));
    await(f.service.setFieldValue("103", "lf", a.id, QStringLiteral("b")));
    await(f.service.setFieldValue("104", "og", a.id, std::nullopt));
    await(f.service.setFieldValue("105", "og", a.id, QStringLiteral("Ärger")));
    await(f.service.setFieldValue("106", "og", a.id, QStringLiteral("zebra")));
    await(f.service.setFieldValue("100", "lf", b.id, QStringLiteral("other")));
    EXPECT_EQ(await(f.service.getValuesForMember("100", "og")).value(a.id), u"b"); // overwritten, one row
    // Seven rows for a, members 100 to 106, with 100 overwritten in place, and one for b.
    EXPECT_EQ(f.valueCount(), 8);
    // Distinct, non-empty, by code units: capitals first, umlauts after "z".
    EXPECT_EQ(await(f.service.getDistinctValuesForField(a.id)), (QStringList { "B", "b", "zebra", "Ärger" }));

    // The values cell per member and mode.
    EXPECT_EQ(f.settled(customFieldValuesForMemberProvider({ "100", "og" })).value(a.id), u"b");
    EXPECT_EQ(f.settled(customFieldValuesForMemberProvider({ "100", "lf" })).value(b.id), u"other");
    // Compared by address: the same member and mode must give the same provider object, not an
    // equal copy.
    EXPECT_EQ(&customFieldValuesForMemberProvider({ "100", "og" }), &customFieldValuesForMemberProvider({ "100", "og" }));
    EXPECT_EQ(f.settled(customFieldDefinitionsProvider).size(), 2);

    // Deleting a definition removes its values in both modes, and only those.
    await(f.service.deleteFieldDefinition(a.id));
    EXPECT_EQ(f.valueCount(), 1);
    EXPECT_EQ(f.orderIds(), (QList<qint64> { b.id }));
}

TEST(CustomFieldService, PopulateFromMemberColumn)
{
    Fields f("cf_populate");
    // In "og" only members 1 and 5 yield a value: 2 has an empty text, 3 no group, 4 is inactive
    // and 6 belongs to "lf". A single blank counts as a value and is copied untrimmed.
    test::insertMembers(*f.db(),
        {
            memberRow("1", "A", "A", [](auto& m) { m.contributionGroup = QStringLiteral(" "); }),
            memberRow("2", "B", "B", [](auto& m) { m.contributionGroup = QStringLiteral(""); }),
            memberRow("3", "C", "C"),
            memberRow("4", "D", "D", [](auto& m) {
                m.contributionGroup = QStringLiteral("Rentner");
                m.isActive = false;
            }),
            memberRow("5", "E", "E", [](auto& m) {
                m.contributionGroup = QStringLiteral("Vollzahler");
                // Being in the exit process does not keep a member out, unlike being inactive.
                m.isInExitProcess = true;
                m.state = QStringLiteral("Bayern");
            }),
            memberRow("6", "F", "F", [](auto& m) {
                m.contributionGroup = QStringLiteral("LF");
                m.dataMode = QStringLiteral("lf");
            }),
        });
    const auto def = f.create("Beitrag");
    await(f.service.setFieldValue("5", "og", def.id, QStringLiteral("alt")));
    EXPECT_EQ(await(f.service.populateFromMemberColumn("og", def.id, "contributionGroup")), 2);
    // The result counts the values written, not the rows added, so a second run returns 2 again.
    EXPECT_EQ(await(f.service.populateFromMemberColumn("og", def.id, "contributionGroup")), 2);
    EXPECT_EQ(f.valueCount(), 2); // one row per member, overwritten
    EXPECT_EQ(await(f.service.getValuesForMember("1", "og")).value(def.id), u" ");
    EXPECT_EQ(await(f.service.getValuesForMember("5", "og")).value(def.id), u"Vollzahler");
    EXPECT_TRUE(await(f.service.getValuesForMember("4", "og")).isEmpty());
    EXPECT_EQ(await(f.service.populateFromMemberColumn("lf", def.id, "contributionGroup")), 1);
    EXPECT_EQ(await(f.service.populateFromMemberColumn("og", def.id, "state")), 1);

    // Keys outside the fixed table read nothing, and never reach SQL.
    for (const char* key : { "memberId", "lastName", "contribution_group", "sbv'; DROP TABLE members; --", "" })
        EXPECT_EQ(await(f.service.populateFromMemberColumn("og", def.id, key)), 0) << key;
    // The table's keys are spelled like "contributionGroup"; the column name "contribution_group"
    // is refused above. Adding a key changes this number.
    EXPECT_EQ(CustomFieldService::memberColumnKeys().size(), 9);
    MemberData m;
    m.salutation = QStringLiteral("Herr");
    EXPECT_EQ(CustomFieldService::memberColumnValue(m, "salutation"), u"Herr");
    EXPECT_FALSE(CustomFieldService::memberColumnValue(m, "firstName"));
}

TEST(CustomFieldService, FailureHalfWayLeavesDefinitionsAndValues)
{
    Fields f("cf_atomic");
    const auto a = f.create("A");
    const auto b = f.create("B");
    const auto c = f.create("C");
    await(f.service.setFieldValue("1", "og", a.id, QStringLiteral("x")));
    await(f.service.setFieldValue("1", "lf", a.id, QStringLiteral("y")));

    // The third position cannot be written: the first two stay as they were.
    f.exec(QStringLiteral("CREATE TRIGGER no_c BEFORE UPDATE ON custom_field_definitions WHEN NEW.id = %1 "
                          "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;")
               .arg(c.id));
    // The new order writes b to 0 and a to 1 before c is refused. ABORT undoes only the failing
    // statement, so the first two go back only if the whole reorder runs in one transaction.
    EXPECT_THROW(await(f.service.reorderFields({ b.id, a.id, c.id })), std::exception);
    EXPECT_EQ(f.orderIds(), (QList<qint64> { a.id, b.id, c.id }));
    EXPECT_EQ(f.sortOrders(), (QList<qint64> { 0, 1, 2 }));

    // The definition cannot go: its values stay too.
    f.exec(QStringLiteral("CREATE TRIGGER keep_a BEFORE DELETE ON custom_field_definitions "
                          "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
    // The trigger refuses the deletion of any definition. Both values of a, one per mode, must
    // still be there, whichever of the two deletions the service runs first.
    EXPECT_THROW(await(f.service.deleteFieldDefinition(a.id)), std::exception);
    EXPECT_EQ(f.valueCount(), 2);
    EXPECT_EQ(f.orderIds(), (QList<qint64> { a.id, b.id, c.id }));

    // Filling stops at a refused value: none of its values stay.
    test::insertMembers(*f.db(),
        { memberRow("1", "A", "A", [](auto& m) { m.activity = QStringLiteral("Gut"); }),
            memberRow("2", "B", "B", [](auto& m) { m.activity = QStringLiteral("Schlecht"); }) });
    f.exec(QStringLiteral("CREATE TRIGGER no_bad BEFORE INSERT ON custom_field_values WHEN NEW.value = 'Schlecht' "
                          "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
    EXPECT_THROW(await(f.service.populateFromMemberColumn("og", b.id, "activity")), std::exception);
    // These two are a's values from the start; "Gut" for member 1 has not stayed.
    EXPECT_EQ(f.valueCount(), 2);
}
