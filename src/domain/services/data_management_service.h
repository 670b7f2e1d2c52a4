#pragma once

#include <QFuture>
#include <QString>
#include <memory>

namespace velun {

class AppDatabase;

// Deletes what the imports brought into one data mode: its members, movements and import
// records. Offices, history, change log, statistics, custom-field values, phone list,
// volunteer records, settings and the other mode stay as they are.
class DataManagementService {
public:
    explicit DataManagementService(std::shared_ptr<AppDatabase> db);

    // One transaction: a failure leaves all three tables as they were.
    QFuture<void> deleteDataForMode(const QString& dataMode) const;
    // Deletes members, movements, board members, import records and the settings row of both
    // modes, in one transaction; the next read of the settings creates the row anew.
    QFuture<void> resetToFactorySettings() const;

private:
    std::shared_ptr<AppDatabase> db_;
};

} // namespace velun
