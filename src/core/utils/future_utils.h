#pragma once

#include "core/errors/app_exception.h"

#include <QFuture>
#include <QObject>

#include <exception>
#include <functional>
#include <utility>

namespace velun {

namespace detail {
// Runs `next` on `context`'s thread once `future` has finished, unless it was cancelled without
// a failure or `context` is gone by then. Not a template, so the continuation machinery is
// compiled once rather than at every caller.
void continueOn(const QFuture<void>& future, QObject* context, std::function<void()> next);
} // namespace detail

// Continues `future` on `context`'s thread with its value, or with the text of its failure
// (an AppException's message, else the error's text form). A failure thrown by `onValue`
// itself goes to `onError` as well, so nothing escapes the continuation. Dropped when
// `context` is gone.
template <class T, class OnValue, class OnError>
void whenDone(QFuture<T> future, QObject* context, OnValue onValue, OnError onError)
{
    detail::continueOn(QFuture<void>(future), context,
        [future, onValue = std::move(onValue), onError = std::move(onError)]() mutable {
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
                onError(errorText(std::current_exception()));
            }
        });
}

} // namespace velun
