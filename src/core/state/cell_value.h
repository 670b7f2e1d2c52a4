#pragma once

#include "core/state/providers.h"

#include <QFuture>
#include <QPromise>
#include <memory>

namespace velun {

// A future of its own for the settled value of an asynchronous cell: ready at once when the
// cell holds data or an error, otherwise fulfilled when the cell settles. Unlike chaining on
// ProviderContainer::future(), any number of callers may wait this way side by side (a QFuture
// carries only one continuation).
template <class T> QFuture<T> cellValue(ProviderContainer& container, const FutureProvider<T>& p)
{
    const AsyncValue<T> now = container.read(p);
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    // (QtFuture::makeReadyFuture would split a list into several results.)
    if (now.hasData() || now.hasError()) {
        if (now.hasData())
            promise->addResult(now.value());
        else
            promise->setException(now.exception());
        promise->finish();
        return promise->future();
    }
    auto subscription = std::make_shared<ProviderSubscription>();
    *subscription = container.listen(p, nullptr, [&container, &p, promise, subscription] {
        if (promise->future().isFinished())
            return;
        const AsyncValue<T> v = container.read(p);
        if (v.isLoading())
            return;
        if (v.hasData())
            promise->addResult(v.value());
        else
            promise->setException(v.exception());
        promise->finish();
        subscription->close();
    });
    return promise->future();
}

// The same inside a cell's computation: the cell also watches `p`.
template <class T> QFuture<T> watchValue(Ref& ref, const FutureProvider<T>& p)
{
    ref.watch(p);
    return cellValue(ref.container(), p);
}

} // namespace velun
