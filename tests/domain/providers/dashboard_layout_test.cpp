/*
 * Checks the saved arrangement of the dashboard and the drawer: reading and writing its JSON text
 * per mode, completing a saved arrangement from the default one, and moving entries. These tests
 * work on plain values. The last test goes through notifiers, a provider container and a database
 * file. There loaded() is awaited before a notifier is changed, and lastWrite() or reset() before
 * the stored text is read, because changes show in the provider earlier than in the database.
 */
#include "data/database/app_database.h"
#include "domain/models/dashboard_layout.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/layout_providers.h"

#include "qstring_printer.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace velun;

namespace {

// The legacy form has the arrangement at the top level without a mode key, so it holds for both
// modes. The newer form has one such object under each mode's key.
const QString legacy = QStringLiteral(
    R"({"blocks":["section_mitglieder","card_birthdays"],"tiles":{"section_mitglieder":["sbv","members"]},"hidden":["youth"]})");

} // namespace

TEST(DashboardLayout, ReadsBothFormsAndRefusesBadOnes)
{
    const auto fromLegacy = DashboardLayout::parseForMode(legacy, "lf");
    ASSERT_TRUE(fromLegacy);
    EXPECT_EQ(fromLegacy->blocks, (QStringList { "section_mitglieder", "card_birthdays" }));
    EXPECT_EQ(DashboardLayout::parseForMode(legacy, "og"), fromLegacy);

    const QString perMode = QStringLiteral(R"({"lf":{"blocks":["card_jubilees"],"tiles":{},"hidden":null}})");
    EXPECT_TRUE(DashboardLayout::parseForMode(perMode, "lf"));
    // A text per mode without an entry for the asked mode yields nothing; the arrangement of "lf"
    // is not borrowed for "og". The "hidden":null accepted for "lf" above counts as a missing
    // list.
    EXPECT_FALSE(DashboardLayout::parseForMode(perMode, "og"));

    // Besides texts that are no JSON object, these cover a missing blocks list, a block that is no
    // string, tiles that are no list, a hidden value of the wrong type and a mode entry that is no
    // object. One bad part refuses the whole entry.
    for (const char* bad : { "", "[]", "{", R"({"og":{"tiles":{}}})", R"({"og":{"blocks":[1],"tiles":{}}})",
             R"({"og":{"blocks":[],"tiles":{"a":"b"}}})", R"({"og":{"blocks":[],"tiles":{},"hidden":"x"}})",
             R"({"og":"text"})" })
        EXPECT_FALSE(DashboardLayout::parseForMode(QString::fromLatin1(bad), "og")) << bad;
    EXPECT_FALSE(DashboardLayout::parseForMode(std::nullopt, "og"));

    // The drawer needs its items list, while hidden may be absent, as the next check shows.
    EXPECT_FALSE(DrawerLayout::parseForMode(QStringLiteral(R"({"og":{"hidden":[]}})"), "og"));
    EXPECT_EQ(DrawerLayout::parseForMode(QStringLiteral(R"({"og":{"items":["drawer_sbv"]}})"), "og")->items,
        QStringList { "drawer_sbv" });
}

