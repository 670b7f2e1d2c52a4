/*
 * Parses a compound file completely in the constructor and afterwards serves streams by name. The
 * header leads to the FAT sectors, the FAT to the directory and the mini FAT, and the directory's
 * root entry to the mini stream. This order is binding, because readChain works on fat_, miniFat_
 * and miniStream_ as filled so far. readStream then picks the mini or the regular sectors by the
 * stream's size, and sector() maps a sector number to its bytes for all regular reads.
 */
#include "formats/cfb/cfb_reader.h"

#include "core/errors/app_exception.h"
#include "formats/office_crypto/office_crypto_primitives.h"

#include <QtEndian>

#include <algorithm>
#include <limits>

namespace velun {

namespace {

constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 freeSector = 0xFFFFFFFF;
constexpr char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// A free mark ends a chain just like the end mark; other reserved values count as sector numbers
// and fail the range checks.
bool endsChain(quint32 s)
{
    return s == endOfChain || s == freeSector;
}

[[noreturn]] void outsideFile()
{
    office_crypto::throwCorrupt(QStringLiteral("Sektor außerhalb der Datei"));
}

} // namespace

CfbReader::CfbReader(QByteArray bytes) : bytes_(std::move(bytes))
{
    if (bytes_.size() < 8 || !bytes_.startsWith(QByteArrayView(signature, 8)))
        throw ImportException(QStringLiteral("Kein gültiger CFB-Container."));
    // The fixed header fields are read unchecked from here on; the last, FAT slot 108, ends at 76
    // + 4 × 108 + 4 = 512.
    if (bytes_.size() < 512)
        office_crypto::throwCorrupt(QStringLiteral("Kopfbereich unvollständig"));

    // MS-CFB knows only 512- and 4096-byte sectors with 64-byte mini sectors; anything else
    // would only serve to make offsets overflow.
    const quint16 sectorShift = qFromLittleEndian<quint16>(bytes_.constData() + 30);
    const quint16 miniShift = qFromLittleEndian<quint16>(bytes_.constData() + 32);
    if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6)
        office_crypto::throwCorrupt(QStringLiteral("ungültige Sektorgröße"));
    sectorSize_ = 1u << sectorShift;
    miniSectorSize_ = 1u << miniShift;
    miniCutoff_ = u32(56);
    // Sector s starts at (s + 1) × sector size; a last sector cut short still counts.
    const qint64 afterHeader = qint64(bytes_.size()) - sectorSize_;
    // With 512-byte sectors a file of 1300 bytes has 788 after the header, so (788 + 511) / 512 =
    // 2 sectors, the second holding 276 bytes.
    sectorCount_ = afterHeader > 0 ? quint32((afterHeader + sectorSize_ - 1) / sectorSize_) : 0;

    // FAT sectors: the header's 109 entries, then the DIFAT chain.
    std::vector<quint32> fatSectors;
    // Free slots are skipped rather than ending the list, so all 109 header slots are looked at.
    auto addFatSector = [&](quint32 s) {
        if (endsChain(s))
            return;
        if (s >= sectorCount_)
            outsideFile();
        // A FAT never needs more sectors than the file has; more can only be a hostile
        // repetition that would inflate memory.
        if (fatSectors.size() >= sectorCount_)
            office_crypto::throwCorrupt(QStringLiteral("zu viele FAT-Sektoren"));
        fatSectors.push_back(s);
    };
    for (int i = 0; i < 109; ++i)
        addFatSector(u32(76 + 4 * i));
    const quint32 difatCount = u32(72);
    std::vector<bool> seenDifat(sectorCount_, false);
    quint32 difat = u32(68);
    // Stops at the header's count or at the end mark, whichever comes first.
    for (quint32 n = 0; n < difatCount && !endsChain(difat); ++n) {
        if (difat >= sectorCount_)
            outsideFile();
        if (seenDifat[difat])
            office_crypto::throwCorrupt(QStringLiteral("DIFAT-Kette mit Schleife"));
        seenDifat[difat] = true;
        const QByteArrayView data = sector(difat);
        const qsizetype words = data.size() / 4;
        // The last word of a DIFAT sector links to the next one: 512 bytes hold 127 FAT sector
        // numbers and one link.
        const qsizetype perSector = sectorSize_ / 4 - 1;
        for (qsizetype i = 0; i < std::min(words, perSector); ++i)
            addFatSector(qFromLittleEndian<quint32>(data.data() + 4 * i));
        if (words <= perSector)
            break; // sector cut short: no link to a next one
        difat = qFromLittleEndian<quint32>(data.data() + 4 * perSector);
    }
    fat_.reserve(fatSectors.size() * (sectorSize_ / 4));
    for (quint32 s : fatSectors) {
        const QByteArrayView data = sector(s);
        for (qsizetype i = 0; i + 4 <= data.size(); i += 4)
            fat_.push_back(qFromLittleEndian<quint32>(data.data() + i));
    }

