#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace velun {

class ProviderContainer;

using ScreenFactory = std::function<QWidget*()>;

// The screen a home-screen tile or a side-menu item opens. Empty while that screen is not
// part of the application yet: the entry is then shown dimmed and says so when tapped.
ScreenFactory tileTarget(const QString& tileId, ProviderContainer& container);
ScreenFactory drawerTarget(const QString& itemId, ProviderContainer& container, const QString& mode);
// "Einstellungen" and "Benutzerhandbuch" below the menu items, and the manual of the
// welcome page.
ScreenFactory settingsTarget(ProviderContainer& container);
ScreenFactory manualTarget(ProviderContainer& container);

} // namespace velun
