/*
 * Reads the header fields and the password verifier of a Standard EncryptionInfo into a plain
 * struct. parse jumps to fixed header offsets, checks the algorithm, and only then follows the
 * stored header size to the verifier. From there the order of reads matters, since each take moves
 * the cursor on.
 */
#include "formats/office_crypto/standard_encryption_info.h"

#include "core/errors/app_exception.h"
#include "formats/office_crypto/office_crypto_primitives.h"

#include <QtEndian>

namespace velun {

namespace {

// Reads forward through the stream, refusing every read past its end.
class Cursor {
public:
    explicit Cursor(QByteArrayView data, qint64 pos = 0) : data_(data), pos_(pos) {}
    QByteArrayView take(qint64 n)
    {
        // Comparing n with the bytes left avoids a sum that could overflow. pos_ is tested first
        // because seek accepts positions past the end.
        if (n < 0 || pos_ > data_.size() || n > data_.size() - pos_)
            office_crypto::throwCorrupt(QStringLiteral("EncryptionInfo ist zu kurz"));
        const QByteArrayView v = data_.sliced(pos_, n);
        pos_ += n;
        return v;
    }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4).data()); }
    void seek(qint64 pos) { pos_ = pos; }

private:
    QByteArrayView data_;
    qint64 pos_;
};

} // namespace

StandardEncryptionInfo StandardEncryptionInfo::parse(QByteArrayView info)
{
    StandardEncryptionInfo s;
    Cursor c(info, 8);
    const quint32 headerSize = c.u32();
    c.seek(20);
    s.algorithmId = c.u32();
    c.seek(28);
    s.keySizeBits = c.u32();
    if (s.algorithmId != 0x660E && s.algorithmId != 0x660F && s.algorithmId != 0x6610)
        throw ImportException(QStringLiteral(
            "Nicht unterstützter Verschlüsselungsalgorithmus — nur AES wird unterstützt "
            "(RC4-Dateien bitte in Excel neu speichern)."));
    // The header starts at byte 12, so a size of 140 puts the salt size at 152. In qint64 a huge
    // size cannot wrap back into the data.
    c.seek(12 + qint64(headerSize));
    const quint32 saltSize = c.u32();
    s.salt = c.take(saltSize).toByteArray();
    s.encryptedVerifier = c.take(16).toByteArray();
    s.verifierHashSize = c.u32();
    // A SHA-1 verifier hash has 20 bytes; a size of 0 would accept every password.
    if (s.verifierHashSize == 0 || s.verifierHashSize > 20)
        office_crypto::throwCorrupt(QStringLiteral("ungültige Prüfsummenlänge"));
    s.encryptedVerifierHash = c.take(32).toByteArray();
    return s;
}

} // namespace velun
