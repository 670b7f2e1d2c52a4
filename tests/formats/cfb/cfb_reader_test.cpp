// Hostile compound files: looping chains, sector numbers and sizes beyond the data, bad
// sector sizes. Each must end in an error (or, for sizes the data cannot fill, in the bytes
// that are there), quickly and without a crash.

#include "core/errors/app_exception.h"
#include "formats/cfb/cfb_reader.h"
#include "formats/office_crypto/office_crypto.h"
#include "python_tools.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

namespace velun {
namespace {

const QString password = QStringLiteral("pw");

QByteArray workbook()
{
    return test::readFile(test::fixturePath(QStringLiteral("plain_workbook.xlsx")));
}

// Our writer's file for the workbook: FAT sector 0, directory 1, mini FAT 2, mini stream
// 3-5, package 6-15.
const QByteArray& baseFile()
{
    static const QByteArray file = office_crypto::encryptOfficeFile(workbook(), password);
    return file;
}

qsizetype sectorAt(quint32 s)
{
    return qsizetype(s + 1) * 512;
}

void put32(QByteArray& b, qsizetype off, quint32 v)
{
    qToLittleEndian(v, b.data() + off);
}

void put16(QByteArray& b, qsizetype off, quint16 v)
{
    qToLittleEndian(v, b.data() + off);
}

void put64(QByteArray& b, qsizetype off, quint64 v)
{
    qToLittleEndian(v, b.data() + off);
}

qsizetype fatEntry(quint32 s)
{
    return sectorAt(0) + 4 * s;
}

qsizetype entry(int i)
{
    return sectorAt(1) + 128 * i;
}

qsizetype miniFatEntry(quint32 m)
{
    return sectorAt(2) + 4 * m;
}

// A sector of 127 DIFAT entries and the link to the next DIFAT sector.
void putDifatSector(QByteArray& b, quint32 s, quint32 entries, quint32 next)
{
    for (int i = 0; i < 127; ++i)
        put32(b, sectorAt(s) + 4 * i, entries);
    put32(b, sectorAt(s) + 4 * 127, next);
}

QString outcome(const QByteArray& file)
{
    try {
        const QByteArray plain = office_crypto::decryptOfficeFile(file, password);
        return plain == workbook() ? QStringLiteral("<Arbeitsmappe>") : QStringLiteral("<andere Bytes>");
    } catch (const ImportException& e) {
        return e.message();
    }
}

// The processor time this thread has had, in milliseconds: the reader's own, whatever else
// runs on the machine.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

// The reader's work on a file: its directory and every stream in it (a broken file ends in
// an ImportException).
void readWhole(const QByteArray& file)
{
    try {
        const CfbReader reader(file);
        for (const DirEntry& e : reader.entries()) {
            if (e.type == 2)
                (void)reader.readStream(e.name);
        }
    } catch (const ImportException&) {
    }
}

TEST(CfbReader, TheBaseFileHasTheExpectedLayout)
{
    // The patches below rely on it.
    const QByteArray& b = baseFile();
    EXPECT_EQ(b.size(), 17 * 512);
    EXPECT_EQ(qFromLittleEndian<quint32>(b.constData() + entry(2) + 116), 6u);
    EXPECT_EQ(outcome(b), QStringLiteral("<Arbeitsmappe>"));
}

TEST(CfbReader, HostileFilesEndInAnError)
{
    const QString loop = QStringLiteral("Die Datei ist beschädigt (Sektorkette mit Schleife).");
    const QString outside = QStringLiteral("Die Datei ist beschädigt (Sektor außerhalb der Datei).");
    const QString badSectorSize = QStringLiteral("Die Datei ist beschädigt (ungültige Sektorgröße).");
    struct Case { const char* what; std::function<void(QByteArray&)> patch; QString expected; };
    const Case cases[] = {
        {"package chain loops to itself", [](QByteArray& b) { put32(b, fatEntry(6), 6); }, loop},
        {"package chain loops back", [](QByteArray& b) { put32(b, fatEntry(12), 6); }, loop},
        {"directory chain loops", [](QByteArray& b) { put32(b, fatEntry(1), 1); }, loop},
        {"mini FAT chain loops", [](QByteArray& b) { put32(b, fatEntry(2), 2); }, loop},
        {"mini stream chain loops", [](QByteArray& b) { put32(b, fatEntry(4), 3); }, loop},
        {"mini sector chain loops", [](QByteArray& b) { put32(b, miniFatEntry(10), 3); }, loop},
        {"DIFAT chain loops",
         [](QByteArray& b) {
             put32(b, 68, 8);
             put32(b, 72, 1000);
             putDifatSector(b, 8, 0xFFFFFFFF, 8);
         },
         QStringLiteral("Die Datei ist beschädigt (DIFAT-Kette mit Schleife).")},
        {"DIFAT repeats the FAT sector",
         [](QByteArray& b) {
             put32(b, 68, 8);
             put32(b, 72, 2);
             putDifatSector(b, 8, 0, 9);
             putDifatSector(b, 9, 0, 0xFFFFFFFE);
         },
         QStringLiteral("Die Datei ist beschädigt (zu viele FAT-Sektoren).")},
        {"package starts beyond the file", [](QByteArray& b) { put32(b, entry(2) + 116, 0x7FFFFFFF); }, outside},
        {"FAT leads beyond the file", [](QByteArray& b) { put32(b, fatEntry(7), 100000); }, outside},
        {"FAT leads to a special value", [](QByteArray& b) { put32(b, fatEntry(7), 0xFFFFFFFD); }, outside},
        {"directory beyond the file", [](QByteArray& b) { put32(b, 48, 5000); }, outside},
        {"FAT sector beyond the file", [](QByteArray& b) { put32(b, 76, 5000); }, outside},
        {"DIFAT sector beyond the file",
         [](QByteArray& b) {
             put32(b, 68, 4000);
             put32(b, 72, 1);
         },
         outside},
        {"mini sector beyond the mini stream", [](QByteArray& b) { put32(b, entry(1) + 116, 1000); }, outside},
        {"mini FAT leads beyond", [](QByteArray& b) { put32(b, miniFatEntry(3), 5000); }, outside},
        {"sector shift 0", [](QByteArray& b) { put16(b, 30, 0); }, badSectorSize},
        {"sector shift 31", [](QByteArray& b) { put16(b, 30, 31); }, badSectorSize},
        {"mini sector shift 12", [](QByteArray& b) { put16(b, 32, 12); }, badSectorSize},
        {"header cut short", [](QByteArray& b) { b.truncate(300); },
         QStringLiteral("Die Datei ist beschädigt (Kopfbereich unvollständig).")},
        {"no root entry", [](QByteArray& b) { b[entry(0) + 66] = 1; },
         QStringLiteral("Die Datei ist beschädigt (Stammeintrag fehlt).")},
        {"cut inside the directory", [](QByteArray& b) { b.truncate(sectorAt(1) + 100); }, outside},
        {"cut inside the package", [](QByteArray& b) { b.chop(2 * 512 + 100); }, outside},
        {"info size above the cutoff reads the FAT sector", [](QByteArray& b) { put64(b, entry(1) + 120, 5000); },
         outside},
        {"name length beyond the name field",
         [](QByteArray& b) { put16(b, entry(1) + 64, 0xFFFF); },
         QStringLiteral("Die Datei ist beschädigt oder verwendet ein unbekanntes Verschlüsselungsformat "
                        "(EncryptionInfo fehlt).")},
        // Sizes the data cannot fill give the bytes that are there.
        {"package size far beyond the data", [](QByteArray& b) { put64(b, entry(2) + 120, quint64(1) << 62); },
         QStringLiteral("<Arbeitsmappe>")},
        {"mini stream size far beyond the data", [](QByteArray& b) { put64(b, entry(0) + 120, quint64(1) << 40); },
         QStringLiteral("<Arbeitsmappe>")},
        {"DIFAT count huge, chain empty", [](QByteArray& b) { put32(b, 72, 0xFFFFFFFF); },
         QStringLiteral("<Arbeitsmappe>")},
        {"last sector cut short", [](QByteArray& b) { b.chop(500); }, QStringLiteral("<andere Bytes>")},
    };
    for (const Case& c : cases) {
        QByteArray file = baseFile();
        c.patch(file);
        EXPECT_EQ(outcome(file), c.expected) << c.what;
        // However the file is broken, reading it costs the reader little (the key derivation
        // that follows for a readable one is not its work).
        const double before = threadCpuMs();
        readWhole(file);
        EXPECT_LT(threadCpuMs() - before, 2000) << c.what;
    }
}

TEST(CfbReader, StreamsAreFoundByExactName)
{
    const CfbReader reader(baseFile());
    EXPECT_EQ(reader.sectorSize(), 512u);
    ASSERT_EQ(reader.entries().size(), 3);
    EXPECT_EQ(reader.entries()[0].type, 5);
    EXPECT_TRUE(reader.readStream(QStringLiteral("EncryptionInfo")).has_value());
    EXPECT_FALSE(reader.readStream(QStringLiteral("encryptioninfo")).has_value());
    EXPECT_FALSE(reader.readStream(QStringLiteral("Root Entry")).has_value()); // a storage, not a stream
    EXPECT_EQ(reader.readStream(QStringLiteral("EncryptionInfo"))->size(), 1213);
}

} // namespace
} // namespace velun
