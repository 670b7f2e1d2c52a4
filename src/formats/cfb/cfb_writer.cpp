/*
 * Builds a compound file with exactly two streams, EncryptionInfo and EncryptedPackage, in one
 * buffer allocated up front. layoutFor first works out how many sectors each part takes and
 * refuses what does not fit. writeCfb then places FAT, directory, mini FAT, mini stream and
 * package back to back, so each start sector is the sum of the counts before it. checkCfbCapacity
 * runs the same calculation alone, so that both agree on what is too large.
 */
#include "formats/cfb/cfb_writer.h"

#include "core/errors/app_exception.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace velun::office_crypto {

namespace {

constexpr quint32 sectorSize = 512;
constexpr quint32 miniSectorSize = 64;
constexpr quint32 miniCutoff = 4096;
constexpr quint32 entriesPerFatSector = sectorSize / 4;
constexpr quint32 headerFatSlots = 109;
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 freeSector = 0xFFFFFFFF;
constexpr quint32 fatSectorMark = 0xFFFFFFFD;

quint32 ceilDiv(quint64 a, quint64 b)
{
    return quint32((a + b - 1) / b);
}

// Where every part of the file goes, in sectors.
struct Layout {
    bool packageInMini = false;
    quint32 infoMini = 0;    // mini sectors of EncryptionInfo
    quint32 packageMini = 0; // mini sectors of EncryptedPackage when it is short
    quint32 miniFat = 0;     // sectors of the mini FAT
    quint32 miniStream = 0;  // sectors of the mini stream (M)
    quint32 package = 0;     // regular sectors of EncryptedPackage (S)
    quint32 fat = 0;         // FAT sectors (F)
};

Layout layoutFor(qsizetype packageLength, qsizetype infoLength)
{
    // The info is placed in the mini stream in every case, and readers look there only for sizes
    // below the cutoff.
    if (infoLength >= qsizetype(miniCutoff))
        throw std::invalid_argument("EncryptionInfo must be below the mini-stream cutoff");
    Layout l;
    l.packageInMini = packageLength < qsizetype(miniCutoff);
    l.infoMini = ceilDiv(quint64(infoLength), miniSectorSize);
    l.packageMini = l.packageInMini ? ceilDiv(quint64(packageLength), miniSectorSize) : 0;
    const quint32 m = l.infoMini + l.packageMini;
    // One sector is reserved even when both streams are empty, so the header's mini FAT start
    // stays a real sector.
    l.miniFat = std::max<quint32>(1, ceilDiv(m, entriesPerFatSector));
    l.miniStream = ceilDiv(quint64(m) * miniSectorSize, sectorSize);
    const quint64 s = l.packageInMini ? 0 : (quint64(packageLength) + sectorSize - 1) / sectorSize;
    // Beyond this the FAT would need far more than 109 sectors anyway.
    if (s > quint64(headerFatSlots) * entriesPerFatSector)
        l.fat = headerFatSlots + 1;
    else {
        l.package = quint32(s);
        // The FAT also lists its own sectors, so its size is raised until it no longer changes.
        // For a package of 100000 bytes (196 sectors) and an info of 1000 bytes (2 mini stream
        // sectors), f = 1 gives 201 entries and thus 2 sectors; f = 2 gives 202, still 2. The
        // extra 1 is the directory sector.
        quint32 f = 1;
        for (;;) {
            const quint32 next = ceilDiv(quint64(f) + 1 + l.miniFat + l.miniStream + l.package,
                                         entriesPerFatSector);
            if (next == f)
                break;
            f = next;
        }
        l.fat = f;
    }
    // No DIFAT sectors are written, so every FAT sector needs one of the header's slots.
    if (l.fat > headerFatSlots)
        throw ExportException(QStringLiteral(
            "Die Excel-Datei ist zu groß für den Passwortschutz (max. ca. 6 MB). Bitte ohne "
            "Passwort exportieren."));
    return l;
}

void put16(QByteArray& b, qsizetype off, quint16 v)
{
    qToLittleEndian(v, b.data() + off);
}

void put32(QByteArray& b, qsizetype off, quint32 v)
{
    qToLittleEndian(v, b.data() + off);
}

void put64(QByteArray& b, qsizetype off, quint64 v)
{
    qToLittleEndian(v, b.data() + off);
}

// Writes only the fields that matter here; the rest of the 128 bytes, the name's terminator
// included, relies on the buffer being zeroed. The length counts bytes with the terminator: "Root
// Entry" gives 2 × 11 = 22.
void putEntry(QByteArray& b, qsizetype off, const QString& name, quint8 type, quint32 left,
              quint32 right, quint32 child, quint32 start, quint64 size)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        put16(b, off + 2 * i, name.at(i).unicode());
    put16(b, off + 64, quint16(2 * (name.size() + 1)));
    b[off + 66] = char(type);
    b[off + 67] = 1; // black
    put32(b, off + 68, left);
    put32(b, off + 72, right);
    put32(b, off + 76, child);
    put32(b, off + 116, start);
    put64(b, off + 120, size);
}

} // namespace

void checkCfbCapacity(qsizetype encryptedPackageLength, qsizetype encryptionInfoLength)
{
    layoutFor(encryptedPackageLength, encryptionInfoLength);
}

