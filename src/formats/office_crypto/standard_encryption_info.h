#pragma once

#include <QByteArray>

namespace velun {

// The binary EncryptionInfo of Standard encryption: the header's algorithm and key size and
// the password verifier. Only AES is accepted; short or inconsistent data throws
// ImportException.
struct StandardEncryptionInfo {
    quint32 algorithmId = 0;
    quint32 keySizeBits = 0;
    QByteArray salt;
    QByteArray encryptedVerifier;     // 16 bytes
    quint32 verifierHashSize = 0;     // 1..20
    QByteArray encryptedVerifierHash; // 32 bytes

    static StandardEncryptionInfo parse(QByteArrayView info);
};

} // namespace velun
