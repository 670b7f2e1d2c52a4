#pragma once

// The window a screen bench works in: a navigator filling a 1280x800 window, as in the
// application, shown and painted once.

#include "core/widgets/navigator.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

namespace velun::bench {

inline Navigator* showNavigatorWindow(QWidget& window, QWidget* home)
{
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* nav = new Navigator(home, &window);
    column->addWidget(nav);
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    return nav;
}

} // namespace velun::bench
