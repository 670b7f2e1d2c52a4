/*
 * Draws the dashboard's symbols as vector shapes at paint time, so an icon fits the size it is
 * asked for. dashboardIcon() wraps a symbol and a colour in an Engine and hands that to a QIcon.
 * When Qt needs the icon, Engine::paint() picks the largest centred square in the target rectangle
 * and calls draw(), which strokes or fills the shape there. Engine::pixmap() takes the same path
 * onto a transparent pixmap. Symbol and colour are fixed when the icon is made, so another colour
 * needs a new icon.
 */
#include "presentation/dashboard/widgets/dashboard_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace velun {

namespace {

// Expects `r` to be a square, since the width alone sets the scale of both axes. It leaves its pen
// and brush on the painter, so the caller has to save and restore the state. The switch has no
// default: an enumerator added without a case here draws nothing.
void draw(QPainter& p, DashboardIcon icon, const QColor& color, const QRectF& r)
{
    const qreal s = r.width();
    const QPointF c = r.center();
    // The stroke grows with the icon but stays at least 1.5 wide, so small icons remain readable:
    // a side of 24 gives 2, while a side of 12 would give 1 and gets 1.5.
    const qreal w = std::max<qreal>(1.5, s / 12);
    QPen pen(color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Turns fractions of the square into painter coordinates, (0, 0) being the top left and (1, 1)
    // the bottom right. With a side of 24 at the origin, at(0.5, 0.25) is (12, 6).
    auto at = [&](qreal x, qreal y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    switch (icon) {
    case DashboardIcon::Menu:
        for (qreal y : { 0.3, 0.5, 0.7 })
            p.drawLine(at(0.2, y), at(0.8, y));
        break;
    case DashboardIcon::Layout:
        p.drawRoundedRect(QRectF(at(0.18, 0.18), at(0.82, 0.82)), w, w);
        p.drawLine(at(0.45, 0.18), at(0.45, 0.82));
        p.drawLine(at(0.45, 0.5), at(0.82, 0.5));
        break;
    case DashboardIcon::Eye:
    case DashboardIcon::EyeOff: {
        QPainterPath eye;
        eye.moveTo(at(0.12, 0.5));
        // The control points only pull the curve: with ends at 0.5 and the control at 0.12, the
        // upper lid peaks at 0.31, and the lower one mirrors it at 0.69.
        eye.quadTo(at(0.5, 0.12), at(0.88, 0.5));
        eye.quadTo(at(0.5, 0.88), at(0.12, 0.5));
        p.drawPath(eye);
        // The brush is set only after the outline, so the lids stay hollow and the pupil is
        // filled.
        p.setBrush(color);
        p.drawEllipse(c, s * 0.09, s * 0.09);
        if (icon == DashboardIcon::EyeOff)
            p.drawLine(at(0.18, 0.2), at(0.82, 0.8));
        break;
    }
    case DashboardIcon::DragHandle:
        // Without a pen the dots keep their exact radius of 0.06; a stroke would widen them.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (qreal x : { 0.38, 0.62 })
            for (qreal y : { 0.28, 0.5, 0.72 })
                p.drawEllipse(at(x, y), s * 0.06, s * 0.06);
        break;
    case DashboardIcon::Cake:
        p.drawRoundedRect(QRectF(at(0.2, 0.5), at(0.8, 0.82)), w, w);
        p.drawLine(at(0.2, 0.64), at(0.8, 0.64));
        p.drawLine(at(0.5, 0.5), at(0.5, 0.3));
        p.setBrush(color);
        p.drawEllipse(at(0.5, 0.22), s * 0.05, s * 0.07);
        break;
    case DashboardIcon::Star:
    case DashboardIcon::Badge: {
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            // Ten corners, 36 degrees apart, start straight up, because y grows downwards and -90
            // degrees points to the top. Even corners lie on the outer radius 0.38 and odd ones on
            // the inner 0.17, so corner 0 is at (0.5, 0.12) and the next one is an inner notch.
            const qreal a = -M_PI / 2 + i * M_PI / 5;
            const qreal rad = (i % 2 ? 0.17 : 0.38) * s;
            const QPointF pt(c.x() + rad * std::cos(a), c.y() + rad * std::sin(a));
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        // The ring has to come before the brush is set below, or it would be a filled disc that
        // hides the star. Its radius of 0.44 clears the star's tips at 0.38.
        if (icon == DashboardIcon::Badge)
            p.drawEllipse(c, s * 0.44, s * 0.44);
        p.setBrush(color);
        p.drawPath(star);
        break;
    }
    case DashboardIcon::Delete:
        p.drawLine(at(0.2, 0.28), at(0.8, 0.28));
        p.drawLine(at(0.4, 0.28), at(0.42, 0.18));
        p.drawLine(at(0.42, 0.18), at(0.58, 0.18));
        p.drawLine(at(0.58, 0.18), at(0.6, 0.28));
        p.drawRoundedRect(QRectF(at(0.28, 0.32), at(0.72, 0.84)), w, w);
        break;
    case DashboardIcon::Chevron:
        p.drawPolyline(QPolygonF { at(0.4, 0.25), at(0.65, 0.5), at(0.4, 0.75) });
        break;
    case DashboardIcon::Warning: {
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF { at(0.5, 0.12), at(0.9, 0.85), at(0.1, 0.85) });
        // The exclamation mark is white whatever the icon's colour, and it is drawn after the
        // triangle so that it lies on top. The round cap turns the single point into a dot as wide
        // as the stroke.
        p.setPen(QPen(Qt::white, w, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(0.5, 0.38), at(0.5, 0.6));
        p.drawPoint(at(0.5, 0.74));
        break;
    }
    case DashboardIcon::Settings:
        p.drawEllipse(c, s * 0.14, s * 0.14);
        // Eight teeth, 45 degrees apart, run from radius 0.24 to 0.38. They start just inside the
        // ring of radius 0.26 drawn below, so no gap shows between tooth and ring.
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            p.drawLine(QPointF(c.x() + 0.24 * s * std::cos(a), c.y() + 0.24 * s * std::sin(a)),
                QPointF(c.x() + 0.38 * s * std::cos(a), c.y() + 0.38 * s * std::sin(a)));
        }
        p.drawEllipse(c, s * 0.26, s * 0.26);
        break;
    case DashboardIcon::Book:
        p.drawLine(at(0.5, 0.28), at(0.5, 0.82));
        p.drawPolyline(QPolygonF { at(0.5, 0.28), at(0.15, 0.2), at(0.15, 0.74), at(0.5, 0.82), at(0.85, 0.74),
            at(0.85, 0.2), at(0.5, 0.28) });
        break;
    case DashboardIcon::Pencil:
        p.drawPolygon(QPolygonF { at(0.2, 0.8), at(0.25, 0.62), at(0.66, 0.21), at(0.79, 0.34), at(0.38, 0.75) });
        break;
    case DashboardIcon::Restart: {
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arc starts at 100 degrees and spans 290, ending at 390, which is 30, so a gap of 70
        // degrees is left at the upper right beside the arrowhead.
        p.drawArc(QRectF(at(0.2, 0.2), at(0.8, 0.8)), 100 * 16, 290 * 16);
        p.drawPolyline(QPolygonF { at(0.38, 0.1), at(0.5, 0.2), at(0.38, 0.3) });
        break;
    }
    case DashboardIcon::Group:
    case DashboardIcon::Person:
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(at(0.4, 0.3), s * 0.12, s * 0.12);
        // Half a pie from 0 to 180 degrees is the upper half of the ellipse. The box runs from
        // 0.48 to 0.98, so the shoulders end in a flat edge at 0.73.
        p.drawPie(QRectF(at(0.18, 0.48), at(0.62, 0.98)), 0, 180 * 16);
        // The second figure is smaller and set to the right; both symbols share the first one.
        if (icon == DashboardIcon::Group) {
            p.drawEllipse(at(0.68, 0.34), s * 0.1, s * 0.1);
            p.drawPie(QRectF(at(0.52, 0.5), at(0.86, 0.92)), 0, 180 * 16);
        }
        break;
    case DashboardIcon::Ballot:
        p.drawRoundedRect(QRectF(at(0.15, 0.55), at(0.85, 0.85)), w, w);
        p.drawRect(QRectF(at(0.3, 0.15), at(0.7, 0.6)));
        p.drawPolyline(QPolygonF { at(0.38, 0.38), at(0.47, 0.47), at(0.62, 0.28) });
        break;
    case DashboardIcon::Phone: {
        QPainterPath ph;
        ph.moveTo(at(0.25, 0.18));
        ph.lineTo(at(0.38, 0.18));
        ph.lineTo(at(0.45, 0.35));
        ph.lineTo(at(0.37, 0.43));
        ph.quadTo(at(0.45, 0.57), at(0.57, 0.63));
        ph.lineTo(at(0.65, 0.55));
        ph.lineTo(at(0.82, 0.62));
        ph.lineTo(at(0.82, 0.75));
        // This curve returns to the starting point, so the outline is closed without
        // closeSubpath().
        ph.quadTo(at(0.3, 0.8), at(0.25, 0.18));
        p.setBrush(color);
        p.drawPath(ph);
        break;
    }
    case DashboardIcon::Mail:
        p.drawRoundedRect(QRectF(at(0.14, 0.25), at(0.86, 0.75)), w, w);
        p.drawPolyline(QPolygonF { at(0.14, 0.28), at(0.5, 0.55), at(0.86, 0.28) });
        break;
    case DashboardIcon::Chat:
        p.drawRoundedRect(QRectF(at(0.15, 0.2), at(0.85, 0.65)), s * 0.1, s * 0.1);
        p.drawPolyline(QPolygonF { at(0.3, 0.65), at(0.28, 0.85), at(0.48, 0.65) });
        break;
    case DashboardIcon::Copy:
        p.drawRoundedRect(QRectF(at(0.3, 0.3), at(0.82, 0.85)), w, w);
        p.drawPolyline(QPolygonF { at(0.2, 0.7), at(0.2, 0.15), at(0.68, 0.15) });
        break;
    case DashboardIcon::Chart:
        p.drawPolyline(QPolygonF { at(0.15, 0.15), at(0.15, 0.85), at(0.85, 0.85) });
        p.drawPolyline(QPolygonF { at(0.25, 0.65), at(0.45, 0.45), at(0.6, 0.55), at(0.82, 0.28) });
        break;
    case DashboardIcon::Swap:
        p.drawLine(at(0.2, 0.35), at(0.8, 0.35));
        p.drawPolyline(QPolygonF { at(0.65, 0.2), at(0.8, 0.35), at(0.65, 0.5) });
        p.drawLine(at(0.2, 0.65), at(0.8, 0.65));
        p.drawPolyline(QPolygonF { at(0.35, 0.5), at(0.2, 0.65), at(0.35, 0.8) });
        break;
    case DashboardIcon::Exit:
    case DashboardIcon::Entry: {
        p.drawPolyline(QPolygonF { at(0.45, 0.15), at(0.2, 0.15), at(0.2, 0.85), at(0.45, 0.85) });
        // Both symbols share the open frame and the shaft. Only the arrowhead differs: at the
        // right end (0.85) it points out of the frame, at the left end (0.4) into it.
        const bool out = icon == DashboardIcon::Exit;
        p.drawLine(at(0.4, 0.5), at(0.85, 0.5));
        if (out)
            p.drawPolyline(QPolygonF { at(0.7, 0.35), at(0.85, 0.5), at(0.7, 0.65) });
        else
            p.drawPolyline(QPolygonF { at(0.55, 0.35), at(0.4, 0.5), at(0.55, 0.65) });
        break;
    }
    case DashboardIcon::Clock:
        p.drawEllipse(c, s * 0.36, s * 0.36);
        p.drawPolyline(QPolygonF { at(0.5, 0.28), at(0.5, 0.5), at(0.66, 0.6) });
        break;
    case DashboardIcon::Data:
        p.drawEllipse(QRectF(at(0.2, 0.15), at(0.8, 0.32)));
        p.drawLine(at(0.2, 0.24), at(0.2, 0.76));
        p.drawLine(at(0.8, 0.24), at(0.8, 0.76));
        // Starting at 180 degrees and spanning 180 more draws only the lower half of the ellipse,
        // the front edge of a disc. The hidden back edge is left out.
        p.drawArc(QRectF(at(0.2, 0.41), at(0.8, 0.58)), 180 * 16, 180 * 16);
        p.drawArc(QRectF(at(0.2, 0.68), at(0.8, 0.85)), 180 * 16, 180 * 16);
        break;
    case DashboardIcon::Shield: {
        QPainterPath sh;
        sh.moveTo(at(0.5, 0.12));
        sh.lineTo(at(0.82, 0.25));
        sh.quadTo(at(0.8, 0.7), at(0.5, 0.88));
        sh.quadTo(at(0.2, 0.7), at(0.18, 0.25));
        sh.closeSubpath();
        p.drawPath(sh);
        break;
    }
    }
}

// Holds what is needed to draw the symbol again at another size or mode; it caches no pixels.
class Engine : public QIconEngine {
public:
    Engine(DashboardIcon icon, QColor color)
        : icon_(icon)
        , color_(std::move(color))
    {
    }
    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // draw() changes pen and brush and the hint changes the rendering, so the painter's state
        // is put back for whatever the caller paints next.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QColor c = color_;
        // A disabled icon is drawn at an opacity of 0.4, which replaces an alpha the colour
        // already had. The other modes look alike, and the on/off state is ignored.
        if (mode == QIcon::Disabled)
            c.setAlphaF(0.4);
        // Kept as a qreal so that halving the leftover space does not round. A rectangle 40 wide
        // and 24 high gives a side of 24, moved 8 to the right.
        const qreal side = std::min(rect.width(), rect.height());
        draw(*p, icon_, c,
            QRectF(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side));
        p->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // A new QPixmap has undefined content, so it must be cleared before the shape is painted
        // over it.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    // QIcon asks for a copy when a shared icon is about to be changed; the copy belongs to the
    // caller.
    QIconEngine* clone() const override { return new Engine(icon_, color_); }

private:
    DashboardIcon icon_;
    QColor color_;
};

} // namespace

QIcon dashboardIcon(DashboardIcon icon, const QColor& color)
{
    // The QIcon takes ownership of the engine and deletes it with its last copy.
    return QIcon(new Engine(icon, color));
}

} // namespace velun
