#include "core/utils/future_utils.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QFutureInterface>
#include <QPromise>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// A worker that finishes an answer as QFutureInterface<T>::reportFinished does, marking it
// finished and then running its continuation, but is held up between the two (a busy machine).
struct HeldUpAnswer : QFutureInterface<int> {
    void finishHeldUp(std::atomic<bool>& markedFinished)
    {
        reportResult(1);
        QFutureInterfaceBase::reportFinished();
        markedFinished = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        runContinuation();
    }
};

// Waiting for an answer in just that moment: it is told exactly once. Qt's then() ran the
// continuation as already finished, kept it, and the worker ran it again with its promise
// already handed on: a crash on the UI thread.
TEST(WhenDone, AnAnswerFinishedWhileItIsAwaitedIsToldOnce)
{
    QObject context;
    int told = 0;
    int relayed = 0;
    for (int round = 0; round < 2; ++round) {
        HeldUpAnswer answer;
        answer.reportStarted();
        std::atomic<bool> markedFinished = false;
        std::thread worker([&] { answer.finishHeldUp(markedFinished); });
        while (!markedFinished) {
        }
        if (round == 0)
            whenDone(answer.future(), &context, [&](int v) { told += v; }, [](const QString&) {});
        else
            onUiThread(answer.future()).then(uiContext(), [&](int v) { relayed += v; });
        worker.join();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(told, 1);
    EXPECT_EQ(relayed, 1);
}

// The outcome handed to the UI thread is the answer's own: its value, its failure, its
// cancellation, also for an answer that had ended before.
TEST(WhenDone, HandedToTheUiThreadKeepsValueFailureAndCancellation)
{
    std::shared_ptr<QPromise<int>> value, failure, cancelled;
    QFuture<int> v = onUiThread(pendingAnswer(value));
    QFuture<int> f = onUiThread(pendingAnswer(failure));
    QFuture<int> c = onUiThread(pendingAnswer(cancelled));
    finishOffThread(value, 5);
    std::thread([failure] {
        failure->setException(std::make_exception_ptr(AppException(u"kaputt"_s)));
        failure->finish();
    }).join();
    std::thread([cancelled] {
        cancelled->future().cancel();
        cancelled->finish();
    }).join();
    ASSERT_TRUE(test::processEventsUntil([&] { return v.isFinished() && f.isFinished() && c.isFinished(); }));
    EXPECT_EQ(v.result(), 5);
    EXPECT_THROW(f.waitForFinished(), AppException);
    EXPECT_TRUE(c.isCanceled());
    EXPECT_EQ(c.resultCount(), 0);
    // Already ended: told at once on this thread.
    EXPECT_EQ(onUiThread(QtFuture::makeReadyFuture(9)).result(), 9);
}
