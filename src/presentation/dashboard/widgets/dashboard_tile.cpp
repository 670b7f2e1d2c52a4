#include "presentation/dashboard/widgets/dashboard_tile.h"

#include "core/theme/app_theme.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>

namespace velun {

DashboardTile::DashboardTile(
    const QString& id, const QString& label, DashboardIcon icon, const QColor& accent, QWidget* parent)
    : PressableFrame(parent)
    , id_(id)
{
    setObjectName(QStringLiteral("dashboardTile"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QFrame#dashboardTile { background: palette(base); border: 1px solid "
                                 "palette(midlight); border-radius: 12px; }"));
    setMinimumHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);

    auto* box = new QLabel(this);
    box->setFixedSize(40, 40);
    QColor tint = accent;
    tint.setAlphaF(0.12);
    box->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(tint.name(QColor::HexArgb)));
    const ThemeData& theme = AppTheme::current();
    // Symbol and count stand on the accent's faint tint over the tile.
    const QColor onTint = theme.ink(accent, AppTheme::blend(theme.surface, tint));
    box->setPixmap(dashboardIcon(icon, onTint).pixmap(24, 24));
    box->setAlignment(Qt::AlignCenter);
    row->addWidget(box);

    label_ = new QLabel(label, this);
    label_->setTextFormat(Qt::PlainText);
    QFont f = label_->font();
    f.setPointSizeF(f.pointSizeF() * 1.1);
    f.setWeight(QFont::Medium);
    label_->setFont(f);
    row->addWidget(label_, 1);

    warning_ = new QLabel(this);
    warning_->setPixmap(dashboardIcon(DashboardIcon::Warning, theme.ink(QColor(0xFF9800))).pixmap(20, 20));
    warning_->hide();
    row->addWidget(warning_);

    pill_ = new QLabel(this);
    pill_->setTextFormat(Qt::PlainText);
    pill_->setAlignment(Qt::AlignCenter);
    pill_->setMinimumWidth(32);
    pill_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 2px 8px; "
                                        "font-weight: bold;")
                             .arg(tint.name(QColor::HexArgb), onTint.name()));
    pill_->hide();
    row->addWidget(pill_);

    auto* chevron = new QLabel(this);
    chevron->setPixmap(dashboardIcon(DashboardIcon::Chevron, theme.mutedText).pixmap(20, 20));
    row->addWidget(chevron);
    // Named by its shown labels: the label, and the count beside it once there is one.
    toldName_ = spokenText();
}

QString DashboardTile::label() const
{
    return label_->text();
}

void DashboardTile::setCount(std::optional<int> count)
{
    pill_->setVisible(count.has_value());
    pill_->setText(count ? QString::number(*count) : QString());
    tellName();
}

void DashboardTile::showEvent(QShowEvent* event)
{
    PressableFrame::showEvent(event);
    tellName();
}

// A tile behind another screen tells its new name when it shows again, not now: a screen reader
// drops the events of nodes without the focus when many arrive at once, and a message shown
// meanwhile would be among them.
void DashboardTile::tellName()
{
    const QString name = spokenText();
    if (!isVisible() || name == toldName_)
        return;
    toldName_ = name;
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

QString DashboardTile::countText() const
{
    return pill_->isVisibleTo(this) ? pill_->text() : QString();
}

void DashboardTile::setWarning(bool on)
{
    warning_->setVisible(on);
}

bool DashboardTile::hasWarning() const
{
    return warning_->isVisibleTo(this);
}

void DashboardTile::setDimmed(bool on)
{
    dimmed_ = on;
    if (on) {
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0.4);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
}

} // namespace velun
