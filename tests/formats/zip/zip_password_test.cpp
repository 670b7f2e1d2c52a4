/*
 * Tests how password-protected ZIP containers with a workbook inside are opened. The helpers build
 * a small workbook, take its entries out and pack them again under a password; decryptXlsxBytes
 * must turn that container into plain ZIP bytes that XlsxReader or ZipArchive can read. Failures
 * are compared by their full message text. The last test leaves passwords aside and checks that
 * the caller's size limit holds while an entry is unpacked, whatever size the directory claims.
 */
#include "formats/xlsx/xlsx_writer.h"
#include "formats/xlsx/xlsx_reader.h"
#include "formats/zip/zip_archive.h"
#include "formats/zip/zip_password.h"
#include "qstring_printer.h"
#include "zip_fixtures.h"

#include <gtest/gtest.h>
#include <zip.h>

using namespace velun;
using velun::test::makeZip;
using velun::test::ZipEntries;

namespace {

const QString wrongPassword = QStringLiteral("Falsches Passwort. Bitte überprüfen Sie das Passwort.");

// The second row's "Müller" is the value that firstCell looks up after decryption, so changing the
// rows here changes what the tests below must expect.
QByteArray sampleWorkbook()
{
    XlsxWriter writer;
    writer.addSheet(QStringLiteral("Mitglieder"));
    writer.appendRow({QStringLiteral("Nr"), QStringLiteral("Name")}, true);
    writer.appendRow({QStringLiteral("100001"), QStringLiteral("Müller")});
    return writer.toBytes();
}

// The entries of a ZIP container, to pack again with encryption.
ZipEntries entriesOf(const QByteArray& zipBytes)
{
    ZipArchive zip(zipBytes);
    ZipEntries entries;
    // Entries keep their order. Each may unpack to at most 1 << 20 bytes (1 MiB), which is ample
    // for the sample workbook.
    for (qint64 i = 0; i < zip.entryCount(); ++i)
        entries.append({zip.entryName(i), zip.read(i, 1 << 20)});
    return entries;
}

// Indexes count from 0, so this is the second row's second cell, B2, below the header. The
// workbook must have a sheet and that cell must exist, as nothing is checked before the access.
QString firstCell(const QByteArray& workbookBytes)
{
    const XlsxWorkbook workbook = XlsxReader::read(workbookBytes);
    return workbook.sheets().front().row(1).cell(1)->text();
}

// Returns the message so that one comparison covers both failing and failing for the right reason.
// Success yields a text that matches no expected message; an exception of another type passes
// through and fails the test.
QString failureOf(const QByteArray& bytes, const QString& password)
{
    try {
        ZipPassword::decryptXlsxBytes(bytes, password);
    } catch (const ImportException& e) {
        return e.message();
    }
    return QStringLiteral("(no failure)");
}

// The first entry's uncompressed size in the central directory set to 10 bytes.
QByteArray understated(QByteArray zip)
{
    // In a central directory header the uncompressed size is the four-byte little-endian field at
    // offset 24, so 0A 00 00 00 reads as 10. The array is taken by value, and the caller's bytes
    // stay as they were.
    const qsizetype central = zip.indexOf("PK\x01\x02");
    for (int i = 0; i < 4; ++i)
        zip[central + 24 + i] = i == 0 ? char(10) : char(0);
    return zip;
}

} // namespace

TEST(ZipPassword, OpensAesAndZipCryptoContainers)
{
    // Checked first, so that a libzip built without one of these methods shows up as the cause
    // instead of as a decryption failure.
    ASSERT_TRUE(zip_encryption_method_supported(ZIP_EM_AES_256, 1));
    ASSERT_TRUE(zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1));
    const ZipEntries entries = entriesOf(sampleWorkbook());
    for (const std::uint16_t method : {std::uint16_t(ZIP_EM_AES_256), std::uint16_t(ZIP_EM_AES_128), std::uint16_t(ZIP_EM_TRAD_PKWARE)}) {
        const QByteArray container = makeZip(entries, method, "Geheim-42");
        EXPECT_THROW(XlsxReader::read(container), XlsxReadException) << method; // not readable as it is
        const QByteArray plain = ZipPassword::decryptXlsxBytes(container, QStringLiteral("Geheim-42"));
        EXPECT_EQ(firstCell(plain), QStringLiteral("Müller")) << method;
        // Differs from the right password only in the case of its first letter.
        EXPECT_EQ(failureOf(container, QStringLiteral("geheim-42")), wrongPassword) << method;
    }
}

TEST(ZipPassword, PlainWorkbookWithAPasswordStillReads)
{
    EXPECT_EQ(firstCell(ZipPassword::decryptXlsxBytes(sampleWorkbook(), QStringLiteral("egal"))), QStringLiteral("Müller"));
}

TEST(ZipPassword, TriesAOneBytePasswordForUmlauts)
{
    // Older ZipCrypto writers keep the password in a one-byte code page.
    const QByteArray latin1 = QStringLiteral("Pässwort").toLatin1();
    // In Latin-1 the "ä" is the single byte E4, in UTF-8 the pair C3 A4. The container therefore
    // opens only if the password is also tried in its one-byte form.
    const QByteArray container = makeZip(entriesOf(sampleWorkbook()), ZIP_EM_TRAD_PKWARE, latin1.constData());
    EXPECT_EQ(firstCell(ZipPassword::decryptXlsxBytes(container, QStringLiteral("Pässwort"))), QStringLiteral("Müller"));
    // The counterpart: trying the one-byte form must not replace the UTF-8 form.
    const QByteArray utf8 = makeZip(entriesOf(sampleWorkbook()), ZIP_EM_AES_256, "Pässwort");
    EXPECT_EQ(firstCell(ZipPassword::decryptXlsxBytes(utf8, QStringLiteral("Pässwort"))), QStringLiteral("Müller"));
}

