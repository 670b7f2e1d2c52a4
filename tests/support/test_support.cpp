/*
 * Helpers the tests share: a wait that keeps the Qt event loop turning, paths for test files, and
 * deliberate damage to a database file.
 */
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace velun::test {

bool processEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // `done` can run twice a round, so it must stand repeated calls; the short sleep keeps the
        // wait from spinning.
        if (!done())
            QThread::msleep(1);
    }
    return true;
}

QString documentsDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString freshDir(const QString& name)
{
    QDir home(QDir::homePath());
    QDir(home.filePath(name)).removeRecursively();
    home.mkpath(name);
    return home.filePath(name);
}

QString fixturePath(const QString& name)
{
    return QStringLiteral(VELUN_FIXTURES_DIR "/") + name;
}

QByteArray damageMiddlePage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return {};
    QByteArray bytes = file.readAll();
    if (bytes.size() < 100)
        return {};
    // The page size stands big-endian at offset 16 of the header; 1 means 65536.
    const int stored = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    const qsizetype pageSize = stored == 1 ? 65536 : stored;
    // Rounds down to a page start: 40960 bytes in pages of 4096 are 10 pages, giving offset 20480,
    // the sixth page. A single page gives 0, and the page with the header is left alone.
    const qsizetype middle = bytes.size() / pageSize / 2 * pageSize;
    if (middle == 0)
        return {};
    bytes.replace(middle, pageSize, QByteArray(pageSize, '\xA5'));
    if (!file.seek(0) || file.write(bytes) != bytes.size())
        return {};
    return bytes;
}

} // namespace velun::test
