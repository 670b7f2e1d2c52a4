#pragma once

// The building blocks of Office document encryption, shared by reading and writing:
// hashes by name, AES in ECB and CBC mode over zero-padded blocks, and the small byte
// helpers of the standard. Primitives come from OpenSSL libcrypto.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <initializer_list>
#include <memory>

typedef struct evp_md_st EVP_MD;
typedef struct evp_md_ctx_st EVP_MD_CTX;
typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace velun::office_crypto {

// A hash function chosen by its name in the file. One object serves one thread.
class HashFn {
public:
    explicit HashFn(EVP_MD* md); // takes ownership of a fetched digest
    ~HashFn();
    HashFn(HashFn&&) noexcept;
    HashFn& operator=(HashFn&&) = delete;
    HashFn(const HashFn&) = delete;

    int size() const { return size_; }
    const EVP_MD* md() const { return md_; }
    // The digest of the concatenated parts.
    QByteArray operator()(std::initializer_list<QByteArrayView> parts) const;
    // Writes the digest of the concatenated parts into out (size() bytes).
    void digestInto(std::initializer_list<QByteArrayView> parts, unsigned char* out) const;

private:
    EVP_MD* md_;
    EVP_MD_CTX* ctx_;
    int size_;
};

// "SHA1"/"SHA-1", "SHA256"/"SHA-256", "SHA384"/"SHA-384", "SHA512"/"SHA-512", in any case;
// any other name throws ImportException naming it as written.
HashFn hashFn(const QString& name);

// The password key of the standard: H = hash(salt ‖ password), then spinCount rounds of
// H = hash(i ‖ H) with i as 4-byte little-endian.
QByteArray iteratedHash(const HashFn& hash, QByteArrayView salt, QByteArrayView password,
                        quint32 spinCount);

// Exactly n bytes: the input cut, or padded with 0x36.
QByteArray fitLength(QByteArrayView bytes, qsizetype n);

// The password as UTF-16 code units, low byte first, without terminator.
QByteArray utf16le(const QString& text);

// AES-ECB decryption of data zero-padded to whole blocks; the key length picks AES-128/192/256.
QByteArray aesEcb(QByteArrayView data, QByteArrayView key);

// AES-CBC over data zero-padded to whole blocks; decrypts unless encrypt is set.
QByteArray aesCbc(QByteArrayView data, QByteArrayView key, QByteArrayView iv, bool encrypt = false);

// An AES-CBC context kept across many segments under one key.
class AesCbc {
public:
    AesCbc(QByteArrayView key, bool encrypt);
    ~AesCbc();
    AesCbc(const AesCbc&) = delete;
    AesCbc& operator=(const AesCbc&) = delete;

    // Processes data zero-padded to whole blocks, appending the result to out.
    void process(QByteArrayView data, QByteArrayView iv, QByteArray& out);

private:
    EVP_CIPHER_CTX* ctx_;
    bool encrypt_;
};

// HMAC over data with the named hash (used for the package integrity value).
QByteArray hmac(const HashFn& hash, QByteArrayView key, QByteArrayView data);

// False for different lengths, else compares every byte without an early exit.
bool constantTimeEquals(QByteArrayView a, QByteArrayView b);

// Fills n bytes from the system's secure random source.
QByteArray secureRandom(qsizetype n);

// Overwrites a buffer that held key material or the password.
void cleanse(QByteArray& bytes);

// Little-endian 32-bit value as 4 bytes.
QByteArray le32(quint32 v);

// The parameters in the file are of a kind this reader does not handle (too many spins,
// block and key sizes AES does not have).
[[noreturn]] void throwUnsupportedParameters();

// Malformed data: the detail says what, in German, for the message after the caller's prefix.
[[noreturn]] void throwCorrupt(const QString& detail);

} // namespace velun::office_crypto
