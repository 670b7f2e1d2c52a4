// Every refusal of the decryption, with its message, and malformed descriptors that must end
// in an error instead of a crash or a long key derivation.

#include "core/errors/app_exception.h"
#include "formats/cfb/cfb_reader.h"
#include "formats/cfb/cfb_writer.h"
#include "formats/office_crypto/office_crypto.h"
#include "python_tools.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace velun {
namespace {

using office_crypto::decryptOfficeFile;
using office_crypto::decryptStreams;

// The tests compare whole messages, so a change of wording in the decryption code must be repeated
// here.
const QString wrongPassword = QStringLiteral("Falsches Passwort. Bitte überprüfen Sie das Passwort.");
const QString unsupportedParameters = QStringLiteral("Nicht unterstützte Verschlüsselungsparameter.");
const QString streamsMissing = QStringLiteral(
    "Die Datei ist beschädigt oder verwendet ein unbekanntes Verschlüsselungsformat (EncryptionInfo fehlt).");

// The version goes in as text in the form major.minor, so 3.3 ends up as "(Version 3.3)".
QString versionMessage(const char* version)
{
    return QStringLiteral("Nicht unterstütztes Verschlüsselungsschema (Version %1). Bitte die Datei in "
                          "Excel öffnen, entsperren und ohne Passwort speichern.")
        .arg(QLatin1String(version));
}

// Runs the call and turns its outcome into one text to compare. Only an ImportException yields its
// bare message; another std::exception or a normal return yields a marker in angle brackets, which
// equals none of the expected messages, so an error of the wrong type fails the test too.
QString messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ImportException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("<anderer Fehler: %1>").arg(QString::fromUtf8(e.what()));
    }
    return QStringLiteral("<kein Fehler>");
}

// The result is unwrapped without a check, so callers must name a stream that the file holds.
QByteArray readStream(const QByteArray& file, const QString& name)
{
    return CfbReader(file).readStream(name).value();
}

// Our own encrypted file, made once for all tests here.
const QByteArray& agileFile()
{
    // A static local, so the costly encryption runs on the first call and later calls share the
    // result. The cases below that need the right password rely on "richtig".
    static const QByteArray file = office_crypto::encryptOfficeFile(
        test::readFile(test::fixturePath(QStringLiteral("plain_workbook.xlsx"))), QStringLiteral("richtig"));
    return file;
}

// Its password is "Passwort123"; the wrong-password case below differs from it in the case of one
// letter.
const QByteArray& standardFile()
{
    static const QByteArray file = test::readFile(test::fixturePath(QStringLiteral("standard_aes128.xlsx")));
    return file;
}

// Takes the info by value, so the caller's array stays as it was. The major version lies in bytes
// 0-1 and the minor in bytes 2-3; the quint16 type makes each write exactly two bytes wide.
QByteArray withVersion(QByteArray info, quint16 major, quint16 minor)
{
    qToLittleEndian(major, info.data());
    qToLittleEndian(minor, info.data() + 2);
    return info;
}

// The file with one stream name changed in its directory (same length, so nothing moves).
QByteArray renamed(const QString& from, const QString& to)
{
    // A copy, because the replacement must not reach the array that all tests share.
    QByteArray file = agileFile();
    // Directory names are stored as UTF-16, so the search needs two bytes per character: the 14
    // characters of "EncryptionInfo" make 28 bytes.
    const QByteArray a(reinterpret_cast<const char*>(from.utf16()), from.size() * 2);
    const QByteArray b(reinterpret_cast<const char*>(to.utf16()), to.size() * 2);
    return file.replace(a, b);
}

// An Agile descriptor built from attribute lists that each case may change.
struct Descriptor {
    using Attributes = QList<std::pair<QString, QString>>;
    // Describes how the package itself is encrypted. The defaults form a supported combination, so
    // a case that changes one attribute is refused for that attribute.
    Attributes keyData{
        {"saltSize", "16"}, {"blockSize", "16"}, {"keyBits", "256"}, {"hashSize", "64"},
        {"cipherAlgorithm", "AES"}, {"cipherChaining", "ChainingModeCBC"}, {"hashAlgorithm", "SHA512"},
        {"saltValue", QByteArray(16, 's').toBase64()}};
    // Describes how the password protects the package key. Ten spins keep the derivation short.
    // The verifier values are filler of whole AES blocks (16, 64 and 32 bytes), so they pass as
    // well-formed but match no password: the unchanged descriptor ends in the wrong-password
    // message.
    Attributes encryptedKey{
        {"spinCount", "10"}, {"saltSize", "16"}, {"blockSize", "16"}, {"keyBits", "256"}, {"hashSize", "64"},
        {"cipherAlgorithm", "AES"}, {"cipherChaining", "ChainingModeCBC"}, {"hashAlgorithm", "SHA512"},
        {"saltValue", QByteArray(16, 't').toBase64()},
        {"encryptedVerifierHashInput", QByteArray(16, 'a').toBase64()},
        {"encryptedVerifierHashValue", QByteArray(64, 'b').toBase64()},
        {"encryptedKeyValue", QByteArray(32, 'c').toBase64()}};
    // Declares the prefix p, which the encryptedKey element in xml() uses.
    QString prefix = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
        "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">");

