#pragma once

#include <QCoreApplication>

namespace velun {

// Installs a filter of type `Filter` on the whole application once. A flag marks it, not
// findChild(): a filter without a meta-object of its own would pass for any child.
template <class Filter>
void installApplicationFilterOnce(QCoreApplication* app, const char* flag)
{
    if (!app || app->property(flag).toBool())
        return;
    app->setProperty(flag, true);
    app->installEventFilter(new Filter(app));
}

} // namespace velun
