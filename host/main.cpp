#include "main_window.h"

#include "core/platform/plugin_registry.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velun Manager"));
    QApplication::setQuitOnLastWindowClosed(true);
    velun::MainWindow window;
    window.installApplicationView(velun::PluginRegistry::instance());
    window.show();
    return app.exec();
}
