#include "core/utils/chosen_file.h"

#include "core/errors/app_exception.h"
#include "core/utils/off_thread.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velun {

QFuture<QByteArray> ChosenFile::read(const QString& path)
{
    return runOffThread([path] { return readNow(path); });
}

QByteArray ChosenFile::readNow(const QString& path, qint64 limit)
{
    const auto unreadable = [] { return AppException(QStringLiteral("Datei konnte nicht gelesen werden")); };
    // Opened without waiting, so a FIFO without a writer cannot hang the open itself; the
    // type is then checked on what was opened, not on a name that may have changed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw unreadable();
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        throw unreadable();
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw AppException(QStringLiteral("Die gewählte Datei ist keine gewöhnliche Datei und kann nicht gelesen werden."));
    }
    const auto tooLarge = [limit] {
        return AppException(QStringLiteral("Die Datei ist zu groß (mehr als %1 MB).").arg(limit / (1024 * 1024)));
    };
    if (info.st_size > limit) {
        ::close(fd);
        throw tooLarge();
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw unreadable();
    }
    // A file that grows while it is read still stops at the bound.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        throw tooLarge();
    if (file.error() != QFileDevice::NoError)
        throw unreadable();
    return bytes;
}

} // namespace velun
