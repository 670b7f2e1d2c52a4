#include "data/database/database_worker.h"

#include "core/errors/app_exception.h"
#include "core/platform/directories.h"
#include "data/database/connection.h"
#include "data/database/database_schema.h"
#include "data/database/import_history.h"
#include "data/database/schema_upgrade.h"
#include "data/database/sqlite_exception.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace velun {

namespace {

// SQLite's temporary directory is process-wide and must be set before a connection opens.
void setSqliteTempDirectory()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QByteArray dir = QDir::toNativeSeparators(Directories::temporary()).toUtf8();
        if (!dir.isEmpty())
            sqlite3_temp_directory = sqlite3_mprintf("%s", dir.constData());
    });
}

// Another program (a second instance, the sqlite3 shell) may hold the file for a moment.
constexpr int busyTimeoutMs = 5000;
// Once a try to open has waited that long in vain, the tries right after it (the next cell a
// screen reads, "Erneut versuchen") look only briefly: the user is told at once, not after a
// wait for each.
constexpr int heldBusyTimeoutMs = 250;

// A run that ended abnormally leaves its import record "in_progress"; no import runs while
// the store opens, so every such record belongs to a run that is over.
void closeAbandonedImports(Connection& c)
{
    const QString stale = QStringLiteral("\"status\" = ?");
    const qint64 count = c.query(QStringLiteral("SELECT count(*) FROM \"import_records\" WHERE ") + stale,
                             { ImportRecordStatus::inProgress })
                             .rows.value(0)
                             .value(0)
                             .toLongLong();
    if (count == 0)
        return; // nothing to write, so a write-protected file opens too
    ImportRecordsCompanion values;
    values.status = ImportRecordStatus::error;
    values.errorMessage = QStringLiteral("Import abgebrochen");
    c.update<ImportRecordsTable>(values, stale, { ImportRecordStatus::inProgress });
}

// A file damaged in its middle (a copy taken while an import wrote) reads well up to the
// damaged pages; SQLite's own check finds them before anything is written, so the file stays
// as it was for whoever repairs it or brings back a backup.
void refuseDamagedFile(Connection& c)
{
    const QString damaged = QStringLiteral(
        "Die Datenbankdatei ist beschädigt. Velun Manager öffnet sie nicht und schreibt nichts hinein; sie bleibt "
        "unverändert. Ersetzen Sie sie durch eine unbeschädigte Kopie, etwa aus einer Sicherung.");
    try {
        const SqlRows report = c.query(QStringLiteral("PRAGMA quick_check(1)"));
        if (report.rows.size() == 1 && report.rows.at(0).value(0).toString() == u"ok")
            return;
    } catch (const SqliteException& e) {
        if ((e.code() & 0xff) != SQLITE_CORRUPT)
            throw;
    }
    throw SqliteException::withText(damaged, SQLITE_CORRUPT);
}

// The file keeps SQLite's default journal: every write is in the file itself once committed,
// so a copy of it taken while the program runs holds the last import. A database browser may
// have left it in WAL mode; while it still holds the file open (or the file is write-protected),
// the mode cannot change, and a later start changes it.
void useRollbackJournal(Connection& c)
{
    try {
        c.query(QStringLiteral("PRAGMA journal_mode = DELETE"));
    } catch (const SqliteException& e) {
        if (!e.isBusy() && (e.code() & 0xff) != SQLITE_READONLY)
            throw;
    }
}

bool isBusyFailure(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const SqliteException& s) {
        return s.isBusy();
    } catch (...) {
        return false;
    }
}

} // namespace

DatabaseWorker::DatabaseWorker(QString path)
    : path_(std::move(path))
{
}

DatabaseWorker::~DatabaseWorker()
{
    stop();
}

void DatabaseWorker::post(std::unique_ptr<DatabaseJob> job)
{
    {
        std::lock_guard lock(mutex_);
        if (!stopping_ && !stopped_) {
            if (!thread_.joinable()) {
                thread_ = std::thread([this] { loop(); });
                workerId_ = thread_.get_id();
            }
            queue_.push_back(std::move(job));
            wake_.notify_one();
            return;
        }
    }
    job->run(nullptr, std::make_exception_ptr(AppException(QStringLiteral("Die Datenbank ist geschlossen."))));
}

