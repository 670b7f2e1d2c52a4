/*
 * Turns an errno value into a German sentence in two steps. The read and write functions first
 * handle the codes whose meaning depends on the direction, then hand the rest to otherCause(),
 * which tries the shared causes and finally falls back to the number itself. Nothing here reads
 * errno, so callers must pass the value they saved.
 */
#include "core/utils/file_error_text.h"

#include <cerrno>

namespace velun {

namespace {

// Causes that read the same whichever way the file was used.
QString commonCause(int errorNumber)
{
    switch (errorNumber) {
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang.");
    case ENODEV:
    case ENXIO:
    case ENOTCONN:
    case ESTALE:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ETIMEDOUT:
        return QStringLiteral("Der Datenträger ist nicht mehr erreichbar.");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Es sind zu viele Dateien gleichzeitig geöffnet.");
    case ENOMEM:
        return QStringLiteral("Der Arbeitsspeicher reicht nicht aus.");
    case ELOOP:
        return QStringLiteral("Der Pfad verweist im Kreis auf sich selbst.");
    // Empty means no shared sentence fits; otherCause() relies on this to go on to its fallbacks.
    default:
        return {};
    }
}

// A cause that reads the same either way, else the bare number; `noReason` when there is none.
QString otherCause(int errorNumber, const QString& noReason)
{
    const QString common = commonCause(errorNumber);
    if (!common.isEmpty())
        return common;
    // Zero is no error number, so the caller's own sentence is used instead of reporting "Fehler
    // 0".
    if (errorNumber == 0)
        return noReason;
    return QStringLiteral("Das Betriebssystem meldet Fehler %1.").arg(errorNumber);
}

} // namespace

QString fileReadErrorText(int errorNumber)
{
    // These come before the shared causes because writing words them differently: ENOENT here
    // means the file is gone, there that its folder is.
    switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Die Datei ist nicht (mehr) vorhanden.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Keine Berechtigung zum Lesen.");
    case EIO:
        return QStringLiteral("Der Datenträger meldet einen Lesefehler.");
    case EISDIR:
        return QStringLiteral("Das ist ein Ordner, keine Datei.");
    default:
        break;
    }
    return otherCause(errorNumber, QStringLiteral("Das Betriebssystem nennt keinen Grund."));
}

QString fileWriteErrorText(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("Auf dem Datenträger ist kein Platz mehr frei.");
    // Kept apart from ENOSPC: the disk may still have room while the user's quota is used up.
    case EDQUOT:
        return QStringLiteral("Der zugeteilte Speicherplatz auf dem Datenträger ist aufgebraucht.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Keine Berechtigung zum Schreiben.");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case EFBIG:
        return QStringLiteral("Die Datei ist größer, als der Datenträger erlaubt.");
    // Saving creates a file that does not exist yet, so a missing path points to the folder.
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Der Ordner ist nicht (mehr) vorhanden.");
    case EISDIR:
        return QStringLiteral("Unter diesem Namen gibt es bereits einen Ordner.");
    case EIO:
        return QStringLiteral("Der Datenträger meldet einen Schreibfehler.");
    case EINVAL:
    case EILSEQ:
        return QStringLiteral("Der Dateiname ist auf diesem Datenträger nicht zulässig.");
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("Die Datei wird gerade von einem anderen Programm benutzt.");
    default:
        break;
    }
    // A code listed in neither switch, such as EPIPE, ends as a sentence with its bare number;
    // this text is used only for 0.
    return otherCause(errorNumber, QStringLiteral("Die Datei konnte nicht geschrieben werden."));
}

} // namespace velun