TEST(ZipPassword, WrongPasswordThatPassesTheZipCryptoCheckIsStillAWrongPassword)
{
    // One wrong password in 256 passes ZipCrypto's check byte; the entry then fails its
    // checksum or its decompression. Find such a password for the first entry.
    const QByteArray container = makeZip(entriesOf(sampleWorkbook()), ZIP_EM_TRAD_PKWARE, "richtig");
    ZipArchive zip(container);
    QByteArray sneaky;
    // With a chance of 1 in 256 per candidate, 20000 tries would give about 78 hits, so finding
    // none is practically impossible. The loop stops at the first.
    for (int i = 0; i < 20000 && sneaky.isEmpty(); ++i) {
        const QByteArray candidate = "falsch" + QByteArray::number(i);
        try {
            zip.read(0, 1 << 20, candidate.constData());
        } catch (const ZipArchiveError& e) {
            // Any error other than ZIP_ER_WRONGPASSWD means that the check byte matched and only
            // the content gave the password away.
            if (e.zipCode() != ZIP_ER_WRONGPASSWD)
                sneaky = candidate;
        }
    }
    ASSERT_FALSE(sneaky.isEmpty());
    EXPECT_EQ(failureOf(container, QString::fromLatin1(sneaky)), wrongPassword);
}

TEST(ZipPassword, OtherFailuresSayWhatWentWrong)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // The empty container is just an end-of-central-directory record: 4 signature bytes and 18
    // zero bytes, 22 in all. The large entries hold 17 << 20 equal bytes (17 MiB), which deflate
    // to very little.
    const Case cases[] = {
        {"no ZIP at all", QByteArray("kein Archiv, nur Text"), "Fehler beim Entschlüsseln: Die Datei ist kein ZIP-Archiv."},
        {"empty bytes", QByteArray(), "Fehler beim Entschlüsseln: Die Datei ist kein ZIP-Archiv."},
        // A container without entries gives a writer without bytes.
        {"empty container", QByteArray("PK\x05\x06" + QByteArray(18, '\0')),
         "Fehler beim Entschlüsseln: Fehler beim Entschlüsseln der Datei"},
        // A few kilobytes that would unpack to far more than such a file may.
        {"small file, large content", makeZip({{"xl/big.xml", QByteArray(17 << 20, 'x')}}, ZIP_EM_AES_256, "pw"),
         "Fehler beim Entschlüsseln: Der entpackte Inhalt ist zu groß."},
        // The same with a directory that claims 10 bytes: the bound holds while it unpacks.
        {"small file, large content, size understated",
         understated(makeZip({{"xl/big.xml", QByteArray(17 << 20, 'x')}}, ZIP_EM_AES_256, "pw")),
         "Fehler beim Entschlüsseln: Der entpackte Inhalt ist zu groß."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureOf(c.bytes, QStringLiteral("pw")), c.message) << c.name;
}

TEST(ZipPassword, KeepsFoldersAndEveryEntry)
{
    const QByteArray container = makeZip({{"docs/", ""}, {"docs/a.txt", "eins"}, {"b.txt", QByteArray(100000, 'b')}},
                                         ZIP_EM_AES_256, "pw");
    const QByteArray plain = ZipPassword::decryptXlsxBytes(container, QStringLiteral("pw"));
    // 100000 equal bytes shrink far below this bound, while storing them uncompressed would exceed
    // it.
    EXPECT_LT(plain.size(), 10000) << "the entries are compressed, not a second full copy";
    ZipArchive zip(plain);
    ASSERT_EQ(zip.entryCount(), 3);
    EXPECT_EQ(zip.entryName(0), "docs/");
    EXPECT_EQ(zip.read(*zip.find("docs/a.txt"), 100), "eins");
    EXPECT_EQ(zip.read(*zip.find("b.txt"), 1 << 20), QByteArray(100000, 'b'));
    // Index 0 is the folder, so this asks about an entry with content.
    EXPECT_FALSE(zip.isEncrypted(1));
}

TEST(ZipArchive, BoundsWhatAnEntryMayUnpackTo)
{
    QByteArray bytes = makeZip({{"big.xml", QByteArray(5000, 'x')}});
    // The bound holds also when the directory claims a small size (libzip reads on regardless).
    QByteArray understated = bytes;
    const qsizetype central = understated.indexOf("PK\x01\x02");
    // 5000 is 0x1388, so the two upper bytes of the size field are already 0 and changing the
    // lower two is enough to claim 10.
    understated[central + 24] = 10;
    understated[central + 25] = 0;
    for (const QByteArray& zipBytes : {bytes, understated}) {
        ZipArchive zip(zipBytes);
        // The limit is inclusive: exactly 5000 bytes pass, while 4999 below must fail in both ways
        // of reading.
        EXPECT_EQ(zip.read(0, 5000).size(), 5000);
        QByteArray chunked;
        // 999 does not divide 5000: 5 * 999 = 4995, so the remaining 5 bytes have to arrive as
        // well.
        zip.readInChunks(0, 5000, [&](const char* data, qint64 size) { chunked.append(data, size); }, 999);
        EXPECT_EQ(chunked, QByteArray(5000, 'x'));
        for (const bool inChunks : {false, true}) {
            try {
                if (inChunks)
                    zip.readInChunks(0, 4999, [](const char*, qint64) {}, 999);
                else
                    zip.read(0, 4999);
                ADD_FAILURE() << "no error";
            } catch (const ZipArchiveError& e) {
                EXPECT_TRUE(e.tooLarge());
            }
        }
    }
}
