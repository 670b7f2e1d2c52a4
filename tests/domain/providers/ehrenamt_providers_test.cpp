/*
 * Checks that three values derived from the stored documents stay cached after a write and change
 * once invalidateEhrenamtProviders is called. The reads on the empty store come first because they
 * fill the caches that the later checks rely on.
 */
#include "data/database/app_database.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/ehrenamt_providers.h"
#include "domain/services/ehrenamt_service.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace velun;

namespace {

// Waiting for hasValue() alone would not do, because a provider being refreshed can still hold its
// earlier value while it loads.
template <class T> T settled(ProviderContainer& c, const FutureProvider<T>& p)
{
    test::processEventsUntil([&] { return c.read(p).hasValue() && !c.read(p).isLoading(); });
    return c.read(p).value();
}

} // namespace

TEST(EhrenamtProviders, WritersRefreshTheThreeMonthCells)
{
    const QString path = test::freshDir("ehrenamt-cells") + "/harnwick_manager.sqlite";
    ProviderContainer container;
    container.overrideWith(databaseProvider, [path](Ref& ref) {
        auto db = std::make_shared<AppDatabase>(path);
        ref.onDispose([db] { db->close(); });
        return db;
    });
    EXPECT_TRUE(settled(container, allEhrenamtDocumentsProvider).isEmpty());
    EXPECT_EQ(settled(container, ehrenamtMarkerCountProvider), 0);
    EXPECT_FALSE(settled(container, ehrenamtPreviousMonthWarningProvider));

    auto service = container.read(ehrenamtServiceProvider);
    // Going back from the whole date keeps year and month together: from January this gives
    // December of the year before.
    const QDate lastMonth = QDate::currentDate().addMonths(-1);
    const auto row = test::await(service->getOrCreateForMonth(lastMonth.year(), lastMonth.month()));
    test::await(service->updateDocument(row.id, {{2, std::nullopt, "", true}}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(settled(container, allEhrenamtDocumentsProvider).isEmpty()); // cached until refreshed

    invalidateEhrenamtProviders(container);
    // Waits for the new size itself, so that an earlier value seen shortly after the invalidation
    // does not decide the check.
    test::processEventsUntil([&] { return settled(container, allEhrenamtDocumentsProvider).size() == 1; });
    EXPECT_EQ(settled(container, allEhrenamtDocumentsProvider).size(), 1);
    EXPECT_EQ(settled(container, ehrenamtMarkerCountProvider), 1);
    EXPECT_TRUE(settled(container, ehrenamtPreviousMonthWarningProvider));
    container.dispose();
}
