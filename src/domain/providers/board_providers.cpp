#include "domain/providers/board_providers.h"

#include "core/utils/future_utils.h"
#include "core/utils/stored_int.h"
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/home_count_providers.h"
#include "domain/providers/settings_provider.h"
#include "domain/services/board_jubilee_service.h"
#include "domain/services/board_service.h"
#include "domain/services/position_history_service.h"

namespace velun {

std::shared_ptr<BoardService> createBoardService(Ref& ref)
{
    return std::make_shared<BoardService>(ref.watch(databaseProvider));
}

std::shared_ptr<PositionHistoryService> createPositionHistoryService(Ref& ref)
{
    return std::make_shared<PositionHistoryService>(ref.watch(databaseProvider));
}

std::shared_ptr<BoardJubileeService> createBoardJubileeService(Ref& ref)
{
    return std::make_shared<BoardJubileeService>(ref.watch(boardServiceProvider));
}

QFuture<QList<BoardMemberWithDetails>> loadActiveBoardMembers(Ref& ref)
{
    const auto service = ref.watch(boardServiceProvider);
    return service->getActiveBoardMembersWithDetails(ref.watch(activeViewProvider));
}

QFuture<QStringList> loadBoardEmails(Ref& ref)
{
    // Watched only so that a reload of the board (an import, a write) reloads the addresses.
    ref.watch(activeBoardMembersProvider);
    const auto service = ref.watch(boardServiceProvider);
    return service->getAllBoardEmails(ref.watch(activeViewProvider));
}

QFuture<QList<BoardJubilee>> loadUpcomingBoardJubilees(Ref& ref)
{
    ref.watch(activeBoardMembersProvider);
    const auto service = ref.watch(boardJubileeServiceProvider);
    const QString mode = ref.watch(activeViewProvider);
    const AsyncValue<SettingsData> cached = ref.watch(settingsProvider);
    auto fromSettings = [service, mode](const SettingsData& s) {
        if (!s.boardJubileeEnabled)
            return QtFuture::makeReadyFuture(QList<BoardJubilee> {});
        return service->getUpcomingBoardJubilees(
            mode, saturatedInt(s.boardJubileeLeadDays), BoardJubileeService::parseYears(s.boardJubileeCustomYears));
    };
    if (cached.hasData())
        return fromSettings(cached.value());
    // The settings cell's own future has its one continuation already, so the row is read
    // here; the cell computes again once the settings cell settles. The pool finishes the
    // jubilees, so they come to the UI thread before unwrap attaches to them.
    return onUiThread(ref.watch(databaseProvider)->getSettings())
        .then([fromSettings](const SettingsData& s) { return onUiThread(fromSettings(s)); })
        .unwrap();
}

void refreshBoardCells(ProviderContainer& container)
{
    container.invalidate(activeBoardMembersProvider);
    container.invalidate(boardEmailsProvider);
    container.invalidate(upcomingBoardJubileesProvider);
    container.invalidate(boardMembersCountProvider);
}

} // namespace velun
