/*
 * Turns a password-protected Office file into its plain package and back. Decryption takes two
 * streams out of the compound file, picks the scheme from the version numbers at the start of the
 * first, derives keys from the password and tests them against a stored verifier before it touches
 * the package. Encryption runs the Agile path in the other direction and writes the same layout
 * that decryptAgile reads. Key derivation, ciphers and hashes come from the primitives, and
 * buffers with key material are registered with a Wipe.
 */
#include "formats/office_crypto/office_crypto.h"

#include "core/errors/app_exception.h"
#include "formats/office_crypto/agile_descriptor.h"
#include "formats/cfb/cfb_reader.h"
#include "formats/cfb/cfb_writer.h"
#include "formats/office_crypto/office_crypto_primitives.h"
#include "formats/office_crypto/standard_encryption_info.h"

#include <QtEndian>

#include <vector>

namespace velun::office_crypto {

namespace {

// Block keys of the standard, one per derived key.
const QByteArray verifierInputBlockKey = QByteArrayLiteral("\xFE\xA7\xD2\x76\x3B\x4B\x9E\x79");
const QByteArray verifierHashBlockKey = QByteArrayLiteral("\xD7\xAA\x0F\x6D\x30\x61\x34\x4E");
const QByteArray keyValueBlockKey = QByteArrayLiteral("\x14\x6E\x0B\xE7\xAB\xAC\xD0\xD6");
// This key and the next are hashed with the data salt to give IVs, while the three above are
// hashed with the password hash to give AES keys.
const QByteArray hmacKeyBlockKey = QByteArrayLiteral("\x5F\xB2\xAD\x01\x0C\xB9\xE1\xF6");
const QByteArray hmacValueBlockKey = QByteArrayLiteral("\xA0\x67\x7F\x02\xB2\x2C\x84\x33");

// A multiple of the 16-byte AES block, so zero padding can occur only in the last segment.
constexpr qsizetype segmentSize = 4096;
// MS-OFFCRYPTO's upper bound; more would only keep the key derivation running.
constexpr quint64 maxSpinCount = 10'000'000;
// Must equal the spinCount written into the XML in encryptOfficeFile. If the two differ, a reader
// derives other keys and rejects the right password.
constexpr quint32 writtenSpinCount = 100'000;

[[noreturn]] void wrongPassword()
{
    throw ImportException(QStringLiteral("Falsches Passwort. Bitte überprüfen Sie das Passwort."));
}

// Both decryption paths test this before they divide by 8, so the key lengths that follow are 16,
// 24 or 32 bytes, the ones aesCipher accepts.
bool isAesKeyBits(quint64 bits)
{
    return bits == 128 || bits == 192 || bits == 256;
}

// Wipes key material on every way out of a scope.
class Wipe {
public:
    // Keeps pointers, not copies. The buffers must be declared before the Wipe, so that it is
    // destroyed first and they are still alive when it clears them.
    Wipe(std::initializer_list<QByteArray*> buffers) : buffers_(buffers.begin(), buffers.end()) {}
    ~Wipe()
    {
        for (QByteArray* b : buffers_)
            cleanse(*b);
    }
    Wipe(const Wipe&) = delete;
    Wipe& operator=(const Wipe&) = delete;

private:
    std::vector<QByteArray*> buffers_;
};

// The ciphertext after the 8 size bytes, and the plain size they state.
struct Package {
    quint64 size;
    // A view into the stream passed to splitPackage, which must outlive it.
    QByteArrayView ciphertext;
};

Package splitPackage(QByteArrayView stream)
{
    if (stream.size() < 8)
        throwCorrupt(QStringLiteral("EncryptedPackage ist zu kurz"));
    return {qFromLittleEndian<quint64>(stream.data()), stream.sliced(8)};
}

// Drops the padding of the last cipher block: a 20-byte package decrypts to 32 bytes and is cut
// back to 20. It never lengthens, so a stated size above the decrypted length leaves the data as
// it is.
void cutToSize(QByteArray& plain, quint64 size)
{
    if (size < quint64(plain.size()))
        plain.truncate(qsizetype(size));
}

// Standard scheme: a SHA-1 password hash is stretched into one AES key, which serves for the
// verifier, its hash and the package, all in ECB mode without an IV.
QByteArray decryptStandard(QByteArrayView info, QByteArrayView packageStream, const QString& password)
{
    const StandardEncryptionInfo s = StandardEncryptionInfo::parse(info);
    if (!isAesKeyBits(s.keySizeBits))
        throwUnsupportedParameters();
    const Package package = splitPackage(packageStream);

    const HashFn sha1 = hashFn(QStringLiteral("SHA1"));
    QByteArray pw = utf16le(password);
    QByteArray h, hf, x, key;
    // The buffers are registered while still empty, so an exception at any later step also clears
    // what has been filled by then.
    Wipe wipe{&pw, &h, &hf, &x, &key};
    h = iteratedHash(sha1, s.salt, pw, 50'000);
    // Appends block number 0 as four bytes. The explicit length is needed because a view built
    // from the bare literal would end at the first NUL.
    hf = sha1({h, QByteArrayView("\0\0\0\0", 4)});
    // Fills 64 bytes with the pad, XORs the 20 bytes of hf into the front and hashes the result.
    // The temporary holds key material and lies outside the Wipe, hence its own cleanse.
    auto derive = [&](char pad) {
        QByteArray buf(64, pad);
        for (int j = 0; j < 20; ++j)
            buf[j] = char(hf[j] ^ pad);
        QByteArray d = sha1({buf});
        cleanse(buf);
        return d;
    };
    // Two 20-byte digests give 40 bytes. A 128-bit key uses the first 16, all from the first
    // digest; a 256-bit key uses 32 and reaches 12 bytes into the second.
    x = derive(0x36) + derive(0x5C);
    key = x.left(qsizetype(s.keySizeBits / 8));

    const QByteArray verifier = aesEcb(s.encryptedVerifier, key);
    const QByteArray verifierHash = aesEcb(s.encryptedVerifierHash, key);
    // AES output comes in 16-byte blocks while a SHA-1 digest has 20 bytes, so the decrypted hash
    // carries padding. Cutting both sides to the stated size makes them comparable.
    const qsizetype n = qsizetype(s.verifierHashSize);
    if (!constantTimeEquals(sha1({verifier}).left(n), verifierHash.left(n)))
        wrongPassword();

    QByteArray plain = aesEcb(package.ciphertext, key);
    cutToSize(plain, package.size);
    return plain;
}

// Agile scheme: the password hash yields three keys. k1 and k2 open the verifier and its hash, k3
// opens the random package key, and that key decrypts the data. The info stream must have at least
// 8 bytes, which decryptStreams checks.
QByteArray decryptAgile(QByteArrayView info, QByteArrayView packageStream, const QString& password)
{
    const AgileDescriptor d = AgileDescriptor::parse(info.sliced(8));
    const auto& kd = d.keyData;
    const QByteArray dataSalt = kd.base64(QStringLiteral("saltValue"));
    const QString dataHashName = kd.text(QStringLiteral("hashAlgorithm"));
    const quint64 dataBlockSize = kd.number(QStringLiteral("blockSize"));
    const QString chaining = kd.text(QStringLiteral("cipherChaining"));
    const QString cipher = kd.text(QStringLiteral("cipherAlgorithm"));
    if (cipher != u"AES" || chaining != u"ChainingModeCBC")
        throw ImportException(QStringLiteral("Nicht unterstützte Verschlüsselung (%1/%2) — nur "
                                             "AES-CBC wird unterstützt.")
                                  .arg(cipher, chaining));

    const auto& pk = d.passwordKey;
    // All attributes of the password key are read before the derivation, so a missing one is
    // reported without the wait.
    const quint64 spinCount = pk.number(QStringLiteral("spinCount"));
    const QByteArray salt = pk.base64(QStringLiteral("saltValue"));
    const HashFn hash = hashFn(pk.text(QStringLiteral("hashAlgorithm")));
    const quint64 keyBits = pk.number(QStringLiteral("keyBits"));
    const quint64 blockSize = pk.number(QStringLiteral("blockSize"));
    const QByteArray encryptedVerifierInput = pk.base64(QStringLiteral("encryptedVerifierHashInput"));
    const QByteArray encryptedVerifierHash = pk.base64(QStringLiteral("encryptedVerifierHashValue"));
    const QByteArray encryptedKey = pk.base64(QStringLiteral("encryptedKeyValue"));
    // Checked before the key derivation, so a hostile file cannot keep it running.
    if (spinCount > maxSpinCount || !isAesKeyBits(keyBits) || blockSize != 16)
        throwUnsupportedParameters();
    const Package package = splitPackage(packageStream);

    QByteArray pw = utf16le(password);
    QByteArray h, k1, k2, k3, verifierInput, packageKey;
    Wipe wipe{&pw, &h, &k1, &k2, &k3, &verifierInput, &packageKey};
    // The cast loses nothing, because spinCount has been checked against maxSpinCount.
    h = iteratedHash(hash, salt, pw, quint32(spinCount));
    const QByteArray iv = fitLength(salt, qsizetype(blockSize));
    const qsizetype keyBytes = qsizetype(keyBits / 8);
    // The digest is cut or padded to the key length. SHA-512 gives 64 bytes, cut to 32 for
    // AES-256; SHA-1 gives 20, filled up with twelve bytes of 0x36.
    k1 = fitLength(hash({h, verifierInputBlockKey}), keyBytes);
    k2 = fitLength(hash({h, verifierHashBlockKey}), keyBytes);
    k3 = fitLength(hash({h, keyValueBlockKey}), keyBytes);

    verifierInput = aesCbc(encryptedVerifierInput, k1, iv).left(salt.size());
    const QByteArray expected = aesCbc(encryptedVerifierHash, k2, iv);
    // The decrypted hash is cut to the digest length to drop block padding. If it is shorter than
    // a digest, the comparison fails on length and ends as a wrong password.
    if (!constantTimeEquals(hash({verifierInput}), expected.left(hash.size())))
        wrongPassword();

    const quint64 dataKeyBits = kd.number(QStringLiteral("keyBits"));
    if (!isAesKeyBits(dataKeyBits) || dataBlockSize != 16)
        throwUnsupportedParameters();
    packageKey = aesCbc(encryptedKey, k3, iv).left(qsizetype(dataKeyBits / 8));
    // The key length picks the AES variant, so without this check a 16-byte result for a stated
    // 256-bit key would run as AES-128.
    if (packageKey.size() != qsizetype(dataKeyBits / 8))
        throwCorrupt(QStringLiteral("Paketschlüssel ist zu kurz"));

    const HashFn dataHash = hashFn(dataHashName);
    // One context serves all segments: the key is set up once and each segment brings its own IV.
    AesCbc aes(packageKey, false);
    QByteArray plain;
    plain.reserve((package.ciphertext.size() + 15) / 16 * 16);
    // n numbers the segments and feeds the IV. A ciphertext of 10000 bytes is processed as 4096,
    // 4096 and 1808 bytes with n = 0, 1 and 2.
    for (qsizetype off = 0, n = 0; off < package.ciphertext.size(); off += segmentSize, ++n) {
        const QByteArray segmentIv = fitLength(dataHash({dataSalt, le32(quint32(n))}), 16);
        aes.process(package.ciphertext.sliced(off, std::min(segmentSize, package.ciphertext.size() - off)),
                    segmentIv, plain);
    }
    cutToSize(plain, package.size);
    return plain;
}

QByteArray base64(const QByteArray& b)
{
    return b.toBase64();
}

} // namespace

bool isEncryptedOfficeFile(QByteArrayView bytes)
{
    return bytes.size() >= 8 && bytes.startsWith(QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
}

QByteArray decryptOfficeFile(const QByteArray& bytes, const QString& password)
{
    const CfbReader cfb(bytes);
    const auto info = cfb.readStream(QStringLiteral("EncryptionInfo"));
    const auto package = cfb.readStream(QStringLiteral("EncryptedPackage"));
    if (!info || !package)
        throw ImportException(QStringLiteral(
            "Die Datei ist beschädigt oder verwendet ein unbekanntes Verschlüsselungsformat "
            "(EncryptionInfo fehlt)."));
    return decryptStreams(*info, *package, password);
}

// The stream opens with two little-endian 16-bit numbers: 04 00 04 00 is version 4.4 and goes to
// Agile, 03 00 02 00 is 3.2 and goes to Standard.
QByteArray decryptStreams(QByteArrayView encryptionInfo, QByteArrayView encryptedPackage,
                          const QString& password)
{
    if (encryptionInfo.size() < 8)
        throwCorrupt(QStringLiteral("EncryptionInfo ist zu kurz"));
    const quint16 major = qFromLittleEndian<quint16>(encryptionInfo.data());
    const quint16 minor = qFromLittleEndian<quint16>(encryptionInfo.data() + 2);
    if (major == 4 && minor == 4)
        return decryptAgile(encryptionInfo, encryptedPackage, password);
    if ((major == 2 || major == 3 || major == 4) && minor == 2)
        return decryptStandard(encryptionInfo, encryptedPackage, password);
    throw ImportException(QStringLiteral("Nicht unterstütztes Verschlüsselungsschema (Version %1.%2). "
                                         "Bitte die Datei in Excel öffnen, entsperren und ohne "
                                         "Passwort speichern.")
                              .arg(major)
                              .arg(minor));
}

QByteArray encryptOfficeFile(QByteArrayView package, const QString& password)
{
    // The stream's length is known before any work, so an oversized package is refused
    // before the costly key derivation.
    const qsizetype streamLength = 8 + (package.size() + 15) / 16 * 16;
    // The length is constant because each inserted value has a fixed size: 16, 32 and 64 bytes
    // become 24, 44 and 88 Base64 characters. Any edit to the XML text below needs a new number
    // here.
    constexpr qsizetype infoLength = 1213;
    checkCfbCapacity(streamLength, infoLength);

    const HashFn sha512 = hashFn(QStringLiteral("SHA512"));
    const QByteArray dataSalt = secureRandom(16);
    const QByteArray passwordSalt = secureRandom(16);
    QByteArray packageKey = secureRandom(32);
    QByteArray verifierInput = secureRandom(16);
    QByteArray hmacKey = secureRandom(64);
    QByteArray pw, h, k1, k2, k3;
    Wipe wipe{&packageKey, &verifierInput, &hmacKey, &pw, &h, &k1, &k2, &k3};

    // EncryptedPackage: plain length, then 4096-byte segments, each with its own IV.
    QByteArray stream;
    stream.reserve(streamLength);
    stream.resize(8);
    // The length stays unencrypted in front, where splitPackage reads it. For 5000 bytes the
    // segments take 4096 and 912 bytes after padding, so the stream has 8 + 5008 = 5016.
    qToLittleEndian(quint64(package.size()), stream.data());
    {
        // The inner scope frees the cipher context, and the key schedule in it, as soon as the
        // package is done.
        AesCbc aes(packageKey, true);
        for (qsizetype off = 0, n = 0; off < package.size(); off += segmentSize, ++n)
            aes.process(package.sliced(off, std::min(segmentSize, package.size() - off)),
                        sha512({dataSalt, le32(quint32(n))}).left(16), stream);
    }

    pw = utf16le(password);
    h = iteratedHash(sha512, passwordSalt, pw, writtenSpinCount);
    k1 = sha512({h, verifierInputBlockKey}).left(32);
    k2 = sha512({h, verifierHashBlockKey}).left(32);
    k3 = sha512({h, keyValueBlockKey}).left(32);
    // The password salt is exactly one AES block long, so it can be the IV directly. decryptAgile
    // gets the same IV through fitLength.
    const QByteArray encryptedVerifierInput = aesCbc(verifierInput, k1, passwordSalt, true);
    const QByteArray encryptedVerifierHash = aesCbc(sha512({verifierInput}), k2, passwordSalt, true);
    // The password protects only this random key; the package itself is encrypted under
    // packageKey.
    const QByteArray encryptedKey = aesCbc(packageKey, k3, passwordSalt, true);

    // Covers the whole stream including the 8 length bytes, so it has to wait until the last
    // segment is appended.
    const QByteArray hmacValue = hmac(sha512, hmacKey, stream);
    const QByteArray encryptedHmacKey =
        aesCbc(hmacKey, packageKey, sha512({dataSalt, hmacKeyBlockKey}).left(16), true);
    const QByteArray encryptedHmacValue =
        aesCbc(hmacValue, packageKey, sha512({dataSalt, hmacValueBlockKey}).left(16), true);

    // Version 4.4 in the first four bytes is what decryptStreams tests, and the XML starts after
    // the eighth, where decryptAgile slices. The sizes and algorithm names in the XML are literals
    // and must agree with the keys, salts and hash used above.
    QByteArray info = QByteArrayLiteral("\x04\x00\x04\x00\x40\x00\x00\x00");
    info += QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
        "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
        "<keyData saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" "
        "cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\" "
        "saltValue=\"");
    info += base64(dataSalt);
    info += "\"/><dataIntegrity encryptedHmacKey=\"";
    info += base64(encryptedHmacKey);
    info += "\" encryptedHmacValue=\"";
    info += base64(encryptedHmacValue);
    info += QByteArrayLiteral(
        "\"/><keyEncryptors><keyEncryptor "
        "uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
        "<p:encryptedKey spinCount=\"100000\" saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" "
        "hashSize=\"64\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" "
        "hashAlgorithm=\"SHA512\" saltValue=\"");
    info += base64(passwordSalt);
    info += "\" encryptedVerifierHashInput=\"";
    info += base64(encryptedVerifierInput);
    info += "\" encryptedVerifierHashValue=\"";
    info += base64(encryptedVerifierHash);
    info += "\" encryptedKeyValue=\"";
    info += base64(encryptedKey);
    info += "\"/></keyEncryptor></keyEncryptors></encryption>";
    // Guards the length given to the capacity check; Q_ASSERT is compiled out when QT_NO_DEBUG is
    // set.
    Q_ASSERT(info.size() == infoLength);

    return writeCfb(stream, info);
}

} // namespace velun::office_crypto
