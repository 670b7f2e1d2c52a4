/*
 * Draws four line symbols with QPainter and wraps them as icons. officeSymbolIcon() hands
 * drawSymbol() to paintedIcon() as a callback, which supplies the painter, the rectangle and the
 * colour. Sizes are fractions of the rectangle's shorter side, so a symbol keeps its proportions
 * at other icon sizes.
 */
#include "presentation/offices/widgets/office_symbols.h"

#include "core/widgets/painted_icon.h"
#include "core/widgets/symbol_icon.h"

#include <QPainter>

namespace velun {

namespace {

void drawSymbol(QPainter& p, OfficeSymbol symbol, const QRectF& r, const QColor& color)
{
    const qreal s = qMin(r.width(), r.height());
    const QPointF c = r.center();
    // A 24 px icon gets a stroke of 2; below 12 px the stroke stays at 1 so that the lines do not
    // fade.
    const qreal stroke = qMax<qreal>(1.0, s / 12.0);
    const qreal rad = s * 0.4;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (symbol) {
    case OfficeSymbol::Medal: {
        // A round medal hanging from a ribbon of two bands.
        p.drawLine(QPointF(c.x() - rad * 0.55, c.y() - rad * 0.9), QPointF(c.x() - rad * 0.1, c.y() - rad * 0.15));
        p.drawLine(QPointF(c.x() + rad * 0.55, c.y() - rad * 0.9), QPointF(c.x() + rad * 0.1, c.y() - rad * 0.15));
        // The ring reaches from 0.2 rad above the icon's centre to 0.9 rad below it, so the bands,
        // ending at 0.15 above, just meet its rim.
        const QPointF centre(c.x(), c.y() + rad * 0.35);
        p.drawEllipse(centre, rad * 0.55, rad * 0.55);
        // Filled only now, so that the ring above stays hollow; without a pen the dot keeps its
        // exact radius.
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(centre, rad * 0.22, rad * 0.22);
        break;
    }
    case OfficeSymbol::EditOff:
        // The stroke is drawn after the pencil so that it lies on top of it.
        symbolIcon(Symbol::Edit, color).paint(&p, r.toRect());
        p.drawLine(QPointF(c.x() - rad * 0.9, c.y() - rad * 0.9), QPointF(c.x() + rad * 0.9, c.y() + rad * 0.9));
        break;
    case OfficeSymbol::RemoveCircle:
        p.drawEllipse(c, rad * 0.85, rad * 0.85);
        p.drawLine(QPointF(c.x() - rad * 0.45, c.y()), QPointF(c.x() + rad * 0.45, c.y()));
        break;
    case OfficeSymbol::Smartphone: {
        // The device seen from the front, with its screen and home button.
        const QRectF body(c.x() - rad * 0.5, c.y() - rad * 0.9, rad * 1.0, rad * 1.8);
        p.drawRoundedRect(body, rad * 0.15, rad * 0.15);
        p.drawLine(QPointF(body.left(), body.top() + rad * 0.3), QPointF(body.right(), body.top() + rad * 0.3));
        p.drawLine(QPointF(body.left(), body.bottom() - rad * 0.35), QPointF(body.right(), body.bottom() - rad * 0.35));
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        // Sits about midway in the strip of 0.35 rad below the lower line. Its radius follows the
        // stroke, so it stays visible at small sizes.
        p.drawEllipse(QPointF(c.x(), body.bottom() - rad * 0.17), stroke * 0.6, stroke * 0.6);
        break;
    }
    }
}

} // namespace

QIcon officeSymbolIcon(OfficeSymbol symbol, const QColor& color)
{
    return paintedIcon([symbol](QPainter& p, const QRectF& r, const QColor& c) { drawSymbol(p, symbol, r, c); }, color);
}

} // namespace velun
