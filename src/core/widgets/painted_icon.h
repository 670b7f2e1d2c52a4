#pragma once

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QRectF>

#include <functional>

namespace velun {

using SymbolPainter = std::function<void(QPainter&, const QRectF&, const QColor&)>;

// An icon that `draw` paints at every size it is asked for, in `color`; paler when disabled.
QIcon paintedIcon(SymbolPainter draw, const QColor& color);

} // namespace velun
