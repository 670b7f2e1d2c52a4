/*
 * Queues each request as one database transaction that removes rows table by table, either
 * filtered by data mode or without a filter.
 */
#include "domain/services/data_management_service.h"

#include "data/database/app_database.h"
#include "data/database/tables/import_records_table.h"
#include "data/database/tables/board_members_table.h"
#include "data/database/tables/movements_table.h"
#include "data/database/tables/settings_table.h"

namespace velun {

DataManagementService::DataManagementService(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db))
{
}

QFuture<void> DataManagementService::deleteDataForMode(const QString& dataMode) const
{
    // The mode is captured by value, since the job may run after the caller's string is gone.
    return db_->transaction([dataMode](Connection& c) {
        // One condition serves the three tables, each having a data_mode column.
        const QString where = QStringLiteral("\"data_mode\" = ?");
        c.remove<MembersTable>(where, { dataMode });
        c.remove<MovementsTable>(where, { dataMode });
        c.remove<ImportRecordsTable>(where, { dataMode });
    });
}

QFuture<void> DataManagementService::resetToFactorySettings() const
{
    return db_->transaction([](Connection& c) {
        // Without a condition, every row goes.
        c.remove<MembersTable>();
        c.remove<MovementsTable>();
        c.remove<BoardMembersTable>();
        c.remove<ImportRecordsTable>();
        c.remove<SettingsTable>();
    });
}

} // namespace velun
