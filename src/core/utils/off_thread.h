#pragma once

#include "core/errors/app_exception.h"

#include <QFuture>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <type_traits>
#include <utility>

namespace velun {

// Runs f on a pool thread; a failure reaches the future as thrown (QtConcurrent::run alone
// would wrap it in QUnhandledException).
template <class F>
auto runOffThread(F f) -> QFuture<std::invoke_result_t<F&>>
{
    using R = std::invoke_result_t<F&>;
    return QtConcurrent::run([f = std::move(f)](QPromise<R>& promise) mutable {
        try {
            if constexpr (std::is_void_v<R>)
                f();
            else
                promise.addResult(f());
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

namespace detail {
// Waits for `source` on this (pool) thread: its value, or its failure as thrown.
template <class T>
T awaited(QFuture<T>& source)
{
    source.waitForFinished();
    if constexpr (!std::is_void_v<T>) {
        if (source.resultCount() == 0)
            throw AppException(QStringLiteral("Vorgang abgebrochen"));
        return source.result();
    }
}
} // namespace detail

// Continues `source` with its value on a pool thread, its failure going on as thrown. The pool
// thread waits for the answer instead of QFuture::then attaching to a future that another
// thread may be finishing that moment (Qt 6.4 may then run the continuation twice).
template <class T, class F>
auto thenOffThread(QFuture<T> source, F f)
{
    return runOffThread([source, f = std::move(f)]() mutable {
        if constexpr (std::is_void_v<T>) {
            detail::awaited(source);
            return f();
        } else {
            return f(detail::awaited(source));
        }
    });
}

// `source`'s value, or what `recover` makes of its failure (an onFailed), on a pool thread for
// the same reason as thenOffThread.
template <class T, class F>
QFuture<T> recoverOffThread(QFuture<T> source, F recover)
{
    return runOffThread([source, recover = std::move(recover)]() mutable -> T {
        if constexpr (std::is_invocable_v<F&, const std::exception&>) {
            try {
                return detail::awaited(source);
            } catch (const std::exception& e) {
                return recover(e);
            }
        } else {
            try {
                return detail::awaited(source);
            } catch (...) {
                return recover();
            }
        }
    });
}

} // namespace velun
