#include "app/app_entry.h"

#include "app/harnwick_manager_app.h"
#include "core/platform/plugin_registry.h"
#include "core/state/providers.h"
#include "core/utils/time_zone_lookup.h"
#include "domain/services/notification_service.h"

#include <QLocale>
#include <QMetaObject>

namespace velun {

QWidget* createApplicationView(PluginRegistry& registry, QWidget* parent)
{
    pinLocalTimeZoneLookup(); // before the database worker starts

    // QLocale carries every locale's data, so German dates need no preparation; screens
    // format with QLocale(German). The toolkit's own labels keep their en-US defaults.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    auto* root = new HarnwickManagerApp(std::make_unique<ProviderContainer>(), parent);
    // The host registers the plug-ins after this returns: the set-up runs from the event loop.
    QMetaObject::invokeMethod(root, [&registry] { NotificationService::initialize(registry); }, Qt::QueuedConnection);
    return root;
}

} // namespace velun
