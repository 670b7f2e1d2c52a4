// The EncryptionInfo stream on arbitrary bytes: the Standard header and the Agile XML
// descriptor must parse or end in an ImportException. Agile descriptors with a small spin
// count go on through the password check and the package decryption.
#include "core/errors/app_exception.h"
#include "formats/office_crypto/agile_descriptor.h"
#include "formats/office_crypto/office_crypto.h"
#include "formats/office_crypto/standard_encryption_info.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray info(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        velun::StandardEncryptionInfo::parse(info);
    } catch (const velun::AppException&) {
    }
    if (info.size() < 8)
        return 0;
    bool cheap = false;
    try {
        const auto d = velun::AgileDescriptor::parse(QByteArrayView(info).sliced(8));
        cheap = d.passwordKey.number(QStringLiteral("spinCount")) <= 1000;
    } catch (const velun::AppException&) {
    }
    if (cheap && info.startsWith(QByteArrayView("\x04\x00\x04\x00", 4))) {
        static const QByteArray package = QByteArrayLiteral("\x30\0\0\0\0\0\0\0") + QByteArray(5000, 'p');
        try {
            velun::office_crypto::decryptStreams(info, package, QStringLiteral("pw"));
        } catch (const velun::AppException&) {
        }
    }
    return 0;
}
