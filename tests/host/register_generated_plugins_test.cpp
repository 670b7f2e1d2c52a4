#include "core/platform/address_book.h"
#include "core/platform/file_picker.h"
#include "core/platform/notifications.h"
#include "core/platform/plugin_registry.h"
#include "core/platform/share.h"
#include "core/platform/url_launcher.h"
#include "main_window.h"
#include "register_generated_plugins.h"

#include <QApplication>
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
    EXPECT_EQ(registry.get<AddressBook>(), nullptr);
}

TEST(MainWindow, KeepsItsFrameWhenTheViewIsInstalled)
{
    PluginRegistry registry;
    MainWindow window;
    window.setGeometry(40, 50, 900, 600);
    window.installApplicationView(registry);
    EXPECT_EQ(window.geometry(), QRect(40, 50, 900, 600));
    EXPECT_NE(window.centralWidget(), nullptr);
    EXPECT_EQ(registry.registrationOrder().size(), 5);
}
