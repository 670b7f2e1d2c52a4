#pragma once

namespace velun {

class PluginRegistry;

// Registers the platform plug-ins in their fixed order: file picker, local notifications,
// share, SQLite libraries (registrar only: SQLite is linked directly), URL launcher.
void RegisterGeneratedPlugins(PluginRegistry& registry);

} // namespace velun