    // The setters return the object itself so that a case can chain them on a temporary. That
    // temporary lives until the end of the full expression, long enough for the closing info()
    // call, which returns its own array.
    Descriptor& setKeyData(const QString& name, const QString& value) { return set(keyData, name, value); }
    Descriptor& setKey(const QString& name, const QString& value) { return set(encryptedKey, name, value); }
    Descriptor& dropKey(const QString& name)
    {
        encryptedKey.removeIf([&](const auto& a) { return a.first == name; });
        return *this;
    }

    // Attributes appear in list order and their values are not escaped, so a case must not pass
    // quotes, ampersands or angle brackets.
    QByteArray xml() const
    {
        auto render = [](const Attributes& attributes) {
            QString s;
            for (const auto& [k, v] : attributes)
                s += QStringLiteral(" %1=\"%2\"").arg(k, v);
            return s;
        };
        return (prefix + QStringLiteral("<keyData") + render(keyData)
                + QStringLiteral("/><keyEncryptors><keyEncryptor uri=\"http://schemas.microsoft.com/office/"
                                 "2006/keyEncryptor/password\"><p:encryptedKey")
                + render(encryptedKey) + QStringLiteral("/></keyEncryptor></keyEncryptors></encryption>"))
            .toUtf8();
    }
    // Eight bytes precede the XML, beginning with version 4.4 as two little-endian numbers. The
    // literal macro keeps the embedded zeros; built from a plain C string, the array would end
    // after the first byte.
    QByteArray info() const { return QByteArrayLiteral("\x04\x00\x04\x00\x40\x00\x00\x00") + xml(); }

private:
    // Changes existing attributes and adds none: a name that is not in the list leaves the
    // descriptor as it was. To take an attribute out, use dropKey().
    Descriptor& set(Attributes& attributes, const QString& name, const QString& value)
    {
        for (auto& a : attributes)
            if (a.first == name)
                a.second = value;
        return *this;
    }
};

// The smallest useful package stream: the plain length 16 as a little-endian 64-bit number, then
// one AES block of filler.
const QByteArray smallPackage = QByteArrayLiteral("\x10\0\0\0\0\0\0\0") + QByteArray(16, 'x');

// Takes the info first because it is what the cases vary; writeCfb() expects the package first.
QByteArray fileWith(const QByteArray& info, const QByteArray& package = smallPackage)
{
    return office_crypto::writeCfb(package, info);
}

// Our file's descriptor with one text replaced at its first place (keyData comes first).
QByteArray agileInfoWith(const QByteArray& from, const QByteArray& to)
{
    QByteArray info = readStream(agileFile(), QStringLiteral("EncryptionInfo"));
    // The text must occur in the descriptor. As keyData comes first, a replaced "SHA512" changes
    // the package hash and leaves the key encryptor alone, so the right password still passes its
    // check.
    const qsizetype at = info.indexOf(from);
    return info.replace(at, from.size(), to);
}

