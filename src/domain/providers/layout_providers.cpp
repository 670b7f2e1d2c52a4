/*
 * Keeps the dashboard and drawer layouts of one data mode in memory and in the settings row. A
 * notifier starts with the default layout, reads the stored text in the background and publishes
 * it unless a change came first. Each change goes through persist or reset, which publish the new
 * state and then hand it to write. Both layout types share this template code; the storedText and
 * setStored overloads pick the settings column.
 */
#include "domain/providers/layout_providers.h"

#include "core/utils/future_utils.h"
#include "core/utils/off_thread.h"
#include "data/database/app_database.h"
#include "data/database/settings_access.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"

namespace velun {

namespace {

// The unnamed pointer parameter is never read; its type alone selects the overload, so callers
// pass a null pointer.
std::optional<QString> storedText(const SettingsData& s, const DashboardLayout*)
{
    return s.dashboardLayout;
}
std::optional<QString> storedText(const SettingsData& s, const DrawerLayout*)
{
    return s.drawerLayout;
}
void setStored(SettingsCompanion& c, const std::optional<QString>& text, const DashboardLayout*)
{
    c.dashboardLayout = text;
}
void setStored(SettingsCompanion& c, const std::optional<QString>& text, const DrawerLayout*)
{
    c.drawerLayout = text;
}

} // namespace

template <class Layout>
LayoutNotifier<Layout>::LayoutNotifier(std::shared_ptr<AppDatabase> db, QString mode)
    : StateNotifier<Layout>(Layout::defaultLayout())
    , db_(std::move(db))
    , mode_(std::move(mode))
{
    // getSettings may throw before it returns a future; loaded_ then becomes a finished future, so
    // waiting on it still ends and the default layout stays.
    QFuture<SettingsData> settings;
    try {
        settings = db_->getSettings();
    } catch (...) {
        loaded_ = QtFuture::makeReadyFuture();
        return;
    }
    // The continuation touches this and mode_, so it is bound to context_, which the notifier
    // owns. A failed read is swallowed and leaves the default in place.
    loaded_
        = onUiThread(settings)
              .then(uiContext(),
                  whileAlive(context_.get(),
                      [this](const SettingsData& row) {
                          // A change made while the row was read is the newer state.
                          if (!changed_)
                              this->setState(Layout::merged(Layout::parseForMode(storedText(row, (Layout*)nullptr), mode_)));
                      }))
              .onFailed(uiContext(), whileAlive(context_.get(), [] {}));
}

template <class Layout> QFuture<void> LayoutNotifier<Layout>::persist(const Layout& layout)
{
    // Set before the state is published, so a settings read that finishes later does not overwrite
    // this change.
    changed_ = true;
    this->setState(layout);
    return write(layout);
}

template <class Layout> QFuture<void> LayoutNotifier<Layout>::reset()
{
    changed_ = true;
    this->setState(Layout::defaultLayout());
    return write(std::nullopt);
}

template <class Layout> QFuture<void> LayoutNotifier<Layout>::write(const std::optional<Layout>& layout)
{
    // Read and write in one job, so the other mode's entry written meanwhile is kept.
    const QString mode = mode_;
    // The job captures copies of the mode and layout and not the notifier, which may be gone when
    // it runs. A missing layout is passed on to encodeForMode as a reset.
    try {
        lastWrite_ = recoverOffThread(db_->run([mode, layout](Connection& c) {
                            const SettingsData row = SettingsAccess::getSettings(c);
                            SettingsCompanion values;
                            setStored(values, Layout::encodeForMode(storedText(row, (Layout*)nullptr), mode, layout),
                                (Layout*)nullptr);
                            SettingsAccess::updateSettings(c, values);
                        }),
            [] {});
    } catch (...) {
        // A write that could not even be started also counts as done, so callers get no error.
        lastWrite_ = QtFuture::makeReadyFuture();
    }
    return lastWrite_;
}

// The template members are defined in this source file, so both layouts must be instantiated here
// for other files to link.
template class LayoutNotifier<DashboardLayout>;
template class LayoutNotifier<DrawerLayout>;

QFuture<void> DashboardLayoutNotifier::reorderBlocks(const QStringList& visibleBlocks, int oldIndex, int newIndex)
{
    DashboardLayout next = state();
    // Both indexes count within visibleBlocks, not within the full block list; the reordered
    // visible list is then applied to the full one.
    next.blocks = DashboardLayout::applyVisibleOrder(
        next.blocks, DashboardLayout::reordered(visibleBlocks, oldIndex, newIndex));
    return persist(next);
}

QFuture<void> DashboardLayoutNotifier::reorderTiles(
    const QString& section, const QStringList& visibleTiles, int oldIndex, int newIndex)
{
    const DashboardLayout& current = state();
    return persist(current.withTiles(section,
        DashboardLayout::applyVisibleOrder(
            current.tilesOf(section), DashboardLayout::reordered(visibleTiles, oldIndex, newIndex))));
}

QFuture<void> DrawerLayoutNotifier::reorderItems(const QStringList& visibleItems, int oldIndex, int newIndex)
{
    DrawerLayout next = state();
    next.items
        = DashboardLayout::applyVisibleOrder(next.items, DashboardLayout::reordered(visibleItems, oldIndex, newIndex));
    return persist(next);
}

std::unique_ptr<DashboardLayoutNotifier> createDashboardLayoutNotifier(Ref& ref)
{
    return std::make_unique<DashboardLayoutNotifier>(ref.watch(databaseProvider), ref.watch(activeViewProvider));
}

std::unique_ptr<DrawerLayoutNotifier> createDrawerLayoutNotifier(Ref& ref)
{
    return std::make_unique<DrawerLayoutNotifier>(ref.watch(databaseProvider), ref.watch(activeViewProvider));
}

} // namespace velun
