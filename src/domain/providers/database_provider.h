#pragma once

#include "core/state/providers.h"

#include <memory>

namespace velun {

class AppDatabase;

// Makes the one AppDatabase of the run (documents folder) and closes it when the
// container is disposed.
std::shared_ptr<AppDatabase> createAppDatabase(Ref& ref);

// The database handle shared by every service and screen. It never changes during the run,
// so the cells built over it are built once.
inline const Provider<std::shared_ptr<AppDatabase>> databaseProvider{"databaseProvider", &createAppDatabase};

} // namespace velun
