#include "app/app_entry.h"

#include "app/harnwick_manager_app.h"
#include "core/platform/plugin_registry.h"
#include "core/state/providers.h"
#include "core/utils/time_zone_lookup.h"
#include "core/access/accessible_scroll_area.h"
#include "data/database/app_database.h"
#include "domain/services/notification_service.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaObject>
#include <QTranslator>

namespace velun {

namespace {

// The toolkit's own dialogs (file dialog, standard buttons) speak German like the rest; without
// Qt's translation files they stay English and the program runs on.
void installQtTranslationsOnce()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

QWidget* createApplicationView(PluginRegistry& registry, QWidget* parent)
{
    pinLocalTimeZoneLookup(); // before the database worker starts

    // QLocale carries every locale's data, so German dates need no preparation; screens
    // format with QLocale(German). The toolkit's texts come from its German translation.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    installQtTranslationsOnce();
    installAccessibleScrollAreas();

    auto* root = new HarnwickManagerApp(std::make_unique<ProviderContainer>(), parent);
    // The host registers the plug-ins after this returns: the set-up runs from the event loop.
    QMetaObject::invokeMethod(root, [&registry] { NotificationService::initialize(registry); }, Qt::QueuedConnection);
    return root;
}

QString applicationStorePath()
{
    return AppDatabase::defaultPath();
}

} // namespace velun
