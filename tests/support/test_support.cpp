#include "test_support.h"

#include <QDir>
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

} // namespace velun::test
