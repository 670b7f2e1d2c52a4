#include "core/widgets/symbol_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace velun {

namespace {

void drawSymbol(QPainter& p, Symbol symbol, const QRectF& r, const QColor& color)
{
    const qreal s = qMin(r.width(), r.height());
    const QPointF c = r.center();
    const qreal stroke = qMax<qreal>(1.0, s / 12.0);
    QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal rad = s * 0.4;
    switch (symbol) {
    case Symbol::Error:
    case Symbol::Info: {
        p.drawEllipse(c, rad, rad);
        const qreal dir = symbol == Symbol::Error ? 1 : -1;
        p.drawLine(QPointF(c.x(), c.y() - dir * rad * 0.5), QPointF(c.x(), c.y() + dir * rad * 0.1));
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(c.x(), c.y() + dir * rad * 0.45), stroke * 0.7, stroke * 0.7);
        break;
    }
    case Symbol::Refresh: {
        const QRectF arc(c.x() - rad * 0.8, c.y() - rad * 0.8, rad * 1.6, rad * 1.6);
        p.drawArc(arc, 60 * 16, 290 * 16);
        QPainterPath head;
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
        p.drawLine(QPointF(c.x() - rad * 0.7, c.y() + rad * 0.7), QPointF(c.x() + rad * 0.7, c.y() - rad * 0.7));
        break;
    case Symbol::ExpandMore:
    case Symbol::ExpandLess: {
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
        f.lineTo(tl + QPointF(w * 0.4, 0));
        f.lineTo(tl + QPointF(w * 0.5, h * 0.15));
        f.lineTo(tl + QPointF(w, h * 0.15));
        f.lineTo(tl + QPointF(w, h));
        f.lineTo(tl + QPointF(0, h));
        f.closeSubpath();
        p.drawPath(f);
        break;
    }
    }
}

class SymbolEngine : public QIconEngine {
public:
    SymbolEngine(Symbol symbol, QColor color) : symbol_(symbol), color_(std::move(color)) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = color_;
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.38);
        drawSymbol(*painter, symbol_, rect, c);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QIconEngine* clone() const override { return new SymbolEngine(symbol_, color_); }

private:
    Symbol symbol_;
    QColor color_;
};

} // namespace

QIcon symbolIcon(Symbol symbol, const QColor& color)
{
    return QIcon(new SymbolEngine(symbol, color));
}

QPixmap tintedPixmap(const QIcon& icon, int size, const QColor& color, qreal devicePixelRatio)
{
    const int px = qRound(size * devicePixelRatio);
    QPixmap pm = icon.pixmap(QSize(px, px));
    if (pm.isNull())
        return pm;
    QPainter p(&pm);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(pm.rect(), color);
    p.end();
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

} // namespace velun
