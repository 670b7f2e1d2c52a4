/*
 * Shows an icon button whose picture is tinted in code. The colour is baked into the pixmap, so
 * applyColor() runs at construction and again after a palette or style change, each time starting
 * from the untouched icon_.
 */
#include "presentation/member/widgets/contact_button.h"

#include "core/theme/app_theme.h"
#include "core/widgets/symbol_icon.h"

#include <QEvent>

namespace velun {

QColor contactIconColor(const std::optional<QColor>& color)
{
    const ThemeData& theme = AppTheme::current();
    if (!color)
        return theme.primary;
    // Only opaque white is replaced, since the comparison includes alpha. 0.87 * 255 = 221.85
    // gives an alpha of 222.
    if (*color == QColor(Qt::white) && !theme.dark)
        return QColor(0, 0, 0, qRound(0.87 * 255));
    return *color;
}

ContactButton::ContactButton(const QIcon& icon, const QString& tooltip, std::function<void()> onPressed,
    std::optional<QColor> color, QWidget* parent)
    : QToolButton(parent)
    , icon_(icon)
    , color_(std::move(color))
{
    setFixedSize(40, 40);
    setIconSize(QSize(22, 22));
    setAutoRaise(true);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setEnabled(bool(onPressed));
    // An empty std::function throws when called, so it is not connected at all.
    if (onPressed)
        connect(this, &QToolButton::clicked, this, [onPressed] { onPressed(); });
    applyColor();
}

QColor ContactButton::iconColor() const
{
    return contactIconColor(color_);
}

void ContactButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColor();
}

void ContactButton::applyColor()
{
    setIcon(QIcon(tintedPixmap(icon_, 22, iconColor(), devicePixelRatioF())));
}

} // namespace velun
