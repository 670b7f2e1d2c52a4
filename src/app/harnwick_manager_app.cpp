#include "app/harnwick_manager_app.h"

#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/utils/url_launcher_utils.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_host.h"
#include "core/access/accessible_containers.h"
#include "core/access/accessible_interfaces.h"
#include "core/access/keyboard_access.h"
#include "core/widgets/control_character_filter.h"
#include "core/access/tooltip_names.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/dashboard_providers.h"
#include "domain/providers/settings_provider.h"
#include "domain/services/notification_service.h"
#include "presentation/dashboard/dashboard_screen.h"
#include "presentation/ehrenamt/widgets/quick_entry_sheet.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace velun {

HarnwickManagerApp::HarnwickManagerApp(std::unique_ptr<ProviderContainer> container, QWidget* parent)
    : QWidget(parent), container_(std::move(container))
{
    setWindowTitle(QString::fromLatin1(title));
    installTooltipNames(QCoreApplication::instance());
    installKeyboardAccess(QCoreApplication::instance());
    installControlCharacterFilter(QCoreApplication::instance());
    installAccessibleInterfaces();
    installAccessibleContainers();
    applySystemTheme();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    navigator_ = new Navigator(new DashboardScreen(*container_), this);
    column->addWidget(navigator_);
    snackBars_ = new SnackBarHost(this);

    // The root itself never rebuilds on a settings change; it only passes the separator on.
    container_->listen(settingsProvider, this, [this] { applyEmailSeparator(); });
    applyEmailSeparator();
}

HarnwickManagerApp::~HarnwickManagerApp()
{
    // Screens go first: they may still talk to the cells while they are torn down.
    delete navigator_;
    navigator_ = nullptr;
    container_->dispose();
}

void HarnwickManagerApp::applyEmailSeparator()
{
    try {
        const AsyncValue<SettingsData> settings = container_->read(settingsProvider);
        if (const SettingsData* row = settings.valueOrNull())
            setEmailSeparatorPreference(row->emailSeparator);
        else
            setEmailSeparatorPreference(std::nullopt);
    } catch (...) {
        setEmailSeparatorPreference(std::nullopt);
    }
}

void HarnwickManagerApp::applySystemTheme()
{
    const bool dark = AppTheme::systemPrefersDark();
    if (dark_ == dark)
        return;
    dark_ = dark;
    AppTheme::apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
}

void HarnwickManagerApp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (window() != this)
        window()->setWindowTitle(QString::fromLatin1(title));
    if (shown_)
        return;
    shown_ = true;
    // The system's appearance changes reach the windows as theme changes.
    if (QWindow* handle = window()->windowHandle())
        handle->installEventFilter(this);
    QTimer::singleShot(0, this, &HarnwickManagerApp::afterFirstFrame);
}

bool HarnwickManagerApp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ThemeChange && qobject_cast<QWindow*>(watched))
        applySystemTheme();
    return QWidget::eventFilter(watched, event);
}

// Runs once per start, without waiting for either task.
void HarnwickManagerApp::afterFirstFrame()
{
    // Without a window manager nothing gives the new window the keyboard, and every key before
    // a first click is lost.
    if (!window()->isActiveWindow())
        window()->activateWindow();
    scheduleBirthdayNotifications();
    initHomeWidget();
}

void HarnwickManagerApp::scheduleBirthdayNotifications()
{
    // Nothing is shown when this fails: the application goes on without reminders.
    try {
        onUiThread(container_->read(notificationServiceProvider)->scheduleBirthdayNotifications()).onFailed([] {});
    } catch (...) {
    }
}

void HarnwickManagerApp::initHomeWidget()
{
    // Quick-entry tiles of the system's own home screen exist on phones only; the desktop has
    // nothing to set up. The home screen's tile "Heute erfassen" is part of the program.
}

void HarnwickManagerApp::openEhrenamtToday()
{
    onUiThread(container_->notifier(activeViewProvider).setActiveView(QStringLiteral("og"))).onFailed([] {});
    QWidget* screen = navigator_ ? navigator_->top() : nullptr;
    if (!screen || !screen->isVisible())
        return;
    recordEhrenamtToday(screen, *container_);
}

} // namespace velun
