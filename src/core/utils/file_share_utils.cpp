#include "core/utils/file_share_utils.h"

#include "core/errors/app_exception.h"
#include "core/platform/directories.h"
#include "core/platform/file_picker.h"
#include "core/platform/plugin_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>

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

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// liste.pdf -> liste_1.pdf, liste_2.pdf, ...; a name without extension gets the counter at its end.
QString numberedName(const QString& name, int counter)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return name + QLatin1Char('_') + QString::number(counter);
    return name.left(dot) + QLatin1Char('_') + QString::number(counter) + name.mid(dot);
}

bool saveToDownloads(const QPointer<QObject>& context, bool hadContext, const QByteArray& bytes, const QString& name)
{
    try {
        if (name.isEmpty())
            return false;
        const QString folder = Directories::downloads();
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            return false;
        QString fileName = name;
        for (int counter = 1; QFileInfo::exists(folder + QLatin1Char('/') + fileName); ++counter) {
            if (counter > 100000)
                return false;
            fileName = numberedName(name, counter);
        }
        if (!writeFile(folder + QLatin1Char('/') + fileName, bytes))
            return false;
        if (hadContext && context && downloadsNotice())
            downloadsNotice()(context.data(), fileName, folder);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

QFuture<bool> FileShareUtils::saveOrShare(QObject* context, const QByteArray& bytes, const QString& proposedFileName)
{
    const QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    const QString name = baseNameOf(proposedFileName);
    const QString extension = extensionOf(name);
    const auto fallback = [guard, hadContext, bytes, name] { return saveToDownloads(guard, hadContext, bytes, name); };

    QFuture<std::optional<QString>> dialog;
    try {
        auto picker = PluginRegistry::instance().get<FilePicker>();
        if (!picker)
            return QtFuture::makeReadyFuture(fallback());
        SaveFileOptions options;
        options.fileName = name;
        if (!extension.isEmpty())
            options.allowedExtensions = {extension};
        dialog = picker->saveFile(options);
    } catch (...) {
        return QtFuture::makeReadyFuture(fallback());
    }

    auto* app = QCoreApplication::instance();
    return dialog
        .then(app,
              [bytes, extension](const std::optional<QString>& chosen) {
                  if (!chosen)
                      return false;
                  QString path = *chosen;
                  if (!extension.isEmpty() && !path.endsWith(QLatin1Char('.') + extension))
                      path += QLatin1Char('.') + extension;
                  if (!writeFile(path, bytes))
                      throw AppException(QStringLiteral("Datei konnte nicht geschrieben werden"));
                  return true;
              })
        .onFailed(app, [fallback] { return fallback(); })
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
