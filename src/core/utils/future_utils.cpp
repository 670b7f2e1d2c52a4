#include "core/utils/future_utils.h"

#include <QCoreApplication>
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

void continueOn(const QFuture<void>& future, QObject* context, std::function<void()> next)
{
    QFuture<void> source(future);
    // then(context, f) hands f to `context` from the thread that finishes the future (the
    // database worker, a pool thread) while the context's own thread may be deleting it that
    // moment: a screen closed while its query ran. The hand-over goes to the application
    // object instead, which outlives every screen, and the context is looked at there, on
    // the thread that deletes it.
    QObject* app = QCoreApplication::instance();
    if (!app || context->thread() != app->thread()) {
        source.then(context, [next = std::move(next)](QFuture<void>) { next(); });
        return;
    }
    source.then(app, [context = QPointer<QObject>(context), next = std::move(next)](QFuture<void>) {
        if (context)
            next();
    });
}

} // namespace detail
} // namespace velun
