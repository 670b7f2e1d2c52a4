/*
 * Builds the main window in two steps: the constructor sizes it to the screen, then
 * installApplicationView fills it and registers the plug-ins, with the view already in place.
 */
#include "main_window.h"

#include "app/app_entry.h"
#include "register_generated_plugins.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace velun {

namespace {

const QSize kPreferredSize(1280, 800);
// Title bar and borders, while the window system has not told them yet.
const QMargins kAssumedFrame(4, 36, 4, 4);

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Velun Manager"));
    fitToScreen();
}

void MainWindow::fitToScreen()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        resize(kPreferredSize);
        return;
    }
    const QRect area = screen->availableGeometry();
    // Without a native window, as in the constructor, windowHandle() is null and the assumed frame
    // applies.
    const QMargins known = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QMargins frame = known.isNull() ? kAssumedFrame : known;
    const QRect room = area.marginsRemoved(frame);
    // A free area of 1366x768 less the assumed frame leaves 1358x728, so the window becomes
    // 1280x728.
    QRect r(QPoint(), kPreferredSize.boundedTo(room.size()));
    r.moveCenter(room.center());
    setGeometry(r);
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
