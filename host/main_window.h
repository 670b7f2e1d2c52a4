#pragma once

#include <QMainWindow>

namespace velun {

class PluginRegistry;

// The program's only window; closing it ends the program.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Puts the application's view into the window, keeping the window's own size and
    // place, then registers the plug-ins.
    void installApplicationView(PluginRegistry& registry);
};

} // namespace velun
