#pragma once

#include "data/database/tables/settings_table.h"

namespace velun {

class Connection;

// The settings row: always the row with the smallest id, created with its defaults when the
// table is empty. Each call runs as one database job, so overlapping first calls cannot both
// insert; callers inside a transaction pass its connection.
class SettingsAccess {
public:
    static SettingsData getSettings(Connection& c);
    // Writes the present values into the settings row (or inserts a row when there is none);
    // yields the new row's id after an insert, else the number of rows changed (0 or 1).
    static qint64 updateSettings(Connection& c, const SettingsCompanion& values);
};

} // namespace velun
