#include "domain/providers/active_view_provider.h"

#include "core/utils/future_utils.h"
#include "data/database/app_database.h"
#include "domain/providers/database_provider.h"

namespace velun {

ActiveViewNotifier::ActiveViewNotifier(std::shared_ptr<AppDatabase> db)
    : StateNotifier(QStringLiteral("og")), db_(std::move(db))
{
    loadActiveView();
}

ActiveViewNotifier::~ActiveViewNotifier() = default;

void ActiveViewNotifier::loadActiveView()
{
    QFuture<SettingsData> settings;
    try {
        settings = db_->getSettings();
    } catch (...) {
        loaded_ = QtFuture::makeReadyFuture();
        return;
    }
    loaded_ = onUiThread(settings)
                  .then(uiContext(),
                      whileAlive(context_.get(),
                          [this](const SettingsData& row) {
                              // A switch made while the row was being read is the newer choice.
                              // An unchanged mode is not published: the cells built on the mode
                              // (layouts, lists) would be made anew for nothing.
                              if (!switched_ && row.activeView != state())
                                  setState(row.activeView);
                          }))
                  .onFailed(uiContext(), whileAlive(context_.get(), [] {
                      // The mode stays "og".
                  }));
}

QFuture<void> ActiveViewNotifier::setActiveView(const QString& mode)
{
    switched_ = true;
    setState(mode);
    try {
        SettingsCompanion values;
        values.activeView = mode;
        return db_->updateSettings(values);
    } catch (...) {
        return QtFuture::makeExceptionalFuture(std::current_exception());
    }
}

std::unique_ptr<ActiveViewNotifier> createActiveViewNotifier(Ref& ref)
{
    return std::make_unique<ActiveViewNotifier>(ref.watch(databaseProvider));
}

} // namespace velun
