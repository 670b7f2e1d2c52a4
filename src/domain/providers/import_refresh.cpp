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

#include <QHash>

namespace velun {

namespace {

// After a member import: the member lists and counts, birthdays and jubilees, the latest
// import records and the board; the communication groups that read the members; the change
// log and the statistics, which gain a new data point with every member import.
const QStringList memberImportCells {
    QStringLiteral("settingsProvider"),
    QStringLiteral("allMembersProvider"),
    QStringLiteral("memberCountProvider"),
    QStringLiteral("boardMembersCountProvider"),
    QStringLiteral("outdatedDataCountProvider"),
    QStringLiteral("todayBirthdaysProvider"),
    QStringLiteral("birthdaysInRangeProvider"),
    QStringLiteral("currentMonthJubileesProvider"),
    QStringLiteral("yearlyJubileesProvider"),
    QStringLiteral("latestImportRecordsProvider"),
    QStringLiteral("activeBoardMembersProvider"),
    QStringLiteral("allOutdatedMembersProvider"),
    QStringLiteral("membersWithoutFamRsProvider"),
    QStringLiteral("membersWithoutFamRsCountProvider"),
    QStringLiteral("memberChangesProvider"),
    QStringLiteral("statSeriesProvider"),
    QStringLiteral("statBucketsProvider"),
};

const QStringList movementCells {
    QStringLiteral("allMovementsProvider"),
    QStringLiteral("entryMovementsProvider"),
    QStringLiteral("exitMovementsProvider"),
    QStringLiteral("ogChangeMovementsProvider"),
    QStringLiteral("newEntriesCountProvider"),
    QStringLiteral("ogChangeCountProvider"),
    QStringLiteral("exitsCountProvider"),
};

QHash<QString, const ProviderBase*>& registry()
{
    // The cells of the domain layer that exist are known here; others register themselves.
    static QHash<QString, const ProviderBase*> cells {
        { settingsProvider.name(), &settingsProvider },
        { todayBirthdaysProvider.name(), &todayBirthdaysProvider },
        { birthdaysInRangeProvider.name(), &birthdaysInRangeProvider },
        { currentMonthJubileesProvider.name(), &currentMonthJubileesProvider },
        { yearlyJubileesProvider.name(), &yearlyJubileesProvider },
        { memberCountProvider.name(), &memberCountProvider },
        { boardMembersCountProvider.name(), &boardMembersCountProvider },
        { outdatedDataCountProvider.name(), &outdatedDataCountProvider },
        { latestImportRecordsProvider.name(), &latestImportRecordsProvider },
        { newEntriesCountProvider.name(), &newEntriesCountProvider },
        { ogChangeCountProvider.name(), &ogChangeCountProvider },
        { exitsCountProvider.name(), &exitsCountProvider },
        { allMovementsProvider.name(), &allMovementsProvider },
        { entryMovementsProvider.name(), &entryMovementsProvider },
        { exitMovementsProvider.name(), &exitMovementsProvider },
        { ogChangeMovementsProvider.name(), &ogChangeMovementsProvider },
        { allMembersProvider.name(), &allMembersProvider },
        { sbvCountProvider.name(), &sbvCountProvider },
        { memberChangesProvider.name(), &memberChangesProvider },
        { allOutdatedMembersProvider.name(), &allOutdatedMembersProvider },
        { membersWithoutFamRsProvider.name(), &membersWithoutFamRsProvider },
        { membersWithoutFamRsCountProvider.name(), &membersWithoutFamRsCountProvider },
        { activeBoardMembersProvider.name(), &activeBoardMembersProvider },
        { activeAuditorsProvider.name(), &activeAuditorsProvider },
        { activeStrikeLeadersProvider.name(), &activeStrikeLeadersProvider },
        { statSeriesProvider.name(), &statSeriesProvider },
        { statBucketsProvider.name(), &statBucketsProvider },
    };
    return cells;
}

} // namespace

const QStringList& ImportRefresh::names(List list)
{
    static const QStringList movementImport
        = movementCells + QStringList { QStringLiteral("latestImportRecordsProvider") };
    // A workbook replaces the movements too; the WB mode has no auditors or strike leaders.
    static const QStringList lfWorkbookImport = memberImportCells + movementCells;
    static const QStringList ogWorkbookImport = memberImportCells
        + QStringList { QStringLiteral("activeAuditorsProvider"), QStringLiteral("activeStrikeLeadersProvider") }
        + movementCells;
    // Settling SBV conflicts changes only flags of members.
    static const QStringList sbvConflictResolution { QStringLiteral("allMembersProvider"),
        QStringLiteral("sbvCountProvider") };
    // Deleting a mode's data: members, counts, birthdays and jubilees, imports, movements and
    // the communication groups.
    static const QStringList modeDataDeletion = QStringList { QStringLiteral("allMembersProvider"),
        QStringLiteral("memberCountProvider"), QStringLiteral("boardMembersCountProvider"),
        QStringLiteral("outdatedDataCountProvider"), QStringLiteral("todayBirthdaysProvider"),
        QStringLiteral("birthdaysInRangeProvider"), QStringLiteral("currentMonthJubileesProvider"),
        QStringLiteral("yearlyJubileesProvider"), QStringLiteral("latestImportRecordsProvider") }
        + movementCells
        + QStringList { QStringLiteral("allOutdatedMembersProvider"), QStringLiteral("membersWithoutFamRsProvider"),
            QStringLiteral("membersWithoutFamRsCountProvider") };
    switch (list) {
    case List::ModeDataDeletion:
        return modeDataDeletion;
    case List::MemberImport:
        return memberImportCells;
    case List::MovementImport:
        return movementImport;
    case List::OgWorkbookImport:
        return ogWorkbookImport;
    case List::LfWorkbookImport:
        return lfWorkbookImport;
    case List::SbvConflictResolution:
        return sbvConflictResolution;
    }
    return memberImportCells;
}

void ImportRefresh::registerCell(const ProviderBase& cell)
{
    registry().insert(cell.name(), &cell);
}

bool ImportRefresh::isRegistered(const QString& name)
{
    return registry().contains(name);
}

void ImportRefresh::refresh(ProviderContainer& container, List list)
{
    refreshNamed(container, names(list));
}

void ImportRefresh::refreshNamed(ProviderContainer& container, const QStringList& names)
{
    for (const QString& name : names) {
        if (const ProviderBase* cell = registry().value(name))
            container.invalidate(*cell);
    }
}

} // namespace velun
