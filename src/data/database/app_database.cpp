/*
 * Turns database calls into jobs and hands them to the worker. The named methods wrap a call to
 * SettingsAccess, ImportSupport or ChangeLogQueries in run(), which makes the future and passes
 * the job on through post(). Results and exceptions reach the caller only through that future.
 * close() stops the worker, and the destructor goes through it too.
 */
#include "data/database/app_database.h"

#include "core/errors/app_exception.h"
#include "core/platform/directories.h"
#include "data/database/change_log_queries.h"
#include "data/database/database_worker.h"
#include "data/database/import_support.h"
#include "data/database/settings_access.h"

namespace velun {

QString AppDatabase::defaultPath()
{
    const QString documents = Directories::documents();
    // An empty path is passed on to the worker as it is when the constructor's default argument is
    // used.
    if (documents.isEmpty())
        return {};
    return documents + QStringLiteral("/harnwick_manager.sqlite");
}

// The worker is built from path_, not from the moved-from parameter, so path_ must stay declared
// before worker_.
AppDatabase::AppDatabase(QString path)
    : path_(std::move(path))
    , worker_(std::make_unique<DatabaseWorker>(path_))
{
}

AppDatabase::~AppDatabase()
{
    close();
}

void AppDatabase::refuseLeftTransaction(Connection& c)
{
    // Runs after the job's function but before its result is stored, so the exception thrown here
    // replaces the result in the future.
    if (c.rollBackOpenTransaction())
        throw AppException(QStringLiteral("Ein Datenbankauftrag hat eine Transaktion offen gelassen; "
                                          "seine Änderungen wurden zurückgenommen."));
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
    // Captured by value, as in the methods below: the job runs later on the worker's thread, when
    // the caller's arguments may be gone.
    return run([values](Connection& c) { SettingsAccess::updateSettings(c, values); });
}

QFuture<void> AppDatabase::updateMemberSbv(const QString& memberId, const QString& dataMode,
                                           const std::optional<QString>& sbv)
{
    return run([=](Connection& c) { ImportSupport::updateMemberSbv(c, memberId, dataMode, sbv); });
}

QFuture<void> AppDatabase::writeBackfillFromCompanions(const QDateTime& dataDate, const QString& dataMode,
                                                       const QList<MembersCompanion>& companions)
{
    return run([=](Connection& c) { ImportSupport::writeBackfillFromCompanions(c, dataDate, dataMode, companions); });
}

QFuture<QList<MemberChangeData>> AppDatabase::unacknowledgedChanges(const QString& dataMode)
{
    return run([=](Connection& c) { return ChangeLogQueries::unacknowledgedChanges(c, dataMode); });
}

QFuture<void> AppDatabase::acknowledgeMemberChanges(const QString& memberId, const QString& dataMode)
{
    return run([=](Connection& c) { ChangeLogQueries::acknowledgeMemberChanges(c, memberId, dataMode); });
}

QFuture<void> AppDatabase::acknowledgeAllChanges(const QString& dataMode)
{
    return run([=](Connection& c) { ChangeLogQueries::acknowledgeAllChanges(c, dataMode); });
}

QFuture<qint64> AppDatabase::deleteStatSnapshotsBefore(const QString& dataMode, const QDateTime& date)
{
    return run([=](Connection& c) { return ChangeLogQueries::deleteStatSnapshotsBefore(c, dataMode, date); });
}

void AppDatabase::close()
{
    // The worker object is stopped but not released, so post() still has a valid target
    // afterwards. The destructor calls stop() again after an explicit close(), so stop() has to
    // tolerate repetition.
    worker_->stop();
}

} // namespace velun
