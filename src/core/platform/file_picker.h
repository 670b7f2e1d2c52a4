#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>
#include <optional>

namespace velun {

enum class PickFileType { Any, Custom, Image };

struct PickFileOptions {
    PickFileType type = PickFileType::Any;
    QStringList allowedExtensions; // without dot, for PickFileType::Custom
    bool withData = false;         // contents in memory
    QString dialogTitle;
};

struct PickedFile {
    QString name;                  // file name without folder
    QString path;                  // empty when only the contents are known
    std::optional<QByteArray> bytes;
};

struct SaveFileOptions {
    QString dialogTitle;
    QString fileName;              // proposed name
    QStringList allowedExtensions; // empty: any
};

// The file picker plug-in: choosing one file to read and the save dialog.
// An empty optional means the user cancelled; a failing dialog fails the future.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    virtual QFuture<std::optional<PickedFile>> pickFile(const PickFileOptions& options) = 0;
    virtual QFuture<std::optional<QString>> saveFile(const SaveFileOptions& options) = 0;
};

} // namespace velun
