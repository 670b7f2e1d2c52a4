#pragma once

#include <QWidget>

namespace velun {

class PluginRegistry;

// The library's entry: builds the application's view for the host's window. Work that
// needs the plug-ins runs after the host has registered them (queued on the event loop).
QWidget* createApplicationView(PluginRegistry& registry, QWidget* parent = nullptr);

// The file of the store the application view opens; empty when there is no documents folder.
QString applicationStorePath();

} // namespace velun
