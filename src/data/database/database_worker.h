#pragma once

#include "data/database/database_job.h"

#include <QString>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace velun {

class Connection;

// The thread that owns the one SQLite connection. Jobs run one at a time in the order
// posted. The file is opened (and created or upgraded) before the first job runs; a failed
// opening is kept and fails every later job, unless the file was only locked by another
// program: then the next job tries again.
class DatabaseWorker {
public:
    explicit DatabaseWorker(QString path);
    ~DatabaseWorker();

    void post(std::unique_ptr<DatabaseJob> job);
    // Lets the posted jobs finish, closes the connection and ends the thread. Later jobs fail.
    void stop();

private:
    void loop();
    void open();
    void openConnection();

    const QString path_;
    std::mutex mutex_;
    std::mutex joinMutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<DatabaseJob>> queue_;
    bool stopping_ = false;
    bool stopped_ = false;
    std::thread thread_;
    std::thread::id workerId_; // set with thread_, under mutex_
    // Touched only on the worker thread.
    std::unique_ptr<Connection> connection_;
    std::exception_ptr openError_;
    bool opened_ = false;
    // The last try to open found the file held by another program.
    bool heldAtLastTry_ = false;
};

} // namespace velun
