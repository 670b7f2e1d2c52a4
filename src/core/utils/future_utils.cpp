#include "core/utils/future_utils.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPointer>
#include <QThread>

namespace velun {

QObject* uiContext()
{
    return QCoreApplication::instance();
}

namespace detail {

void throwContextGone()
{
    throw AppException(QStringLiteral("Vorgang abgebrochen"));
}

void whenSettled(const QFuture<void>& future, QObject* context, std::function<void()> next)
{
    if (future.isFinished() && context->thread() == QThread::currentThread()) {
        next();
        return;
    }
    // A watcher hears the end under the future's own lock, so it is told once whichever thread
    // finishes the future and whenever; it goes with the context.
    auto* watcher = new QFutureWatcher<void>;
    QObject::connect(context, &QObject::destroyed, watcher, [watcher] {
        // Not yet told, so not in its own call: it lets go of the future at once. Left for a
        // later turn, it would still be watching when the program ends, and a promise dropped
        // with the last posted events would post to it under the lock that teardown holds.
        if (watcher->isFinished())
            watcher->deleteLater();
        else
            delete watcher;
    });
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, context = QPointer<QObject>(context),
                                                                       next = std::move(next)]() mutable {
        if (!next)
            return;
        const std::function<void()> call = std::exchange(next, nullptr);
        watcher->deleteLater();
        if (context)
            call();
    });
    watcher->setFuture(future);
    if (context->thread() != watcher->thread())
        watcher->moveToThread(context->thread());
}

void continueOn(const QFuture<void>& future, QObject* context, std::function<void()> next)
{
    whenSettled(future, context, [future, next = std::move(next)]() mutable {
        try {
            QFuture<void>(future).waitForFinished();
        } catch (...) {
            next(); // the failure is the caller's to read
            return;
        }
        if (!future.isCanceled())
            next();
    });
}

} // namespace detail
} // namespace velun
