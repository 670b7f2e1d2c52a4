#include "store_instance.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace velun;

// Two starts on one store where no folder takes a socket file (no runtime folder, a temporary
// folder that takes nothing): the first copy listens all the same and the second hands over.
TEST(StoreInstance, HandsOverWithNoFolderForTheSocket)
{
    struct Environment {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        const QByteArray temporary = qgetenv("TMPDIR");
        Environment()
        {
            qunsetenv("XDG_RUNTIME_DIR");
            qputenv("TMPDIR", "/proc"); // takes no new file, not even from root
        }
        ~Environment()
        {
            if (hadRuntime)
                qputenv("XDG_RUNTIME_DIR", runtime);
            qputenv("TMPDIR", temporary);
        }
    } noFolder;
    ASSERT_FALSE(QTemporaryDir().isValid());

    const QString store = test::freshDir(QStringLiteral("store-instance")) + QStringLiteral("/harnwick_manager.sqlite");
    StoreInstance first(store);
    ASSERT_EQ(first.claim(), StoreInstance::Claim::First);
    QSignalSpy asked(&first, &StoreInstance::activationRequested);

    // The second start runs beside this thread's event loop, which answers for the first copy.
    std::atomic<int> second { -1 };
    std::thread start([&] { second = int(StoreInstance(store).claim()); });
    test::processEventsUntil([&] { return second != -1; }, 2 * StoreInstance::answerWaitMs);
    start.join();
    EXPECT_EQ(second, int(StoreInstance::Claim::HandedOver));
    EXPECT_EQ(asked.count(), 1);
}