TEST(DashboardLayout, WritesOneModeAndSplitsTheLegacyForm)
{
    DashboardLayout changed = DashboardLayout::defaultLayout();
    changed.hidden = { "exits" };
    // Writing one mode into a legacy text has to split it first: "og" gets the new arrangement,
    // and "lf" gets the old one as its own entry. Without the split, "lf" would lose its
    // arrangement.
    const std::optional<QString> split = DashboardLayout::encodeForMode(legacy, "og", changed);
    ASSERT_TRUE(split);
    // "og" is expected in front although "lf" sorts before it. A writer that sorts keys, as
    // QJsonObject does, would fail here and at the drawer text below, where items precedes hidden.
    EXPECT_TRUE(split->startsWith(R"({"og":{"blocks":["card_birthdays")")) << split->toStdString();
    EXPECT_EQ(DashboardLayout::parseForMode(split, "og"), changed);
    EXPECT_EQ(DashboardLayout::parseForMode(split, "lf"), DashboardLayout::parseForMode(legacy, "lf"));
    // Resetting "og" keeps "lf"; resetting the last mode leaves no text at all.
    const std::optional<QString> lfOnly = DashboardLayout::encodeForMode(split, "og", std::nullopt);
    EXPECT_TRUE(lfOnly && lfOnly->startsWith(R"({"lf":)"));
    EXPECT_EQ(DashboardLayout::encodeForMode(lfOnly, "lf", std::nullopt), std::nullopt);
    // A text that is no object is dropped by the next write.
    EXPECT_EQ(DrawerLayout::encodeForMode(QStringLiteral("kaputt"), "lf", DrawerLayout { { "drawer_sbv" }, {} }),
        QStringLiteral(R"({"lf":{"items":["drawer_sbv"],"hidden":[]}})"));
}

TEST(DashboardLayout, MergingCompletesAndCleansSavedLayouts)
{
    DashboardLayout saved;
    saved.blocks = { "section_bewegungen", "unknown", "card_birthdays" };
    saved.tiles = { { "section_bewegungen", { "og_changes", "extra", "new_entries", "members" } },
        { "section_gone", { "exits" } } };
    saved.hidden = { "nonsense", "exits", "section_statistik" };
    const DashboardLayout merged = DashboardLayout::merged(saved);
    // Saved blocks keep their order, "unknown" is dropped, and the default blocks missing from the
    // saved list follow. Two saved blocks thus grow to nine.
    EXPECT_EQ(merged.blocks.mid(0, 3), (QStringList { "section_bewegungen", "card_birthdays", "card_jubilees" }));
    EXPECT_EQ(merged.blocks.size(), 9);
    // "extra" is unknown and "members" belongs to another section, so both go; "exits" is missing
    // from the saved tiles and is added at the end.
    EXPECT_EQ(merged.tilesOf("section_bewegungen"), (QStringList { "og_changes", "new_entries", "exits" }));
    EXPECT_EQ(merged.tilesOf("section_mitglieder").last(), "frauenvertretung"); // "members" stays in its section
    EXPECT_EQ(merged.tiles.size(), 6);
    // Hidden entries are only cleaned, never completed. Tile and block ids share this one list.
    EXPECT_EQ(merged.hidden, (QStringList { "exits", "section_statistik" }));
    EXPECT_EQ(DashboardLayout::merged(std::nullopt), DashboardLayout::defaultLayout());
    EXPECT_EQ(DashboardLayout::knownIds().size(), 30);

    const DrawerLayout drawer = DrawerLayout::merged(DrawerLayout { { "drawer_sbv", "x", "drawer_data" }, { "x", "drawer_sbv" } });
    EXPECT_EQ(drawer.items.mid(0, 3), (QStringList { "drawer_sbv", "drawer_data", "drawer_ehrenamt" }));
    EXPECT_EQ(drawer.items.size(), 19);
    EXPECT_EQ(drawer.hidden, QStringList { "drawer_sbv" });
}

TEST(DashboardLayout, ReorderingAndVisibleOrder)
{
    const QStringList abcd { "a", "b", "c", "d" };
    // The target is an index in the list before the move. Taking "a" out from 0 shifts the rest
    // down, so target 3 puts it in front of "d", at final index 2. Target 4, the length, means the
    // end. Moving upwards, as from 3 to 0, needs no such shift.
    EXPECT_EQ(DashboardLayout::reordered(abcd, 0, 3), (QStringList { "b", "c", "a", "d" }));
    EXPECT_EQ(DashboardLayout::reordered(abcd, 3, 0), (QStringList { "d", "a", "b", "c" }));
    EXPECT_EQ(DashboardLayout::reordered(abcd, 0, 4), (QStringList { "b", "c", "d", "a" }));
    // Entries that are not visible keep their places: "x" stays at 1 and "y" at 3, while C, A and
    // B fill the free places 0, 2 and 4 in the new order.
    EXPECT_EQ(DashboardLayout::applyVisibleOrder({ "A", "x", "B", "y", "C" }, { "C", "A", "B" }),
        (QStringList { "C", "x", "A", "y", "B" }));
}

