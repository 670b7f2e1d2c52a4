#include "dialog_file_picker.h"

#include "core/errors/app_exception.h"
#include "core/platform/directories.h"
#include "core/platform/plugin_registry.h"
#include "core/utils/chosen_file.h"
#include "core/utils/future_utils.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMainWindow>
#include <QPointer>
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

// The window a file dialog belongs to: the outermost one, the main window, never the dialog or
// sheet that asked. That one may close while the file dialog is open, and would take it along.
QWidget* dialogParent()
{
    QWidget* window
        = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    while (window && window->parentWidget())
        window = window->parentWidget()->window();
    if (window)
        return window;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(top) && top->isVisible())
            return top;
    }
    return nullptr;
}

// The path chosen in a file dialog, empty when none was. The dialog lives on the heap: should
// its window close all the same, it goes with it, and is not destroyed a second time here.
QString choosePath(QFileDialog::AcceptMode mode, const QString& title, const QString& start, const QString& filter)
{
    QPointer<QFileDialog> dialog = new QFileDialog(dialogParent(), title, start, filter);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QString path = accepted && dialog ? dialog->selectedFiles().value(0) : QString();
    delete dialog.data();
    return path;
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
    const QString path = choosePath(QFileDialog::AcceptOpen, options.dialogTitle, Directories::documents(), filter);
    if (path.isEmpty())
        return QtFuture::makeReadyFuture(std::optional<PickedFile>{});
    PickedFile picked{QFileInfo(path).fileName(), path, std::nullopt};
    if (!options.withData)
        return QtFuture::makeReadyFuture(std::optional<PickedFile>(picked));
    return onUiThread(ChosenFile::read(path)).then([picked](const QByteArray& bytes) mutable {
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
    const QString path = choosePath(QFileDialog::AcceptSave, options.dialogTitle, proposed,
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
