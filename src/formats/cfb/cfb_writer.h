#pragma once

#include <QByteArray>

namespace velun::office_crypto {

// A version-3 compound file (512-byte sectors) holding the streams "EncryptionInfo" and
// "EncryptedPackage" and nothing else. Streams below the 4096-byte cutoff go into the mini
// stream, as readers expect. No DIFAT sectors are written, so at most 109 FAT sectors fit;
// a larger package throws ExportException. The info stream must be below the cutoff.
QByteArray writeCfb(QByteArrayView encryptedPackage, QByteArrayView encryptionInfo);

// Throws the ExportException of writeCfb when streams of these lengths would not fit.
void checkCfbCapacity(qsizetype encryptedPackageLength, qsizetype encryptionInfoLength);

} // namespace velun::office_crypto
