/*
 * Draws the member symbols as vector shapes and wraps them as icons. The icon function hands a
 * drawing callback to the shared icon painter, and the callback picks the shape in one switch.
 * Coordinates are multiples of one radius around the centre of the target rectangle, so a symbol
 * keeps its proportions at any size. Each case starts with a coloured round pen and no brush, and
 * has to set again whatever it or the person helper changed before it draws on.
 */
#include "presentation/member/widgets/member_symbols.h"

#include "core/widgets/painted_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace velun {

namespace {

void drawPerson(QPainter& p, QPointF c, qreal r, const QColor& color)
{
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(c.x(), c.y() - r * 0.45), r * 0.32, r * 0.32);
    QPainterPath body;
    body.moveTo(c.x() - r * 0.65, c.y() + r * 0.75);
    body.cubicTo(c.x() - r * 0.65, c.y() - r * 0.05, c.x() + r * 0.65, c.y() - r * 0.05, c.x() + r * 0.65,
        c.y() + r * 0.75);
    body.closeSubpath();
    p.drawPath(body);
}

void drawSymbol(QPainter& p, MemberSymbol symbol, const QRectF& r, const QColor& color)
{
    const qreal s = qMin(r.width(), r.height());
    const QPointF c = r.center();
    // At a side of 24 the stroke is 2 and rad 9.6, which leaves 2.4 on each side for line ends and
    // parts slightly beyond rad. Below a side of 12 the stroke stays at 1.
    const qreal stroke = qMax<qreal>(1.0, s / 12.0);
    const qreal rad = s * 0.4;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (symbol) {
    case MemberSymbol::Phone: {
        QPainterPath h;
        h.moveTo(c.x() - rad * 0.7, c.y() - rad * 0.8);
        h.cubicTo(c.x() - rad * 1.0, c.y() + rad * 0.1, c.x() - rad * 0.1, c.y() + rad * 1.0, c.x() + rad * 0.8,
            c.y() + rad * 0.7);
        p.setPen(QPen(color, stroke * 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(h);
        break;
    }
    case MemberSymbol::WavingHand: {
        // A raised open hand, tilted as in a wave, with two motion strokes.
        p.save();
        p.translate(c);
        p.rotate(-18);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(-rad * 0.5, -rad * 0.1, rad * 1.0, rad * 0.95), rad * 0.3, rad * 0.3);
        const qreal fw = rad * 0.22;
        const qreal tops[] = { -0.75, -0.95, -0.9, -0.7 };
        for (int i = 0; i < 4; ++i) {
            // In units of rad, fingers 0.22 wide at steps of 0.26 let the fourth end at -0.5 +
            // 0.78 + 0.22 = 0.5, flush with the palm. The height makes each end at 0.2, inside the
            // palm, whatever its top.
            const qreal x = -rad * 0.5 + i * rad * 0.26;
            p.drawRoundedRect(QRectF(x, rad * tops[i], fw, rad * 0.2 - rad * tops[i]), fw / 2, fw / 2);
        }
        p.translate(-rad * 0.45, rad * 0.35);
        p.rotate(-40);
        p.drawRoundedRect(QRectF(-rad * 0.6, -fw / 2, rad * 0.6, fw), fw / 2, fw / 2);
        // The arcs below count from the unrotated centre and need the coloured pen; both come back
        // here.
        p.restore();
        // Arc angles are sixteenths of a degree, counter-clockwise from three o'clock: this is the
        // upper right quarter, the next one the lower left.
        p.drawArc(QRectF(c.x() + rad * 0.55, c.y() - rad * 0.95, rad * 0.5, rad * 0.5), 0, 90 * 16);
        p.drawArc(QRectF(c.x() - rad * 1.05, c.y() + rad * 0.45, rad * 0.5, rad * 0.5), 180 * 16, 90 * 16);
        break;
    }
    case MemberSymbol::Chat: {
        QPainterPath b;
        b.addRoundedRect(QRectF(c.x() - rad, c.y() - rad * 0.8, rad * 2, rad * 1.4), rad * 0.3, rad * 0.3);
        // The tail starts on the bubble's lower edge, at -0.8 + 1.4 = 0.6 rad.
        b.moveTo(c.x() - rad * 0.5, c.y() + rad * 0.6);
        b.lineTo(c.x() - rad * 0.7, c.y() + rad);
        b.lineTo(c.x() - rad * 0.1, c.y() + rad * 0.6);
        p.drawPath(b);
        break;
    }
    case MemberSymbol::Mail: {
        const QRectF env(c.x() - rad, c.y() - rad * 0.7, rad * 2, rad * 1.4);
        p.drawRect(env);
        p.drawPolyline(QPolygonF({ env.topLeft(), QPointF(c.x(), c.y() + rad * 0.1), env.topRight() }));
        break;
    }
    case MemberSymbol::PersonRemove:
    case MemberSymbol::PersonAdd: {
        drawPerson(p, QPointF(c.x() - rad * 0.3, c.y()), rad * 0.9, color);
        // drawPerson() switched the pen off, so without a new one the sign would not show. Both
        // symbols share the bar; the upright makes it a plus.
        p.setPen(QPen(color, stroke * 1.3, Qt::SolidLine, Qt::RoundCap));
        const QPointF m(c.x() + rad * 0.75, c.y() - rad * 0.3);
        p.drawLine(m - QPointF(rad * 0.3, 0), m + QPointF(rad * 0.3, 0));
        if (symbol == MemberSymbol::PersonAdd)
            p.drawLine(m - QPointF(0, rad * 0.3), m + QPointF(0, rad * 0.3));
        break;
    }
    case MemberSymbol::Filter:
    case MemberSymbol::FilterOutlined: {
        QPainterPath f;
        f.moveTo(c.x() - rad, c.y() - rad * 0.8);
        f.lineTo(c.x() + rad, c.y() - rad * 0.8);
        f.lineTo(c.x() + rad * 0.15, c.y() + rad * 0.1);
        f.lineTo(c.x() + rad * 0.15, c.y() + rad * 0.9);
        f.lineTo(c.x() - rad * 0.15, c.y() + rad * 0.7);
        f.lineTo(c.x() - rad * 0.15, c.y() + rad * 0.1);
        f.closeSubpath();
        // The outline is the same for both; the fill alone tells them apart.
        if (symbol == MemberSymbol::Filter)
            p.setBrush(color);
        p.drawPath(f);
        break;
    }
    case MemberSymbol::Count: {
        // A hash sign.
        p.drawLine(QPointF(c.x() - rad * 0.3, c.y() - rad), QPointF(c.x() - rad * 0.45, c.y() + rad));
        p.drawLine(QPointF(c.x() + rad * 0.45, c.y() - rad), QPointF(c.x() + rad * 0.3, c.y() + rad));
        p.drawLine(QPointF(c.x() - rad * 0.9, c.y() - rad * 0.35), QPointF(c.x() + rad * 0.9, c.y() - rad * 0.35));
        p.drawLine(QPointF(c.x() - rad * 0.9, c.y() + rad * 0.35), QPointF(c.x() + rad * 0.9, c.y() + rad * 0.35));
        break;
    }
    case MemberSymbol::Changed:
    case MemberSymbol::Sort: {
        // Two arrows, up and down.
        const qreal dx = rad * 0.45;
        // Each arrow head is 2 dx = 0.9 rad wide, so the two meet at the centre without crossing.
        p.drawLine(QPointF(c.x() - dx, c.y() + rad), QPointF(c.x() - dx, c.y() - rad));
        p.drawPolyline(QPolygonF({ QPointF(c.x() - dx * 2, c.y() - rad * 0.5), QPointF(c.x() - dx, c.y() - rad),
            QPointF(c.x(), c.y() - rad * 0.5) }));
        p.drawLine(QPointF(c.x() + dx, c.y() - rad), QPointF(c.x() + dx, c.y() + rad));
        p.drawPolyline(QPolygonF({ QPointF(c.x(), c.y() + rad * 0.5), QPointF(c.x() + dx, c.y() + rad),
            QPointF(c.x() + dx * 2, c.y() + rad * 0.5) }));
        break;
    }
    case MemberSymbol::Groups:
        // The two at the back are smaller and come first, so the front one is drawn over them.
        drawPerson(p, QPointF(c.x() - rad * 0.5, c.y() + rad * 0.1), rad * 0.7, color);
        drawPerson(p, QPointF(c.x() + rad * 0.5, c.y() + rad * 0.1), rad * 0.7, color);
        drawPerson(p, QPointF(c.x(), c.y()), rad * 0.85, color);
        break;
    case MemberSymbol::School: {
        QPainterPath cap;
        cap.moveTo(c.x() - rad, c.y() - rad * 0.2);
        cap.lineTo(c.x(), c.y() - rad * 0.7);
        cap.lineTo(c.x() + rad, c.y() - rad * 0.2);
        cap.lineTo(c.x(), c.y() + rad * 0.3);
        cap.closeSubpath();
        p.setBrush(color);
        p.drawPath(cap);
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() - rad * 0.55, c.y() - rad * 0.2, rad * 1.1, rad * 0.9), 180 * 16, 180 * 16);
        break;
    }
    case MemberSymbol::Elderly:
        drawPerson(p, QPointF(c.x() - rad * 0.2, c.y()), rad * 0.9, color);
        // The stick needs a new pen after drawPerson() too.
        p.setPen(QPen(color, stroke * 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x() + rad * 0.7, c.y() - rad * 0.1), QPointF(c.x() + rad * 0.7, c.y() + rad));
        break;
    case MemberSymbol::PublicBuilding: {
        QPainterPath roof;
        roof.moveTo(c.x() - rad, c.y() - rad * 0.4);
        roof.lineTo(c.x(), c.y() - rad);
        roof.lineTo(c.x() + rad, c.y() - rad * 0.4);
        roof.closeSubpath();
        p.setBrush(color);
        p.drawPath(roof);
        for (qreal x : { -0.65, -0.22, 0.22, 0.65 })
            p.drawLine(QPointF(c.x() + rad * x, c.y() - rad * 0.25), QPointF(c.x() + rad * x, c.y() + rad * 0.6));
        p.drawLine(QPointF(c.x() - rad, c.y() + rad * 0.85), QPointF(c.x() + rad, c.y() + rad * 0.85));
        break;
    }
    case MemberSymbol::Female:
        p.drawEllipse(QPointF(c.x(), c.y() - rad * 0.3), rad * 0.5, rad * 0.5);
        p.drawLine(QPointF(c.x(), c.y() + rad * 0.2), QPointF(c.x(), c.y() + rad));
        p.drawLine(QPointF(c.x() - rad * 0.35, c.y() + rad * 0.6), QPointF(c.x() + rad * 0.35, c.y() + rad * 0.6));
        break;
    case MemberSymbol::Accessible:
        p.setBrush(color);
        p.drawEllipse(QPointF(c.x() - rad * 0.1, c.y() - rad * 0.8), rad * 0.18, rad * 0.18);
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(c.x() - rad * 0.1, c.y() - rad * 0.5), QPointF(c.x() - rad * 0.1, c.y()));
        p.drawLine(QPointF(c.x() - rad * 0.1, c.y()), QPointF(c.x() + rad * 0.5, c.y()));
        p.drawLine(QPointF(c.x() + rad * 0.5, c.y()), QPointF(c.x() + rad * 0.7, c.y() + rad * 0.6));
        // Runs from twelve o'clock 250 degrees counter-clockwise, over the left and the bottom to
        // 340; the gap at the upper right leaves room for the body.
        p.drawArc(QRectF(c.x() - rad * 0.9, c.y() - rad * 0.3, rad * 1.1, rad * 1.1), 90 * 16, 250 * 16);
        break;
    }
}

} // namespace

QIcon memberSymbolIcon(MemberSymbol symbol, const QColor& color)
{
    // The symbol is captured by value, so the callback does not depend on this call's arguments
    // staying alive. The colour is the one paintedIcon() passes in, not a captured one.
    return paintedIcon([symbol](QPainter& p, const QRectF& r, const QColor& c) { drawSymbol(p, symbol, r, c); }, color);
}

} // namespace velun