TEST(LayoutCells, ChangesArePublishedAtOnceAndStoredPerMode)
{
    const QString path = test::freshDir("layout-cells") + "/harnwick_manager.sqlite";
    {
        // Stores the legacy text and closes this database again before the container opens the
        // same file.
        AppDatabase db(path);
        SettingsCompanion v;
        v.dashboardLayout = legacy;
        test::await(db.updateSettings(v));
        db.close();
    }
    ProviderContainer container;
    container.overrideWith(databaseProvider, [path](Ref& ref) {
        auto db = std::make_shared<AppDatabase>(path);
        ref.onDispose([db] { db->close(); });
        return db;
    });
    auto& og = container.notifier(dashboardLayoutProvider);
    test::await(og.loaded());
    EXPECT_EQ(container.read(dashboardLayoutProvider).blocks.first(), "section_mitglieder"); // the legacy layout
    og.toggleHidden("exits");
    EXPECT_TRUE(container.read(dashboardLayoutProvider).isHidden("exits")); // before the write is done
    test::await(og.lastWrite());
    // Reads the settings anew at each call, so every check sees the text stored at that moment and
    // not the notifier's state.
    auto stored = [&] { return test::await(container.read(databaseProvider)->getSettings()); };
    EXPECT_TRUE(DashboardLayout::parseForMode(stored().dashboardLayout, "og")->isHidden("exits"));
    // The other mode keeps the legacy arrangement as its own entry.
    EXPECT_EQ(DashboardLayout::parseForMode(stored().dashboardLayout, "lf"), DashboardLayout::parseForMode(legacy, "lf"));

    // The WB mode gets a notifier of its own; resetting it leaves "og" alone.
    test::await(container.notifier(activeViewProvider).setActiveView("lf"));
    auto& lf = container.notifier(dashboardLayoutProvider);
    // The notifier belongs to a mode, so a reference fetched before a switch does not stand for
    // the new mode; it has to be fetched again.
    EXPECT_NE(&lf, &og);
    test::await(lf.loaded());
    EXPECT_EQ(lf.mode(), "lf");
    // The write of this move is not awaited by itself. The checks after reset() hold only if it
    // cannot land later than the reset.
    lf.reorderTiles("section_mitglieder", container.read(dashboardLayoutProvider).tilesOf("section_mitglieder"), 0, 2);
    test::await(lf.reset());
    EXPECT_EQ(container.read(dashboardLayoutProvider), DashboardLayout::defaultLayout());
    EXPECT_TRUE(stored().dashboardLayout->startsWith(R"({"og":)"));
    // A reset removes the mode's entry instead of storing the default arrangement, so the parse
    // finds nothing although the provider shows the default.
    EXPECT_FALSE(DashboardLayout::parseForMode(stored().dashboardLayout, "lf"));

    auto& drawer = container.notifier(drawerLayoutProvider);
    test::await(drawer.loaded());
    const QStringList items = container.read(drawerLayoutProvider).items;
    // The target items.size() moves the first item to the end, which makes "drawer_data" the last
    // one stored.
    drawer.reorderItems(items, 0, int(items.size()));
    test::await(drawer.lastWrite());
    EXPECT_EQ(DrawerLayout::parseForMode(stored().drawerLayout, "lf")->items.last(), "drawer_data");
    EXPECT_FALSE(DrawerLayout::parseForMode(stored().drawerLayout, "og"));
    container.dispose();
}
