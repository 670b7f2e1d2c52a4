#pragma once

#include <QColor>
#include <QIcon>

namespace velun {

// The symbols of the home screen and the side menu, drawn here so they look alike on every
// desktop.
enum class DashboardIcon {
    Menu, Layout, Eye, EyeOff, DragHandle, Cake, Star, Badge, Delete, Chevron, Warning, Settings, Book, Pencil,
    Restart, Group, Ballot, Phone, Mail, Chat, Copy, Chart, Swap, Exit, Entry, Clock, Data, Shield, Person,
};

QIcon dashboardIcon(DashboardIcon icon, const QColor& color);

} // namespace velun
