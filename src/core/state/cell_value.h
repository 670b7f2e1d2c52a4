#pragma once

#include "core/state/providers.h"

#include <QFuture>

namespace velun {

// The settled value of an asynchronous cell as a future of the caller's own: ready at once
// when the cell holds data or an error, otherwise fulfilled when the cell settles.
template <class T> QFuture<T> cellValue(ProviderContainer& container, const FutureProvider<T>& p)
{
    return container.future(p);
}

// The same inside a cell's computation: the cell also watches `p`.
template <class T> QFuture<T> watchValue(Ref& ref, const FutureProvider<T>& p)
{
    return ref.watchFuture(p);
}

} // namespace velun
