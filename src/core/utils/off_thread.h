#pragma once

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

} // namespace velun
