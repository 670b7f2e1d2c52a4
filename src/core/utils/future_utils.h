#pragma once

#include "core/errors/app_exception.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace velun {

namespace detail {
// Runs `next` on `context`'s thread once `future` has finished (at once when it has finished and
// this is that thread), unless `context` is gone by then. Race-free against the thread that
// finishes the future, unlike QFuture::then (see onUiThread).
void whenSettled(const QFuture<void>& future, QObject* context, std::function<void()> next);

// As whenSettled, but not for a future cancelled without a failure. Not a template, so the
// continuation machinery is compiled once rather than at every caller.
void continueOn(const QFuture<void>& future, QObject* context, std::function<void()> next);

[[noreturn]] void throwContextGone();

// Keeps the callable's own parameter list: QFuture::then and onFailed read it to decide what
// they pass.
template <class F, class R, class... A>
struct WhileAlive {
    QPointer<QObject> context;
    mutable F f;
    R operator()(A... args) const
    {
        if (!context) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                throwContextGone();
        }
        return f(std::forward<A>(args)...);
    }
};

// The result and parameters of a call operator, const or not.
template <class R, class... A>
struct CallOf {
};
template <class C, class R, class... A>
CallOf<R, A...> callOf(R (C::*)(A...) const);
template <class C, class R, class... A>
CallOf<R, A...> callOf(R (C::*)(A...));

template <class F, class R, class... A>
WhileAlive<F, R, A...> makeWhileAlive(QObject* context, F f, CallOf<R, A...>)
{
    return { QPointer<QObject>(context), std::move(f) };
}
} // namespace detail

// The object continuations are handed to: it lives as long as the application.
QObject* uiContext();

// then(context, f) hands f to `context` from the thread that finishes the future, while the
// context's own thread may be deleting it that moment. Written as
// `future.then(uiContext(), whileAlive(this, f))`, the hand-over goes to the application and
// `this` is looked at on its own thread: f is skipped once it is gone (a continuation that
// would give a value fails instead, so nothing waits on it for ever). Only on a future that
// this thread finishes; one of the worker or the pool goes through onUiThread first.
template <class F>
auto whileAlive(QObject* context, F f)
{
    return detail::makeWhileAlive(context, std::move(f), decltype(detail::callOf(&F::operator()))());
}

// The same outcome (value, failure or cancellation), told on the UI thread. Qt 6.4 runs a
// continuation twice when QFuture::then attaches it while another thread finishes the future:
// it runs it as already finished, keeps it, and the finishing thread runs it again, with a
// promise already handed on (a crash). A future that the database worker or a pool thread
// finishes is therefore continued from the UI thread through this, never by then() directly.
template <class T>
QFuture<T> onUiThread(QFuture<T> source)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> told = promise->future();
    promise->start();
    detail::whenSettled(QFuture<void>(source), uiContext(), [source, promise]() mutable {
        try {
            source.waitForFinished();
            if (source.isCanceled())
                promise->future().cancel();
            else if constexpr (!std::is_void_v<T>) {
                if (source.resultCount() > 0)
                    promise->addResult(source.result());
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return told;
}

// Continues `future` on `context`'s thread with its value, or with its failure itself, so the
// caller can tell where it came from. A failure thrown by `onValue` goes to `onFailure` as well.
// Dropped when `context` is gone.
template <class T, class OnValue, class OnFailure>
void whenDoneOrFailed(QFuture<T> future, QObject* context, OnValue onValue, OnFailure onFailure)
{
    detail::continueOn(QFuture<void>(future), context,
        [future, onValue = std::move(onValue), onFailure = std::move(onFailure)]() mutable {
            try {
                future.waitForFinished();
                if constexpr (std::is_void_v<T>) {
                    onValue();
                } else {
                    if (future.resultCount() == 0)
                        throw AppException(QStringLiteral("Vorgang abgebrochen"));
                    onValue(future.result());
                }
            } catch (...) {
                onFailure(std::current_exception());
            }
        });
}

// Continues `future` on `context`'s thread with its value, or with the text of its failure
// (an AppException's message, else the error's text form). A failure thrown by `onValue`
// itself goes to `onError` as well, so nothing escapes the continuation. Dropped when
// `context` is gone.
template <class T, class OnValue, class OnError>
void whenDone(QFuture<T> future, QObject* context, OnValue onValue, OnError onError)
{
    whenDoneOrFailed(std::move(future), context, std::move(onValue),
        [onError = std::move(onError)](std::exception_ptr failure) mutable { onError(errorText(failure)); });
}

} // namespace velun
