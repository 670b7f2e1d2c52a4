// Encrypting and decrypting Office files: round trips, the written format, and files of
// independent writers (Apache POI for Standard encryption, a Python writer for the Agile
// variants ours never writes) and reader (msoffcrypto-tool).

#include "core/errors/app_exception.h"
#include "formats/cfb/cfb_reader.h"
#include "formats/cfb/cfb_writer.h"
#include "formats/office_crypto/office_crypto.h"
#include "python_tools.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtEndian>

#include <gtest/gtest.h>

namespace velun {
namespace {

using office_crypto::decryptOfficeFile;
using office_crypto::encryptOfficeFile;

// Compared as a whole, so it must follow any change of wording in the decryption code.
const QString wrongPasswordMessage = QStringLiteral("Falsches Passwort. Bitte überprüfen Sie das Passwort.");
const QString tooLargeMessage = QStringLiteral(
    "Die Excel-Datei ist zu groß für den Passwortschutz (max. ca. 6 MB). Bitte ohne Passwort exportieren.");

// The message of the AppException the call throws, or a marker when it throws none.
template <class F>
QString messageOf(F&& f)
{
    // Catches the common AppException, so one helper serves refusals of both encryption and
    // decryption. Any other exception type leaves the helper and fails the test. Where the exact
    // type matters, a test needs its own try block.
    try {
        f();
    } catch (const AppException& e) {
        return e.message();
    }
    return QStringLiteral("<kein Fehler>");
}

// The fixture has 5,056 bytes, which several layout numbers below depend on.
QByteArray plainWorkbook()
{
    return test::readFile(test::fixturePath(QStringLiteral("plain_workbook.xlsx")));
}

// Random bytes that ZIP readers still accept as a container: an empty end-of-central-
// directory record closes them (msoffcrypto checks its output for that).
QByteArray zipLike(qsizetype size)
{
    // The record is 4 signature bytes and 18 zeros, 22 bytes in all. That makes 22 the smallest
    // size a caller may ask for, and zipLike(22) is the record alone.
    static const QByteArray eocd = QByteArrayLiteral("PK\x05\x06") + QByteArray(18, '\0');
    // Left uninitialized because the loop below writes each byte.
    QByteArray b(size - eocd.size(), Qt::Uninitialized);
    // Seeded with the size, so the same size gives the same bytes in each run and a failure can be
    // repeated.
    QRandomGenerator rng{quint32(size)};
    for (char& c : b)
        c = char(rng.bounded(256));
    return b + eocd;
}

// CFB fields are little-endian whatever the host is. The caller must make sure that four bytes
// exist at the offset.
quint32 u32(const QByteArray& b, qsizetype off)
{
    return qFromLittleEndian<quint32>(b.constData() + off);
}

quint16 u16(const QByteArray& b, qsizetype off)
{
    return qFromLittleEndian<quint16>(b.constData() + off);
}

// Reads through our own CfbReader, so it shows that writer and reader agree; the raw offsets in
// CompoundFileLayout check the writer independently of it.
QByteArray stream(const QByteArray& file, const QString& name)
{
    return CfbReader(file).readStream(name).value();
}

TEST(OfficeCryptoRoundTrip, SamePasswordGivesThePackageBackAnyOtherIsRefused)
{
    // Umlauts, the euro sign and a character outside the BMP (a surrogate pair in UTF-16).
    const QString password = QStringLiteral("Geheim ÄÖÜ € \U0001F600");
    struct Case { const char* what; QByteArray package; };
    // The sizes sit on the borders of the format. 4080 bytes are 255 whole blocks, and with the 8
    // length bytes make 4088, below the cutoff of 4096; 4081 bytes pad to 4096 and make 4104,
    // above it. 8193 is two full segments of 4096 and a third with a single byte.
    const Case cases[] = {
        {"empty package", QByteArray()},
        {"one byte", QByteArray("x")},
        {"stream just below the mini-stream cutoff", zipLike(4080)},
        {"stream just above the cutoff", zipLike(4081)},
        {"one whole segment", zipLike(4096)},
        {"three segments, the last short", zipLike(8193)},
        {"real workbook", plainWorkbook()},
    };
    for (const Case& c : cases) {
        const QByteArray encrypted = encryptOfficeFile(c.package, password);
        EXPECT_TRUE(office_crypto::isEncryptedOfficeFile(encrypted)) << c.what;
        EXPECT_EQ(decryptOfficeFile(encrypted, password), c.package) << c.what;
    }
    // One encrypted file serves all wrong passwords. They differ from the right one by the case of
    // the first letter, the missing last character, being empty, and a trailing space, so nothing
    // may be trimmed, folded or cut off.
    const QByteArray encrypted = encryptOfficeFile(plainWorkbook(), password);
    for (const QString& wrong : {QStringLiteral("geheim ÄÖÜ € \U0001F600"), QStringLiteral("Geheim ÄÖÜ € "),
                                 QString(), password + u' '})
        EXPECT_EQ(messageOf([&] { decryptOfficeFile(encrypted, wrong); }), wrongPasswordMessage)
            << qPrintable(wrong);
}

// Guards against state shared between calls in the decryption, which parallel runs with the same
// input could corrupt.
TEST(OfficeCryptoRoundTrip, DecryptionRunsOnSeveralThreadsAtOnce)
{
    const QByteArray package = plainWorkbook();
    const QByteArray encrypted = encryptOfficeFile(package, QStringLiteral("parallel"));
    QList<QFuture<QByteArray>> runs;
    // Each lambda holds its own QByteArray; the copies share their data, which is fine because
    // none of them writes to it.
    for (int i = 0; i < 4; ++i)
        runs.append(QtConcurrent::run([encrypted] {
            return decryptOfficeFile(encrypted, QStringLiteral("parallel"));
        }));
    // result() blocks until the run has finished, so no separate wait is needed.
    for (auto& f : runs)
        EXPECT_EQ(f.result(), package);
}

// The descriptor with every base64 value replaced by its attribute name in braces.
QString descriptorTemplate(const QByteArray& info, QMap<QString, QStringList>* values)
{
    // Skips the 8 bytes of version and flags in front of the XML.
    QString xml = QString::fromUtf8(info.mid(8));
    static const QRegularExpression binary(QStringLiteral(
        R"re((saltValue|encryptedHmacKey|encryptedHmacValue|encryptedVerifierHashInput|encryptedVerifierHashValue|encryptedKeyValue)="([^"]*)")re"));
    QString out;
    qsizetype last = 0;
    // saltValue occurs twice, which is why the map holds lists: index 0 is the salt of keyData,
    // index 1 that of encryptedKey.
    for (const auto& m : binary.globalMatch(xml)) {
        (*values)[m.captured(1)].append(m.captured(2));
        // Copies the text up to the value and puts the name in its place; last then points at the
        // closing quote, which goes out with the next piece. So saltValue="AbC=" becomes
        // saltValue="{saltValue}".
        out += xml.mid(last, m.capturedStart(2) - last) + u'{' + m.captured(1) + u'}';
        last = m.capturedEnd(2);
    }
    return out + xml.mid(last);
}

// Encrypts the same package twice with the same password. What stays equal must be the fixed text,
// and what differs must come from the random values.
TEST(OfficeCryptoWriter, DescriptorIsFixedTextAroundFreshRandomValues)
{
    const QByteArray package = plainWorkbook();
    const QString password = QStringLiteral("Zweimal");
    const QByteArray first = encryptOfficeFile(package, password);
    const QByteArray second = encryptOfficeFile(package, password);

    const QByteArray info1 = stream(first, QStringLiteral("EncryptionInfo"));
    const QByteArray info2 = stream(second, QStringLiteral("EncryptionInfo"));
    // The size is constant because the base64 values have fixed lengths: 16 bytes take 24
    // characters, 32 take 44 and 64 take 88. The layout tests below build on 1213 as well.
    ASSERT_EQ(info1.size(), 1213);
    EXPECT_EQ(info1.left(8), QByteArrayLiteral("\x04\x00\x04\x00\x40\x00\x00\x00"));

    QMap<QString, QStringList> v1, v2;
    const QString text = descriptorTemplate(info1, &v1);
    EXPECT_EQ(descriptorTemplate(info2, &v2), text);
    // Spelled out in full, so that attribute order, line break and quoting are fixed too, not just
    // the values.
    EXPECT_EQ(text,
              QStringLiteral(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                  "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
                  "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
                  "<keyData saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" "
                  "cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\" "
                  "saltValue=\"{saltValue}\"/>"
                  "<dataIntegrity encryptedHmacKey=\"{encryptedHmacKey}\" "
                  "encryptedHmacValue=\"{encryptedHmacValue}\"/>"
                  "<keyEncryptors><keyEncryptor "
                  "uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
                  "<p:encryptedKey spinCount=\"100000\" saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" "
                  "hashSize=\"64\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" "
                  "hashAlgorithm=\"SHA512\" saltValue=\"{saltValue}\" "
                  "encryptedVerifierHashInput=\"{encryptedVerifierHashInput}\" "
                  "encryptedVerifierHashValue=\"{encryptedVerifierHashValue}\" "
                  "encryptedKeyValue=\"{encryptedKeyValue}\"/></keyEncryptor></keyEncryptors>"
                  "</encryption>"));

    // Every random-derived value has its fixed length and differs between the two files.
    const QMap<QString, int> lengths{{QStringLiteral("saltValue"), 16},
                                     {QStringLiteral("encryptedHmacKey"), 64},
                                     {QStringLiteral("encryptedHmacValue"), 64},
                                     {QStringLiteral("encryptedVerifierHashInput"), 16},
                                     {QStringLiteral("encryptedVerifierHashValue"), 64},
                                     {QStringLiteral("encryptedKeyValue"), 32}};
    for (auto it = v1.cbegin(); it != v1.cend(); ++it) {
        for (qsizetype i = 0; i < it.value().size(); ++i) {
            const QByteArray a = QByteArray::fromBase64(it.value()[i].toLatin1());
            // Looking up the same key and position in the second file works because both templates
            // are equal.
            const QByteArray b = QByteArray::fromBase64(v2[it.key()][i].toLatin1());
            EXPECT_EQ(a.size(), lengths[it.key()]) << qPrintable(it.key());
            EXPECT_NE(a, b) << qPrintable(it.key());
        }
    }
    // Within one file the package salt and the password salt must be drawn separately.
    EXPECT_NE(v1[QStringLiteral("saltValue")][0], v1[QStringLiteral("saltValue")][1]);

    const QByteArray package1 = stream(first, QStringLiteral("EncryptedPackage"));
    const QByteArray package2 = stream(second, QStringLiteral("EncryptedPackage"));
    // The first 8 bytes are the plain length and are not encrypted, so they agree.
    EXPECT_EQ(package1.left(8), package2.left(8));
    // Compares the first block of each 4096-byte segment after the length. The stream has 5,064
    // bytes here, so the offsets are 8 and 4104.
    for (qsizetype off = 8; off < package1.size(); off += 4096)
        EXPECT_NE(package1.mid(off, 16), package2.mid(off, 16)) << "segment at " << off;
    EXPECT_EQ(decryptOfficeFile(first, password), package);
    EXPECT_EQ(decryptOfficeFile(second, password), package);
}

// Checks raw offsets instead of using CfbReader, so a mistake that writer and reader share would
// still show.
TEST(OfficeCryptoWriter, CompoundFileLayout)
{
    const QByteArray package = plainWorkbook(); // 5,056 bytes: a stream above the cutoff
    const QByteArray file = encryptOfficeFile(package, QStringLiteral("Layout"));
    // Header of a version-3 file with one FAT sector and no DIFAT.
    EXPECT_EQ(file.left(8), QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
    EXPECT_EQ(u16(file, 24), 0x3E);
    EXPECT_EQ(u16(file, 26), 3);
    EXPECT_EQ(u16(file, 28), 0xFFFE);
    // Sector sizes are stored as powers of two: 1 << 9 is 512 bytes, and the 6 below gives mini
    // sectors of 64 bytes.
    EXPECT_EQ(u16(file, 30), 9);
    EXPECT_EQ(u16(file, 32), 6);
    EXPECT_EQ(u32(file, 44), 1u);     // FAT sectors
    EXPECT_EQ(u32(file, 48), 1u);     // directory
    EXPECT_EQ(u32(file, 56), 4096u);  // mini-stream cutoff
    EXPECT_EQ(u32(file, 60), 2u);     // mini FAT
    EXPECT_EQ(u32(file, 64), 1u);
    // The end-of-chain mark in place of a first DIFAT sector, matching the count of 0 in the next
    // field.
    EXPECT_EQ(u32(file, 68), 0xFFFFFFFEu);
    EXPECT_EQ(u32(file, 72), 0u);
    // The header's list of FAT sectors starts here: the first entry names sector 0, and the second
    // is marked free.
    EXPECT_EQ(u32(file, 76), 0u);
    EXPECT_EQ(u32(file, 80), 0xFFFFFFFFu);
    // Sectors: FAT 0, directory 1, mini FAT 2, mini stream 3-5, package 6-15.
    const qsizetype streamLength = 8 + 5056; // a whole number of blocks already
    // One header, six sectors before the package and the package rounded up: 5,064 bytes need 10
    // sectors, so the file has 17 * 512 = 8,704 bytes.
    EXPECT_EQ(file.size(), (1 + 6 + (streamLength + 511) / 512) * 512);
    // The header takes the first 512 bytes, so sector n starts at (n + 1) * 512, and the directory
    // in sector 1 at 1024.
    const qsizetype dir = 2 * 512;
    // Directory entries are 128 bytes long. The name length at offset 64 counts bytes with the
    // terminating zero: "Root Entry" has 22, and 22 / 2 - 1 gives its 10 characters.
    auto name = [&](int i) {
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(file.constData() + dir + 128 * i),
                                  u16(file, dir + 128 * i + 64) / 2 - 1);
    };
    EXPECT_EQ(name(0), QStringLiteral("Root Entry"));
    EXPECT_EQ(name(1), QStringLiteral("EncryptionInfo"));
    EXPECT_EQ(name(2), QStringLiteral("EncryptedPackage"));
    EXPECT_EQ(u32(file, dir + 116), 3u);          // root: the mini stream
    // The info's 1,213 bytes fill 19 mini sectors of 64, the last one in part. The root entry
    // counts whole mini sectors, while the info entry below gives the exact size.
    EXPECT_EQ(u32(file, dir + 120), 19u * 64);
    EXPECT_EQ(u32(file, dir + 128 + 116), 0u);    // info: mini sector 0
    EXPECT_EQ(u32(file, dir + 128 + 120), 1213u);
    EXPECT_EQ(u32(file, dir + 256 + 116), 6u);    // package: regular sector 6
    EXPECT_EQ(u32(file, dir + 256 + 120), quint32(streamLength));
    // The package stream states the plain length, not the padded one.
    EXPECT_EQ(qFromLittleEndian<quint64>(file.constData() + 7 * 512), quint64(package.size()));
    // Sector 3 is the start of the mini stream, and the info lies at its beginning.
    EXPECT_EQ(file.mid(4 * 512, 8), QByteArrayLiteral("\x04\x00\x04\x00\x40\x00\x00\x00"));
}

TEST(OfficeCryptoWriter, ShortPackageGoesIntoTheMiniStream)
{
    const QByteArray package = zipLike(22); // an empty ZIP container
    // 22 bytes pad to 32 and with the length make 40, which fits one mini sector of 64. The mini
    // stream then has 20 * 64 = 1,280 bytes and still fits the three sectors the info needs
    // anyway.
    const QByteArray file = encryptOfficeFile(package, QStringLiteral("kurz"));
    // 19 + 1 mini sectors in 3 sectors of mini stream; no regular package sector.
    EXPECT_EQ(file.size(), 7 * 512);
    const qsizetype dir = 2 * 512;
    EXPECT_EQ(u32(file, dir + 120), 20u * 64);
    // For a stream below the cutoff the start counts mini sectors, not regular ones. The info
    // takes 0 to 18.
    EXPECT_EQ(u32(file, dir + 256 + 116), 19u); // mini sector after the info
    EXPECT_EQ(u32(file, dir + 256 + 120), 8u + 32);
    // The mini FAT is sector 2, so it starts at 3 * 512, with four bytes for each mini sector.
    // Entry 18 is the last one of the info.
    EXPECT_EQ(u32(file, 3 * 512 + 4 * 18), 0xFFFFFFFEu); // mini FAT: info chain ends
    EXPECT_EQ(u32(file, 3 * 512 + 4 * 19), 0xFFFFFFFEu); // package: one mini sector
    // The mini stream starts at 4 * 512, and mini sector 19 lies 19 * 64 bytes into it.
    EXPECT_EQ(qFromLittleEndian<quint64>(file.constData() + 4 * 512 + 19 * 64), 22u);
    EXPECT_EQ(decryptOfficeFile(file, QStringLiteral("kurz")), package);
}

TEST(OfficeCryptoWriter, AtMost109FatSectorsAndNoDifat)
{
    // Filler of the real descriptor's length, so that the info takes the same 19 mini sectors as
    // in a written file.
    const QByteArray info(1213, 'i');
    // A FAT sector has 128 entries, so 109 of them cover 13,952 sectors. The FAT itself takes 109,
    // directory and mini FAT 2, the mini stream 3, which leaves 13,838 for the package.
    const qsizetype largest = 13838 * 512; // 7,085,056 bytes of package stream
    const QByteArray file = office_crypto::writeCfb(QByteArray(largest, 'p'), info);
    EXPECT_EQ(u32(file, 44), 109u);
    EXPECT_EQ(u32(file, 72), 0u);
    EXPECT_EQ(u32(file, 68), 0xFFFFFFFEu);
    // The last of the 109 places in the header, at bytes 508 to 511, holds the last FAT sector,
    // number 108.
    EXPECT_EQ(u32(file, 76 + 4 * 108), 108u);
    EXPECT_EQ(file.size(), (109 + 2 + 3 + 13838 + 1) * 512);
    EXPECT_EQ(stream(file, QStringLiteral("EncryptedPackage")), QByteArray(largest, 'p'));

    // One byte more needs another package sector, the 13,953rd in all, which 109 FAT sectors
    // cannot cover.
    EXPECT_EQ(messageOf([&] { office_crypto::writeCfb(QByteArray(largest + 1, 'p'), info); }),
              tooLargeMessage);
    // 7,085,041 plain bytes pad to 7,085,056, which with the 8 length bytes is too long.
    EXPECT_EQ(messageOf([] { encryptOfficeFile(QByteArray(7'085'041, 'x'), QStringLiteral("x")); }),
              tooLargeMessage);
    // messageOf() accepts any AppException, so this block checks that the type is ExportException;
    // another type would escape and fail the test.
    try {
        encryptOfficeFile(QByteArray(7'085'041, 'x'), QStringLiteral("x"));
        FAIL() << "no exception";
    } catch (const ExportException&) {
    }
}

// Runs msoffcrypto-tool on a file; returns its exit code (3: refused) and the output.
test::PythonRun msoffcryptoDecrypt(const QString& path, const QString& outPath, const QString& password)
{
    // The password travels as hex, so the encoding of command-line arguments cannot change its
    // umlauts. verify_integrity makes the tool check our HMAC as well. Errors in the try block
    // exit with 3, while a missing module or an unreadable container ends with Python's own code
    // 1, so the two cannot be confused. The output file is written only after success.
    static const QString script = QStringLiteral(R"(
import io, sys, msoffcrypto
src, dst, password = sys.argv[1], sys.argv[2], bytes.fromhex(sys.argv[3]).decode("utf-8")
f = msoffcrypto.OfficeFile(open(src, "rb"))
try:
    f.load_key(password=password)
    out = io.BytesIO()
    f.decrypt(out, verify_integrity=True)
except Exception as e:
    print(type(e).__name__, e)
    sys.exit(3)
open(dst, "wb").write(out.getvalue())
)");
    return test::runPython({QStringLiteral("-c"), script, path, outPath,
                            QString::fromLatin1(password.toUtf8().toHex())});
}

// An independent reader finds mistakes that our own encryption and decryption would make alike and
// so cancel out.
TEST(OfficeCryptoInterop, MsoffcryptoDecryptsAndVerifiesOurFiles)
{
    if (!test::pythonHas(QStringLiteral("msoffcrypto")))
        GTEST_SKIP() << "/usr/bin/python3 with msoffcrypto is missing";
    QTemporaryDir dir;
    const QString password = QStringLiteral("Prüfung € \U0001F511");
    struct Case { const char* what; QByteArray package; };
    // The packages come from zipLike() or are a real workbook because the tool wants its output to
    // be a ZIP file. 7,085,040 is the largest size that encryptOfficeFile() accepts.
    const Case cases[] = {
        {"short package in the mini stream", zipLike(22)},
        {"real workbook", plainWorkbook()},
        {"one megabyte", zipLike(1 << 20)},
        {"largest package, 109 FAT sectors", zipLike(7'085'040)},
    };
    for (const Case& c : cases) {
        const QString in = dir.filePath(QStringLiteral("in.xlsx"));
        const QString out = dir.filePath(QStringLiteral("out.xlsx"));
        // Removes the result of the previous case, so that an old file cannot pass for a new one.
        QFile::remove(out);
        test::writeFile(in, encryptOfficeFile(c.package, password));
        const auto run = msoffcryptoDecrypt(in, out, password);
        // Without a successful run there is no output to compare, so the test stops here.
        ASSERT_EQ(run.exitCode, 0) << c.what << ": " << run.out.constData() << run.err.constData();
        EXPECT_EQ(test::readFile(out), c.package) << c.what;
        // Applies to the first two packages and spares a second run of the tool on the large ones.
        // The wrong password is the beginning of the right one.
        if (c.package.size() < 10000) {
            EXPECT_EQ(msoffcryptoDecrypt(in, out, QStringLiteral("Prüfung")).exitCode, 3) << c.what;
        }
    }
}

TEST(OfficeCryptoStandard, FilesWrittenByApachePoiDecrypt)
{
    const QByteArray workbook = plainWorkbook();
    struct Case { const char* file; QString password; QByteArray plain; };
    // The third plain text is a workbook cut after 1,000 bytes and thus no complete ZIP, so
    // decryption must return the bytes without judging them.
    const Case cases[] = {
        {"standard_aes128.xlsx", QStringLiteral("Passwort123"), workbook},
        {"standard_aes256.xlsx", QStringLiteral("Kennwort ÄÖÜ ß €"), workbook},
        // AES-192 and a package short enough for the mini stream.
        {"standard_aes192_short.xlsx", QStringLiteral("kurz"), workbook.left(1000)},
    };
    for (const Case& c : cases) {
        const QByteArray file = test::readFile(test::fixturePath(QString::fromLatin1(c.file)));
        ASSERT_TRUE(office_crypto::isEncryptedOfficeFile(file)) << c.file;
        EXPECT_EQ(decryptOfficeFile(file, c.password), c.plain) << c.file;
        // Each password contains lower-case letters, so its upper-case form is a different one.
        EXPECT_EQ(messageOf([&] { decryptOfficeFile(file, c.password.toUpper()); }), wrongPasswordMessage)
            << c.file;
    }
}

TEST(OfficeCryptoStandard, VersionsTwoThreeAndFourWithMinorTwoAreStandard)
{
    const QByteArray file = test::readFile(test::fixturePath(QStringLiteral("standard_aes128.xlsx")));
    const QByteArray package = stream(file, QStringLiteral("EncryptedPackage"));
    // The type matters: qToLittleEndian() writes as many bytes as its argument has. A quint16
    // changes the major version alone, whereas an int would also overwrite the minor version
    // behind it.
    for (quint16 major : {2, 3, 4}) {
        // Read anew in each round, so that a round does not start from the changed info of the one
        // before.
        QByteArray info = stream(file, QStringLiteral("EncryptionInfo"));
        qToLittleEndian(major, info.data());
        EXPECT_EQ(office_crypto::decryptStreams(info, package, QStringLiteral("Passwort123")), plainWorkbook())
            << major;
    }
}

TEST(OfficeCryptoStandard, StoredSizeDecidesTheLengthUpToTheData)
{
    const QByteArray file = test::readFile(test::fixturePath(QStringLiteral("standard_aes128.xlsx")));
    const QByteArray info = stream(file, QStringLiteral("EncryptionInfo"));
    QByteArray package = stream(file, QStringLiteral("EncryptedPackage"));
    const QString password = QStringLiteral("Passwort123");
    // A stored length of 2^62 is far beyond the data. It must be limited to what is there, not
    // refused or used to reserve memory.
    qToLittleEndian(quint64(1) << 62, package.data());
    const QByteArray all = office_crypto::decryptStreams(info, package, password);
    // All data after the 8 length bytes, rounded up to whole blocks: 20 bytes would count as 35 /
    // 16 * 16 = 32. The result may carry padding after the workbook, hence startsWith() below.
    EXPECT_EQ(all.size(), (package.size() - 8 + 15) / 16 * 16);
    EXPECT_TRUE(all.startsWith(plainWorkbook()));
    // A length shorter than the data cuts the result, here to 100 bytes.
    qToLittleEndian(quint64(100), package.data());
    EXPECT_EQ(office_crypto::decryptStreams(info, package, password), plainWorkbook().left(100));
}

TEST(OfficeCryptoAgile, FilesOfAnIndependentWriterDecrypt)
{
    if (!test::pythonHas(QStringLiteral("cryptography")))
        GTEST_SKIP() << "/usr/bin/python3 with python3-cryptography is missing";
    QTemporaryDir dir;
    const QString generator = test::fixturePath(QStringLiteral("tools/make_agile_file.py"));
    const QString password = QStringLiteral("Kennwort ÄÖÜ");
    const QByteArray workbook = plainWorkbook();
    // With its length this needs 14,258 sectors of 512 bytes, more than the 13,952 that 109 FAT
    // sectors cover. Our writer refuses such a package, so only a foreign writer can supply the
    // file.
    const QByteArray large = zipLike(7'300'000); // more than 109 FAT sectors: needs DIFAT
    struct Case { const char* what; QStringList args; QByteArray package; };
    // The two unusual spellings of the hash name must be accepted, in contrast to the cipher name,
    // which office_crypto_failures_test.cpp expects to be refused in lower case.
    const Case cases[] = {
        {"SHA-1, AES-128", {"--hash", "SHA1", "--key-bits", "128"}, workbook},
        {"SHA-256, 4096-byte sectors, certificate encryptor first",
         {"--hash", "SHA256", "--sector-size", "4096", "--filler-streams", "5", "--scatter",
          "--certificate-first"}, workbook},
        {"SHA-384, AES-192, scattered chains, several directory sectors",
         {"--hash", "SHA384", "--key-bits", "192", "--filler-streams", "6", "--scatter"}, workbook},
        {"hash name in lower case", {"--hash", "sha512", "--key-bits", "128"}, workbook},
        {"hash name with a hyphen", {"--hash", "SHA-256"}, workbook},
        {"4096-byte sectors, two directory sectors",
         {"--hash", "SHA512", "--sector-size", "4096", "--filler-streams", "40", "--scatter"}, workbook},
        {"short package in the mini stream", {"--hash", "SHA256", "--key-bits", "128"}, workbook.left(500)},
        {"DIFAT sector", {"--hash", "SHA512", "--scatter"}, large},
    };
    for (const Case& c : cases) {
        const QString in = dir.filePath(QStringLiteral("package"));
        const QString out = dir.filePath(QStringLiteral("encrypted.xlsx"));
        test::writeFile(in, c.package);
        // The common arguments come first and those of the case follow. 1,000 spins keep both the
        // script and the two decryptions per case short.
        QStringList args{generator, in, out, password, QStringLiteral("--spin"), QStringLiteral("1000")};
        args += c.args;
        const auto run = test::runPython(args);
        ASSERT_EQ(run.exitCode, 0) << c.what << ": " << run.err.constData();
        const QByteArray file = test::readFile(out);
        EXPECT_EQ(decryptOfficeFile(file, password), c.package) << c.what;
        EXPECT_EQ(messageOf([&] { decryptOfficeFile(file, QStringLiteral("Kennwort")); }), wrongPasswordMessage)
            << c.what;
        // Makes sure that the script really wrote large sectors: 1 << 12 is 4096. Otherwise the
        // case would pass without testing them.
        if (c.args.contains(QStringLiteral("4096"))) {
            EXPECT_EQ(u16(file, 30), 12) << c.what;
        }
        // Selects the large package, whose file must have at least one DIFAT sector for the case
        // to mean anything.
        if (c.package.size() > 7'100'000) {
            EXPECT_GT(u32(file, 72), 0u) << c.what;
        }
    }
}

} // namespace
} // namespace velun
