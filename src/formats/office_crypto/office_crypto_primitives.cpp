/*
 * Wraps OpenSSL digests, AES and HMAC in small types and functions that work on Qt byte arrays.
 * HashFn and AesCbc each own a context that is set up once and restarted for every message, which
 * keeps long hash loops and segment runs cheap. Both AES modes go through processBlocks, which
 * needs OpenSSL's own padding switched off. Failing library calls end in AppException, while names
 * and sizes that cannot be handled end in ImportException.
 */
#include "formats/office_crypto/office_crypto_primitives.h"

#include "core/errors/app_exception.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

namespace velun::office_crypto {

namespace {

[[noreturn]] void opensslFailure()
{
    // Only a broken crypto library gets here; the text still makes sense to the user.
    throw AppException(QStringLiteral("Die Verschlüsselungsbibliothek meldet einen Fehler."));
}

// Throws for any other key length, so callers that already hold a context must free it on that
// path.
const EVP_CIPHER* aesCipher(qsizetype keyLength, bool cbc)
{
    switch (keyLength) {
    case 16: return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    case 24: return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    case 32: return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
    default: throwUnsupportedParameters();
    }
}

// Runs the cipher over data zero-padded to whole 16-byte blocks and appends every block.
void processBlocks(EVP_CIPHER_CTX* ctx, QByteArrayView data, QByteArray& out)
{
    // For 20 bytes whole is 16 and padded is 32: one block is encrypted or decrypted in place of
    // the input, the other from a zero-filled copy of the last 4 bytes.
    const qsizetype whole = data.size() / 16 * 16;
    const qsizetype padded = (data.size() + 15) / 16 * 16;
    const qsizetype start = out.size();
    out.resize(start + padded);
    // Taken after the resize, which may move the buffer.
    auto* dst = reinterpret_cast<unsigned char*>(out.data() + start);
    // OpenSSL's update takes an int length; a package is far below that, but stay safe.
    qsizetype done = 0;
    while (done < whole) {
        // 1 << 30 is a multiple of 16, so each update returns as many bytes as it was given and no
        // final call is needed. With padding on, decryption would hold back a block and the length
        // test would fail.
        const int chunk = int(std::min<qsizetype>(whole - done, 1 << 30));
        int len = 0;
        if (EVP_CipherUpdate(ctx, dst + done, &len,
                             reinterpret_cast<const unsigned char*>(data.data()) + done, chunk) != 1
            || len != chunk)
            opensslFailure();
        done += chunk;
    }
    if (padded > whole) {
        unsigned char last[16] = {};
        std::memcpy(last, data.data() + whole, size_t(data.size() - whole));
        int len = 0;
        if (EVP_CipherUpdate(ctx, dst + whole, &len, last, 16) != 1 || len != 16)
            opensslFailure();
    }
}

} // namespace

// Takes a non-null digest, which hashFn ensures. A constructor that throws never reaches the
// destructor, so md_ is released here.
HashFn::HashFn(EVP_MD* md) : md_(md), ctx_(EVP_MD_CTX_new()), size_(EVP_MD_get_size(md))
{
    if (!ctx_) {
        EVP_MD_free(md_);
        opensslFailure();
    }
}

// The source is emptied so that its destructor frees null pointers, which OpenSSL ignores. After
// the move it must not be used for hashing.
HashFn::HashFn(HashFn&& other) noexcept : md_(other.md_), ctx_(other.ctx_), size_(other.size_)
{
    other.md_ = nullptr;
    other.ctx_ = nullptr;
}

HashFn::~HashFn()
{
    EVP_MD_CTX_free(ctx_);
    EVP_MD_free(md_);
}

// Reuses ctx_ although the method is const, so two threads must not share an object. All parts are
// read before the digest is written, which lets out overlap the input as in iteratedHash.
void HashFn::digestInto(std::initializer_list<QByteArrayView> parts, unsigned char* out) const
{
    if (EVP_DigestInit_ex2(ctx_, md_, nullptr) != 1)
        opensslFailure();
    for (const auto& p : parts)
        if (EVP_DigestUpdate(ctx_, p.data(), size_t(p.size())) != 1)
            opensslFailure();
    if (EVP_DigestFinal_ex(ctx_, out, nullptr) != 1)
        opensslFailure();
}

QByteArray HashFn::operator()(std::initializer_list<QByteArrayView> parts) const
{
    QByteArray out(size_, Qt::Uninitialized);
    digestInto(parts, reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

HashFn hashFn(const QString& name)
{
    const QString upper = name.toUpper();
    const char* openssl = nullptr;
    if (upper == u"SHA1" || upper == u"SHA-1")
        openssl = "SHA1";
    else if (upper == u"SHA256" || upper == u"SHA-256")
        openssl = "SHA2-256";
    else if (upper == u"SHA384" || upper == u"SHA-384")
        openssl = "SHA2-384";
    else if (upper == u"SHA512" || upper == u"SHA-512")
        openssl = "SHA2-512";
    else
        throw ImportException(QStringLiteral("Nicht unterstützter Hash-Algorithmus: ") + name);
    // The fetch returns a reference that must be freed; HashFn takes it over.
    EVP_MD* md = EVP_MD_fetch(nullptr, openssl, nullptr);
    if (!md)
        opensslFailure();
    return HashFn(md);
}

QByteArray iteratedHash(const HashFn& hash, QByteArrayView salt, QByteArrayView password,
                        quint32 spinCount)
{
    const int n = hash.size();
    // One buffer holds i ‖ H, so each round hashes in place without allocating.
    unsigned char buf[4 + EVP_MAX_MD_SIZE];
    hash.digestInto({salt, password}, buf + 4);
    // A view over buf itself, so every round sees the new counter and the previous digest. With
    // SHA-1 it spans 4 + 20 bytes.
    const QByteArrayView round(reinterpret_cast<const char*>(buf), 4 + n);
    for (quint32 i = 0; i < spinCount; ++i) {
        // The counter is stored byte by byte, independent of the host's byte order: round 258
        // gives 02 01 00 00.
        buf[0] = uchar(i);
        buf[1] = uchar(i >> 8);
        buf[2] = uchar(i >> 16);
        buf[3] = uchar(i >> 24);
        hash.digestInto({round}, buf + 4);
    }
    QByteArray result(reinterpret_cast<const char*>(buf + 4), n);
    OPENSSL_cleanse(buf, sizeof buf);
    return result;
}

// With n = 32, a 20-byte input gains twelve bytes and a 64-byte input loses its second half. A
// negative n counts as 0.
QByteArray fitLength(QByteArrayView bytes, qsizetype n)
{
    if (n < 0)
        n = 0;
    QByteArray out = bytes.first(std::min(n, bytes.size())).toByteArray();
    if (out.size() < n)
        out.append(n - out.size(), char(0x36));
    return out;
}

QByteArray utf16le(const QString& text)
{
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Splitting each unit by hand gives the same bytes on any host: "A" becomes 41 00, and a
        // character outside the basic plane becomes two units.
        const char16_t u = text.at(i).unicode();
        out[2 * i] = char(u & 0xFF);
        out[2 * i + 1] = char(u >> 8);
    }
    return out;
}

QByteArray aesEcb(QByteArrayView data, QByteArrayView key)
{
    const EVP_CIPHER* cipher = aesCipher(key.size(), false);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        opensslFailure();
    QByteArray out;
    // The context is a raw pointer, so it is freed by hand on the throwing path as well as on the
    // normal one.
    try {
        if (EVP_CipherInit_ex(ctx, cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                              nullptr, 0) != 1)
            opensslFailure();
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        processBlocks(ctx, data, out);
    } catch (...) {
        EVP_CIPHER_CTX_free(ctx);
        throw;
    }
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

// Sets the key but no IV; process must supply one before any data. The destructor does not run if
// this constructor throws, so each failure after the allocation frees ctx_.
AesCbc::AesCbc(QByteArrayView key, bool encrypt) : ctx_(EVP_CIPHER_CTX_new()), encrypt_(encrypt)
{
    if (!ctx_)
        opensslFailure();
    const EVP_CIPHER* cipher = nullptr;
    try {
        cipher = aesCipher(key.size(), true);
    } catch (...) {
        EVP_CIPHER_CTX_free(ctx_);
        throw;
    }
    if (EVP_CipherInit_ex(ctx_, cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                          nullptr, encrypt ? 1 : 0) != 1) {
        EVP_CIPHER_CTX_free(ctx_);
        opensslFailure();
    }
    EVP_CIPHER_CTX_set_padding(ctx_, 0);
}

AesCbc::~AesCbc()
{
    EVP_CIPHER_CTX_free(ctx_); // also wipes the key schedule
}

void AesCbc::process(QByteArrayView data, QByteArrayView iv, QByteArray& out)
{
    // OpenSSL reads 16 bytes from the IV pointer without knowing the array's length.
    if (iv.size() != 16)
        throwUnsupportedParameters();
    // Null cipher and key keep those from the constructor; the new IV starts a fresh chain, so
    // segments do not depend on each other.
    if (EVP_CipherInit_ex(ctx_, nullptr, nullptr, nullptr,
                          reinterpret_cast<const unsigned char*>(iv.data()), encrypt_ ? 1 : 0) != 1)
        opensslFailure();
    processBlocks(ctx_, data, out);
}

QByteArray aesCbc(QByteArrayView data, QByteArrayView key, QByteArrayView iv, bool encrypt)
{
    AesCbc cipher(key, encrypt);
    QByteArray out;
    cipher.process(data, iv, out);
    return out;
}

QByteArray hmac(const HashFn& hash, QByteArrayView key, QByteArrayView data)
{
    // Sized for the largest digest, then cut to the length OpenSSL reports.
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int len = 0;
    if (!HMAC(hash.md(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
              size_t(data.size()), reinterpret_cast<unsigned char*>(out.data()), &len))
        opensslFailure();
    out.truncate(len);
    return out;
}

bool constantTimeEquals(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered with OR, so the running time does not tell where the first unequal
    // byte lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= uchar(a[i]) ^ uchar(b[i]);
    return diff == 0;
}

QByteArray secureRandom(qsizetype n)
{
    QByteArray out(n, Qt::Uninitialized);
    if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), int(n)) != 1)
        throw AppException(QStringLiteral("Es konnten keine sicheren Zufallszahlen erzeugt werden."));
    return out;
}

void cleanse(QByteArray& bytes)
{
    // data() detaches a shared array, so the wipe would then hit a new copy: pass a buffer that
    // shares its bytes with no other. OPENSSL_cleanse is used because a compiler may drop a plain
    // memset before the release.
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

QByteArray le32(quint32 v)
{
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    // The explicit length keeps zero bytes: 1 becomes 01 00 00 00.
    return QByteArray(b, 4);
}

void throwUnsupportedParameters()
{
    throw ImportException(QStringLiteral("Nicht unterstützte Verschlüsselungsparameter."));
}

void throwCorrupt(const QString& detail)
{
    throw ImportException(QStringLiteral("Die Datei ist beschädigt (%1).").arg(detail));
}

} // namespace velun::office_crypto
