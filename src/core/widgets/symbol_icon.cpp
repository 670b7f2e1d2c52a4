/*
 * Draws the application's symbols as vector shapes, so that they can be painted at the size and in
 * the colour asked for, and recolours finished icons. symbolIcon() wraps drawSymbol() in a
 * painting function for paintedIcon(); drawSymbol() derives a centre, a radius and a stroke width
 * from the rectangle, sets pen and brush, and draws one symbol in fractions of that radius,
 * handing some to drawVolunteerSymbol() with the same measures. Angles follow QPainter: sixteenths
 * of a degree, counterclockwise from three o'clock, while y grows downwards. tintedPixmap() stands
 * apart and works on the pixels of an existing icon.
 */
#include "core/widgets/symbol_icon.h"

#include "core/widgets/painted_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace velun {

namespace {

// The symbols of the volunteer-allowance screens.
void drawVolunteerSymbol(QPainter& p, Symbol symbol, const QPointF& c, qreal rad, qreal stroke, const QColor& color)
{
    // Relies on the painter as drawSymbol() leaves it: a round pen in the symbol's colour and no
    // brush. A case that wants a filled shape sets the brush itself, after the shapes that are to
    // stay hollow.
    switch (symbol) {
    case Symbol::Flag: {
        p.drawLine(QPointF(c.x() - rad * 0.6, c.y() - rad * 0.85), QPointF(c.x() - rad * 0.6, c.y() + rad * 0.9));
        QPainterPath cloth;
        cloth.moveTo(c.x() - rad * 0.6, c.y() - rad * 0.8);
        cloth.lineTo(c.x() + rad * 0.7, c.y() - rad * 0.8);
        // The notch of the swallowtail: the edge runs in from 0.7 to 0.4 of the radius and out
        // again.
        cloth.lineTo(c.x() + rad * 0.4, c.y() - rad * 0.4);
        cloth.lineTo(c.x() + rad * 0.7, c.y());
        cloth.lineTo(c.x() - rad * 0.6, c.y());
        cloth.closeSubpath();
        p.setBrush(color);
        p.drawPath(cloth);
        break;
    }
    case Symbol::Warning: {
        QPainterPath t;
        t.moveTo(c.x(), c.y() - rad * 0.9);
        t.lineTo(c.x() + rad, c.y() + rad * 0.8);
        t.lineTo(c.x() - rad, c.y() + rad * 0.8);
        t.closeSubpath();
        // Drawn while the brush is still empty, so the triangle stays an outline and the mark
        // inside it can be seen.
        p.drawPath(t);
        p.drawLine(QPointF(c.x(), c.y() - rad * 0.35), QPointF(c.x(), c.y() + rad * 0.2));
        p.setBrush(color);
        // Without the pen the dot keeps its exact radius; the outline would add half a stroke all
        // round.
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(c.x(), c.y() + rad * 0.5), stroke * 0.7, stroke * 0.7);
        break;
    }
    case Symbol::Note:
    case Symbol::Pdf: {
        QPainterPath sheet;
        const QRectF box(c.x() - rad * 0.65, c.y() - rad * 0.85, rad * 1.3, rad * 1.7);
        sheet.moveTo(box.topLeft());
        // Both sheets have their top right corner cut off by 0.4 of the radius; only what is drawn
        // on them differs.
        sheet.lineTo(box.right() - rad * 0.4, box.top());
        sheet.lineTo(box.right(), box.top() + rad * 0.4);
        sheet.lineTo(box.bottomRight());
        sheet.lineTo(box.bottomLeft());
        sheet.closeSubpath();
        p.drawPath(sheet);
        if (symbol == Symbol::Note) {
            for (int i = 0; i < 3; ++i) {
                // Lines at 0.6, 0.95 and 1.3 radii below the top of a sheet 1.7 high: the first
                // one stays clear of the cut corner.
                const qreal y = box.top() + rad * (0.6 + i * 0.35);
                p.drawLine(QPointF(box.left() + rad * 0.3, y), QPointF(box.right() - rad * 0.3, y));
            }
        } else {
            QFont f = p.font();
            // At least 4 pixels, as a font size that rounds down to 0 is not valid. In a 24 px
            // icon the radius is 9.6 and the size int(5.76) = 5; in a 16 px one int(3.84) = 3 is
            // raised to 4.
            f.setPixelSize(qMax(4, int(rad * 0.6)));
            f.setBold(true);
            p.setFont(f);
            // Lowering the top of the box by half a radius moves the centred text down by a
            // quarter, away from the cut corner.
            p.drawText(box.adjusted(0, rad * 0.5, 0, 0), Qt::AlignCenter, QStringLiteral("PDF"));
        }
        break;
    }
    case Symbol::Badge: {
        const QRectF card(c.x() - rad * 0.9, c.y() - rad * 0.6, rad * 1.8, rad * 1.3);
        p.drawRoundedRect(card, stroke, stroke);
        // The portrait ends 0.15 radii left of the centre, so the two text lines can start at the
        // centre without touching it.
        p.drawEllipse(QPointF(card.left() + rad * 0.5, c.y()), rad * 0.25, rad * 0.25);
        p.drawLine(QPointF(c.x(), c.y() - rad * 0.15), QPointF(card.right() - rad * 0.25, c.y() - rad * 0.15));
        p.drawLine(QPointF(c.x(), c.y() + rad * 0.2), QPointF(card.right() - rad * 0.4, c.y() + rad * 0.2));
        break;
    }
    case Symbol::Pen: {
        QPainterPath pen;
        pen.moveTo(c.x() + rad * 0.55, c.y() - rad * 0.85);
        pen.lineTo(c.x() + rad * 0.85, c.y() - rad * 0.55);
        pen.lineTo(c.x() - rad * 0.45, c.y() + rad * 0.75);
        pen.lineTo(c.x() - rad * 0.8, c.y() + rad * 0.8);
        pen.lineTo(c.x() - rad * 0.75, c.y() + rad * 0.45);
        pen.closeSubpath();
        p.drawPath(pen);
        // The line being written on, just below the tip of the pen; it sets this symbol apart from
        // Edit, which is a pencil alone.
        p.drawLine(QPointF(c.x(), c.y() + rad * 0.85), QPointF(c.x() + rad * 0.85, c.y() + rad * 0.85));
        break;
    }
    case Symbol::Today: {
        // The same sheet as in Calendar, here with one filled day in place of the rings and the
        // dots.
        const QRectF box(c.x() - rad * 0.8, c.y() - rad * 0.65, rad * 1.6, rad * 1.45);
        p.drawRoundedRect(box, stroke, stroke);
        p.drawLine(QPointF(box.left(), box.top() + rad * 0.4), QPointF(box.right(), box.top() + rad * 0.4));
        p.setBrush(color);
        p.drawRect(QRectF(c.x() - rad * 0.5, c.y() + rad * 0.05, rad * 0.45, rad * 0.45));
        break;
    }
    case Symbol::Share: {
        // The third point is called d because c is the centre already.
        const QPointF a(c.x() + rad * 0.55, c.y() - rad * 0.6), b(c.x() - rad * 0.55, c.y()),
            d(c.x() + rad * 0.55, c.y() + rad * 0.6);
        p.drawLine(a, b);
        p.drawLine(b, d);
        p.setBrush(color);
        // The discs come after the lines and cover their ends.
        for (const QPointF& q : {a, b, d})
            p.drawEllipse(q, rad * 0.25, rad * 0.25);
        break;
    }
    // Only the symbols that drawSymbol() passes on get here. One added to that list without a case
    // above would leave an empty icon.
    default:
        break;
    }
}

