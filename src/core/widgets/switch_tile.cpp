#include "core/widgets/switch_tile.h"

#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace velun {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

void ToggleSwitch::setAccentColor(const QColor& color)
{
    accent_ = color;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const ThemeData& theme = AppTheme::current();
    const QColor accent = accent_.isValid() ? accent_ : theme.primary;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal r = track.height() / 2;
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? accent : theme.outlineVariant);
        p.drawRoundedRect(track, r, r);
        p.setBrush(theme.surface);
        p.drawEllipse(QPointF(track.right() - r, track.center().y()), r - 4, r - 4);
    } else {
        p.setPen(QPen(theme.outline, 2));
        p.setBrush(theme.surfaceVariant);
        p.drawRoundedRect(track.adjusted(1, 1, -1, -1), r - 1, r - 1);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.outline);
        p.drawEllipse(QPointF(track.left() + r, track.center().y()), r - 8, r - 8);
    }
    if (hasFocus()) {
        p.setPen(QPen(accent, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    }
}

SwitchTile::SwitchTile(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(title, this);
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    QFont tf = title_->font();
    tf.setPixelSize(16);
    title_->setFont(tf);
    texts->addWidget(title_);
    subtitle_ = new QLabel(subtitle, this);
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setWordWrap(true);
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().onSurfaceVariant.name()));
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    switch_ = new ToggleSwitch(this);
    switch_->setAccessibleName(title);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    connect(switch_, &ToggleSwitch::toggled, this, &SwitchTile::toggled);
}

bool SwitchTile::isChecked() const
{
    return switch_->isChecked();
}

void SwitchTile::setChecked(bool on)
{
    switch_->setChecked(on);
}

void SwitchTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        switch_->toggle();
    QWidget::mouseReleaseEvent(event);
}

} // namespace velun
