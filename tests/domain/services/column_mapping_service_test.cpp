/*
 * Checks how column headers of import files are matched to member fields: the built-in mappings
 * and labels, their storage as JSON text in the settings, and the comparison of a mapping with a
 * file's headers. The store tests write through the service and read the raw column, or put raw
 * text into the column and read through the service, so the written form and the handling of
 * unreadable text are tested apart. Order counts as well: keys are expected in a fixed sequence,
 * and the stored text keeps it.
 */
#include "data/database/app_database.h"
#include "domain/services/column_mapping_service.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace velun;
using velun::test::await;
using Kind = ColumnMappingService::Kind;

namespace {

// Path, database and service are built in the order they are declared, each from the one before.
// Every test passes a name of its own, which gives it a directory of its own.
struct Store {
    explicit Store(const QString& name)
        : path(test::freshDir(name) + QStringLiteral("/m.sqlite"))
        , db(std::make_shared<AppDatabase>(path))
        , service(db)
    {
    }
    // Writes a settings column behind the service's back, as a configuration import would.
    void setColumn(const char* column, const std::optional<QString>& text)
    {
        // The values read are not needed. The UPDATE below changes only rows that exist, without
        // an error if there are none, so the settings row has to be there by then.
        SettingsData s = await(db->getSettings());
        Q_UNUSED(s);
        // A placeholder cannot stand for a column name, so the name is put into the SQL text and
        // only the value is bound. No text becomes an invalid QVariant, which is stored as NULL.
        await(db->run([column, text](Connection& c) {
            c.execute(QStringLiteral("UPDATE settings SET %1 = ?").arg(QLatin1String(column)),
                { text ? QVariant(*text) : QVariant() });
        }));
    }
    std::optional<QString> column(const char* column)
    {
        // Needs a settings row, since at(0) does not allow for an empty result.
        return await(db->run([column](Connection& c) {
            const QVariant v
                = c.query(QStringLiteral("SELECT %1 FROM settings").arg(QLatin1String(column))).rows.at(0).at(0);
            // NULL and empty text stay distinct, because a reset column must be NULL and not
            // merely empty.
            return v.isNull() ? std::optional<QString>() : std::optional<QString>(v.toString());
        }));
    }
    QString path;
    std::shared_ptr<AppDatabase> db;
    ColumnMappingService service;
};

} // namespace

TEST(ColumnMappingDefaults, SizesOrderAndUnionSpellings)
{
    const ColumnMapping st = ColumnMappingService::defaultStammdatenMapping();
    const ColumnMapping bw = ColumnMappingService::defaultBewegungenMapping();
    const ColumnMapping lf = ColumnMappingService::defaultListenfuehrerMapping();
    EXPECT_EQ(st.size(), 25);
    EXPECT_EQ(bw.size(), 22);
    EXPECT_EQ(lf.size(), 23);
    // The first three fields have to be the required ones, in the same order.
    EXPECT_EQ(st.keys().mid(0, 3), ColumnMappingService::requiredFields());
    EXPECT_EQ(st.keys().last(), u"contributionGroup");
    EXPECT_EQ(bw.keys().last(), u"velunAppRegistrationNr");
    EXPECT_EQ(lf.keys().last(), u"salutation");
    // The spellings differ from list to list on purpose of matching: headers are compared exactly,
    // so "Geburtsdatum_ttmmjjj" here and "Geburtsdatum_ttmmjjjj" there must stay as they are.
    // Making them alike would leave one of the columns unfound.
    EXPECT_EQ(st.value("birthDate"), u"Geburtsdatum_ttmmjjj");
    EXPECT_EQ(lf.value("birthDate"), u"Geburtsdatum_ttmmjjjj");
    EXPECT_EQ(st.value("company1"), u"Unternehmen 1");
    EXPECT_EQ(bw.value("company1"), u"Unternehmen_1");
    EXPECT_EQ(st.value("emailPrivate"), u"EMail_privat");
    EXPECT_EQ(bw.value("emailPrivate"), u"E-Mail-privat");
    EXPECT_EQ(lf.value("memberId"), u"Adressen_ID");
    for (const auto* m : { &st, &bw, &lf })
        EXPECT_FALSE(m->contains("sbv"));

    // Every call hands out a copy of its own.
    ColumnMapping changed = ColumnMappingService::defaultStammdatenMapping();
    // Changes the local copy only. If the defaults were handed out as shared data, the next call
    // would return "X".
    changed.insert("memberId", "X");
    EXPECT_EQ(ColumnMappingService::defaultStammdatenMapping().value("memberId"), u"iD");
}

