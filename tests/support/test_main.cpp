// Test main for the layers below the screens: a QCoreApplication and a temporary HOME, so
// the documents folder and the database file are fresh for every test program.
#include "crash_trace.h"

#include <QCoreApplication>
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
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