    // Directory: 128-byte entries along the chain from its first sector.
    const QByteArray dir = readChain(u32(48), std::numeric_limits<quint64>::max(), false);
    for (qsizetype off = 0; off + 128 <= dir.size(); off += 128) {
        const char* e = dir.constData() + off;
        const int type = quint8(e[66]);
        if (type == 0)
            continue;
        DirEntry entry;
        // The stored length is in bytes and includes the terminator: 30 gives 30 / 2 - 1 = 14
        // characters. The clamp turns a length of 0 into an empty name and keeps reads inside the
        // 64-byte name field.
        const int nameUnits = std::clamp(qFromLittleEndian<quint16>(e + 64) / 2 - 1, 0, 32);
        entry.name.resize(nameUnits);
        for (int i = 0; i < nameUnits; ++i)
            entry.name[i] = QChar(qFromLittleEndian<quint16>(e + 2 * i));
        entry.type = type;
        entry.startSector = qFromLittleEndian<quint32>(e + 116);
        entry.size = qFromLittleEndian<quint64>(e + 120);
        entries_.append(entry);
    }

    // Mini FAT and the mini stream held by the root entry.
    const QByteArray miniFatBytes = readChain(u32(60), std::numeric_limits<quint64>::max(), false);
    miniFat_.reserve(size_t(miniFatBytes.size() / 4));
    for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
        miniFat_.push_back(qFromLittleEndian<quint32>(miniFatBytes.constData() + i));
    const auto root = std::find_if(entries_.cbegin(), entries_.cend(),
                                   [](const DirEntry& e) { return e.type == 5; });
    if (root == entries_.cend())
        office_crypto::throwCorrupt(QStringLiteral("Stammeintrag fehlt"));
    // The mini stream itself lies in regular sectors, so it is read through the FAT, cut to the
    // root entry's size.
    miniStream_ = readChain(root->startSector, root->size, false);
}

std::optional<QByteArray> CfbReader::readStream(const QString& name) const
{
    // Searches the flat entry list; the directory's tree links are not used, so the storage a
    // stream belongs to makes no difference.
    for (const DirEntry& e : entries_) {
        if (e.type == 2 && e.name == name)
            return readChain(e.startSector, e.size, e.size < miniCutoff_);
    }
    return std::nullopt;
}

// Follows a chain until it ends or `size` bytes are gathered; the largest quint64 means the whole
// chain. A chain that ends early yields fewer bytes than `size` without an error.
QByteArray CfbReader::readChain(quint32 start, quint64 size, bool mini) const
{
    const std::vector<quint32>& table = mini ? miniFat_ : fat_;
    const quint32 unit = mini ? miniSectorSize_ : sectorSize_;
    const quint32 count =
        mini ? quint32((quint64(miniStream_.size()) + unit - 1) / unit) : sectorCount_;
    // Each sector is visited at most once, so the result never outgrows the data.
    std::vector<bool> seen(count, false);
    QByteArray out;
    quint32 s = start;
    while (!endsChain(s) && quint64(out.size()) < size) {
        // Both bounds are needed: `count` protects the data read, the table size the lookup of the
        // next link, as a short FAT may not cover every sector.
        if (s >= count || s >= table.size())
            outsideFile();
        if (seen[s])
            office_crypto::throwCorrupt(QStringLiteral("Sektorkette mit Schleife"));
        seen[s] = true;
        if (mini) {
            const qsizetype off = qsizetype(s) * unit;
            out.append(QByteArrayView(miniStream_).sliced(off, std::min<qsizetype>(unit, miniStream_.size() - off)));
        } else {
            out.append(sector(s));
        }
        s = table[s];
    }
    // Whole sectors are appended, so a 700-byte stream in 512-byte sectors gathers 1024 bytes and
    // is cut here.
    if (quint64(out.size()) > size)
        out.truncate(qsizetype(size));
    return out;
}

// Returns a view into bytes_, not a copy; only the file's last sector can be shorter than
// sectorSize_.
QByteArrayView CfbReader::sector(quint32 s) const
{
    if (s >= sectorCount_)
        outsideFile();
    const qint64 off = (qint64(s) + 1) * sectorSize_;
    return QByteArrayView(bytes_).sliced(off, std::min<qint64>(sectorSize_, bytes_.size() - off));
}

quint32 CfbReader::u32(qsizetype offset) const
{
    return qFromLittleEndian<quint32>(bytes_.constData() + offset);
}

} // namespace velun