TEST(ColumnMappingDefaults, Labels)
{
    const FieldLabels& st = ColumnMappingService::stammdatenFieldLabels();
    const FieldLabels& bw = ColumnMappingService::bewegungenFieldLabels();
    const FieldLabels& lf = ColumnMappingService::listenfuehrerFieldLabels();
    // Stammdaten and Listenführer have one label more than they have mapped columns, 26 to 25 and
    // 24 to 23. For Stammdaten the extra one is "sbv", which has a label but no default column.
    EXPECT_EQ(st.size(), 26);
    EXPECT_EQ(bw.size(), 22);
    EXPECT_EQ(lf.size(), 24);
    EXPECT_EQ(st.value("sbv"), u"Schwerbehindertenvertretung");
    // The same field is labelled without umlauts in one list and with them in the other, so the
    // label lists cannot be merged into one.
    EXPECT_EQ(st.value("street"), u"Strasse");
    EXPECT_EQ(st.value("activity"), u"Taetigkeit");
    EXPECT_EQ(lf.value("street"), u"Straße");
    EXPECT_EQ(lf.value("activity"), u"Tätigkeit");
    EXPECT_EQ(bw.value("velunAppRegistrationNr"), u"Velun-App Registrierungsnr.");
    // The labels of the Stammdaten fields follow the mapping's order, with "sbv" in between.
    QStringList keys = st.keys();
    keys.removeAll("sbv");
    EXPECT_EQ(keys, ColumnMappingService::defaultStammdatenMapping().keys());
}

TEST(ColumnMappingStore, EmptySettingsGiveTheDefaults)
{
    Store s("mapping_defaults");
    EXPECT_EQ(await(s.service.getStammdatenMapping()), ColumnMappingService::defaultStammdatenMapping());
    // The xlsx mapping has no default of its own and falls back to the Stammdaten one.
    EXPECT_EQ(await(s.service.getXlsxMapping()), ColumnMappingService::defaultStammdatenMapping());
    EXPECT_EQ(await(s.service.getBewegungenMapping()), ColumnMappingService::defaultBewegungenMapping());
    EXPECT_EQ(await(s.service.getLfMapping()), ColumnMappingService::defaultListenfuehrerMapping());
    // Headers have no default to fall back on; nothing stored means an empty list.
    EXPECT_TRUE(await(s.service.getLastStammdatenHeaders()).isEmpty());
}

TEST(ColumnMappingStore, SavedTextIsCompactOrderedJson)
{
    Store s("mapping_save");
    // "lastName" stands before "memberId", unlike in the defaults, so any reordering shows. The
    // values bring a quote that needs escaping, a letter outside ASCII that must stay readable,
    // and an empty header.
    const ColumnMapping mapping { { "lastName", "Nach name" }, { "memberId", "Nr \"A\"" }, { "street", "Straße" },
        { "x", "" } };
    await(s.service.saveStammdatenMapping(mapping));
    EXPECT_EQ(s.column("csv_stammdaten_mapping"),
        QStringLiteral(R"({"lastName":"Nach name","memberId":"Nr \"A\"","street":"Straße","x":""})"));
    // Read back in stored order, without any default field added.
    EXPECT_EQ(await(s.service.getStammdatenMapping()), mapping);
    // Only its own column changes.
    EXPECT_FALSE(s.column("csv_bewegungen_mapping"));
    EXPECT_FALSE(s.column("xlsx_mapping"));

    // A reset stores NULL and not a copy of the default text, so the getter takes the same way as
    // in a fresh store.
    await(s.service.resetStammdatenMapping());
    EXPECT_FALSE(s.column("csv_stammdaten_mapping"));
    EXPECT_EQ(await(s.service.getStammdatenMapping()), ColumnMappingService::defaultStammdatenMapping());
}

