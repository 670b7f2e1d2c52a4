#include "main_window.h"
#include "termination_signals.h"

#include "core/platform/plugin_registry.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velun Manager"));
    // The installed desktop entry and icon belong to this program.
    QApplication::setDesktopFileName(QStringLiteral("velun-manager"));
    QIcon icon;
    for (const int size : {48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/velun-manager-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    QApplication::setQuitOnLastWindowClosed(true);
    velun::quitOnTerminationSignals(&app);
    velun::MainWindow window;
    window.installApplicationView(velun::PluginRegistry::instance());
    window.show();
    return app.exec();
}