// Each call sets pen, brush and antialiasing afresh, because the cases change them and mostly do
// not put them back. The painter's earlier settings are not restored for the caller.
void drawSymbol(QPainter& p, Symbol symbol, const QRectF& r, const QColor& color)
{
    // The smaller side counts, so the symbol keeps its proportions in the middle of an oblong
    // rectangle. For 24 by 24 the stroke is 2 and the radius 9.6, which leaves room for half a
    // stroke outside the circle. Below 12 the stroke stays at 1, or the lines would fade.
    const qreal s = qMin(r.width(), r.height());
    const QPointF c = r.center();
    const qreal stroke = qMax<qreal>(1.0, s / 12.0);
    QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal rad = s * 0.4;
    // Without a default, so that a compiler can warn when a new symbol has no case here.
    switch (symbol) {
    case Symbol::Error:
    case Symbol::Info: {
        p.drawEllipse(c, rad, rad);
        // One drawing for both signs, mirrored at the centre: with 1 the line stands above the dot
        // as an exclamation mark, with -1 the dot stands above the line as an i.
        const qreal dir = symbol == Symbol::Error ? 1 : -1;
        p.drawLine(QPointF(c.x(), c.y() - dir * rad * 0.5), QPointF(c.x(), c.y() + dir * rad * 0.1));
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(c.x(), c.y() + dir * rad * 0.45), stroke * 0.7, stroke * 0.7);
        break;
    }
    case Symbol::Refresh: {
        const QRectF arc(c.x() - rad * 0.8, c.y() - rad * 0.8, rad * 1.6, rad * 1.6);
        // From 60 degrees on through 290, ending at 350: the gap of 70 degrees lies at the upper
        // right, where the arrowhead goes.
        p.drawArc(arc, 60 * 16, 290 * 16);
        QPainterPath head;
        // The start of the arc: its radius is 0.8, and at 60 degrees that gives 0.8 * 0.5 = 0.4
        // across and 0.8 * 0.866 = 0.69 up. Changing the arc's start or size means changing this
        // point too.
        const QPointF tip(c.x() + rad * 0.4, c.y() - rad * 0.69);
        head.moveTo(tip + QPointF(rad * 0.45, -rad * 0.3));
        head.lineTo(tip + QPointF(rad * 0.5, rad * 0.35));
        head.lineTo(tip + QPointF(-rad * 0.15, rad * 0.2));
        head.closeSubpath();
        p.setBrush(color);
        p.drawPath(head);
        break;
    }
    case Symbol::Blocked:
        p.drawEllipse(c, rad, rad);
        // The ends meet the circle: 0.7 across and 0.7 up is 0.99 radii from the centre.
        p.drawLine(QPointF(c.x() - rad * 0.7, c.y() + rad * 0.7), QPointF(c.x() + rad * 0.7, c.y() - rad * 0.7));
        break;
    case Symbol::ExpandMore:
    case Symbol::ExpandLess: {
        // With 1 the middle point is the lowest and the chevron points down; -1 turns it over.
        const qreal dir = symbol == Symbol::ExpandMore ? 1 : -1;
        QPainterPath v;
        v.moveTo(c.x() - rad * 0.6, c.y() - dir * rad * 0.3);
        v.lineTo(c.x(), c.y() + dir * rad * 0.3);
        v.lineTo(c.x() + rad * 0.6, c.y() - dir * rad * 0.3);
        p.drawPath(v);
        break;
    }
    case Symbol::Back: {
        p.drawLine(QPointF(c.x() - rad * 0.8, c.y()), QPointF(c.x() + rad * 0.8, c.y()));
        QPainterPath v;
        v.moveTo(c.x() - rad * 0.1, c.y() - rad * 0.7);
        v.lineTo(c.x() - rad * 0.8, c.y());
        v.lineTo(c.x() - rad * 0.1, c.y() + rad * 0.7);
        p.drawPath(v);
        break;
    }
    case Symbol::Close:
        p.drawLine(QPointF(c.x() - rad * 0.6, c.y() - rad * 0.6), QPointF(c.x() + rad * 0.6, c.y() + rad * 0.6));
        p.drawLine(QPointF(c.x() - rad * 0.6, c.y() + rad * 0.6), QPointF(c.x() + rad * 0.6, c.y() - rad * 0.6));
        break;
    case Symbol::Folder: {
        QPainterPath f;
        const qreal w = rad * 1.8, h = rad * 1.35;
        const QPointF tl(c.x() - w / 2, c.y() - h / 2);
        f.moveTo(tl);
        // The tab takes the left 40 percent of the width and slopes down to the body's top edge,
        // which lies 15 percent lower.
        f.lineTo(tl + QPointF(w * 0.4, 0));
        f.lineTo(tl + QPointF(w * 0.5, h * 0.15));
        f.lineTo(tl + QPointF(w, h * 0.15));
        f.lineTo(tl + QPointF(w, h));
        f.lineTo(tl + QPointF(0, h));
        f.closeSubpath();
        p.drawPath(f);
        break;
    }
    case Symbol::People: {
        // Two figures, the second one behind and to the right.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const qreal head = rad * 0.3;
        const QPointF front(c.x() - rad * 0.3, c.y() - rad * 0.35);
        const QPointF back(c.x() + rad * 0.45, c.y() - rad * 0.45);
        p.drawEllipse(back, head * 0.85, head * 0.85);
        // Half a turn from 0 draws the upper half of the ellipse, so the shoulders end flat
        // halfway down the rectangle. Both figures have one colour and no outline, and merge where
        // they overlap.
        p.drawPie(QRectF(back.x() - rad * 0.5, back.y() + rad * 0.4, rad * 1.0, rad * 1.2), 0, 180 * 16);
        p.drawEllipse(front, head, head);
        p.drawPie(QRectF(front.x() - rad * 0.62, front.y() + rad * 0.45, rad * 1.24, rad * 1.5), 0, 180 * 16);
        break;
    }
    case Symbol::SwapHoriz: {
        // The upper arrow points right and the lower one left; a is the reach of the arrowheads,
        // both back and to the side.
        const qreal y1 = c.y() - rad * 0.35, y2 = c.y() + rad * 0.35, a = rad * 0.3;
        p.drawLine(QPointF(c.x() - rad * 0.8, y1), QPointF(c.x() + rad * 0.8, y1));
        p.drawLine(QPointF(c.x() + rad * 0.8, y1), QPointF(c.x() + rad * 0.8 - a, y1 - a));
        p.drawLine(QPointF(c.x() + rad * 0.8, y1), QPointF(c.x() + rad * 0.8 - a, y1 + a));
        p.drawLine(QPointF(c.x() - rad * 0.8, y2), QPointF(c.x() + rad * 0.8, y2));
        p.drawLine(QPointF(c.x() - rad * 0.8, y2), QPointF(c.x() - rad * 0.8 + a, y2 - a));
        p.drawLine(QPointF(c.x() - rad * 0.8, y2), QPointF(c.x() - rad * 0.8 + a, y2 + a));
        break;
    }
    case Symbol::Upload:
    case Symbol::Download: {
        const bool up = symbol == Symbol::Upload;
        const qreal top = c.y() - rad * 0.8, bottom = c.y() + rad * 0.35, a = rad * 0.4;
        p.drawLine(QPointF(c.x(), top), QPointF(c.x(), bottom));
        // The shaft is the same for both symbols; only the end that carries the head changes. The
        // sign of dir sends the head's strokes back along the shaft: down from the top for Upload,
        // up from the bottom for Download.
        const qreal tip = up ? top : bottom, dir = up ? 1 : -1;
        p.drawLine(QPointF(c.x(), tip), QPointF(c.x() - a, tip + dir * a));
        p.drawLine(QPointF(c.x(), tip), QPointF(c.x() + a, tip + dir * a));
        QPainterPath tray;
        tray.moveTo(c.x() - rad * 0.8, c.y() + rad * 0.45);
        tray.lineTo(c.x() - rad * 0.8, c.y() + rad * 0.8);
        tray.lineTo(c.x() + rad * 0.8, c.y() + rad * 0.8);
        tray.lineTo(c.x() + rad * 0.8, c.y() + rad * 0.45);
        p.drawPath(tray);
        break;
    }
    case Symbol::CheckCircle:
    case Symbol::Check: {
        // The tick is the same shape in two sizes: 0.5 keeps it inside the circle, 0.8 lets it
        // fill the icon when it stands alone.
        const qreal k = symbol == Symbol::CheckCircle ? 0.5 : 0.8;
        if (symbol == Symbol::CheckCircle)
            p.drawEllipse(c, rad, rad);
        QPainterPath v;
        v.moveTo(c.x() - rad * k, c.y());
        v.lineTo(c.x() - rad * k * 0.25, c.y() + rad * k * 0.7);
        v.lineTo(c.x() + rad * k, c.y() - rad * k * 0.6);
        p.drawPath(v);
        break;
    }
    case Symbol::Table: {
        const QRectF box(c.x() - rad * 0.85, c.y() - rad * 0.75, rad * 1.7, rad * 1.5);
        p.drawRoundedRect(box, stroke, stroke);
        // Starts at 1 and stops before 3, since the lines at 0 and 3 thirds would fall on the
        // border: two inner lines make three rows.
        for (int i = 1; i < 3; ++i) {
            const qreal y = box.top() + box.height() * i / 3.0;
            p.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
        }
        p.drawLine(QPointF(box.left() + box.width() / 3, box.top()), QPointF(box.left() + box.width() / 3, box.bottom()));
        p.drawLine(QPointF(box.left() + box.width() * 2 / 3, box.top()),
                   QPointF(box.left() + box.width() * 2 / 3, box.bottom()));
        break;
    }
    case Symbol::Lock: {
        // The upper half of an ellipse whose middle lies 0.4 radii above the centre. The two
        // straight lines go on from its ends at that height down to the body, whose top is at 0.1
        // above.
        p.drawArc(QRectF(c.x() - rad * 0.45, c.y() - rad * 0.9, rad * 0.9, rad * 1.0), 0, 180 * 16);
        p.drawLine(QPointF(c.x() - rad * 0.45, c.y() - rad * 0.4), QPointF(c.x() - rad * 0.45, c.y() - rad * 0.1));
        p.drawLine(QPointF(c.x() + rad * 0.45, c.y() - rad * 0.4), QPointF(c.x() + rad * 0.45, c.y() - rad * 0.1));
        p.setBrush(color);
        p.drawRoundedRect(QRectF(c.x() - rad * 0.7, c.y() - rad * 0.1, rad * 1.4, rad * 0.95), stroke, stroke);
        break;
    }
    case Symbol::Business: {
        const QRectF tower(c.x() - rad * 0.85, c.y() - rad * 0.85, rad * 0.95, rad * 1.7);
        // Starts at the tower's right edge, so both share a wall, and ends at the same ground
        // line: -0.3 + 1.15 = 0.85, as -0.85 + 1.7 is.
        const QRectF wing(tower.right(), c.y() - rad * 0.3, rad * 0.75, rad * 1.15);
        p.drawRect(tower);
        p.drawRect(wing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const qreal w = rad * 0.18;
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 2; ++col)
                p.drawRect(QRectF(tower.left() + rad * (0.18 + col * 0.4), tower.top() + rad * (0.25 + row * 0.45), w, w));
            // The wing's roof is 0.3 radii above the centre and the first row of windows 0.6
            // above, so the wing has windows only from the second row on.
            if (row > 0)
                p.drawRect(QRectF(wing.left() + rad * 0.28, tower.top() + rad * (0.25 + row * 0.45), w, w));
        }
        break;
    }
    case Symbol::Calendar: {
        const QRectF box(c.x() - rad * 0.8, c.y() - rad * 0.65, rad * 1.6, rad * 1.45);
        p.drawRoundedRect(box, stroke, stroke);
        p.drawLine(QPointF(box.left(), box.top() + rad * 0.4), QPointF(box.right(), box.top() + rad * 0.4));
        p.drawLine(QPointF(c.x() - rad * 0.4, box.top() - rad * 0.25), QPointF(c.x() - rad * 0.4, box.top() + rad * 0.1));
        p.drawLine(QPointF(c.x() + rad * 0.4, box.top() - rad * 0.25), QPointF(c.x() + rad * 0.4, box.top() + rad * 0.1));
        // The frame and rings above need the pen; the days are plain dots without it.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 3; ++col)
                p.drawEllipse(QPointF(box.left() + rad * (0.4 + col * 0.4), box.top() + rad * (0.75 + row * 0.38)),
                              stroke * 0.8, stroke * 0.8);
        }
        break;
    }
    case Symbol::Restore: {
        // A turning arrow around the hands of a clock.
        const QRectF arc(c.x() - rad * 0.75, c.y() - rad * 0.8, rad * 1.6, rad * 1.6);
        // The negative span runs clockwise, from 200 degrees over the top to 240, and leaves a gap
        // of 40 degrees at the lower left.
        p.drawArc(arc, 200 * 16, -320 * 16);
        // Where the arc begins, worked out from its own centre, which lies 0.05 radii right of the
        // symbol's. The sine is subtracted because angles turn counterclockwise while y grows
        // downwards. The head drawn there points down, so the arrow turns back against the clock.
        const QPointF start(arc.center().x() + rad * 0.8 * qCos(qDegreesToRadians(200.0)),
                            arc.center().y() - rad * 0.8 * qSin(qDegreesToRadians(200.0)));
        QPainterPath head;
        head.moveTo(start + QPointF(-rad * 0.35, -rad * 0.25));
        head.lineTo(start + QPointF(rad * 0.3, -rad * 0.25));
        head.lineTo(start + QPointF(0, rad * 0.25));
        head.closeSubpath();
        p.setBrush(color);
        p.drawPath(head);
        p.setBrush(Qt::NoBrush);
        p.drawLine(arc.center(), arc.center() + QPointF(0, -rad * 0.45));
        p.drawLine(arc.center(), arc.center() + QPointF(rad * 0.3, rad * 0.2));
        break;
    }
    case Symbol::Save: {
        QPainterPath disk;
        const QRectF box(c.x() - rad * 0.8, c.y() - rad * 0.8, rad * 1.6, rad * 1.6);
        disk.moveTo(box.topLeft());
        disk.lineTo(box.right() - rad * 0.35, box.top());
        disk.lineTo(box.right(), box.top() + rad * 0.35);
        disk.lineTo(box.bottomRight());
        disk.lineTo(box.bottomLeft());
        disk.closeSubpath();
        p.drawPath(disk);
        // The shutter ends 1.15 radii from the left edge, just before the corner is cut at 1.25.
        p.drawRect(QRectF(box.left() + rad * 0.35, box.top(), rad * 0.8, rad * 0.45));
        p.setBrush(color);
        p.drawEllipse(QPointF(c.x(), c.y() + rad * 0.35), rad * 0.25, rad * 0.25);
        break;
    }
    case Symbol::Search: {
        const QPointF lens(c.x() - rad * 0.2, c.y() - rad * 0.2);
        p.drawEllipse(lens, rad * 0.5, rad * 0.5);
        QPen handle = pen;
        handle.setWidthF(stroke * 1.4);
        p.setPen(handle);
        // Starts on the rim of the lens: 0.37 across and 0.37 down is 0.52 radii from its centre,
        // against a lens radius of 0.5.
        p.drawLine(lens + QPointF(rad * 0.37, rad * 0.37), QPointF(c.x() + rad * 0.85, c.y() + rad * 0.85));
        break;
    }
    case Symbol::Ballot: {
        // A ballot box with a ticked paper going in.
        const QRectF box(c.x() - rad * 0.85, c.y() + rad * 0.1, rad * 1.7, rad * 0.75);
        p.drawRoundedRect(box, stroke, stroke);
        p.drawLine(QPointF(box.left() + rad * 0.3, box.top() + rad * 0.25), QPointF(box.right() - rad * 0.3, box.top() + rad * 0.25));
        // Reaches from 0.9 radii above the centre to 0.25 below, past the box's top edge at 0.1.
        // Neither shape is filled, so both outlines show where they cross.
        const QRectF paper(c.x() - rad * 0.5, c.y() - rad * 0.9, rad * 1.0, rad * 1.15);
        p.setBrush(Qt::NoBrush);
        p.drawRect(paper);
        QPainterPath tick;
        tick.moveTo(paper.left() + rad * 0.22, paper.center().y() - rad * 0.05);
        tick.lineTo(paper.left() + rad * 0.42, paper.center().y() + rad * 0.15);
        tick.lineTo(paper.right() - rad * 0.2, paper.center().y() - rad * 0.25);
        p.drawPath(tick);
        break;
    }
    case Symbol::ArrowDropDown: {
        QPainterPath t;
        t.moveTo(c.x() - rad * 0.5, c.y() - rad * 0.25);
        t.lineTo(c.x() + rad * 0.5, c.y() - rad * 0.25);
        t.lineTo(c.x(), c.y() + rad * 0.3);
        t.closeSubpath();
        // No outline: the triangle is a plain filled area with sharp corners.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(t);
        break;
    }
    case Symbol::Person:
    case Symbol::PersonAdd:
    case Symbol::PersonOff:
    case Symbol::PersonCheck: {
        // One figure; the variants move it left and add a sign on the right.
        const bool plain = symbol == Symbol::Person || symbol == Symbol::PersonOff;
        // Shifted by 0.3 radii, the shoulders end at 0.45 right of the centre instead of 0.75,
        // which leaves the upper right to the sign. PersonOff needs no such room, as its stroke
        // runs across the whole figure.
        const qreal dx = plain ? 0 : -rad * 0.3;
        // Saved because the figure is drawn without a pen, while the signs below are lines and
        // would not show without one.
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(c.x() + dx, c.y() - rad * 0.4), rad * 0.38, rad * 0.38);
        p.drawPie(QRectF(c.x() + dx - rad * 0.75, c.y() + rad * 0.1, rad * 1.5, rad * 1.4), 0, 180 * 16);
        p.restore();
        if (symbol == Symbol::PersonAdd) {
            const QPointF m(c.x() + rad * 0.65, c.y() - rad * 0.15);
            p.drawLine(m - QPointF(rad * 0.28, 0), m + QPointF(rad * 0.28, 0));
            p.drawLine(m - QPointF(0, rad * 0.28), m + QPointF(0, rad * 0.28));
        } else if (symbol == Symbol::PersonCheck) {
            QPainterPath v;
            v.moveTo(c.x() + rad * 0.35, c.y() - rad * 0.1);
            v.lineTo(c.x() + rad * 0.55, c.y() + rad * 0.1);
            v.lineTo(c.x() + rad * 0.95, c.y() - rad * 0.35);
            p.drawPath(v);
        } else if (symbol == Symbol::PersonOff) {
            p.drawLine(QPointF(c.x() - rad * 0.9, c.y() - rad * 0.9), QPointF(c.x() + rad * 0.9, c.y() + rad * 0.9));
        }
        break;
    }
    case Symbol::Edit: {
        QPainterPath pencil;
        pencil.moveTo(c.x() - rad * 0.8, c.y() + rad * 0.8);
        pencil.lineTo(c.x() - rad * 0.75, c.y() + rad * 0.4);
        pencil.lineTo(c.x() + rad * 0.45, c.y() - rad * 0.8);
        pencil.lineTo(c.x() + rad * 0.8, c.y() - rad * 0.45);
        pencil.lineTo(c.x() - rad * 0.4, c.y() + rad * 0.75);
        pencil.closeSubpath();
        p.drawPath(pencil);
        break;
    }
    case Symbol::Delete: {
        const QRectF bin(c.x() - rad * 0.55, c.y() - rad * 0.5, rad * 1.1, rad * 1.35);
        p.drawRoundedRect(bin, stroke, stroke);
        p.drawLine(QPointF(c.x() - rad * 0.8, c.y() - rad * 0.6), QPointF(c.x() + rad * 0.8, c.y() - rad * 0.6));
        // The handle, a short line above the longer one of the lid.
        p.drawLine(QPointF(c.x() - rad * 0.25, c.y() - rad * 0.85), QPointF(c.x() + rad * 0.25, c.y() - rad * 0.85));
        p.drawLine(QPointF(c.x() - rad * 0.18, c.y() - rad * 0.2), QPointF(c.x() - rad * 0.18, c.y() + rad * 0.55));
        p.drawLine(QPointF(c.x() + rad * 0.18, c.y() - rad * 0.2), QPointF(c.x() + rad * 0.18, c.y() + rad * 0.55));
        break;
    }
    case Symbol::Add:
        p.drawLine(QPointF(c.x() - rad * 0.75, c.y()), QPointF(c.x() + rad * 0.75, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - rad * 0.75), QPointF(c.x(), c.y() + rad * 0.75));
        break;
    case Symbol::Phone:
    case Symbol::CallReceived:
    case Symbol::CallMissed: {
        // A handset; the call symbols add an arrow above it.
        const bool handsetOnly = symbol == Symbol::Phone;
        // Beside an arrow the handset shrinks to three quarters and moves left and down, which
        // clears the upper right corner.
        const qreal k = handsetOnly ? 1.0 : 0.75;
        const QPointF o(c.x() - (handsetOnly ? 0 : rad * 0.15), c.y() + (handsetOnly ? 0 : rad * 0.2));
        QPainterPath h;
        h.moveTo(o + QPointF(-rad * 0.75 * k, -rad * 0.55 * k));
        h.cubicTo(o + QPointF(-rad * 0.6 * k, rad * 0.2 * k), o + QPointF(-rad * 0.2 * k, rad * 0.6 * k),
                  o + QPointF(rad * 0.55 * k, rad * 0.75 * k));
        // The handset is one curve drawn with a heavy pen, 4.4 px wide in a 24 px icon. The normal
        // pen is set again right after it, or the arrows would come out as thick.
        QPen thick = pen;
        thick.setWidthF(stroke * 2.2);
        p.setPen(thick);
        p.drawPath(h);
        p.setPen(pen);
        if (symbol == Symbol::CallReceived) {
            // The arrow comes in from the upper right and its head opens that way, so it points
            // down at the handset.
            const QPointF tip(c.x() + rad * 0.15, c.y() - rad * 0.15);
            p.drawLine(tip, QPointF(c.x() + rad * 0.85, c.y() - rad * 0.85));
            p.drawLine(tip, tip + QPointF(rad * 0.45, 0));
            p.drawLine(tip, tip - QPointF(0, rad * 0.45));
        } else if (symbol == Symbol::CallMissed) {
            QPainterPath v;
            v.moveTo(c.x() - rad * 0.2, c.y() - rad * 0.8);
            // The line dips towards the handset and bounces off to the upper right, where the
            // short stroke completes the arrowhead.
            v.lineTo(c.x() + rad * 0.25, c.y() - rad * 0.35);
            v.lineTo(c.x() + rad * 0.85, c.y() - rad * 0.9);
            p.drawPath(v);
            p.drawLine(QPointF(c.x() + rad * 0.85, c.y() - rad * 0.9), QPointF(c.x() + rad * 0.85, c.y() - rad * 0.55));
        }
        break;
    }
    case Symbol::Document:
    case Symbol::DocumentOutline: {
        QPainterPath page;
        const QRectF box(c.x() - rad * 0.65, c.y() - rad * 0.85, rad * 1.3, rad * 1.7);
        page.moveTo(box.topLeft());
        page.lineTo(box.right() - rad * 0.4, box.top());
        page.lineTo(box.right(), box.top() + rad * 0.4);
        page.lineTo(box.bottomRight());
        page.lineTo(box.bottomLeft());
        page.closeSubpath();
        if (symbol == Symbol::Document) {
            p.setBrush(color);
            p.drawPath(page);
            // White lines, because lines in the symbol's colour would vanish on the filled page.
            // The outline variant keeps the coloured pen.
            p.setPen(QPen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap));
        } else {
            p.drawPath(page);
        }
        for (int i = 0; i < 3; ++i) {
            const qreal y = c.y() - rad * 0.1 + i * rad * 0.3;
            p.drawLine(QPointF(box.left() + rad * 0.3, y), QPointF(box.right() - rad * 0.3, y));
        }
        break;
    }
    case Symbol::Filter:
    case Symbol::FilterOutline: {
        QPainterPath funnel;
        funnel.moveTo(c.x() - rad * 0.85, c.y() - rad * 0.75);
        funnel.lineTo(c.x() + rad * 0.85, c.y() - rad * 0.75);
        funnel.lineTo(c.x() + rad * 0.15, c.y() + rad * 0.05);
        funnel.lineTo(c.x() + rad * 0.15, c.y() + rad * 0.8);
        funnel.lineTo(c.x() - rad * 0.15, c.y() + rad * 0.65);
        funnel.lineTo(c.x() - rad * 0.15, c.y() + rad * 0.05);
        funnel.closeSubpath();
        // The two variants share the outline; only this brush fills the funnel.
        if (symbol == Symbol::Filter)
            p.setBrush(color);
        p.drawPath(funnel);
        break;
    }
    case Symbol::Assignment: {
        const QRectF board(c.x() - rad * 0.7, c.y() - rad * 0.7, rad * 1.4, rad * 1.55);
        p.drawRoundedRect(board, stroke, stroke);
        // The clip runs from 0.9 to 0.6 radii above the centre, across the board's top edge at
        // 0.7.
        p.drawRect(QRectF(c.x() - rad * 0.3, c.y() - rad * 0.9, rad * 0.6, rad * 0.3));
        for (int i = 0; i < 3; ++i) {
            const qreal y = c.y() - rad * 0.2 + i * rad * 0.35;
            p.drawLine(QPointF(board.left() + rad * 0.3, y), QPointF(board.right() - rad * 0.3, y));
        }
        break;
    }
    case Symbol::Update: {
        const QRectF arc(c.x() - rad * 0.8, c.y() - rad * 0.8, rad * 1.6, rad * 1.6);
        // From the top through 300 degrees, round to 30: the gap lies at the upper right. The two
        // strokes that follow meet at the arc's start and form a head pointing left, against the
        // clock.
        p.drawArc(arc, 90 * 16, 300 * 16);
        p.drawLine(QPointF(c.x(), c.y() - rad * 0.8), QPointF(c.x() + rad * 0.35, c.y() - rad * 1.0));
        p.drawLine(QPointF(c.x(), c.y() - rad * 0.8), QPointF(c.x() + rad * 0.3, c.y() - rad * 0.5));
        p.drawLine(c, QPointF(c.x(), c.y() - rad * 0.45));
        p.drawLine(c, QPointF(c.x() + rad * 0.35, c.y() + rad * 0.25));
        break;
    }
    case Symbol::DragHandle:
        // Steps from -1 straight to 1, so there are two lines, half a radius apart.
        for (int i = -1; i <= 1; i += 2)
            p.drawLine(QPointF(c.x() - rad * 0.8, c.y() + i * rad * 0.25), QPointF(c.x() + rad * 0.8, c.y() + i * rad * 0.25));
        break;
    case Symbol::Notes:
        for (int i = 0; i < 3; ++i) {
            const qreal y = c.y() - rad * 0.5 + i * rad * 0.5;
            // The last line stops at 0.2 instead of 0.8, like the end of a paragraph.
            p.drawLine(QPointF(c.x() - rad * 0.8, y), QPointF(c.x() + (i == 2 ? rad * 0.2 : rad * 0.8), y));
        }
        break;
    case Symbol::ArrowUp:
    case Symbol::ArrowDown: {
        // With -1 the tip is at the top, as y grows downwards; the head's strokes go the opposite
        // way, back along the shaft.
        const qreal dir = symbol == Symbol::ArrowUp ? -1 : 1;
        const QPointF tip(c.x(), c.y() + dir * rad * 0.75);
        p.drawLine(QPointF(c.x(), c.y() - dir * rad * 0.75), tip);
        p.drawLine(tip, tip + QPointF(-rad * 0.5, -dir * rad * 0.5));
        p.drawLine(tip, tip + QPointF(rad * 0.5, -dir * rad * 0.5));
        break;
    }
    // This list and the cases of drawVolunteerSymbol() belong together: a symbol needs an entry in
    // both.
    case Symbol::Flag:
    case Symbol::Warning:
    case Symbol::Note:
    case Symbol::Badge:
    case Symbol::Today:
    case Symbol::Share:
    case Symbol::Pdf:
    case Symbol::Pen:
        drawVolunteerSymbol(p, symbol, c, rad, stroke, color);
        break;
    }
}

} // namespace

