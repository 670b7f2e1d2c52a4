#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace velun {

// One entry of a compound file's directory.
struct DirEntry {
    QString name;
    int type = 0; // 1 storage, 2 stream, 5 root storage
    quint32 startSector = 0;
    quint64 size = 0;
};

// Reads the streams of a compound file (MS-CFB) with 512- or 4096-byte sectors. Every chain
// is bounded by the number of sectors present and refuses loops, and no read leaves the
// given bytes, so a hostile file ends in an ImportException rather than a hang.
class CfbReader {
public:
    explicit CfbReader(QByteArray bytes);

    // The first stream entry of exactly that name (case counts); nothing when there is none.
    std::optional<QByteArray> readStream(const QString& name) const;

    const QList<DirEntry>& entries() const { return entries_; }
    quint32 sectorSize() const { return sectorSize_; }

private:
    QByteArray readChain(quint32 start, quint64 size, bool mini) const;
    QByteArrayView sector(quint32 s) const;
    quint32 u32(qsizetype offset) const;

    QByteArray bytes_;
    quint32 sectorSize_ = 0;
    quint32 miniSectorSize_ = 0;
    quint32 miniCutoff_ = 0;
    quint32 sectorCount_ = 0;
    std::vector<quint32> fat_;
    std::vector<quint32> miniFat_;
    QList<DirEntry> entries_;
    QByteArray miniStream_;
};

} // namespace velun
