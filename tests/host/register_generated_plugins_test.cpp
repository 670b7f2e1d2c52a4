/*
 * Checks that plugin registration fills a registry in a fixed order, and that the main window
 * registers the plugins while installing its view, without losing its geometry or outgrowing the
 * screen. Each test builds its own registry instead of using the shared instance.
 */
#include "core/platform/address_book.h"
#include "core/platform/file_picker.h"
#include "core/platform/notifications.h"
#include "core/platform/plugin_registry.h"
#include "core/platform/share.h"
#include "core/platform/url_launcher.h"
#include "main_window.h"
#include "register_generated_plugins.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace velun;

TEST(RegisterGeneratedPlugins, RegistersInFixedOrderWithoutAddressBook)
{
    PluginRegistry registry;
    RegisterGeneratedPlugins(registry);
    EXPECT_EQ(registry.registrationOrder(),
              (QStringList{"FilePickerPlugin", "LocalNotificationsPlugin", "SharePlugin",
                           "SqliteLibrariesPlugin", "UrlLauncherPlugin"}));
    EXPECT_NE(registry.get<FilePicker>(), nullptr);
    EXPECT_NE(registry.get<Notifications>(), nullptr);
    EXPECT_NE(registry.get<Share>(), nullptr);
    EXPECT_NE(registry.get<UrlLauncher>(), nullptr);
    // An interface with no registered plugin is looked up as null.
    EXPECT_EQ(registry.get<AddressBook>(), nullptr);
}

TEST(MainWindow, KeepsItsFrameWhenTheViewIsInstalled)
{
    PluginRegistry registry;
    MainWindow window;
    // Set before the view goes in, so a resize caused by installing it shows below.
    window.setGeometry(40, 50, 900, 600);
    window.installApplicationView(registry);
    EXPECT_EQ(window.geometry(), QRect(40, 50, 900, 600));
    EXPECT_NE(window.centralWidget(), nullptr);
    // The registry started empty, so these five entries come from installing the view.
    EXPECT_EQ(registry.registrationOrder().size(), 5);
}

// The first window lies inside the screen's free area, however small the screen (the test
// screen is smaller than the preferred 1280x800), also once the view is in.
TEST(MainWindow, FirstWindowFitsTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    PluginRegistry registry;
    MainWindow window;
    window.installApplicationView(registry);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The frame includes title bar and borders, known only once the window is exposed.
    EXPECT_TRUE(area.contains(window.frameGeometry())) << "screen " << area.width() << "x" << area.height()
        << ", window " << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    // and uses the room it has
    EXPECT_GE(window.width(), std::min(1280, area.width() * 9 / 10));
    // An area 600 high asks for at least 480; from 1000 up, 800 is enough.
    EXPECT_GE(window.height(), std::min(800, area.height() * 8 / 10));
}