// Besides the texts, the cases fix the order of the checks. Descriptor's filler verifier refuses
// any password, so another message for such a file means that the check came before the password
// verdict.
TEST(OfficeCryptoFailures, EveryRefusalHasItsMessage)
{
    // The real package is needed where a case must get past the password check and fail later.
    const QByteArray agilePackage = readStream(agileFile(), QStringLiteral("EncryptedPackage"));
    const QByteArray standardInfo = readStream(standardFile(), QStringLiteral("EncryptionInfo"));
    const QByteArray standardPackage = readStream(standardFile(), QStringLiteral("EncryptedPackage"));
    auto rc4 = [&](quint32 algorithm) {
        QByteArray info = standardInfo;
        // The algorithm number stands 8 bytes into the header, which itself starts at byte 12. The
        // RC2 case uses this helper as well.
        qToLittleEndian(algorithm, info.data() + 20);
        return fileWith(info, standardPackage);
    };
    struct Case { const char* what; QByteArray file; QString password; QString message; };
    // Some values are picked to catch shortcuts. 770 is 0x0302, so reading just its low byte would
    // give the valid major version 2. The spin count 4294967297 is 2^32 + 1 and would shrink to 1
    // in 32 bits. The package hash pair shows that an unknown keyData hash is reported after the
    // password was accepted, while a wrong password is reported first.
    const Case cases[] = {
        {"not a compound file", QByteArray("PK\x03\x04 Arbeitsmappe"), "x",
         QStringLiteral("Kein gültiger CFB-Container.")},
        {"seven bytes of the signature", agileFile().left(7), "x", QStringLiteral("Kein gültiger CFB-Container.")},
        {"info stream name in other case", renamed("EncryptionInfo", "Encryptioninfo"), "richtig", streamsMissing},
        {"package stream missing", renamed("EncryptedPackage", "EncryptedPackagX"), "richtig", streamsMissing},
        {"Extensible 3.3", fileWith(withVersion(Descriptor().info(), 3, 3)), "x", versionMessage("3.3")},
        {"Extensible 4.3", fileWith(withVersion(Descriptor().info(), 4, 3)), "x", versionMessage("4.3")},
        {"RC4 1.1", fileWith(withVersion(Descriptor().info(), 1, 1)), "x", versionMessage("1.1")},
        {"unknown 4.5", fileWith(withVersion(Descriptor().info(), 4, 5)), "x", versionMessage("4.5")},
        {"unknown 770.2", fileWith(withVersion(Descriptor().info(), 770, 2)), "x", versionMessage("770.2")},
        {"Standard with RC4", rc4(0x6801), "Passwort123",
         QStringLiteral("Nicht unterstützter Verschlüsselungsalgorithmus — nur AES wird unterstützt "
                        "(RC4-Dateien bitte in Excel neu speichern).")},
        {"Standard with RC2", rc4(0x6602), "Passwort123",
         QStringLiteral("Nicht unterstützter Verschlüsselungsalgorithmus — nur AES wird unterstützt "
                        "(RC4-Dateien bitte in Excel neu speichern).")},
        {"Agile with DES", fileWith(Descriptor().setKeyData("cipherAlgorithm", "DES").info()), "x",
         QStringLiteral("Nicht unterstützte Verschlüsselung (DES/ChainingModeCBC) — nur AES-CBC wird unterstützt.")},
        {"Agile with CFB chaining", fileWith(Descriptor().setKeyData("cipherChaining", "ChainingModeCFB").info()),
         "x", QStringLiteral("Nicht unterstützte Verschlüsselung (AES/ChainingModeCFB) — nur AES-CBC wird unterstützt.")},
        {"cipher name in lower case", fileWith(Descriptor().setKeyData("cipherAlgorithm", "aes").info()), "x",
         QStringLiteral("Nicht unterstützte Verschlüsselung (aes/ChainingModeCBC) — nur AES-CBC wird unterstützt.")},
        {"key encryptor hash MD5", fileWith(Descriptor().setKey("hashAlgorithm", "MD5").info()), "x",
         QStringLiteral("Nicht unterstützter Hash-Algorithmus: MD5")},
        {"hash name kept as written", fileWith(Descriptor().setKey("hashAlgorithm", "whirlPool").info()), "x",
         QStringLiteral("Nicht unterstützter Hash-Algorithmus: whirlPool")},
        {"package hash, right password", fileWith(agileInfoWith("\"SHA512\"", "\"SHA513\""), agilePackage),
         "richtig", QStringLiteral("Nicht unterstützter Hash-Algorithmus: SHA513")},
        {"package hash, wrong password", fileWith(agileInfoWith("\"SHA512\"", "\"SHA513\""), agilePackage),
         "falsch", wrongPassword},
        {"Agile, wrong password", agileFile(), "Richtig", wrongPassword},
        {"Standard, wrong password", standardFile(), "passwort123", wrongPassword},
        {"crafted verifier", fileWith(Descriptor().info()), "x", wrongPassword},
        {"more spins than the standard allows", fileWith(Descriptor().setKey("spinCount", "10000001").info()), "x",
         unsupportedParameters},
        {"spin count beyond 32 bits", fileWith(Descriptor().setKey("spinCount", "4294967297").info()), "x",
         unsupportedParameters},
        {"key size AES lacks", fileWith(Descriptor().setKey("keyBits", "100").info()), "x", unsupportedParameters},
        {"block size AES lacks", fileWith(Descriptor().setKey("blockSize", "8").info()), "x", unsupportedParameters},
        {"package key size AES lacks, right password",
         fileWith(agileInfoWith("keyBits=\"256\"", "keyBits=\"512\""), agilePackage), "richtig",
         unsupportedParameters},
    };
    for (const Case& c : cases) {
        // One timer for each case. The files were built with the array above, so the time spent
        // encrypting agileFile() does not count.
        QElapsedTimer timer;
        timer.start();
        // The decrypted bytes are dropped; a decryption that succeeds shows up as the "no error"
        // marker and fails the comparison.
        EXPECT_EQ(messageOf([&] { decryptOfficeFile(c.file, c.password); }), c.message) << c.what;
        // Refusals come before or instead of a long key derivation.
        EXPECT_LT(timer.elapsed(), 2000) << c.what;
    }
}

