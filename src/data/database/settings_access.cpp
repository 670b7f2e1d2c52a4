/*
 * Reads and writes the settings record over the caller's connection; both paths order by id, so a
 * read and a later update meet the same row even if the table holds several.
 */
#include "data/database/settings_access.h"

#include "core/errors/app_exception.h"
#include "data/database/connection.h"

namespace velun {

namespace {

QList<SettingsData> readAll(Connection& c)
{
    return c.select<SettingsTable>({ .orderBy = QStringLiteral("\"id\" ASC") });
}

} // namespace

SettingsData SettingsAccess::getSettings(Connection& c)
{
    QList<SettingsData> rows = readAll(c);
    if (!rows.isEmpty())
        return rows.first();
    SettingsCompanion defaults;
    defaults.outdatedDataThresholdDays = 365;
    c.insert<SettingsTable>(defaults);
    // Reading back returns the row as the table now holds it, with its id and the columns that
    // `defaults` left unset.
    rows = readAll(c);
    if (rows.size() != 1)
        throw AppException(
            QStringLiteral("Die Einstellungen konnten nicht angelegt werden: %1 Zeilen gefunden.").arg(rows.size()));
    return rows.first();
}

qint64 SettingsAccess::updateSettings(Connection& c, const SettingsCompanion& values)
{
    const QList<SettingsData> rows = c.select<SettingsTable>({ .orderBy = QStringLiteral("\"id\" ASC"), .limit = 1 });
    if (rows.isEmpty())
        return c.insert<SettingsTable>(values);
    return c.update<SettingsTable>(values, QStringLiteral("\"id\" = ?"), { rows.first().id });
}

} // namespace velun
