#pragma once

#include "core/state/providers.h"
#include "data/database/tables/movements_table.h"

#include <QFuture>
#include <QList>

namespace velun {

QFuture<QList<MovementData>> loadEntryMovements(Ref& ref);
QFuture<QList<MovementData>> loadOgChangeMovements(Ref& ref);
QFuture<QList<MovementData>> loadExitMovements(Ref& ref);
QFuture<QList<MovementData>> loadAllMovements(Ref& ref);

// The movements of the active data mode, as the movements screen lists them.

// Entries dated on or after the first day of the month the cell was computed in (later months
// too), earliest first; entries without a date are left out.
inline const FutureProvider<QList<MovementData>> entryMovementsProvider { "entryMovementsProvider",
    &loadEntryMovements };
// Changes of local group, newest import first.
inline const FutureProvider<QList<MovementData>> ogChangeMovementsProvider { "ogChangeMovementsProvider",
    &loadOgChangeMovements };
// Exits, latest exit date first, exits without a date last.
inline const FutureProvider<QList<MovementData>> exitMovementsProvider { "exitMovementsProvider",
    &loadExitMovements };
// Every movement of the mode, newest import first.
inline const FutureProvider<QList<MovementData>> allMovementsProvider { "allMovementsProvider", &loadAllMovements };

} // namespace velun