QByteArray writeCfb(QByteArrayView encryptedPackage, QByteArrayView encryptionInfo)
{
    const Layout l = layoutFor(encryptedPackage.size(), encryptionInfo.size());
    // The FAT starts at sector 0, so its sector count is also the number of the sector after it.
    const quint32 dirSector = l.fat;
    const quint32 miniFatStart = dirSector + 1;
    const quint32 miniStreamStart = miniFatStart + l.miniFat;
    const quint32 packageStart = miniStreamStart + l.miniStream;
    const quint32 sectors = packageStart + l.package;
    // The extra sector is the header, which puts sector 0 at byte 512. The zero fill also pads the
    // streams' last sectors.
    QByteArray out(qsizetype(sectors + 1) * sectorSize, '\0');
    auto at = [](quint32 sector) { return qsizetype(sector + 1) * sectorSize; };

    // Header.
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    std::memcpy(out.data(), signature, 8);
    put16(out, 24, 0x003E);
    put16(out, 26, 3);
    put16(out, 28, 0xFFFE);
    // The shifts 9 and 6 must match sectorSize (512) and miniSectorSize (64).
    put16(out, 30, 9);
    put16(out, 32, 6);
    put32(out, 44, l.fat);
    put32(out, 48, dirSector);
    put32(out, 56, miniCutoff);
    put32(out, 60, miniFatStart);
    put32(out, 64, l.miniFat);
    put32(out, 68, endOfChain);
    put32(out, 72, 0);
    for (quint32 i = 0; i < headerFatSlots; ++i)
        put32(out, 76 + 4 * i, i < l.fat ? i : freeSector);

    // FAT: every entry free, then the chains.
    const qsizetype fatOff = at(0);
    // Entries left at zero would read as links to sector 0.
    for (quint32 i = 0; i < l.fat * entriesPerFatSector; ++i)
        put32(out, fatOff + 4 * i, freeSector);
    // Links consecutive sectors: first 3, count 3 writes 3 to 4, 4 to 5, 5 to end. A count of 0
    // writes nothing, as for a package held in the mini stream.
    auto chain = [&](quint32 first, quint32 count) {
        for (quint32 i = 0; i < count; ++i)
            put32(out, fatOff + 4 * (first + i), i + 1 < count ? first + i + 1 : endOfChain);
    };
    for (quint32 i = 0; i < l.fat; ++i)
        put32(out, fatOff + 4 * i, fatSectorMark);
    chain(dirSector, 1);
    chain(miniFatStart, l.miniFat);
    chain(miniStreamStart, l.miniStream);
    chain(packageStart, l.package);

    // Directory: root, the two streams (EncryptionInfo sorts before EncryptedPackage, being
    // shorter), and one unused entry to fill the sector.
    const quint32 m = l.infoMini + l.packageMini;
    const qsizetype dirOff = at(dirSector);
    // The root's start and size describe the mini stream. Its child is entry 2, EncryptedPackage,
    // whose left link leads to entry 1, EncryptionInfo; entry numbers follow from the offsets
    // divided by 128.
    putEntry(out, dirOff, QStringLiteral("Root Entry"), 5, freeSector, freeSector, 2,
             m > 0 ? miniStreamStart : endOfChain, quint64(m) * miniSectorSize);
    putEntry(out, dirOff + 128, QStringLiteral("EncryptionInfo"), 2, freeSector, freeSector,
             freeSector, 0, quint64(encryptionInfo.size()));
    // The start is a mini sector number for a short package and a regular sector number otherwise.
    putEntry(out, dirOff + 256, QStringLiteral("EncryptedPackage"), 2, 1, freeSector, freeSector,
             l.packageInMini ? l.infoMini : packageStart, quint64(encryptedPackage.size()));
    putEntry(out, dirOff + 384, QString(), 0, freeSector, freeSector, freeSector, 0, 0);

    // Mini FAT: the info's mini sectors, then the short package's.
    const qsizetype miniFatOff = at(miniFatStart);
    for (quint32 i = 0; i < l.miniFat * entriesPerFatSector; ++i)
        put32(out, miniFatOff + 4 * i, freeSector);
    auto miniChain = [&](quint32 first, quint32 count) {
        for (quint32 i = 0; i < count; ++i)
            put32(out, miniFatOff + 4 * (first + i), i + 1 < count ? first + i + 1 : endOfChain);
    };
    miniChain(0, l.infoMini);
    miniChain(l.infoMini, l.packageMini);

    // Stream contents: the mini stream's sectors are consecutive, so it is one run of bytes.
    const qsizetype miniOff = at(miniStreamStart);
    std::memcpy(out.data() + miniOff, encryptionInfo.data(), size_t(encryptionInfo.size()));
    // A short package begins on the mini sector after the info: 1000 bytes of info fill 16 mini
    // sectors, so it starts 1024 bytes in, matching the start in its directory entry.
    const qsizetype packageOff =
        l.packageInMini ? miniOff + qsizetype(l.infoMini) * miniSectorSize : at(packageStart);
    std::memcpy(out.data() + packageOff, encryptedPackage.data(), size_t(encryptedPackage.size()));
    return out;
}

} // namespace velun::office_crypto
