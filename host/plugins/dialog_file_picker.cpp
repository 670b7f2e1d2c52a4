#include "dialog_file_picker.h"

#include "core/errors/app_exception.h"
#include "core/platform/plugin_registry.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace velun {

namespace {

QString filterFor(PickFileType type, const QStringList& extensions)
{
    QStringList patterns;
    if (type == PickFileType::Image) {
        patterns = {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.bmp", "*.webp"};
        return QStringLiteral("Bilder (%1)").arg(patterns.join(' '));
    }
    if (extensions.isEmpty())
        return {};
    for (const auto& e : extensions)
        patterns << QStringLiteral("*.") + e;
    return QStringLiteral("Dateien (%1)").arg(patterns.join(' '));
}

} // namespace

void DialogFilePicker::registerWith(PluginRegistrar& registrar)
{
    registrar.publish<FilePicker>(std::make_shared<DialogFilePicker>());
}

QFuture<std::optional<PickedFile>> DialogFilePicker::pickFile(const PickFileOptions& options)
{
    const QString filter = filterFor(options.type, options.type == PickFileType::Custom ? options.allowedExtensions : QStringList{});
    const QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), options.dialogTitle, {}, filter);
    if (path.isEmpty())
        return QtFuture::makeReadyFuture(std::optional<PickedFile>{});
    PickedFile picked{QFileInfo(path).fileName(), path, std::nullopt};
    if (options.withData) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QtFuture::makeExceptionalFuture<std::optional<PickedFile>>(
                std::make_exception_ptr(AppException(QStringLiteral("Datei konnte nicht gelesen werden"))));
        picked.bytes = f.readAll();
    }
    return QtFuture::makeReadyFuture(std::optional<PickedFile>(picked));
}

QFuture<std::optional<QString>> DialogFilePicker::saveFile(const SaveFileOptions& options)
{
    const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), options.dialogTitle,
                                                      options.fileName, filterFor(PickFileType::Custom, options.allowedExtensions));
    if (path.isEmpty())
        return QtFuture::makeReadyFuture(std::optional<QString>{});
    return QtFuture::makeReadyFuture(std::optional<QString>(path));
}

} // namespace velun
