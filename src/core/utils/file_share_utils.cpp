#include "core/utils/file_share_utils.h"

#include "core/errors/app_exception.h"
#include "core/platform/directories.h"
#include "core/platform/file_picker.h"
#include "core/platform/plugin_registry.h"
#include "core/utils/file_error_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QPromise>
#include <QSaveFile>

#include <cerrno>
#include <optional>
#include <unistd.h>

namespace velun {

namespace {

FileShareUtils::DownloadsNotice& downloadsNotice()
{
    static FileShareUtils::DownloadsNotice notice;
    return notice;
}

QString& openCommand()
{
    static QString command = QStringLiteral("xdg-open");
    return command;
}

// The proposed name without any folder part, so a name made from data cannot point
// elsewhere ("../x.pdf" -> "x.pdf"). Empty when nothing usable is left.
QString baseNameOf(const QString& proposed)
{
    QString name = proposed;
    const int cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

QString extensionOf(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// 0 when the bytes are in place under `path`, else the errno of what failed (-1 when the
// system gave none). Nothing is left under `path` or beside it on a failure.
int writeFile(const QString& path, const QByteArray& bytes)
{
    const auto failed = [] { return errno > 0 ? errno : -1; };
    // The save file would refuse it without saying why.
    if (QFileInfo(path).isDir())
        return EISDIR;
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    // Written through the descriptor, so the cause of a failure is known (the device only
    // keeps the system's English text).
    const int fd = file.handle();
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? failed() : ENOSPC;
            file.cancelWriting();
            return error;
        }
        data += n;
        left -= n;
    }
    // The commit syncs too but does not look at the outcome; a file system that reports a full
    // disk only when the data is flushed would otherwise get a truncated file.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        const int error = failed();
        file.cancelWriting();
        return error;
    }
    errno = 0;
    return file.commit() ? 0 : failed();
}

// liste.pdf -> liste_1.pdf, liste_2.pdf, ...; a name without extension gets the counter at its end.
QString numberedName(const QString& name, int counter)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return name + QLatin1Char('_') + QString::number(counter);
    return name.left(dot) + QLatin1Char('_') + QString::number(counter) + name.mid(dot);
}

// Why a file went to Downloads when the save dialog could not be used.
QString dialogFailedReason()
{
    return QStringLiteral("sich der Speichern-Dialog nicht öffnen ließ.");
}

// Saves into the Downloads folder under a free name and tells the user where and `why` (the
// end of a sentence after "weil"). Nothing when the file is written, else why not.
std::optional<QString> saveToDownloads(const QPointer<QObject>& context, bool hadContext, const QByteArray& bytes,
                                       const QString& name, const QString& why)
{
    try {
        if (name.isEmpty())
            return QStringLiteral("Der vorgeschlagene Dateiname ist ungültig.");
        const QString folder = Directories::downloads();
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            return QStringLiteral("Der Speichern-Dialog ließ sich nicht öffnen, und es gibt keinen Ordner „Downloads“.");
        QString fileName = name;
        for (int counter = 1; QFileInfo::exists(folder + QLatin1Char('/') + fileName); ++counter) {
            if (counter > 100000)
                return QStringLiteral("Im Ordner „Downloads“ ist kein freier Dateiname mehr zu finden.");
            fileName = numberedName(name, counter);
        }
        if (const int error = writeFile(folder + QLatin1Char('/') + fileName, bytes))
            return fileWriteErrorText(error);
        if (hadContext && context && downloadsNotice())
            downloadsNotice()(context.data(), fileName, folder, why);
        return std::nullopt;
    } catch (...) {
        return QStringLiteral("Die Datei konnte nicht gespeichert werden.");
    }
}

// The fallback, failing with its reason.
bool saveToDownloadsOrThrow(const QPointer<QObject>& context, bool hadContext, const QByteArray& bytes,
                            const QString& name)
{
    if (const auto problem = saveToDownloads(context, hadContext, bytes, name, dialogFailedReason()))
        throw ExportException(*problem);
    return true;
}

QFuture<bool> settledNow(const std::function<bool()>& save)
{
    QPromise<bool> promise;
    promise.start();
    try {
        promise.addResult(save());
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
    return promise.future();
}

} // namespace

QFuture<bool> FileShareUtils::saveOrShare(QObject* context, const QByteArray& bytes, const QString& proposedFileName)
{
    const QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    const QString name = baseNameOf(proposedFileName);
    const QString extension = extensionOf(name);
    const auto fallback = [guard, hadContext, bytes, name] {
        return saveToDownloadsOrThrow(guard, hadContext, bytes, name);
    };

    QFuture<std::optional<QString>> dialog;
    try {
        auto picker = PluginRegistry::instance().get<FilePicker>();
        if (!picker)
            return settledNow(fallback);
        SaveFileOptions options;
        options.fileName = name;
        if (!extension.isEmpty())
            options.allowedExtensions = {extension};
        dialog = picker->saveFile(options);
    } catch (...) {
        return settledNow(fallback);
    }

    auto* app = QCoreApplication::instance();
    return dialog
        .then(app,
        [guard, hadContext, bytes, name, extension, fallback](QFuture<std::optional<QString>> answer) {
            try {
                answer.waitForFinished();
            } catch (...) {
                return fallback();
            }
            if (answer.isCanceled() || answer.resultCount() == 0 || !answer.result())
                return false;
            QString path = *answer.result();
            if (!extension.isEmpty() && !path.endsWith(QLatin1Char('.') + extension))
                path += QLatin1Char('.') + extension;
            const int error = writeFile(path, bytes);
            if (error == 0)
                return true;
            // Saved in Downloads after all, the user is told where; if not even that, the
            // reason the chosen place failed is the one that concerns them.
            const QString why
                = QStringLiteral("am gewählten Ort nicht gespeichert werden konnte: ") + fileWriteErrorText(error);
            if (saveToDownloads(guard, hadContext, bytes, name, why))
                throw ExportException(fileWriteErrorText(error));
            return true;
        })
        .onCanceled(app, [] { return false; });
}

void FileShareUtils::setDownloadsNotice(DownloadsNotice notice)
{
    downloadsNotice() = std::move(notice);
}

bool FileShareUtils::openInSystem(const QString& path)
{
    return QProcess::startDetached(openCommand(), {path});
}

void FileShareUtils::setOpenCommand(const QString& program)
{
    openCommand() = program.isEmpty() ? QStringLiteral("xdg-open") : program;
}

} // namespace velun
