#pragma once

// State cells: values computed on first read, recomputed when a cell they watch changes or
// when a writer invalidates them, cached for the whole run by one ProviderContainer.
//
//   inline const Provider<int> answerProvider{"answerProvider", [](Ref&) { return 42; }};
//   inline const FutureProvider<SettingsData> settingsProvider{"settingsProvider",
//       [](Ref& ref) { return ref.watch(databaseProvider)->getSettings(); }};
//
// Every cell lives on the user-interface thread.

#include "core/state/async_value.h"
#include "core/state/state_notifier.h"
#include "core/errors/app_exception.h"
#include "core/utils/future_utils.h"

#include <QFuture>
#include <QPromise>
#include <QObject>
#include <QPointer>
#include <QString>

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace velun {

class ProviderContainer;
class Ref;
class ProviderBase;

namespace detail {

class CellBase {
public:
    explicit CellBase(const ProviderBase* provider) : provider(provider) {}
    virtual ~CellBase() = default;

    // Runs the provider's computation; returns whether the visible value changed.
    virtual bool compute(Ref& ref) = 0;

    const ProviderBase* provider;
    bool dirty = true;
    bool computing = false;
    std::set<CellBase*> dependencies;
    std::set<CellBase*> dependents;
    std::vector<std::function<void()>> disposers;
};

} // namespace detail

class ProviderBase {
public:
    explicit ProviderBase(QString name) : name_(std::move(name)) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;
    const QString& name() const { return name_; }
    virtual std::unique_ptr<detail::CellBase> createCell(ProviderContainer& container) const = 0;

private:
    QString name_;
};

// A synchronous cell.
template <class T>
class Provider : public ProviderBase {
public:
    using Value = T;
    using Result = T;
    using Compute = std::function<T(Ref&)>;
    Provider(QString name, Compute compute) : ProviderBase(std::move(name)), compute_(std::move(compute)) {}
    std::unique_ptr<detail::CellBase> createCell(ProviderContainer& container) const override;
    std::unique_ptr<detail::CellBase> createCell(ProviderContainer& container, Compute compute) const;

private:
    Compute compute_;
};

// An asynchronous cell: its computation returns a future; readers see an AsyncValue.
template <class T>
class FutureProvider : public ProviderBase {
public:
    using Value = AsyncValue<T>;
    using Result = QFuture<T>;
    using Compute = std::function<QFuture<T>(Ref&)>;
    FutureProvider(QString name, Compute compute) : ProviderBase(std::move(name)), compute_(std::move(compute)) {}
    std::unique_ptr<detail::CellBase> createCell(ProviderContainer& container) const override;
    std::unique_ptr<detail::CellBase> createCell(ProviderContainer& container, Compute compute) const;

private:
    Compute compute_;
};

// A cell holding a StateNotifier; watching it yields the notifier's state.
template <class N>
class NotifierProvider : public ProviderBase {
public:
    using Notifier = N;
    using Value = typename N::State;
    using Result = std::unique_ptr<N>;
    using Compute = std::function<std::unique_ptr<N>(Ref&)>;
    NotifierProvider(QString name, Compute compute) : ProviderBase(std::move(name)), compute_(std::move(compute)) {}
    std::unique_ptr<detail::CellBase> createCell(ProviderContainer& container) const override;
    std::unique_ptr<detail::CellBase> createCell(ProviderContainer& container, Compute compute) const;

private:
    Compute compute_;
};

template <class S>
using StateProvider = NotifierProvider<StateController<S>>;

// One cell per key, created on first request; equal keys share one cell.
template <class P, class Key>
class ProviderFamily {
public:
    using Compute = std::function<typename P::Result(Ref&, const Key&)>;
    ProviderFamily(QString name, Compute compute) : name_(std::move(name)), compute_(std::move(compute)) {}

    const P& operator()(const Key& key) const
    {
        auto it = members_.find(key);
        if (it == members_.end()) {
            auto compute = compute_;
            auto p = std::make_unique<P>(name_, [compute, key](Ref& ref) { return compute(ref, key); });
            it = members_.emplace(key, std::move(p)).first;
        }
        return *it->second;
    }

private:
    QString name_;
    Compute compute_;
    mutable std::map<Key, std::unique_ptr<P>> members_;
};

// A listener's registration; closing it (or destroying its context object) ends it.
class ProviderSubscription {
public:
    ProviderSubscription() = default;
    ProviderSubscription(ProviderContainer* container, const ProviderBase* provider, int id)
        : container_(container), provider_(provider), id_(id) {}
    void close();

private:
    QPointer<ProviderContainer> container_;
    const ProviderBase* provider_ = nullptr;
    int id_ = 0;
};

class ProviderContainer : public QObject {
    Q_OBJECT
public:
    explicit ProviderContainer(QObject* parent = nullptr);
    ~ProviderContainer() override;

    template <class T> T read(const Provider<T>& p);
    template <class T> AsyncValue<T> read(const FutureProvider<T>& p);
    template <class N> typename N::State read(const NotifierProvider<N>& p);
    template <class N> N& notifier(const NotifierProvider<N>& p);
    // The future of the asynchronous cell's current computation.
    template <class T> QFuture<T> future(const FutureProvider<T>& p);

    // Marks the cell (and everything that watches it) for recomputation on next read.
    void invalidate(const ProviderBase& p);
    template <class P> auto refresh(const P& p)
    {
        invalidate(p);
        return read(p);
    }

    // Calls `listener` whenever the cell's value changes; dropped with `context`.
    ProviderSubscription listen(const ProviderBase& p, QObject* context, std::function<void()> listener);

    // Replaces a cell's computation; call before the cell is first read.
    template <class P> void overrideWith(const P& p, typename P::Compute compute);

    bool exists(const ProviderBase& p) const { return cells_.count(&p) > 0; }
    // Runs every cell's disposers (newest first) and drops all values.
    void dispose();
    bool isDisposed() const { return disposed_; }

    // Internals used by Ref and the cells.
    detail::CellBase& cellFor(const ProviderBase& p);
    void ensureFresh(detail::CellBase& cell);
    void addDependency(detail::CellBase& dependent, detail::CellBase& dependency);
    void valueChanged(detail::CellBase& cell);
    void removeListener(const ProviderBase* p, int id);

private:
    struct Listener {
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void()> callback;
    };

    void markDependentsDirty(detail::CellBase& cell);
    void notifyListeners(const ProviderBase* p);
    void scheduleFlush();
    void flush();
    void runDisposers(detail::CellBase& cell);
    bool recompute(detail::CellBase& cell);

    std::map<const ProviderBase*, std::unique_ptr<detail::CellBase>> cells_;
    std::vector<const ProviderBase*> creationOrder_;
    std::map<const ProviderBase*, std::function<std::unique_ptr<detail::CellBase>()>> overrides_;
    std::map<const ProviderBase*, std::map<int, Listener>> listeners_;
    int nextListenerId_ = 1;
    bool flushScheduled_ = false;
    bool disposed_ = false;
};

// What a computation sees: reading other cells, recording those it watches.
class Ref {
public:
    Ref(ProviderContainer& container, detail::CellBase& cell) : container_(container), cell_(cell) {}

    template <class P> auto watch(const P& p)
    {
        auto& dep = container_.cellFor(p);
        container_.addDependency(cell_, dep);
        return container_.read(p);
    }
    template <class P> auto read(const P& p) { return container_.read(p); }
    template <class N> N& notifier(const NotifierProvider<N>& p) { return container_.notifier(p); }
    template <class T> QFuture<T> watchFuture(const FutureProvider<T>& p)
    {
        auto& dep = container_.cellFor(p);
        container_.addDependency(cell_, dep);
        return container_.future(p);
    }
    void invalidate(const ProviderBase& p) { container_.invalidate(p); }
    // Runs when this computation's value is replaced or the container is disposed.
    void onDispose(std::function<void()> fn) { cell_.disposers.push_back(std::move(fn)); }
    ProviderContainer& container() { return container_; }

private:
    ProviderContainer& container_;
    detail::CellBase& cell_;
};

namespace detail {

template <class T>
class ValueCell : public CellBase {
public:
    ValueCell(const ProviderBase* p, std::function<T(Ref&)> compute) : CellBase(p), compute_(std::move(compute)) {}
    bool compute(Ref& ref) override
    {
        T next = compute_(ref);
        bool changed = true;
        if constexpr (std::equality_comparable<T>)
            changed = !value_ || !(*value_ == next);
        value_ = std::move(next);
        return changed;
    }
    const T& value() const { return *value_; }

private:
    std::function<T(Ref&)> compute_;
    std::optional<T> value_;
};

template <class T>
class FutureCell : public CellBase {
public:
    FutureCell(const ProviderBase* p, ProviderContainer& container, std::function<QFuture<T>(Ref&)> compute)
        : CellBase(p), container_(container), compute_(std::move(compute)) {}
    ~FutureCell() override
    {
        // Waiters of a computation that never ends hear of it instead of waiting for ever.
        failWaiters(std::make_exception_ptr(AppException(QStringLiteral("Vorgang abgebrochen"))));
    }

    bool compute(Ref& ref) override
    {
        const int generation = ++generation_;
        std::optional<T> previous;
        if (value_.hasValue())
            previous = value_.value();
        QFuture<T> source;
        try {
            source = compute_(ref);
        } catch (...) {
            pending_ = false;
            value_ = AsyncValue<T>::error(errorText(std::current_exception()), std::current_exception(), previous);
            settleWaiters();
            return true;
        }
        value_ = AsyncValue<T>::loading(previous);
        pending_ = true;
        std::weak_ptr<int> alive = alive_;
        computing_ = true;
        // The cell alone continues the source (a QFuture carries only one continuation);
        // readers get futures of their own from future().
        detail::continueOn(QFuture<void>(source), &container_, [this, alive, generation, f = source]() mutable {
            if (alive.expired())
                return;
            if (computing_) {
                // A future that was ready at once: its listeners would read this cell while
                // it is still computing, so it settles from the event loop instead.
                QMetaObject::invokeMethod(
                    &container_,
                    [this, alive, generation, f]() mutable {
                        if (!alive.expired())
                            settle(generation, f);
                    },
                    Qt::QueuedConnection);
            } else {
                settle(generation, f);
            }
        });
        computing_ = false;
        return true;
    }

    const AsyncValue<T>& value() const { return value_; }

    // A future of the caller's own for the value this cell settles to next (at once when it
    // has settled). Any number of callers may continue theirs.
    QFuture<T> future()
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        waiters_.push_back(promise);
        if (!pending_)
            settleWaiters();
        return promise->future();
    }

private:
    void settle(int generation, QFuture<T>& f)
    {
        if (generation != generation_)
            return; // a newer computation replaced this one
        std::optional<T> previous;
        if (value_.hasValue())
            previous = value_.value();
        try {
            f.waitForFinished();
            if (f.resultCount() == 0)
                throw AppException(QStringLiteral("Vorgang abgebrochen"));
            value_ = AsyncValue<T>::data(f.result());
        } catch (...) {
            value_ = AsyncValue<T>::error(errorText(std::current_exception()), std::current_exception(), previous);
        }
        pending_ = false;
        settleWaiters();
        container_.valueChanged(*this);
    }

    void settleWaiters()
    {
        if (value_.hasData()) {
            auto waiters = std::move(waiters_);
            waiters_.clear();
            for (auto& w : waiters) {
                w->addResult(value_.value());
                w->finish();
            }
        } else if (value_.hasError()) {
            failWaiters(value_.exception());
        }
    }

    void failWaiters(std::exception_ptr e)
    {
        auto waiters = std::move(waiters_);
        waiters_.clear();
        for (auto& w : waiters) {
            w->setException(e);
            w->finish();
        }
    }

    ProviderContainer& container_;
    std::function<QFuture<T>(Ref&)> compute_;
    AsyncValue<T> value_;
    std::vector<std::shared_ptr<QPromise<T>>> waiters_;
    int generation_ = 0;
    bool computing_ = false;
    bool pending_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // continuations outlive a disposed cell
};

template <class N>
class NotifierCell : public CellBase {
public:
    NotifierCell(const ProviderBase* p, ProviderContainer& container, std::function<std::unique_ptr<N>(Ref&)> compute)
        : CellBase(p), container_(container), compute_(std::move(compute)) {}

    bool compute(Ref& ref) override
    {
        notifier_ = compute_(ref);
        notifier_->setChangeCallback([this] { container_.valueChanged(*this); });
        return true;
    }
    N& notifier() { return *notifier_; }

private:
    ProviderContainer& container_;
    std::function<std::unique_ptr<N>(Ref&)> compute_;
    std::unique_ptr<N> notifier_;
};

} // namespace detail

