#pragma once

#include "core/platform/file_picker.h"

namespace velun {

class PluginRegistrar;

// File picker and save dialog over QFileDialog.
class DialogFilePicker : public FilePicker {
public:
    static void registerWith(PluginRegistrar& registrar);
    QFuture<std::optional<PickedFile>> pickFile(const PickFileOptions& options) override;
    QFuture<std::optional<QString>> saveFile(const SaveFileOptions& options) override;
};

} // namespace velun
