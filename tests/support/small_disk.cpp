/*
 * Mounts a small tmpfs on a temporary folder and fills it up to the wanted free bytes; the
 * destructor detaches the mount before the folder itself is removed.
 */
#include "small_disk.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>
#include <sys/statvfs.h>

namespace velun::test {

namespace {
const QString filling = QStringLiteral(".filling");
}

SmallDisk::SmallDisk(qint64 freeBytes)
{
    if (!dir_.isValid())
        return;
    const QByteArray where = QFile::encodeName(dir_.path());
    if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") != 0)
        return;
    mounted_ = true;
    struct statvfs info {};
    if (::statvfs(where.constData(), &info) != 0)
        return;
    // Blocks times block size: 256 blocks of 4096 give 1048576, so with 16384 to stay free 1032192
    // zeros are written.
    const qint64 available = qint64(info.f_bavail) * qint64(info.f_frsize);
    QFile fill(dir_.filePath(filling));
    if (fill.open(QIODevice::WriteOnly) && available > freeBytes)
        fill.write(QByteArray(available - freeBytes, '\0'));
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH works even while files there are open.
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

QStringList SmallDisk::entries() const
{
    QStringList names = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(filling);
    return names;
}

} // namespace velun::test
