#include "core/state/providers.h"

#include <QMetaObject>
#include <stdexcept>

namespace velun {

void ProviderSubscription::close()
{
    if (container_)
        container_->removeListener(provider_, id_);
    container_ = nullptr;
}

ProviderContainer::ProviderContainer(QObject* parent) : QObject(parent) {}

ProviderContainer::~ProviderContainer()
{
    dispose();
}

detail::CellBase& ProviderContainer::cellFor(const ProviderBase& p)
{
    if (disposed_)
        throw std::logic_error("state container already disposed");
    auto it = cells_.find(&p);
    if (it != cells_.end())
        return *it->second;
    auto ov = overrides_.find(&p);
    auto cell = ov != overrides_.end() ? ov->second() : p.createCell(*this);
    auto& ref = *cell;
    cells_.emplace(&p, std::move(cell));
    creationOrder_.push_back(&p);
    return ref;
}

void ProviderContainer::runDisposers(detail::CellBase& cell)
{
    auto disposers = std::move(cell.disposers);
    cell.disposers.clear();
    for (auto it = disposers.rbegin(); it != disposers.rend(); ++it)
        (*it)();
}

void ProviderContainer::ensureFresh(detail::CellBase& cell)
{
    if (cell.dirty)
        recompute(cell);
}

bool ProviderContainer::recompute(detail::CellBase& cell)
{
    if (cell.computing)
        throw std::logic_error("cycle between state cells at " + cell.provider->name().toStdString());
    runDisposers(cell);
    for (auto* dep : cell.dependencies)
        dep->dependents.erase(&cell);
    cell.dependencies.clear();

    cell.computing = true;
    Ref ref(*this, cell);
    bool changed = true;
    try {
        changed = cell.compute(ref);
    } catch (...) {
        cell.computing = false;
        throw;
    }
    cell.computing = false;
    cell.dirty = false;
    return changed;
}

void ProviderContainer::addDependency(detail::CellBase& dependent, detail::CellBase& dependency)
{
    dependent.dependencies.insert(&dependency);
    dependency.dependents.insert(&dependent);
}

void ProviderContainer::markDependentsDirty(detail::CellBase& cell)
{
    // Copy: a dependent that is dirty keeps its edges until it recomputes.
    const auto dependents = cell.dependents;
    for (auto* d : dependents) {
        if (d->dirty)
            continue;
        d->dirty = true;
        markDependentsDirty(*d);
    }
}

void ProviderContainer::invalidate(const ProviderBase& p)
{
    if (disposed_)
        return;
    auto it = cells_.find(&p);
    if (it == cells_.end())
        return; // never read: it computes fresh on first read anyway
    auto& cell = *it->second;
    cell.dirty = true;
    markDependentsDirty(cell);
    scheduleFlush();
}

void ProviderContainer::valueChanged(detail::CellBase& cell)
{
    // A cell that settles while the container drops its cells (its source failed its waiters)
    // has nobody left to tell, and its dependents may be dropped already.
    if (disposed_)
        return;
    markDependentsDirty(cell);
    notifyListeners(cell.provider);
    scheduleFlush();
}

ProviderSubscription ProviderContainer::listen(const ProviderBase& p, QObject* context, std::function<void()> listener)
{
    const int id = nextListenerId_++;
    listeners_[&p][id] = Listener{context, context != nullptr, std::move(listener)};
    return ProviderSubscription(this, &p, id);
}

void ProviderContainer::removeListener(const ProviderBase* p, int id)
{
    auto it = listeners_.find(p);
    if (it != listeners_.end())
        it->second.erase(id);
}

void ProviderContainer::notifyListeners(const ProviderBase* p)
{
    auto it = listeners_.find(p);
    if (it == listeners_.end())
        return;
    std::vector<int> due;
    for (const auto& [id, listener] : it->second)
        due.push_back(id);
    // A listener may delete another one's context or close its subscription (a screen that
    // rebuilds drops the cards that listen too): each is looked up just before its call.
    for (int id : due) {
        auto ls = listeners_.find(p);
        if (ls == listeners_.end())
            return;
        auto l = ls->second.find(id);
        if (l == ls->second.end())
            continue;
        if (l->second.hasContext && !l->second.context) {
            ls->second.erase(l);
            continue;
        }
        // A copy: the call may close its own subscription.
        const std::function<void()> call = l->second.callback;
        call();
    }
}

void ProviderContainer::scheduleFlush()
{
    if (flushScheduled_ || disposed_)
        return;
    flushScheduled_ = true;
    QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
}

// Recomputes the dirty cells somebody listens to, once each, and tells their listeners.
void ProviderContainer::flush()
{
    flushScheduled_ = false;
    if (disposed_)
        return;
    std::vector<const ProviderBase*> due;
    for (const auto& [p, ls] : listeners_) {
        if (ls.empty())
            continue;
        auto it = cells_.find(p);
        if (it != cells_.end() && it->second->dirty)
            due.push_back(p);
    }
    for (const auto* p : due) {
        auto it = cells_.find(p);
        if (it == cells_.end() || !it->second->dirty)
            continue;
        bool changed = true;
        try {
            changed = recompute(*it->second);
        } catch (...) {
            // The listener reads the cell and meets the error itself.
            changed = true;
        }
        if (changed)
            notifyListeners(p);
    }
}

void ProviderContainer::dispose()
{
    if (disposed_)
        return;
    disposed_ = true;
    for (auto it = creationOrder_.rbegin(); it != creationOrder_.rend(); ++it) {
        auto c = cells_.find(*it);
        if (c != cells_.end())
            runDisposers(*c->second);
    }
    listeners_.clear();
    cells_.clear();
    creationOrder_.clear();
}

} // namespace velun
