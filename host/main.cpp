#include "main_window.h"

#include "core/platform/plugin_registry.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velun Manager"));
    // The installed desktop entry and icon belong to this program.
    QApplication::setDesktopFileName(QStringLiteral("velun-manager"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/logos/velun_logo.png")));
    QApplication::setQuitOnLastWindowClosed(true);
    velun::MainWindow window;
    window.installApplicationView(velun::PluginRegistry::instance());
    window.show();
    return app.exec();
}
