/*
 * Pins down which cells are refreshed after the different imports, and how a feature's cell joins
 * a list. The checks read the lists through ImportRefresh::cells() and need neither a container
 * nor a database, because they compare names and addresses, not values. The lists are shared by
 * the whole test process, so a cell added by one test is still there for the next.
 */
#include "core/state/providers.h"
#include "domain/providers/import_refresh.h"
#include "domain/providers/statistics_providers.h"
#include "domain/providers/changes_providers.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace velun;

namespace {

// Keeps the list's order, since the callers check positions as well as membership.
QStringList names(ImportRefresh::List list)
{
    QStringList out;
    for (const ProviderBase* cell : ImportRefresh::cells(list))
        out << cell->name();
    return out;
}

} // namespace

// Other tests of this program add cells of their own to the lists (as features do), so the
// checks hold for the domain's part, which comes first.
TEST(ImportRefresh, ListsInOrder)
{
    using L = ImportRefresh::List;
    const QStringList members = names(L::MemberImport);
    // Stops the test here if the list is too short, because at(10) below needs eleven entries.
    ASSERT_GE(members.size(), 11);
    EXPECT_EQ(members.first(), u"settingsProvider");
    EXPECT_EQ(members.at(10), u"activeBoardMembersProvider");
    EXPECT_TRUE(members.contains(u"memberChangesProvider"));
    EXPECT_TRUE(members.contains(u"membersWithoutFamRsCountProvider"));
    EXPECT_TRUE(names(L::MovementImport).contains(u"latestImportRecordsProvider"));
    EXPECT_TRUE(names(L::OgWorkbookImport).contains(u"activeAuditorsProvider"));
    EXPECT_FALSE(names(L::LfWorkbookImport).contains(u"activeAuditorsProvider"));
    EXPECT_TRUE(names(L::LfWorkbookImport).contains(u"exitsCountProvider"));
    EXPECT_TRUE(names(L::ModeDataDeletion).contains(u"ogChangeMovementsProvider"));
    // Compares just the first two names, in order, so cells added behind them don't break the
    // check.
    EXPECT_EQ(names(L::SbvConflictResolution).mid(0, 2), (QStringList { "allMembersProvider", "sbvCountProvider" }));
    // Every entry is a live cell: no list holds a cell twice.
    for (L list : { L::MemberImport, L::MovementImport, L::OgWorkbookImport, L::LfWorkbookImport,
             L::SbvConflictResolution, L::ModeDataDeletion }) {
        ImportRefresh::Cells cells = ImportRefresh::cells(list);
        // adjacent_find sees only neighbours, so sorting by address must first bring equal
        // pointers together.
        std::sort(cells.begin(), cells.end());
        EXPECT_EQ(std::adjacent_find(cells.begin(), cells.end()), cells.end()) << int(list);
    }
}

TEST(ImportRefresh, AFeatureAddsItsCellsOnceAfterTheDomainCells)
{
    // Static: the lists outlive the test.
    static const Provider<int> featureCell { "featureCell", [](Ref&) { return 1; } };
    const auto before = ImportRefresh::cells(ImportRefresh::List::MovementImport);
    ImportRefresh::add(ImportRefresh::List::MovementImport, featureCell);
    ImportRefresh::add(ImportRefresh::List::MovementImport, featureCell);
    const auto after = ImportRefresh::cells(ImportRefresh::List::MovementImport);
    const bool had = std::count(before.begin(), before.end(), &featureCell) > 0; // a repeated run
    // Two adds may lengthen the list by one at most: from n to n + 1 on the first run, and n to n
    // when the cell is left from an earlier run.
    ASSERT_EQ(after.size(), before.size() + (had ? 0 : 1));
    if (!had) {
        EXPECT_EQ(after.back(), &featureCell);
    }
    const auto members = ImportRefresh::cells(ImportRefresh::List::MemberImport);
    EXPECT_EQ(std::count(members.begin(), members.end(), &statBucketsProvider), 1);
    EXPECT_EQ(std::count(members.begin(), members.end(), &featureCell), 0); // other lists untouched
}
