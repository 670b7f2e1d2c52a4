/*
 * Lets the base style paint first, then draws a one-pixel outline in the theme's muted text colour
 * over check box and radio button frames.
 */
#include "core/theme/indicator_style.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QStyleOption>

namespace velun {

IndicatorStyle::IndicatorStyle(QStyle* base)
    : QProxyStyle(base)
{
}

void IndicatorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton)
        return;
    // Disabled indicators and those with keyboard focus keep the frame the base style gave them.
    const bool focused = option->state & State_HasFocus && option->state & State_KeyboardFocusChange;
    if (focused || !(option->state & State_Enabled))
        return;
    // Over Fusion's own frame, at the place Fusion draws it.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Half a pixel puts the one-pixel pen on pixel centres, so straight edges stay sharp under
    // antialiasing.
    painter->translate(0.5, 0.5);
    painter->setPen(QPen(AppTheme::current().mutedText, 1));
    painter->setBrush(Qt::NoBrush);
    // For a 13 by 13 rectangle at 0 the box runs from 0 to 12 and the circle from 1 to 12, before
    // the half-pixel shift.
    const QRectF r = QRectF(option->rect).adjusted(element == PE_IndicatorRadioButton ? 1 : 0, element == PE_IndicatorRadioButton ? 1 : 0, -1, -1);
    if (element == PE_IndicatorCheckBox)
        painter->drawRect(r);
    else
        painter->drawEllipse(r);
    painter->restore();
}

} // namespace velun
