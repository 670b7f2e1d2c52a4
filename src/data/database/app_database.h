#pragma once

#include "data/database/connection.h"
#include "data/database/database_job.h"
#include "data/database/tables/member_changes_table.h"
#include "data/database/tables/members_table.h"
#include "data/database/tables/settings_table.h"

#include <QFuture>
#include <QPromise>
#include <QString>
#include <memory>
#include <optional>
#include <type_traits>

namespace velun {

class DatabaseWorker;

// The one database object of the running application. All SQLite work runs as jobs on its
// worker thread, one at a time in the order issued; each job yields a QFuture. Making the
// object opens nothing: the first job opens the file, creating or upgrading its schema.
class AppDatabase {
public:
    static constexpr int schemaVersion = 49;

    // "harnwick_manager.sqlite" in the documents folder; empty when there is none.
    static QString defaultPath();

    explicit AppDatabase(QString path = AppDatabase::defaultPath());
    ~AppDatabase();
    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    const QString& path() const { return path_; }

    // Runs f(Connection&) on the worker; the future carries its result or its exception.
    template <class F> auto run(F f) -> QFuture<std::invoke_result_t<F&, Connection&>>
    {
        using R = std::invoke_result_t<F&, Connection&>;
        auto job = std::make_unique<Job<F, R>>(std::move(f));
        QFuture<R> future = job->promise.future();
        job->promise.start();
        post(std::move(job));
        return future;
    }

    // Runs f(Connection&) as one job between BEGIN and COMMIT (ROLLBACK and rethrow on
    // failure); statements from outside wait until it has ended.
    template <class F> auto transaction(F f)
    {
        return run([f = std::move(f)](Connection& c) mutable { return c.transaction(f); });
    }

    // The settings row, created with its defaults when the table is empty.
    QFuture<SettingsData> getSettings();
    // Writes the present values of `values` into the settings row (creating it when missing).
    QFuture<void> updateSettings(const SettingsCompanion& values);

    // Import support and change log, each as a job of its own. Inside an import's
    // transaction call ImportSupport and ChangeLogQueries with the job's connection instead.
    QFuture<void> updateMemberSbv(const QString& memberId, const QString& dataMode, const std::optional<QString>& sbv);
    QFuture<void> writeBackfillFromCompanions(const QDateTime& dataDate, const QString& dataMode,
                                              const QList<MembersCompanion>& companions);
    QFuture<QList<MemberChangeData>> unacknowledgedChanges(const QString& dataMode);
    QFuture<void> acknowledgeMemberChanges(const QString& memberId, const QString& dataMode);
    QFuture<void> acknowledgeAllChanges(const QString& dataMode);
    QFuture<qint64> deleteStatSnapshotsBefore(const QString& dataMode, const QDateTime& date);

    // Lets issued jobs finish, closes the file and ends the worker; later jobs fail.
    void close();

private:
    template <class F, class R> struct Job final : DatabaseJob {
        explicit Job(F&& fn)
            : f(std::move(fn))
        {
        }
        void run(Connection* c, const std::exception_ptr& openError) override
        {
            try {
                if (openError)
                    std::rethrow_exception(openError);
                if constexpr (std::is_void_v<R>) {
                    f(*c);
                    refuseLeftTransaction(*c);
                } else {
                    R result = f(*c);
                    refuseLeftTransaction(*c);
                    promise.addResult(std::move(result));
                }
            } catch (...) {
                if (c)
                    c->rollBackOpenTransaction();
                promise.setException(std::current_exception());
            }
            promise.finish();
        }
        F f;
        QPromise<R> promise;
    };

    // A job that left a transaction open has its work rolled back and fails, so nothing of it
    // is carried into the next job unnoticed.
    static void refuseLeftTransaction(Connection& c);
    void post(std::unique_ptr<DatabaseJob> job);

    QString path_;
    std::unique_ptr<DatabaseWorker> worker_;
};

} // namespace velun
