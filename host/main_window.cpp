#include "main_window.h"

#include "app/app_entry.h"
#include "register_generated_plugins.h"

namespace velun {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Velun Manager"));
    resize(1280, 800);
}

void MainWindow::installApplicationView(PluginRegistry& registry)
{
    QWidget* view = createApplicationView(registry, this);
    const QRect frame = geometry();
    setCentralWidget(view);
    setGeometry(frame);
    RegisterGeneratedPlugins(registry);
}

} // namespace velun
