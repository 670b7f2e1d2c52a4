#pragma once

#include <QByteArray>
#include <QString>

namespace velun {

// Opens a workbook that came as a ZIP container with a password (ZipCrypto or WinZip AES
// entries) and hands back the same entries in a plain ZIP container.
class ZipPassword {
public:
    // Throws ImportException "Falsches Passwort. Bitte überprüfen Sie das Passwort." when the
    // password is rejected, and "Fehler beim Entschlüsseln: " + reason for any other failure.
    // Entries without encryption are copied as they are, so a plain workbook passes.
    static QByteArray decryptXlsxBytes(const QByteArray& bytes, const QString& password);

    static constexpr qint64 maxEntries = 10'000;
    static constexpr qint64 maxEntryBytes = qint64(256) << 20;
    static constexpr qint64 maxTotalBytes = qint64(512) << 20;
};

} // namespace velun
