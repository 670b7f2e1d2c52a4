#pragma once

#include "core/errors/app_exception.h"

#include <QFuture>
#include <QObject>

#include <exception>
#include <utility>

namespace velun {

// Continues `future` on `context`'s thread with its value, or with the text of its failure
// (an AppException's message, else the error's text form). A failure thrown by `onValue`
// itself goes to `onError` as well, so nothing escapes the continuation. Dropped when
// `context` is gone.
template <class T, class OnValue, class OnError>
void whenDone(QFuture<T> future, QObject* context, OnValue onValue, OnError onError)
{
    future.then(context, [onValue = std::move(onValue), onError = std::move(onError)](QFuture<T> done) mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                done.waitForFinished();
                onValue();
            } else {
                done.waitForFinished();
                if (done.resultCount() == 0)
                    throw AppException(QStringLiteral("Vorgang abgebrochen"));
                onValue(done.result());
            }
        } catch (...) {
            onError(errorText(std::current_exception()));
        }
    });
}

} // namespace velun
