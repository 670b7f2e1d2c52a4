#include "core/utils/chosen_file.h"

#include "core/errors/app_exception.h"
#include "core/utils/file_error_text.h"
#include "core/utils/large_buffer.h"
#include "core/utils/off_thread.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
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
    const auto unreadable = [](int error = errno) {
        return AppException(QStringLiteral("Datei konnte nicht gelesen werden: ") + fileReadErrorText(error));
    };
    // Opened without waiting, so a FIFO without a writer cannot hang the open itself; the
    // type is then checked on what was opened, not on a name that may have changed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw unreadable();
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw unreadable(error);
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
        throw unreadable(0);
    }
    // Read into a buffer of the size the file has: a large one is mapped in one go rather than
    // a page at a time as the bytes arrive.
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    if (bytes.size() >= (1 << 20))
        adviseLargeBuffer(bytes.data(), std::size_t(bytes.size()));
    errno = 0;
    const qint64 got = bytes.isEmpty() ? 0 : file.read(bytes.data(), bytes.size());
    if (got < 0)
        throw unreadable();
    bytes.truncate(qsizetype(got));
    // A file that grows while it is read still stops at the bound. Read in pieces: a read of
    // "up to the bound" would first take a buffer of that size, hundreds of MB, for the few
    // bytes (usually none) that follow.
    for (;;) {
        char piece[64 * 1024];
        errno = 0;
        const qint64 n = file.read(piece, std::min<qint64>(sizeof piece, limit + 1 - bytes.size()));
        if (n < 0)
            throw unreadable();
        if (n == 0)
            break;
        bytes.append(piece, qsizetype(n));
        if (bytes.size() > limit)
            throw tooLarge();
    }
    if (file.error() != QFileDevice::NoError)
        throw unreadable(0);
    return bytes;
}

} // namespace velun
