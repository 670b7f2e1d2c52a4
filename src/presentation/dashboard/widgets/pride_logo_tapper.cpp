/*
 * Shows the logo in one of two variants and counts left clicks on it as a hidden gesture. The
 * sixth quick tap flips a shared flag and shows a message. The picture itself is set in
 * showLogo(), which runs once at construction and again from the listener on that flag, so a
 * change made elsewhere shows too.
 */
#include "presentation/dashboard/widgets/pride_logo_tapper.h"

#include "core/state/providers.h"
#include "core/widgets/snack_bar_utils.h"
#include "domain/providers/home_count_providers.h"
#include "presentation/dashboard/widgets/dashboard_icons.h"

#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

namespace velun {

PrideLogoTapper::PrideLogoTapper(ProviderContainer& container, bool lfMode, int size, QWidget* parent)
    : QLabel(parent)
    , container_(container)
    , lf_(lfMode)
    , size_(size)
{
    setFixedSize(size, size);
    setAlignment(Qt::AlignCenter);
    // A picture with a hidden gesture, not a control: no hand cursor, no tab stop, and assistive
    // tools read it as the logo it shows.
    setAccessibleName(QStringLiteral("Velun-Logo"));
    reset_ = new QTimer(this);
    reset_->setSingleShot(true);
    reset_->setInterval(2000);
    connect(reset_, &QTimer::timeout, this, [this] { taps_ = 0; });
    container_.listen(prideLogoProvider, this, [this] { showLogo(); });
    showLogo();
}

void PrideLogoTapper::showLogo()
{
    const bool pride = container_.read(prideLogoProvider);
    const QString file = QStringLiteral(":/logos/")
        + (pride ? QStringLiteral("velun_pride.png") : QStringLiteral("velun_weiss.png"));
    QPixmap logo(file);
    if (logo.isNull()) {
        const QColor color = pride ? (lf_ ? QColor(0x00796B) : QColor(0x018133)) : QColor(Qt::white);
        setPixmap(dashboardIcon(lf_ ? DashboardIcon::Ballot : DashboardIcon::Group, color).pixmap(36, 36));
        return;
    }
    // Scaled in device pixels to stay sharp: size 38 at ratio 2 gives a picture within 76 by 76,
    // drawn as 38 by 38.
    const qreal ratio = devicePixelRatioF();
    QPixmap scaled = logo.scaled(int(size_ * ratio), int(size_ * ratio), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    setPixmap(scaled);
}

void PrideLogoTapper::tap()
{
    // Starting a running timer begins its two seconds anew, so the limit is on the gap between
    // taps, not on all six together.
    reset_->start();
    if (++taps_ < 6)
        return;
    // Cleared at once, so a seventh quick tap counts as the first of a new run.
    taps_ = 0;
    reset_->stop();
    auto& flag = container_.notifier(prideLogoProvider);
    flag.set(!flag.state());
    SnackBarUtils::showSuccessSnackBar(this,
        flag.state() ? QStringLiteral("\U0001F3F3\uFE0F\u200D\U0001F308 Pride-Logo aktiviert")
                     : QStringLiteral("Pride-Logo deaktiviert"));
}

void PrideLogoTapper::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        tap();
}

} // namespace velun
