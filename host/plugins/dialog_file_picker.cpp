#include "dialog_file_picker.h"

#include "core/errors/app_exception.h"
#include "core/platform/directories.h"
#include "core/platform/plugin_registry.h"
#include "core/utils/chosen_file.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPromise>
#include <QTimer>

#include <functional>
#include <memory>

namespace velun {

namespace {

QString filterFor(PickFileType type, const QStringList& extensions)
{
    QStringList patterns;
    if (type == PickFileType::Image) {
        // Offered only where an installed reader decodes it: WebP, for one, comes as a plug-in.
        const QList<QByteArray> readable = QImageReader::supportedImageFormats();
        for (const char* suffix : {"png", "jpg", "jpeg", "gif", "bmp", "webp"})
            if (readable.contains(suffix))
                patterns << QStringLiteral("*.") + QLatin1String(suffix);
        return QStringLiteral("Bilder (%1)").arg(patterns.join(' '));
    }
    if (extensions.isEmpty())
        return {};
    for (const auto& e : extensions)
        patterns << QStringLiteral("*.") + e;
    return QStringLiteral("Dateien (%1)").arg(patterns.join(' '));
}

// Runs `open` from the event loop. A dialog runs a loop of its own until it closes: opened from
// a button's accessible action, the assistive tool would get no answer to its press meanwhile.
template <typename T>
QFuture<T> fromEventLoop(std::function<QFuture<T>()> open)
{
    auto promise = std::make_shared<QPromise<QFuture<T>>>();
    promise->start();
    QFuture<QFuture<T>> outer = promise->future();
    QTimer::singleShot(0, QCoreApplication::instance(), [promise, open = std::move(open)] {
        try {
            promise->addResult(open());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return outer.unwrap();
}

QFuture<std::optional<PickedFile>> pickNow(const PickFileOptions& options)
{
    const QString filter = filterFor(options.type, options.type == PickFileType::Custom ? options.allowedExtensions : QStringList{});
    const QString path = QFileDialog::getOpenFileName(
        QApplication::activeWindow(), options.dialogTitle, Directories::documents(), filter);
    if (path.isEmpty())
        return QtFuture::makeReadyFuture(std::optional<PickedFile>{});
    PickedFile picked{QFileInfo(path).fileName(), path, std::nullopt};
    if (!options.withData)
        return QtFuture::makeReadyFuture(std::optional<PickedFile>(picked));
    return ChosenFile::read(path).then([picked](const QByteArray& bytes) mutable {
        picked.bytes = bytes;
        return std::optional<PickedFile>(std::move(picked));
    });
}

QFuture<std::optional<QString>> saveNow(const SaveFileOptions& options)
{
    const QString documents = Directories::documents();
    const QString proposed = documents.isEmpty() || options.fileName.contains(u'/')
        ? options.fileName
        : documents + u'/' + options.fileName;
    const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), options.dialogTitle, proposed,
                                                      filterFor(PickFileType::Custom, options.allowedExtensions));
    if (path.isEmpty())
        return QtFuture::makeReadyFuture(std::optional<QString>{});
    return QtFuture::makeReadyFuture(std::optional<QString>(path));
}

} // namespace

void DialogFilePicker::registerWith(PluginRegistrar& registrar)
{
    registrar.publish<FilePicker>(std::make_shared<DialogFilePicker>());
}

QFuture<std::optional<PickedFile>> DialogFilePicker::pickFile(const PickFileOptions& options)
{
    return fromEventLoop<std::optional<PickedFile>>([options] { return pickNow(options); });
}

QFuture<std::optional<QString>> DialogFilePicker::saveFile(const SaveFileOptions& options)
{
    return fromEventLoop<std::optional<QString>>([options] { return saveNow(options); });
}

} // namespace velun
