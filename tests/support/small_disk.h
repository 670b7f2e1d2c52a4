#pragma once

#include <QString>
#include <QTemporaryDir>

namespace velun::test {

// A folder on a file system of its own, 1 MB large and filled up to `freeBytes`: writing more
// fails with "no space left" as on a full USB stick. Needs the right to mount (CI runs as
// root); `ready()` says whether it could be made. Unmounted when it goes.
class SmallDisk {
public:
    explicit SmallDisk(qint64 freeBytes = 16 * 1024);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ready() const { return mounted_; }
    QString path() const { return dir_.path(); }
    // The files in it, apart from the filling.
    QStringList entries() const;

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

} // namespace velun::test
