#pragma once

#include "core/state/providers.h"
#include "domain/models/board_jubilee.h"
#include "domain/models/board_member_with_details.h"

#include <QStringList>
#include <memory>

namespace velun {

class BoardJubileeService;
class BoardService;
class PositionHistoryService;

std::shared_ptr<BoardService> createBoardService(Ref& ref);
std::shared_ptr<PositionHistoryService> createPositionHistoryService(Ref& ref);
std::shared_ptr<BoardJubileeService> createBoardJubileeService(Ref& ref);
QFuture<QList<BoardMemberWithDetails>> loadActiveBoardMembers(Ref& ref);
QFuture<QStringList> loadBoardEmails(Ref& ref);
QFuture<QList<BoardJubilee>> loadUpcomingBoardJubilees(Ref& ref);

inline const Provider<std::shared_ptr<BoardService>> boardServiceProvider { "boardServiceProvider",
    &createBoardService };
inline const Provider<std::shared_ptr<PositionHistoryService>> positionHistoryServiceProvider {
    "positionHistoryServiceProvider", &createPositionHistoryService
};
inline const Provider<std::shared_ptr<BoardJubileeService>> boardJubileeServiceProvider {
    "boardJubileeServiceProvider", &createBoardJubileeService
};

// The board of the active data mode, in list order.
inline const FutureProvider<QList<BoardMemberWithDetails>> activeBoardMembersProvider {
    "activeBoardMembersProvider", &loadActiveBoardMembers
};
// The addresses of that board; follows every reload of the board.
inline const FutureProvider<QStringList> boardEmailsProvider { "boardEmailsProvider", &loadBoardEmails };
// The board jubilees ahead within the lead days; empty while the feature is off. Follows the
// settings and every reload of the board.
inline const FutureProvider<QList<BoardJubilee>> upcomingBoardJubileesProvider { "upcomingBoardJubileesProvider",
    &loadUpcomingBoardJubilees };

// After a write to the board: the list, its addresses, the jubilees and the home-screen count.
void refreshBoardCells(ProviderContainer& container);

} // namespace velun
