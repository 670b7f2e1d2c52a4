#pragma once

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>

namespace velun {

// Saves produced bytes where the user chooses in the save dialog; when the dialog cannot be
// used, into the Downloads folder under a free name, telling the user so.
class FileShareUtils {
public:
    // True when a file was written, false when the user cancelled the dialog (no fallback).
    // A file that could be written nowhere fails the future with an ExportException saying why
    // in German, so callers tell it apart from a cancel. `context` is the screen asking; the
    // Downloads message is shown only while it exists.
    static QFuture<bool> saveOrShare(QObject* context, const QByteArray& bytes, const QString& proposedFileName);

    // How the user learns of a file saved into Downloads and why it went there (`why` ends a
    // sentence after "weil"): installed by the widget layer.
    using DownloadsNotice = std::function<void(
        QObject* context, const QString& fileName, const QString& folder, const QString& why)>;
    static void setDownloadsNotice(DownloadsNotice notice);

    // Starts the system's opener with `path` as its only argument (no shell), without waiting.
    static bool openInSystem(const QString& path);
    // The opener program; "xdg-open" unless replaced (tests).
    static void setOpenCommand(const QString& program);
};

} // namespace velun
