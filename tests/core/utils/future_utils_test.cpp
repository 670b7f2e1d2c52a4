#include "core/utils/future_utils.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QPromise>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace velun;
using namespace Qt::StringLiterals;

// A future finished on another thread, as the database worker finishes its answers.
static QFuture<int> pendingAnswer(std::shared_ptr<QPromise<int>>& promise)
{
    promise = std::make_shared<QPromise<int>>();
    promise->start();
    return promise->future();
}

static void finishOffThread(const std::shared_ptr<QPromise<int>>& promise, int value)
{
    std::thread([promise, value] {
        promise->addResult(value);
        promise->finish();
    }).join();
}

TEST(WhileAlive, ContinuesOnTheUiThreadWithTheValueWhileTheContextLives)
{
    std::shared_ptr<QPromise<int>> promise;
    QObject context;
    int got = 0;
    QThread* ranOn = nullptr;
    pendingAnswer(promise).then(uiContext(), whileAlive(&context, [&](int v) {
        got = v;
        ranOn = QThread::currentThread();
    }));
    finishOffThread(promise, 7);
    ASSERT_TRUE(test::processEventsUntil([&] { return got != 0; }));
    EXPECT_EQ(got, 7);
    EXPECT_EQ(ranOn, qApp->thread());
}

// A screen closed while its query ran: nothing of it is touched, and a continuation that would
// give a value fails, so a chain behind it ends instead of waiting.
TEST(WhileAlive, SkipsOnceTheContextIsGoneAndFailsAValueContinuation)
{
    std::shared_ptr<QPromise<int>> first, second;
    auto* screen = new QObject;
    bool touched = false;
    pendingAnswer(first).then(uiContext(), whileAlive(screen, [&](int) { touched = true; }));
    QFuture<int> chained =
        pendingAnswer(second).then(uiContext(), whileAlive(screen, [&](int v) { touched = true; return v; }));
    QString failure;
    QObject keeper;
    chained.onFailed(uiContext(), whileAlive(&keeper, [&](const AppException& e) {
        failure = e.message();
        return 0;
    }));
    delete screen;
    finishOffThread(first, 1);
    finishOffThread(second, 2);
    ASSERT_TRUE(test::processEventsUntil([&] { return chained.isFinished() && !failure.isEmpty(); }));
    EXPECT_FALSE(touched);
    EXPECT_EQ(failure, u"Vorgang abgebrochen"_s);
}

// Answers finishing on pool threads while their screens are deleted on the UI thread, over and
// over: the screens are only looked at on the UI thread, so none is reached after its end.
TEST(WhileAlive, AnswersRacingTheirScreensEndNeverReachADeletedScreen)
{
    int reachedAfterDelete = 0;
    int finished = 0;
    constexpr int rounds = 300;
    for (int i = 0; i < rounds; ++i) {
        auto* screen = new QObject;
        const bool deletedAtOnce = i % 3 != 0;
        auto promise = std::make_shared<QPromise<int>>();
        promise->start();
        promise->future()
            .then(uiContext(), whileAlive(screen, [&reachedAfterDelete, screen, deletedAtOnce](int) {
                      screen->setObjectName(u"reached"_s);
                      reachedAfterDelete += deletedAtOnce;
                  }))
            .then(uiContext(), [&finished] { ++finished; });
        std::thread worker([promise, i] {
            if (i % 2)
                std::this_thread::yield();
            promise->addResult(i);
            promise->finish();
        });
        if (deletedAtOnce)
            delete screen;
        else
            screen->deleteLater();
        worker.join();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(test::processEventsUntil([&] { return finished == rounds; }));
    EXPECT_EQ(reachedAfterDelete, 0);
}
