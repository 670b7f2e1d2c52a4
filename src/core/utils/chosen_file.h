#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

namespace velun {

// Reads a file the user chose. Only regular files are read (a FIFO or a device would never
// end), and none larger than any member file could be.
class ChosenFile {
public:
    static constexpr qint64 maxSize = qint64(256) * 1024 * 1024;

    // On a thread of the pool, so the window stays responsive.
    static QFuture<QByteArray> read(const QString& path);
    // The same on the calling thread; fails with a German message.
    static QByteArray readNow(const QString& path, qint64 limit = maxSize);
};

} // namespace velun