void DatabaseWorker::stop()
{
    std::thread::id worker;
    {
        std::lock_guard lock(mutex_);
        if (stopped_)
            return;
        stopping_ = true;
        wake_.notify_one();
        worker = workerId_;
    }
    // A job that closes the store cannot wait for itself; the loop ends after it.
    if (worker == std::this_thread::get_id())
        return;
    // Two threads closing at once: the second waits for the first one's join. Once stopping,
    // post() no longer touches thread_, so it is only used under this lock.
    std::lock_guard joinLock(joinMutex_);
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(mutex_);
    stopped_ = true;
}

void DatabaseWorker::loop()
{
    for (;;) {
        std::unique_ptr<DatabaseJob> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                break; // stopping, and every posted job has run
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        if (!opened_) {
            opened_ = true;
            try {
                open();
            } catch (...) {
                connection_.reset();
                const std::exception_ptr error = std::current_exception();
                // A lock held by another program fails the jobs that waited for this opening; the
                // next one opens anew.
                if (isBusyFailure(error)) {
                    opened_ = false;
                    heldAtLastTry_ = true;
                    std::deque<std::unique_ptr<DatabaseJob>> waited;
                    {
                        std::lock_guard lock(mutex_);
                        waited.swap(queue_);
                    }
                    job->run(nullptr, error);
                    for (auto& other : waited)
                        other->run(nullptr, error);
                    continue;
                }
                openError_ = error;
            }
        }
        job->run(connection_.get(), openError_);
        // Jobs roll back what they leave open themselves; this is the last guard, so that no
        // transaction reaches into the next job.
        if (connection_)
            connection_->rollBackOpenTransaction();
    }
    connection_.reset();
}

void DatabaseWorker::open()
{
    if (path_.isEmpty())
        throw AppException(QStringLiteral("Der Dokumente-Ordner wurde nicht gefunden."));
    setSqliteTempDirectory();
    const QString dir = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(dir))
        throw AppException(QStringLiteral("Der Ordner „%1“ konnte nicht angelegt werden.").arg(dir));

    try {
        openConnection();
    } catch (const SqliteException& e) {
        // SQLite's refusal alone does not say which file it could not open.
        const QString subject = QStringLiteral("Die Datenbankdatei ");
        if (!e.message().startsWith(subject))
            throw;
        QString named = e.message();
        named.insert(subject.size(), QStringLiteral("„%1“ ").arg(QDir::toNativeSeparators(path_)));
        throw SqliteException::withText(named, e.code());
    }
}

void DatabaseWorker::openConnection()
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(
        path_.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close(db);
        throw SqliteException(code);
    }
    sqlite3_busy_timeout(db, heldAtLastTry_ ? heldBusyTimeoutMs : busyTimeoutMs);
    auto connection = std::make_unique<Connection>(db);
    refuseDamagedFile(*connection);
    const int version = connection->userVersion();
    // Before anything is written: another program's file is not taken over.
    DatabaseSchema::refuseForeignFile(*connection, version, path_);
    if (version > DatabaseSchema::version) {
        // Writing into it could break what the newer program keeps there.
        throw AppException(QStringLiteral("Die Datenbankdatei stammt von einer neueren Programmversion "
                                          "(Schema %1 statt %2) und wird nicht geöffnet; sie bleibt unverändert.")
                               .arg(version)
                               .arg(DatabaseSchema::version));
    }
    useRollbackJournal(*connection);
    if (version == 0) {
        DatabaseSchema::create(*connection);
    } else if (version != DatabaseSchema::version) {
        upgradeSchema(*connection, version);
        connection->setUserVersion(DatabaseSchema::version);
    }
    closeAbandonedImports(*connection);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    heldAtLastTry_ = false;
    connection_ = std::move(connection);
}

} // namespace velun
