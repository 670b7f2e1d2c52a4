#pragma once

// Password-protected Office files (a compound file holding the streams "EncryptionInfo" and
// "EncryptedPackage"): recognising, decrypting (Standard AES and Agile) and encrypting
// (Agile, AES-256, SHA-512). Pure functions without shared state: safe on any thread.

#include <QByteArray>
#include <QString>

namespace velun::office_crypto {

// True when the bytes begin with the compound-file signature; any compound file counts.
bool isEncryptedOfficeFile(QByteArrayView bytes);

// The plain package of an encrypted file. Throws ImportException with a German message for
// a wrong password, an unsupported scheme or a damaged file.
QByteArray decryptOfficeFile(const QByteArray& bytes, const QString& password);

// Decrypts the two streams of an encrypted file (the part after the compound file).
QByteArray decryptStreams(QByteArrayView encryptionInfo, QByteArrayView encryptedPackage,
                          const QString& password);

// The package in Agile encryption inside a version-3 compound file. Throws ExportException
// when the result would not fit the 109 FAT sectors of the compound-file header.
QByteArray encryptOfficeFile(QByteArrayView package, const QString& password);

} // namespace velun::office_crypto