// ---- template definitions ----

template <class T>
std::unique_ptr<detail::CellBase> Provider<T>::createCell(ProviderContainer& c) const
{
    return createCell(c, compute_);
}
template <class T>
std::unique_ptr<detail::CellBase> Provider<T>::createCell(ProviderContainer&, Compute compute) const
{
    return std::make_unique<detail::ValueCell<T>>(this, std::move(compute));
}
template <class T>
std::unique_ptr<detail::CellBase> FutureProvider<T>::createCell(ProviderContainer& c) const
{
    return createCell(c, compute_);
}
template <class T>
std::unique_ptr<detail::CellBase> FutureProvider<T>::createCell(ProviderContainer& c, Compute compute) const
{
    return std::make_unique<detail::FutureCell<T>>(this, c, std::move(compute));
}
template <class N>
std::unique_ptr<detail::CellBase> NotifierProvider<N>::createCell(ProviderContainer& c) const
{
    return createCell(c, compute_);
}
template <class N>
std::unique_ptr<detail::CellBase> NotifierProvider<N>::createCell(ProviderContainer& c, Compute compute) const
{
    return std::make_unique<detail::NotifierCell<N>>(this, c, std::move(compute));
}

template <class T>
T ProviderContainer::read(const Provider<T>& p)
{
    auto& cell = cellFor(p);
    ensureFresh(cell);
    return static_cast<detail::ValueCell<T>&>(cell).value();
}

template <class T>
AsyncValue<T> ProviderContainer::read(const FutureProvider<T>& p)
{
    auto& cell = cellFor(p);
    ensureFresh(cell);
    return static_cast<detail::FutureCell<T>&>(cell).value();
}

template <class T>
QFuture<T> ProviderContainer::future(const FutureProvider<T>& p)
{
    auto& cell = cellFor(p);
    ensureFresh(cell);
    return static_cast<detail::FutureCell<T>&>(cell).future();
}

template <class N>
typename N::State ProviderContainer::read(const NotifierProvider<N>& p)
{
    return notifier(p).state();
}

template <class N>
N& ProviderContainer::notifier(const NotifierProvider<N>& p)
{
    auto& cell = cellFor(p);
    ensureFresh(cell);
    return static_cast<detail::NotifierCell<N>&>(cell).notifier();
}

template <class P>
void ProviderContainer::overrideWith(const P& p, typename P::Compute compute)
{
    overrides_[&p] = [this, &p, compute] { return p.createCell(*this, compute); };
}

} // namespace velun
