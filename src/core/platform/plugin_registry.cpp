/*
 * Holds the one process-wide registry, built on first use.
 */
#include "core/platform/plugin_registry.h"

namespace velun {

PluginRegistry& PluginRegistry::instance()
{
    static PluginRegistry registry;
    return registry;
}

PluginRegistrar PluginRegistry::registrarFor(const QString& pluginKey)
{
    // Asking twice for the same key lists it twice.
    order_.append(pluginKey);
    return PluginRegistrar(*this, pluginKey);
}

void PluginRegistry::clear()
{
    order_.clear();
    // Implementations still held by callers live on.
    impls_.clear();
}

} // namespace velun
