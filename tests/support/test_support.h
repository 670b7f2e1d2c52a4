#pragma once

#include <QCoreApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFuture>
#include <QString>
#include <functional>

namespace velun::test {

// Runs the event loop until `done` holds or `timeoutMs` passed; returns whether it held.
bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// Waits for a future while the event loop runs (continuations on this thread need it).
template <class T>
T await(QFuture<T> f, int timeoutMs = 30000)
{
    processEventsUntil([&] { return f.isFinished(); }, timeoutMs);
    if constexpr (std::is_void_v<T>)
        f.waitForFinished();
    else
        return f.result();
}

// The documents folder of this test process (a temporary HOME set up by the test main).
QString documentsDir();
// A fresh, empty folder below the temporary HOME.
QString freshDir(const QString& name);
// Path of a file in tests/fixtures.
QString fixturePath(const QString& name);

// Overwrites the page in the middle of the SQLite file at `path` with garbage, as a copy taken
// while a write was under way can hold; returns the file's bytes afterwards (empty on failure).
QByteArray damageMiddlePage(const QString& path);

} // namespace velun::test