QIcon symbolIcon(Symbol symbol, const QColor& color)
{
    // The symbol is captured by value, so the function still works if it is called after this one
    // has returned. The colour to draw in comes as an argument, here named c, not from the
    // capture.
    return paintedIcon([symbol](QPainter& p, const QRectF& r, const QColor& c) { drawSymbol(p, symbol, r, c); }, color);
}

// Keeps the icon's shape and replaces its colours by one. The size is in logical pixels: 24 at a
// ratio of 2 asks for 48 pixels each way.
QPixmap tintedPixmap(const QIcon& icon, int size, const QColor& color, qreal devicePixelRatio)
{
    // The ratio is handed to the icon: a size in device pixels would be scaled once more by the
    // application's own ratio (twice as large at a scale factor of 2).
    QPixmap pm = icon.pixmap(QSize(size, size), devicePixelRatio);
    // An icon without a picture gives a null pixmap, which a painter cannot be opened on; the
    // caller gets it back as it is.
    if (pm.isNull())
        return pm;
    QPainter p(&pm);
    // SourceIn takes the colour from the fill and multiplies its opacity by what is there already:
    // clear pixels stay clear, and soft edges stay soft.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The rectangle counts device pixels while the painter counts logical ones, so above a ratio
    // of 1 it is larger than the picture; the surplus is clipped.
    p.fillRect(pm.rect(), color);
    p.end();
    return pm;
}

} // namespace velun
