#pragma once

#include <QProxyStyle>

namespace velun {

// Fusion with the frames of check boxes and radio buttons drawn in the theme's outline colour:
// Fusion derives them from the window colour, nearly invisible on the dark window (and faint on
// the light one).
class IndicatorStyle : public QProxyStyle {
public:
    explicit IndicatorStyle(QStyle* base);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

} // namespace velun