// The eight signature bytes alone are enough, so a true result does not promise that the file can
// be decrypted or even read.
TEST(OfficeCryptoFailures, RecognisesCompoundFilesBySignatureOnly)
{
    EXPECT_TRUE(office_crypto::isEncryptedOfficeFile(agileFile()));
    EXPECT_TRUE(office_crypto::isEncryptedOfficeFile(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")));
    // One byte short of the signature; the check must not read past the end.
    EXPECT_FALSE(office_crypto::isEncryptedOfficeFile(agileFile().left(7)));
    EXPECT_FALSE(office_crypto::isEncryptedOfficeFile(
        test::readFile(test::fixturePath(QStringLiteral("plain_workbook.xlsx")))));
    EXPECT_FALSE(office_crypto::isEncryptedOfficeFile(QByteArray()));
}

// Calls decryptStreams() directly, so that info and package can have any length and content
// without a compound file around them.
TEST(OfficeCryptoFailures, MalformedDescriptorsEndInAnError)
{
    const QByteArray standardInfo = readStream(standardFile(), QStringLiteral("EncryptionInfo"));
    const quint32 headerSize = qFromLittleEndian<quint32>(standardInfo.constData() + 8);
    // After the header come the salt size (4 bytes), the salt (16) and the encrypted verifier
    // (16), then the hash size. A header of 100 bytes, for instance, would put it at 12 + 100 + 36
    // = 148.
    const qsizetype verifierHashSizeAt = 12 + headerSize + 4 + 16 + 16;
    // Overwrites four bytes in a copy of the valid Standard info, so each case has a single wrong
    // field.
    auto standardWith = [&](qsizetype offset, quint32 value) {
        QByteArray info = standardInfo;
        qToLittleEndian(value, info.data() + offset);
        return info;
    };
    // The same eight bytes that Descriptor::info() writes, for XML that Descriptor cannot produce.
    const QByteArray header = QByteArrayLiteral("\x04\x00\x04\x00\x40\x00\x00\x00");
    struct Case { const char* what; QByteArray info; QByteArray package; };
    // The sizes are chosen to upset careless range checks: 0xFFFFFFF0 plus 16 wraps to 0 in 32
    // bits, and 0x7FFFFFFF is the largest signed 32-bit value, so adding to it overflows. The 21
    // is one more than the 20 bytes of a SHA-1 hash.
    const Case cases[] = {
        {"XML cut off", header + "<encryption><keyData saltValue=", smallPackage},
        {"not XML at all", header + QByteArray(300, '\x01'), smallPackage},
        {"undeclared prefix", header + "<p:encryption><keyData/></p:encryption>", smallPackage},
        {"no keyData", header + "<encryption/>", smallPackage},
        {"only a certificate key encryptor", Descriptor().dropKey("spinCount").info(), smallPackage},
        {"attribute missing", Descriptor().dropKey("encryptedKeyValue").info(), smallPackage},
        {"bad base64", Descriptor().setKey("saltValue", "@@@").info(), smallPackage},
        {"spin count not a number", Descriptor().setKey("spinCount", "zehn").info(), smallPackage},
        {"negative spin count", Descriptor().setKey("spinCount", "-1").info(), smallPackage},
        {"package stream under 8 bytes", Descriptor().info(), QByteArray(5, 'x')},
        {"info stream under 8 bytes", QByteArray("\x04\x00\x04\x00", 4), smallPackage},
        {"Standard info cut off", standardInfo.left(60), smallPackage},
        {"Standard header size beyond the data", standardWith(8, 0xFFFFFFF0), smallPackage},
        {"Standard salt size beyond the data", standardWith(12 + headerSize, 0x7FFFFFFF), smallPackage},
        {"verifier hash size 21", standardWith(verifierHashSizeAt, 21), smallPackage},
        {"verifier hash size 0", standardWith(verifierHashSizeAt, 0), smallPackage},
    };
    for (const Case& c : cases) {
        // The password "x" is wrong for all of these, so the expected prefix also shows that the
        // damage is reported instead of a wrong password. The detail in parentheses is left open
        // and printed on failure.
        const QString message = messageOf([&] { decryptStreams(c.info, c.package, QStringLiteral("x")); });
        EXPECT_TRUE(message.startsWith(u"Die Datei ist beschädigt (")) << c.what << ": " << qPrintable(message);
    }
    // The same through the compound file.
    EXPECT_TRUE(messageOf([&] { decryptOfficeFile(fileWith(header + "<encryption/>"), QStringLiteral("x")); })
                    .startsWith(u"Die Datei ist beschädigt ("));
}

} // namespace
} // namespace velun
