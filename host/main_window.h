#pragma once

#include <QMainWindow>

namespace velun {

class PluginRegistry;

// The program's only window; closing it ends the program. It opens fitting the screen.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Puts the application's view into the window, keeping the window's own size and
    // place, then registers the plug-ins.
    void installApplicationView(PluginRegistry& registry);

private:
    // 1280x800, or less where the screen's free area (without task bars) is smaller, centred in it.
    void fitToScreen();
};

} // namespace velun
