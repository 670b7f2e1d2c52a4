#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <typeindex>

namespace velun {

class PluginRegistry;

// What a plug-in receives when it registers: the place to publish its implementation.
class PluginRegistrar {
public:
    PluginRegistrar(PluginRegistry& registry, QString pluginKey) : registry_(registry), key_(std::move(pluginKey)) {}
    const QString& pluginKey() const { return key_; }

    // Publishes `impl` as the implementation of interface I.
    template <class I>
    void publish(std::shared_ptr<I> impl);

private:
    PluginRegistry& registry_;
    QString key_;
};

// The library reaches platform services only through the interfaces registered here. The
// host fills it at start; tests register fakes. An interface nobody registered is absent:
// callers handle that (there is no address book on this platform).
class PluginRegistry {
public:
    static PluginRegistry& instance();

    // Asks for the registrar of a plug-in; records the order in which plug-ins were handled.
    PluginRegistrar registrarFor(const QString& pluginKey);
    QStringList registrationOrder() const { return order_; }

    template <class I>
    std::shared_ptr<I> get() const
    {
        auto it = impls_.find(std::type_index(typeid(I)));
        return it == impls_.end() ? nullptr : std::static_pointer_cast<I>(it->second);
    }

    template <class I>
    void set(std::shared_ptr<I> impl) { impls_[std::type_index(typeid(I))] = std::move(impl); }

    void clear();

private:
    QStringList order_;
    std::map<std::type_index, std::shared_ptr<void>> impls_;
};

template <class I>
void PluginRegistrar::publish(std::shared_ptr<I> impl)
{
    registry_.set<I>(std::move(impl));
}

} // namespace velun
