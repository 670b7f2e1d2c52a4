// Test main for screens and widgets: a QApplication (offscreen), a temporary HOME, and
// accessibility on, as with a screen reader running.
#include "accessibility_probe.h"
#include "crash_trace.h"
#include "core/access/accessible_interfaces.h"
#include "core/access/keyboard_access.h"
#include "core/widgets/control_character_filter.h"
#include "core/access/tooltip_names.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "velun_assets.h"

int main(int argc, char** argv)
{
    velun::test::installCrashTrace();
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CACHE_HOME", VELUN_TEST_CACHE_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    QApplication app(argc, argv);
    velun::test::activateAccessibility();
    // As the application root does at start.
    velun::installTooltipNames(&app);
    velun::installKeyboardAccess(&app);
    velun::installControlCharacterFilter(&app);
    velun::installAccessibleInterfaces();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
