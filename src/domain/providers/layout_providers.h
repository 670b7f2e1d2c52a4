#pragma once

#include "core/state/providers.h"
#include "domain/models/dashboard_layout.h"

#include <QFuture>
#include <QObject>
#include <memory>

namespace velun {

class AppDatabase;

// The layout of one data mode, kept in one settings column that holds both modes. Shows the
// default until the stored layout has been read; every change is published at once and then
// written under the notifier's own mode, replacing only that mode's entry. Writes are not
// reported and do not refresh the settings cell.
template <class Layout> class LayoutNotifier : public StateNotifier<Layout> {
public:
    ~LayoutNotifier() override = default;

    const QString& mode() const { return mode_; }
    // Done when the stored layout has been read (or could not be).
    QFuture<void> loaded() const { return loaded_; }
    // The last write (done at once when nothing was written).
    QFuture<void> lastWrite() const { return lastWrite_; }

    QFuture<void> toggleHidden(const QString& id) { return persist(this->state().toggledHidden(id)); }
    // Back to the default; the mode's entry is removed from the stored text.
    QFuture<void> reset();

protected:
    LayoutNotifier(std::shared_ptr<AppDatabase> db, QString mode);
    QFuture<void> persist(const Layout& layout);

private:
    QFuture<void> write(const std::optional<Layout>& layout);

    std::shared_ptr<AppDatabase> db_;
    QString mode_;
    bool changed_ = false;
    QFuture<void> loaded_;
    QFuture<void> lastWrite_ = QtFuture::makeReadyFuture();
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
};

class DashboardLayoutNotifier : public LayoutNotifier<DashboardLayout> {
public:
    DashboardLayoutNotifier(std::shared_ptr<AppDatabase> db, QString mode)
        : LayoutNotifier(std::move(db), std::move(mode))
    {
    }
    QFuture<void> reorderBlocks(const QStringList& visibleBlocks, int oldIndex, int newIndex);
    QFuture<void> reorderTiles(const QString& section, const QStringList& visibleTiles, int oldIndex, int newIndex);
};

class DrawerLayoutNotifier : public LayoutNotifier<DrawerLayout> {
public:
    DrawerLayoutNotifier(std::shared_ptr<AppDatabase> db, QString mode)
        : LayoutNotifier(std::move(db), std::move(mode))
    {
    }
    QFuture<void> reorderItems(const QStringList& visibleItems, int oldIndex, int newIndex);
};

std::unique_ptr<DashboardLayoutNotifier> createDashboardLayoutNotifier(Ref& ref);
std::unique_ptr<DrawerLayoutNotifier> createDrawerLayoutNotifier(Ref& ref);

// Made anew for every data mode; each writes under the mode it was made for.
inline const NotifierProvider<DashboardLayoutNotifier> dashboardLayoutProvider { "dashboardLayoutProvider",
    &createDashboardLayoutNotifier };
inline const NotifierProvider<DrawerLayoutNotifier> drawerLayoutProvider { "drawerLayoutProvider",
    &createDrawerLayoutNotifier };

// Edit modes of the home screen and of the side menu: off at each start, never stored.
inline const StateProvider<bool> dashboardEditModeProvider { "dashboardEditModeProvider",
    [](Ref&) { return std::make_unique<StateController<bool>>(false); } };
inline const StateProvider<bool> drawerEditModeProvider { "drawerEditModeProvider",
    [](Ref&) { return std::make_unique<StateController<bool>>(false); } };

} // namespace velun
