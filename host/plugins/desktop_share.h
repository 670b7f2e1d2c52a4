#pragma once

#include "core/platform/share.h"

namespace velun {

class PluginRegistrar;

// Present for completeness; the application never shares.
class DesktopShare : public Share {
public:
    static void registerWith(PluginRegistrar& registrar);
    QFuture<void> shareFiles(const QStringList& paths, const QString& text) override;
};

} // namespace velun
