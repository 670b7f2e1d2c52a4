#pragma once

#include "core/state/providers.h"
#include "data/database/tables/settings_table.h"

namespace velun {

QFuture<SettingsData> loadSettings(Ref& ref);

// The settings row (created with its defaults on first read). Recomputed only when a writer
// refreshes it; writers that keep cells of their own (data mode, layouts, filters, column
// mappings) write the row without refreshing it.
inline const FutureProvider<SettingsData> settingsProvider{"settingsProvider", &loadSettings};

} // namespace velun
