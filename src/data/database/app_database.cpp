#include "data/database/app_database.h"

#include "core/platform/directories.h"
#include "data/database/database_worker.h"
#include "data/database/settings_access.h"

namespace velun {

QString AppDatabase::defaultPath()
{
    const QString documents = Directories::documents();
    if (documents.isEmpty())
        return {};
    return documents + QStringLiteral("/harnwick_manager.sqlite");
}

AppDatabase::AppDatabase(QString path)
    : path_(std::move(path))
    , worker_(std::make_unique<DatabaseWorker>(path_))
{
}

AppDatabase::~AppDatabase()
{
    close();
}

void AppDatabase::post(std::unique_ptr<DatabaseJob> job)
{
    worker_->post(std::move(job));
}

QFuture<SettingsData> AppDatabase::getSettings()
{
    return run([](Connection& c) { return SettingsAccess::getSettings(c); });
}

QFuture<void> AppDatabase::updateSettings(const SettingsCompanion& values)
{
    return run([values](Connection& c) { SettingsAccess::updateSettings(c, values); });
}

void AppDatabase::close()
{
    worker_->stop();
}

} // namespace velun