TEST(ColumnMappingStore, UnreadableTextsMeanTheDefault)
{
    Store s("mapping_unreadable");
    struct Case {
        std::optional<QString> stored;
        std::optional<ColumnMapping> expected;
        const char* why;
    };
    const ColumnMapping lfDefault = ColumnMappingService::defaultListenfuehrerMapping();
    // One bad value spoils the whole text: with a number under "lastName" even the valid
    // "memberId" is dropped and the default used. An empty object is valid and gives an empty
    // mapping, not the default. For the repeated key "a" the last value wins at the first place,
    // so a, b, a with 1, 2, 3 gives a=3, b=2.
    const Case cases[] = {
        { std::nullopt, lfDefault, "NULL" },
        { QString(""), lfDefault, "empty text" },
        { QString("[\"a\"]"), lfDefault, "an array" },
        { QString("{nope"), lfDefault, "no JSON" },
        { QString(R"({"memberId":"Nr","lastName":5})"), lfDefault, "a number as value" },
        { QString("{}"), ColumnMapping {}, "an empty object is an empty mapping" },
        { QString(R"({"firstName":"V","sbv":"SBV"})"), ColumnMapping { { "firstName", "V" } }, "sbv removed" },
        { QString(R"({"a":"1","b":"2","a":"3"})"), ColumnMapping { { "a", "3" }, { "b", "2" } },
            "repeated key keeps its place" },
    };
    for (const auto& c : cases) {
        // The store is shared by all cases; each one overwrites the column, so nothing is left
        // from the case before.
        s.setColumn("xlsx_lf_mapping", c.stored);
        EXPECT_EQ(await(s.service.getLfMapping()), *c.expected) << c.why;
    }
    // The Bewegungen mapping keeps "sbv".
    s.setColumn("csv_bewegungen_mapping", QString(R"({"memberId":"iD","sbv":"SBV"})"));
    EXPECT_EQ(await(s.service.getBewegungenMapping()), (ColumnMapping { { "memberId", "iD" }, { "sbv", "SBV" } }));
}

TEST(ColumnMappingStore, LastHeaders)
{
    Store s("mapping_headers");
    // The empty header has to keep its place in the list and must not be dropped on saving or
    // reading.
    const QStringList headers { "iD", "Nachname", "", "Straße" };
    await(s.service.saveLastBewegungenHeaders(headers));
    EXPECT_EQ(s.column("last_bewegungen_headers"), QStringLiteral(R"(["iD","Nachname","","Straße"])"));
    EXPECT_EQ(await(s.service.getLastBewegungenHeaders()), headers);
    // Each kind of file has its own header column, so saving one leaves the other empty.
    EXPECT_TRUE(await(s.service.getLastStammdatenHeaders()).isEmpty());

    // Headers are read as a whole or not at all: one null after "a" gives an empty list, not a
    // list with "a" alone.
    for (const char* bad : { "{}", "[1]", "[\"a\",null]", "x", "" }) {
        s.setColumn("last_lf_headers", QString::fromUtf8(bad));
        EXPECT_TRUE(await(s.service.getLastLfHeaders()).isEmpty()) << bad;
    }
}

TEST(CheckMapping, ExactComparisonInMappingOrder)
{
    // Two fields name the same header "Ort", which must satisfy both.
    const ColumnMapping mapping { { "memberId", "iD" }, { "lastName", "Nachname" }, { "firstName", "Vorname" },
        { "city", "Ort" }, { "town", "Ort" }, { "street", "Straße" } };
    // "Nachname " has a blank at its end and therefore does not match. The repeated, the empty and
    // the extra header are no error.
    const QStringList headers { "Ort", "Nachname ", "iD", "Ort", "", "extra" };
    const ColumnMatchResult r = ColumnMappingService::checkMapping(mapping, headers);
    // The result follows the mapping, not the file: "memberId" comes first although "Ort" is the
    // first header.
    EXPECT_EQ(r.matched, (FieldHeaderList { { "memberId", "iD" }, { "city", "Ort" }, { "town", "Ort" } }));
    EXPECT_EQ(r.missing,
        (FieldHeaderList { { "lastName", "Nachname" }, { "firstName", "Vorname" }, { "street", "Straße" } }));
    // The headers come back untouched, with the blank, the repetition and the empty entry.
    EXPECT_EQ(r.fileHeaders, headers);

    const ColumnMatchResult none = ColumnMappingService::checkMapping(mapping, {});
    EXPECT_TRUE(none.matched.isEmpty());
    EXPECT_EQ(none.missing.size(), mapping.size());
    // Upper and lower case count too.
    EXPECT_TRUE(ColumnMappingService::checkMapping(mapping, { "nachname" }).matched.isEmpty());
}
