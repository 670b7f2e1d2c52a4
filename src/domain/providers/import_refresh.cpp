#include "domain/providers/import_refresh.h"

#include "core/state/providers.h"
#include "domain/providers/auditor_providers.h"
#include "domain/providers/board_providers.h"
#include "domain/providers/changes_providers.h"
#include "domain/providers/communication_providers.h"
#include "domain/providers/dashboard_providers.h"
#include "domain/providers/home_count_providers.h"
#include "domain/providers/member_providers.h"
#include "domain/providers/movement_providers.h"
#include "domain/providers/settings_provider.h"
#include "domain/providers/statistics_providers.h"
#include "domain/providers/strike_leader_providers.h"

#include <algorithm>
#include <map>

namespace velun {

namespace {

using Cells = ImportRefresh::Cells;

Cells operator+(Cells a, const Cells& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// After a member import: the member lists and counts, birthdays and jubilees, the latest
// import records and the board; the communication groups that read the members; the change
// log and the statistics, which gain a new data point with every member import.
Cells memberImportCells()
{
    return { &settingsProvider, &allMembersProvider, &memberCountProvider, &boardMembersCountProvider,
        &outdatedDataCountProvider, &todayBirthdaysProvider, &birthdaysInRangeProvider,
        &currentMonthJubileesProvider, &yearlyJubileesProvider, &latestImportRecordsProvider,
        &activeBoardMembersProvider, &allOutdatedMembersProvider, &membersWithoutFamRsProvider,
        &membersWithoutFamRsCountProvider, &memberChangesProvider, &statSeriesProvider, &statBucketsProvider };
}

Cells movementCells()
{
    return { &allMovementsProvider, &entryMovementsProvider, &exitMovementsProvider, &ogChangeMovementsProvider,
        &newEntriesCountProvider, &ogChangeCountProvider, &exitsCountProvider };
}

Cells domainCells(ImportRefresh::List list)
{
    switch (list) {
    case ImportRefresh::List::MemberImport:
        return memberImportCells();
    case ImportRefresh::List::MovementImport:
        return movementCells() + Cells { &latestImportRecordsProvider };
    // A workbook replaces the movements too; the WB mode has no auditors or strike leaders.
    case ImportRefresh::List::LfWorkbookImport:
        return memberImportCells() + movementCells();
    case ImportRefresh::List::OgWorkbookImport:
        return memberImportCells() + Cells { &activeAuditorsProvider, &activeStrikeLeadersProvider }
            + movementCells();
    // Settling SBV conflicts changes only flags of members.
    case ImportRefresh::List::SbvConflictResolution:
        return { &allMembersProvider, &sbvCountProvider };
    // Deleting a mode's data: members, counts, birthdays and jubilees, imports, movements and
    // the communication groups.
    case ImportRefresh::List::ModeDataDeletion:
        return Cells { &allMembersProvider, &memberCountProvider, &boardMembersCountProvider,
                   &outdatedDataCountProvider, &todayBirthdaysProvider, &birthdaysInRangeProvider,
                   &currentMonthJubileesProvider, &yearlyJubileesProvider, &latestImportRecordsProvider }
            + movementCells()
            + Cells { &allOutdatedMembersProvider, &membersWithoutFamRsProvider, &membersWithoutFamRsCountProvider };
    }
    return {};
}

std::map<ImportRefresh::List, Cells>& addedCells()
{
    static std::map<ImportRefresh::List, Cells> added;
    return added;
}

} // namespace

ImportRefresh::Cells ImportRefresh::cells(List list)
{
    return domainCells(list) + addedCells()[list];
}

void ImportRefresh::add(List list, const ProviderBase& cell)
{
    Cells& added = addedCells()[list];
    if (std::find(added.begin(), added.end(), &cell) == added.end())
        added.push_back(&cell);
}

void ImportRefresh::refresh(ProviderContainer& container, List list)
{
    for (const ProviderBase* cell : cells(list))
        container.invalidate(*cell);
}

} // namespace velun
